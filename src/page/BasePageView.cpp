/*
 * Turns the window messages of a page into calls on the draw objects it owns and on its layout
 * grid. Painting goes through PaintPage into a memory bitmap, which is then copied to the screen
 * or printer. A left press picks a pointer mode, moves act on it while the page holds the capture,
 * and the release finishes it, with the press point, current point and hit code as shared state.
 * Many menu commands become key presses to the page's own window, and keys nobody there uses go on
 * to the main frame. Mouse points arrive in device units and are shifted by the scroll offset
 * before hit tests.
 */
#include "page/BasePageView.h"

#include <algorithm>

#include "frame/MainFrame.h"
#include "frame/PaneTable.h"
#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/Dc.h"
#include "platform/FrameWnd.h"
#include "platform/PopupMenu.h"
#include "platform/RecordingDc.h"
#include "platform/Resources.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CBasePageView, View)

namespace {

// Pages alive now, so a changed object can reach the pages of its document.
std::vector<CBasePageView*>& LivePages() {
    // Built on first use, so it exists whenever the first page is constructed. The pointers are
    // not owned: the constructor adds a page and the destructor takes it out.
    static std::vector<CBasePageView*> pages;
    return pages;
}

constexpr int kPageBackground = 1;
constexpr int kChartBackground = 55;
constexpr int kRowFont = 18;
constexpr int kMaxVisibleRows = 30;
constexpr int kEnsureVisibleMargin = 16;
constexpr int kWaitCursorColumns = 5;
constexpr UINT kWheelUpFlags = 0x151;
constexpr UINT kWheelDownFlags = 0x149;
constexpr UINT kFirstPaneId = 0xE900;  // the framework's first-pane identifier

struct KeyCommand {
    UINT id;
    UINT vk;
};

// Page commands that are a key press to the page.
constexpr KeyCommand kKeyCommands[] = {
    {ID_PAGE_BACK, VK_ESCAPE},      {ID_PAGE_UP, VK_PRIOR},           {ID_PAGE_DOWN, VK_NEXT},
    {ID_PAGE_HOME, VK_HOME},        {ID_PAGE_END, VK_END},            {ID_SWITCH_TICK_DAY, VK_F5},
    {ID_SWITCH_PERIOD, VK_F8},      {ID_PAGE_F10, VK_F10},
};

struct ValueCommand {
    UINT id;
    int value;
};

// The values are what the frame stores as its analysis period, and the menu check marks compare
// against them. Period 0, the tick view, has its own handlers in MapPageCommands.
constexpr ValueCommand kPeriodCommands[] = {
    {ID_PERIOD_1MIN, 1},  {ID_PERIOD_3MIN, 2},   {ID_PERIOD_5MIN, 3},  {ID_PERIOD_15MIN, 4},
    {ID_PERIOD_30MIN, 5}, {ID_PERIOD_60MIN, 6},  {ID_PERIOD_120MIN, 7}, {ID_PERIOD_DAY, 8},
    {ID_PERIOD_WEEK, 9},  {ID_PERIOD_MONTH, 10},
};

constexpr ValueCommand kToolCommands[] = {
    {ID_DRAW_LINE, 1}, {ID_DRAW_RECTANGLE, 7}, {ID_DRAW_PARALLEL, 5},
    {ID_DRAW_GOLDEN, 2}, {ID_DRAW_GANN, 6},    {ID_DRAW_SPEED_LINES, 8},
};

constexpr ValueCommand kOpenCommands[] = {
    {ID_OPEN_SELECTED_1, 1}, {ID_OPEN_SELECTED_2, 2}, {ID_OPEN_SELECTED_3, 3},
    {ID_OPEN_SELECTED_4, 4}, {ID_OPEN_SELECTED_5, 5}, {ID_OPEN_SELECTED_6, 6},
};

// The mapping loop adds 0 to 19 to ID_TECH_MACD, so the indicator identifiers must stay
// consecutive and in this number.
constexpr UINT kIndicatorCount = 20;
constexpr int kObvIndicator = 9;

constexpr const char* kKLinePageClasses[] = {"CTechAnalisysPageView", "CQhTechAnalisysPageView",
                                             "CBigTechAnalisysPageView"};

// Null when there is no main frame or it is of another class, so callers test the result.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// Without a frame the answer is 0, the same value as the tick period.
int FramePeriod() {
    const CMainFrame* frame = Frame();
    return frame ? frame->AnalysisPeriod() : 0;
}

// Builds an opaque pixel with red above green above blue, to compare with bitmap bits. Red 255,
// green 128, blue 0 gives 0xFFFF8000.
std::uint32_t ToPixel(Color c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Orders the corners, so a drag up or to the left still gives a proper rectangle: (50,40) and
// (10,20) become 10,20,50,40.
Rect NormalizedRect(Point a, Point b) {
    Rect r{a.x, a.y, b.x, b.y};
    r.Normalize();
    return r;
}

}  // namespace

UINT CBasePageView::MwMessage() {
    // Windows returns the same number for the same string to everyone who registers it, so sender
    // and page agree without a shared constant. The static asks only once.
    static const UINT id = RegisterWindowMessage("MW Message");
    return id;
}

CBasePageView::CBasePageView() {
    pageParam_.kind = PageKind::kNone;
    LivePages().push_back(this);
    MapPageCommands();
}

CBasePageView::~CBasePageView() {
    // The page leaves the list before its objects go, so an UpdatePagesOf call raised during their
    // removal no longer reaches it.
    std::erase(LivePages(), this);
    ClearObjects();
}

void CBasePageView::UpdatePagesOf(Document* document, LPARAM hint, CDrawObj* object) {
    if (!document) return;
    // The walk is over the live list itself, so an OnUpdate override must not create or destroy a
    // page.
    for (CBasePageView* page : LivePages())
        if (page->GetDocument() == document) page->OnUpdate(nullptr, hint, object);
}

// ---- the page's own operations ----

void CBasePageView::DrawContents(Dc*) {}

bool CBasePageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    // Selected objects get the key first, then the whole list in drawing order. The first one to
    // return true ends the search. A selected object that declined is asked again in the second
    // loop.
    for (CDrawObj* object : selection_)
        if (object->OnKeyDown(vk, repeat, flags, this)) return true;
    for (CDrawObj* object : objects_)
        if (object->OnKeyDown(vk, repeat, flags, this)) return true;
    return false;
}

bool CBasePageView::OnScrollCommand(UINT, UINT, Wnd*) { return false; }

bool CBasePageView::LayoutPage() { return true; }

bool CBasePageView::OpenSelected(int) { return false; }

void CBasePageView::SetPeriod(int) {}

void CBasePageView::OnPageSize(int, int, bool) {}

void CBasePageView::RequestData() {}

void CBasePageView::SetStock(const CONTRACTKEY&) {}

void CBasePageView::InvalidateObject(CDrawObj* object) {
    if (!object) return;
    // Bounds are logical, while InvalidateRect wants device units. The negative deflation below
    // enlarges the rectangle for the tracker, and the 4 pixels after it are added in either case.
    // The background is not erased because PaintPage fills it anyway.
    Rect r = object->bounds;
    LPtoDPRect(r);
    if (active_ && IsSelected(object)) r.Deflate(-4, -5, -5, -4);  // room for the handles
    r.Inflate(4, 4);
    InvalidateRect(&r, false);
}

// ---- page commands ----

void CBasePageView::MapPageCommands() {
    for (const KeyCommand& command : kKeyCommands) {
        const UINT vk = command.vk;
        MapCommand(command.id, [this, vk] { SendKeyToPage(vk, kForwardedKeyFlags); });
    }
    // The indicators in menu order: Home with the indicator's place as key flags.
    for (UINT n = 1; n <= kIndicatorCount; ++n)
        MapCommand(ID_TECH_MACD + n - 1, [this, n] { SendKeyToPage(VK_HOME, LPARAM(n) << 16); });
    // Sends the same key and flags as the ninth indicator command: 9 shifted left by 16 is
    // 0x90000.
    MapCommand(ID_TECH_OBV_KEY, [this] { SendKeyToPage(VK_HOME, LPARAM(kObvIndicator) << 16); });
    for (const ValueCommand& command : kPeriodCommands) {
        const int period = command.value;
        MapCommand(command.id, [this, period] { OnPeriodCommand(period); });
        MapUpdate(command.id, [period](CmdUI& ui) { ui.SetCheck(FramePeriod() == period ? 1 : 0); });
    }
    MapCommand(ID_PERIOD_TICK, [this] {
        // The frame's period is set even if this page is no K-line page. Only K-line pages then
        // get F5, the reverse of OnPeriodCommand, where the other pages get it.
        if (CMainFrame* frame = Frame()) frame->SetAnalysisPeriod(0);
        if (IsKLinePage()) SendKeyToPage(VK_F5, kForwardedKeyFlags);
    });
    MapUpdate(ID_PERIOD_TICK, [](CmdUI& ui) { ui.SetCheck(FramePeriod() == 0 ? 1 : 0); });
    for (const ValueCommand& command : kToolCommands) {
        const int tool = command.value;
        MapCommand(command.id, [this, tool] {
            drawingTool_ = tool;
            // Choosing a tool, even the one already chosen, starts its progress from the
            // beginning.
            toolState_ = 0;
        });
        MapUpdate(command.id, [this, tool](CmdUI& ui) { ui.SetCheck(drawingTool_ == tool ? 1 : 0); });
    }
    for (const ValueCommand& command : kOpenCommands) {
        const int how = command.value;
        MapCommand(command.id, [this, how] {
            // Return goes to the frame only after the page has accepted the request, so a page
            // with nothing to open sends no key.
            if (!OpenSelected(how)) return;
            if (FrameWnd* frame = FrameWnd::MainFrame()) frame->SendMessage(WM_KEYDOWN, VK_RETURN, kForwardedKeyFlags);
        });
    }
}

// SendMessage returns after the key has been handled, so callers may rely on its effects. The key
// passes through OnKeyDown like a typed one.
void CBasePageView::SendKeyToPage(UINT vk, LPARAM lParam) { SendMessage(WM_KEYDOWN, vk, lParam); }

void CBasePageView::OnPeriodCommand(int period) {
    // The frame's period changes first, so SetPeriod or the F5 handling already finds the new
    // value there.
    if (CMainFrame* frame = Frame()) frame->SetAnalysisPeriod(period);
    if (IsKLinePage()) SetPeriod(period);
    else SendKeyToPage(VK_F5, kForwardedKeyFlags);
}

bool CBasePageView::IsKLinePage() const {
    // Walks from the page's own class up through its bases and compares names, so a class derived
    // from a listed one counts too.
    for (const RuntimeClass* cls = GetRuntimeClass(); cls; cls = cls->base)
        for (const char* name : kKLinePageClasses)
            if (std::string_view(cls->className) == name) return true;
    return false;
}

// ---- framework view operations ----

void CBasePageView::OnInitialUpdate() {
    // The scroll size equals the client size, so a new page starts with nothing to scroll.
    const Rect client = GetClientRect();
    SetScrollSizes(MM_TEXT, Size{client.Width(), client.Height()});
}

void CBasePageView::OnActivateView(bool activate, View* activated, View* deactivated) {
    View::OnActivateView(activate, activated, deactivated);
    // This flag decides whether trackers are drawn and whether left and right presses are taken.
    active_ = activate;
    if (CMainFrame* frame = Frame()) frame->RedrawAllSplitBars();
}

// Objects repaint themselves through InvalidateObject; a document change
// alone repaints nothing.
void CBasePageView::OnUpdate(View*, LPARAM, Object*) {}

void CBasePageView::OnPrepareDC(Dc& dc) {
    const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    // The extents count only in this mode, so it is set first. On the screen both extents are
    // equal and one unit is one pixel. In print 100 units span one inch of dots, so at 600 dpi one
    // unit is 6 dots.
    dc.SetMapMode(MM_ANISOTROPIC);
    if (dc.IsPrinting()) dc.SetWindowExt(100, 100);
    else dc.SetWindowExt(dpi, dpi);
    dc.SetViewportExt(dpi, dpi);
}

bool CBasePageView::OnScrollBy(Size amount, bool doScroll) { return View::OnScrollBy(amount, doScroll); }

bool CBasePageView::IsSelected(const CDrawObj* object) const {
    return std::find(selection_.begin(), selection_.end(), object) != selection_.end();
}

Color CBasePageView::BackgroundColor() const { return SysColor(alternateBackground_ ? kChartBackground : kPageBackground); }

void CBasePageView::PaintPage(Dc& target, const Rect& clip) {
    // The order is the stacking: each step paints over the one before, with the separators on top.
    target.FillRect(clip, Brush(BackgroundColor()));
    DrawContents(&target);
    DrawObjects(&target, clip);
    DrawSeparators(target, clip);
}

void CBasePageView::OnDraw(Dc& dc) {
    if (dc.IsPrinting()) {
        DrawForPrinter(dc);
        return;
    }
    Rect clip;
    dc.GetClipBox(clip);
    // The clip box is logical. The bitmap needs its size in device pixels, hence the second
    // rectangle.
    Rect device = clip;
    dc.LPtoDP(device);
    device.Normalize();
    // Declared before the memory context so that it is destroyed after it: a bitmap must not be
    // deleted while a context still has it selected.
    Bitmap bitmap;
    std::unique_ptr<Dc> memory = dc.CreateCompatibleDc();
    // With no memory context, no area or no bitmap, the page is painted straight to the target
    // instead.
    if (!memory || device.IsEmpty() || !bitmap.CreateCompatibleBitmap(dc, device.Width(), device.Height())) {
        PaintPage(dc, clip);
        return;
    }
    memory->SelectObject(&bitmap);
    OnPrepareDC(*memory);
    // Shifts the drawing so the clip's corner falls on the bitmap's first pixel. For a clip at
    // device 200,100 the origin becomes -200,-100. It must follow OnPrepareDC, which sets the
    // mapping it builds on.
    memory->SetViewportOrg(-device.left, -device.top);
    memory->IntersectClipRect(clip);
    PaintPage(*memory, clip);
    // Both contexts go back to plain pixels with zero origins, so the copy is one to one and is
    // not scaled or shifted a second time. RestoreDC then gives the caller its mapping back.
    memory->SetViewportOrg(0, 0);
    memory->SetWindowOrg(0, 0);
    memory->SetMapMode(MM_TEXT);
    const int saved = dc.SaveDC();
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    dc.SetMapMode(MM_TEXT);
    dc.BitBlt(device.left, device.top, device.Width(), device.Height(), memory.get(), 0, 0, SRCCOPY);
    dc.RestoreDC(saved);
}

// The page is drawn off screen as on the screen (without trackers, the
// context prints), then reduced to two tones: the page background becomes
// paper white and everything drawn on it black, whatever the colour scheme.
void CBasePageView::DrawForPrinter(Dc& dc) {
    // The whole printable area is rendered, not just the clip box, so the bitmap and the final
    // copy both start at 0,0.
    const Rect device{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
    Rect clip = device;
    dc.DPtoLP(clip);
    clip.Normalize();
    Bitmap bitmap;
    std::unique_ptr<Dc> memory = dc.CreateCompatibleDc();
    if (!memory || device.IsEmpty() || !bitmap.CreateCompatibleBitmap(dc, device.Width(), device.Height())) {
        PaintPage(dc, clip);
        return;
    }
    memory->SelectObject(&bitmap);
    OnPrepareDC(*memory);
    memory->IntersectClipRect(clip);
    PaintPage(*memory, clip);
    memory->SetMapMode(MM_TEXT);
    const std::uint32_t background = ToPixel(BackgroundColor());
    std::uint32_t* pixels = bitmap.Bits();
    const std::size_t count = std::size_t(bitmap.GetSize().cx) * std::size_t(bitmap.GetSize().cy);
    // The alpha byte is forced on before comparing, so only the colour decides. Only an exact
    // match with the background turns white; a shade one step away turns black. The walk takes the
    // bits as one unbroken run of 32-bit pixels.
    for (std::size_t i = 0; i < count; ++i) pixels[i] = (pixels[i] | 0xFF000000u) == background ? 0xFFFFFFFFu : 0xFF000000u;
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    dc.BitBlt(device.left, device.top, device.Width(), device.Height(), memory.get(), 0, 0, SRCCOPY);
    dc.RestoreDC(saved);
}

void CBasePageView::DrawObjects(Dc* dc, const Rect& clip) {
    // Later objects cover earlier ones, which is why the hit tests walk the list backwards. A
    // tracker is drawn right after its own object, so objects further on may cover it.
    for (CDrawObj* object : objects_) {
        object->Draw(dc, clip);
        if (active_ && !dc->IsPrinting() && IsSelected(object)) object->DrawTracker(dc, 1, clip);
    }
}

// ---- replies ----

void CBasePageView::DeliverReply(ReplyBytes reply) {
    // An object may not remove others while taking a reply, but copy the
    // list anyway so a misbehaving one cannot invalidate the walk.
    const std::vector<CDrawObj*> objects = objects_;
    for (CDrawObj* object : objects) object->OnData(reply, this);
}

LRESULT CBasePageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MwMessage()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(lParam);
        // A null pointer is delivered as an empty reply, whatever size wParam gives.
        DeliverReply(bytes ? ReplyBytes(bytes, std::size_t(wParam)) : ReplyBytes());
        return 0;
    }
    return View::WindowProc(msg, wParam, lParam);
}

// ---- objects and selection ----

void CBasePageView::AddObject(CDrawObj* object) {
    if (!object) return;
    // Add an object only once: a second entry would be drawn twice and have Remove called twice by
    // ClearObjects.
    object->document = GetDocument();
    objects_.push_back(object);
}

CDrawObj* CBasePageView::ObjectAt(Point p) {
    // Intersects takes a rectangle, so the point is widened to one unit each way. The backward
    // walk returns the topmost object.
    const Rect probe{p.x, p.y, p.x + 1, p.y + 1};
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if ((*it)->Intersects(probe)) return *it;
    return nullptr;
}

CDrawObj* CBasePageView::ToolObjectAt(Point p) {
    // Objects that do not accept tools are passed over, so one lying on top does not hide a chart
    // beneath it from the tool.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if ((*it)->acceptsTools && (*it)->HitTest(p.x, p.y, this, CDrawObj::kToolHitTest)) return *it;
    return nullptr;
}

void CBasePageView::Select(CDrawObj* object, bool add) {
    // Select(nullptr) is the way to empty the selection: this part runs and the part below does
    // nothing.
    if (!add) {
        selection_.clear();
        OnUpdate(nullptr, kHintSelectionCleared, nullptr);
    }
    // Keeps null and duplicates out, so a selection size of 1 means exactly one object, which the
    // mouse handlers rely on.
    if (object && !IsSelected(object)) {
        selection_.push_back(object);
        InvalidateObject(object);
    }
}

void CBasePageView::SelectWithin(Rect deviceRect, bool add) {
    // Clears before the walk, because each hit below is added to what is already selected.
    if (!add) Select(nullptr);
    DPtoLPRect(deviceRect);
    for (CDrawObj* object : objects_)
        if (object->Intersects(deviceRect)) Select(object, true);
}

void CBasePageView::ClearObjects() {
    // Both lists are emptied before the first Remove, so code called from there finds no pointer
    // to an object already gone. A second call, as from the destructor after OnDestroy, has
    // nothing left to do.
    selection_.clear();
    std::vector<CDrawObj*> objects;
    objects.swap(objects_);
    for (CDrawObj* object : objects) object->Remove();
}

// ---- coordinates ----

// On the screen one page unit is one pixel (equal extents) and the page never
// scrolls past its client area, so the mapping is the scroll offset alone; a
// printer context maps through its own extents.
Rect CBasePageView::GetLogicalClientRect() const {
    Rect r = GetClientRect();
    DPtoLPRect(r);
    return r;
}

// Device to logical adds the scroll offset and the reverse subtracts it: scrolled down by 120,
// device y 30 is logical y 150.
void CBasePageView::DPtoLPPoint(Point& p) const {
    const Point scroll = GetScrollPosition();
    p.x += scroll.x;
    p.y += scroll.y;
}

void CBasePageView::DPtoLPRect(Rect& r) const {
    const Point scroll = GetScrollPosition();
    r.Offset(scroll.x, scroll.y);
}

void CBasePageView::LPtoDPPoint(Point& p) const {
    const Point scroll = GetScrollPosition();
    p.x -= scroll.x;
    p.y -= scroll.y;
}

void CBasePageView::LPtoDPRect(Rect& r) const {
    const Point scroll = GetScrollPosition();
    r.Offset(-scroll.x, -scroll.y);
    r.Normalize();
}

void CBasePageView::EnsureRectVisible(int left, int top, int right, int bottom) {
    const Rect client = GetLogicalClientRect();
    Size amount;
    // The scroll brings the edge into view plus the margin: with the client's right edge at 800, a
    // right edge of 850 scrolls by 66. If both sides stick out, the left one wins, and likewise
    // the top over the bottom.
    if (left < client.left) amount.cx = left - client.left - kEnsureVisibleMargin;
    else if (right > client.right) amount.cx = right - client.right + kEnsureVisibleMargin;
    if (top < client.top) amount.cy = top - client.top - kEnsureVisibleMargin;
    else if (bottom > client.bottom) amount.cy = bottom - client.bottom + kEnsureVisibleMargin;
    if (amount.cx || amount.cy) OnScrollBy(amount);
}

// ---- descriptor and pane ----

void CBasePageView::SetPageParam(const PAGEPARAM* param) {
    // A null pointer leaves the present descriptor as it was.
    if (param) pageParam_ = *param;
}

void CBasePageView::SetPane(int row, int column) {
    paneRow_ = row;
    paneColumn_ = column;
}

// Gives 1 to a page that is alone or zoomed, 20 to one that has its row to itself, and 0
// otherwise. With rows of one and three panes, the page in the first gets 20 and those in the
// second 0. While one pane is zoomed, the others get 0.
int CBasePageView::GetPaneSizeClass() const {
    const PaneGridState& grid = ThePaneGrid();
    if (grid.rows < 1 || (grid.rows == 1 && grid.columns[0] <= 1)) return 1;
    if (grid.zoomed) {
        if (grid.zoomRow == -1 || (grid.zoomRow == paneRow_ && grid.zoomColumn == paneColumn_)) return 1;
        return 0;
    }
    return grid.ColumnsOf(paneRow_) <= 1 ? 20 : 0;
}

int CBasePageView::GetVisibleRowCount(const Rect& rect) const {
    // Used only to measure the font, so a one-pixel context is enough.
    RecordingDc measure(1, 1);
    measure.SelectObject(SysFont(kRowFont));
    const int h = measure.GetTextMetrics().height;
    // Each row takes the text height plus 4, and one row's height is set aside first. With text 16
    // high, a height of 400 gives (400 - 20) / 20 = 19. A height of 10 gives 0, raised to 1, and
    // 1000 gives 49, cut to 30.
    const int rows = (rect.Height() - (h + 4)) / (h + 4);
    return std::clamp(rows, 1, kMaxVisibleRows);
}

// ---- layout grid ----

bool CBasePageView::SetLayout(int columns, int rows, const LAYOUTSPEC* columnSpecs, const LAYOUTSPEC* rowSpecs,
                              std::span<const LAYOUTCELL> cells) {
    if (!grid_.SetLayout(columns, rows, columnSpecs, rowSpecs, cells)) return false;
    // A layout with no columns or rows is accepted but places nothing.
    if (columns > 0 && rows > 0) RecalcLayout();
    return true;
}

void CBasePageView::FreeLayout() { grid_.Free(); }

void CBasePageView::RecalcLayout() {
    const Rect client = GetLogicalClientRect();
    if (client.IsEmpty()) return;
    const auto undo = grid_.Recalc(client);
    // LayoutPage must run after the grid has its new sizes, since it reads the cells. If it
    // refuses them, the former sizes are put back.
    if (!LayoutPage() && undo) grid_.Undo(*undo);
}

// Also stores the separator's rectangle, which the drag outline and the release use later.
int CBasePageView::SeparatorHitTest(Point p) { return grid_.SeparatorHitTest(p, &separatorRect_); }

void CBasePageView::RepaintShownSeparators() {
    for (Rect r : grid_.ShownSeparatorRects()) {
        if (r.IsEmpty()) continue;
        LPtoDPRect(r);
        InvalidateRect(&r, false);
    }
}

void CBasePageView::DragSeparator(int code, int travel) {
    const auto move = grid_.PlanMove(code, travel);
    if (!move) return;
    // Invalidated once before the change and once after it, so both the old and the new place are
    // repainted.
    RepaintShownSeparators();
    grid_.Apply(*move);
    // The second argument takes the same move back when the page refuses the new sizes.
    if (!LayoutPage()) grid_.Apply(*move, true);
    RepaintShownSeparators();
}

// Unlike DragSeparator, it changes the grid alone: LayoutPage is not called, and only the old
// place is invalidated.
void CBasePageView::MoveSeparator(int code, int travel) {
    const auto move = grid_.PlanMove(code, travel);
    if (!move) return;
    RepaintShownSeparators();
    grid_.Apply(*move);
}

// ---- window messages ----

void CBasePageView::OnDestroy() {
    grid_.Free();
    ClearObjects();
    // The clamp keeps the slot index within 0 to 8. The slot is cleared only if it still names
    // this page, so a successor already put there stays.
    PANESLOT& slot = ThePaneGrid().Slot(std::clamp(paneRow_, 0, 8), std::clamp(paneColumn_, 0, 8));
    if (slot.view == this) slot.view = nullptr;
    if (CMainFrame* frame = Frame()) frame->OnPageDestroyed(PageId());
    View::OnDestroy();
}

void CBasePageView::OnSize(UINT type, int cx, int cy) {
    View::OnSize(type, cx, cy);
    // A minimized window has no useful area, and a page without scroll sizes is not set up yet, so
    // the grid keeps its sizes.
    if (type == SIZE_MINIMIZED || !HasScrollSizes()) return;
    RecalcLayout();
    // Comes after RecalcLayout, so an override finds the cells already in their new places.
    OnPageSize(cx, cy, true);
    // A child window with the first-pane identifier fills the page, as the
    // pane of a frame fills what the frame's bars leave.
    if (Wnd* pane = GetChildWindow(kFirstPaneId)) pane->MoveWindow(Rect{0, 0, cx, cy});
}

void CBasePageView::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    if (OnKeyCommand(vk, repeat, flags)) return;
    if (FrameWnd* frame = FrameWnd::MainFrame()) frame->SendMessage(WM_KEYDOWN, vk, kForwardedKeyFlags);
}

void CBasePageView::OnSysKeyDown(UINT vk, UINT repeat, UINT flags) {
    // F10 arrives as a system key; the page treats it as any other key.
    if (vk == VK_F10) OnKeyDown(vk, repeat, flags);
    else View::OnSysKeyDown(vk, repeat, flags);
}

void CBasePageView::OnChar(UINT ch, UINT, UINT) {
    // Characters are not offered to the page or its objects; they go straight to the frame.
    if (FrameWnd* frame = FrameWnd::MainFrame()) frame->SendMessage(WM_CHAR, ch, kForwardedKeyFlags);
}

bool CBasePageView::OnMouseWheel(UINT flags, short delta, Point screen) {
    // Only a step of exactly one notch becomes an arrow key; other amounts go to the base class
    // alone. OnKeyCommand is called directly, so an arrow the page does not use is not passed on
    // to the frame.
    if (delta == WHEEL_DELTA) OnKeyCommand(VK_UP, 1, kWheelUpFlags);
    else if (delta == -WHEEL_DELTA) OnKeyCommand(VK_DOWN, 1, kWheelDownFlags);
    return View::OnMouseWheel(flags, delta, screen);
}

void CBasePageView::OnVScroll(UINT code, UINT pos, Wnd* bar) { OnScrollCommand(code, pos, bar); }

void CBasePageView::DrawFocusRectDevice(const Rect& deviceRect) {
    // DrawFocusRect inverts pixels, so drawing the same rectangle again erases it. The gestures
    // depend on this: each outline must be drawn a second time at exactly the same place.
    if (auto dc = GetDC()) dc->DrawFocusRect(deviceRect);
}

void CBasePageView::OnLButtonDown(UINT flags, Point point) {
    if (!active_) return;
    Point p = point;
    DPtoLPPoint(p);
    // Taken before any of the early returns below, so each kind of gesture ends in OnLButtonUp,
    // which acts only while the page has the capture.
    SetCapture();
    lastLogicalPoint_ = p;
    pressPoint_ = currentPoint_ = point;
    pressFlags_ = flags;
    pointerMode_ = kPointerNone;
    // Separators are tried first, then the drawing tool, then objects, and a press on nothing
    // starts the selection net.
    if (const int code = SeparatorHitTest(p)) {
        hitCode_ = code;
        Rect r = separatorRect_;
        LPtoDPRect(r);
        DrawFocusRectDevice(r);
        pointerMode_ = kPointerSeparator;
        return;
    }
    if (drawingTool_) {
        if (CDrawObj* tool = ToolObjectAt(p); tool && tool->OnToolMouse(p.x, p.y, this, CDrawObj::kToolPressed)) return;
    }
    CDrawObj* under = ObjectAt(p);
    // Select stores no null, so a match means there really is an object under the point. With one
    // object selected, its handles are tried before a plain move.
    if (selection_.size() == 1 && selection_.front() == under) {
        if (const int handle = under->HitTest(p.x, p.y, this, 1)) {
            hitCode_ = handle;
            pointerMode_ = kPointerHandle;
        }
    }
    if (pointerMode_ == kPointerNone && under) {
        pointerMode_ = kPointerMove;
        // A press on an object already selected keeps the selection, so the group moves together.
        // Otherwise it is selected first, and the handle test below lets the same press start a
        // resize.
        if (!IsSelected(under)) Select(under, (flags & MK_SHIFT) != 0);
        if (const int handle = under->HitTest(p.x, p.y, this, 1)) {
            hitCode_ = handle;
            pointerMode_ = kPointerHandle;
        }
    }
    if (pointerMode_ == kPointerNone) {
        if (!(flags & MK_SHIFT)) Select(nullptr);
        pointerMode_ = kPointerNet;
        // Draws the empty starting outline, so that the first move, which erases the old outline
        // before drawing the next, has one to erase.
        DrawFocusRectDevice(NormalizedRect(pressPoint_, pressPoint_));
    }
}

void CBasePageView::OnMouseMove(UINT flags, Point point) {
    const Rect client = GetClientRect();
    // Points outside the client area are ignored even during a drag, so currentPoint_ stays at the
    // last place an outline was drawn.
    if (!client.Contains(point)) return;
    // In a client area 800 wide this covers x from 795 to 799. A drag does not advance there
    // either.
    if (point.x >= client.right - kWaitCursorColumns) {
        SetCursor(Cursor::Wait);
        return;
    }
    Point p = point;
    DPtoLPPoint(p);
    if (drawingTool_) {
        if (CDrawObj* tool = ToolObjectAt(p)) {
            SetCursor(Cursor::Cross);
            if (flags & MK_LBUTTON) tool->OnToolMouse(p.x, p.y, this, CDrawObj::kToolDragged);
            return;
        }
    }
    if (GetCapture() != this) {
        // Asks the grid directly, so hovering does not overwrite the stored separatorRect_.
        if (const int code = grid_.SeparatorHitTest(p)) {
            SetCursor(SeparatorCursor(code));
        } else if (selection_.size() == 1 && selection_.front()->HitTest(p.x, p.y, this, 0)) {
            CDrawObj* object = selection_.front();
            SetCursor(object->GetHandleCursor(object->HitTest(p.x, p.y, this, 0)));
        } else {
            currentPoint_ = point;
            SetCursor(Cursor::Arrow);
        }
        return;
    }
    MoveWithCapture(point, p);
}

void CBasePageView::MoveWithCapture(Point point, Point p) {
    if (pointerMode_ == kPointerNet) {
        // Erases the outline at the last point, then draws it at the new one.
        DrawFocusRectDevice(NormalizedRect(pressPoint_, currentPoint_));
        DrawFocusRectDevice(NormalizedRect(pressPoint_, point));
        currentPoint_ = point;
        SetCursor(Cursor::Arrow);
        return;
    }
    if (pointerMode_ == kPointerSeparator) {
        const bool row = hitCode_ >= LayoutGrid::kRowCode;
        Rect base = separatorRect_;
        LPtoDPRect(base);
        Rect old = base;
        Rect now = base;
        if (row) {
            // The old outline is worked out from the press point and the last point, not stored.
            // On the first move these are equal, which gives the rectangle drawn at the press.
            old.Offset(0, currentPoint_.y - pressPoint_.y);
            now.Offset(0, point.y - pressPoint_.y);
        } else {
            old.Offset(currentPoint_.x - pressPoint_.x, 0);
            now.Offset(point.x - pressPoint_.x, 0);
        }
        DrawFocusRectDevice(old);
        DrawFocusRectDevice(now);
        currentPoint_ = point;
        return;
    }
    const int dx = p.x - lastLogicalPoint_.x;
    const int dy = p.y - lastLogicalPoint_.y;
    // A copy, because the objects get the page passed in and may change its selection while they
    // move.
    const std::vector<CDrawObj*> selected = selection_;
    for (CDrawObj* object : selected) {
        if (pointerMode_ == kPointerMove) {
            if (!(object->style & CDrawObj::kMovable)) continue;
            Rect r = object->position;
            r.Offset(dx, dy);
            object->MoveTo(r, this);
        } else if (hitCode_ && (object->style & CDrawObj::kSizable)) {
            object->MoveHandleTo(hitCode_, p.x, p.y, this);
        }
    }
    // Updated only after the loop, so each object moves by the same step. The next event then
    // measures from here and does not add the distance again.
    lastLogicalPoint_ = p;
    currentPoint_ = point;
    if (pointerMode_ == kPointerHandle && !selection_.empty()) SetCursor(selection_.front()->GetHandleCursor(hitCode_));
    else SetCursor(Cursor::Arrow);
}

void CBasePageView::OnLButtonUp(UINT, Point point) {
    if (GetCapture() != this) return;
    Point p = point;
    DPtoLPPoint(p);
    if (drawingTool_)
        if (CDrawObj* tool = ToolObjectAt(p)) tool->OnToolMouse(p.x, p.y, this, CDrawObj::kToolReleased);
    if (pointerMode_ == kPointerNet) {
        // Uses the last drawn point, not the release point, so the outline is erased exactly.
        // Objects are added, since a press without Shift has already cleared the selection.
        const Rect net = NormalizedRect(pressPoint_, currentPoint_);
        DrawFocusRectDevice(net);
        SelectWithin(net, true);
    } else if (pointerMode_ == kPointerSeparator) {
        const bool row = hitCode_ >= LayoutGrid::kRowCode;
        Rect dragged = separatorRect_;
        LPtoDPRect(dragged);
        if (row) dragged.Offset(0, currentPoint_.y - pressPoint_.y);
        else dragged.Offset(currentPoint_.x - pressPoint_.x, 0);
        DrawFocusRectDevice(dragged);
        // The travel is measured from the press to the release: pressed at y 300 and released at
        // 340, a row separator moves by 40.
        DragSeparator(hitCode_, row ? point.y - pressPoint_.y : point.x - pressPoint_.x);
        SetCursor(Cursor::Arrow);
    }
    // The capture marks a running gesture. pointerMode_ keeps its value until the next press
    // resets it.
    ReleaseCapture();
}

void CBasePageView::OnLButtonDblClk(UINT flags, Point point) {
    if (selection_.size() != 1) {
        View::OnLButtonDblClk(flags, point);
        return;
    }
    Point p = point;
    DPtoLPPoint(p);
    CDrawObj* object = selection_.front();
    // The hit code may be 0 when the click is off the object; the object is still told and can
    // decide by that.
    hitCode_ = object->HitTest(p.x, p.y, this, 1);
    object->OnDblClk(hitCode_, this);
}

void CBasePageView::OnRButtonDown(UINT, Point point) {
    if (!active_) return;
    // The quote popup needs a selected object, so without one no menu appears. The page popup has
    // no such condition.
    if (popupKind_ == 1 && selection_.empty()) return;
    const MenuDef* menu = FindMenu(popupKind_ == 1 ? IDR_QUOTE_POPUP : IDR_PAGE_POPUP);
    if (!menu || menu->items.empty()) return;
    Point screen = point;
    ClientToScreen(screen);
    // Owned by the main window, so the chosen command reaches the active page
    // through the frame's routing.
    TrackPopupMenu(*menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen, FrameWnd::MainFrame());
}
