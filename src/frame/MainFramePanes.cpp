// The pane grid of the main frame: page kinds, the pane table with its
// histories, showing and replacing pages, building the grid from splitters,
// the zoom and the timers that fill and refresh the panes.

#include <algorithm>
#include <cstring>

#include "app/MWClientApp.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "page/BlankView.h"
#include "resource/ResourceIds.h"
#include "session/WireRecords.h"

using namespace platform;

namespace {

constexpr UINT kPaneId = SplitterWnd::kFirstPaneId;
constexpr int kZoomedSize = 1400;
constexpr int kMinPaneSize = 10;
constexpr int kPaneCreationMs = 50;
constexpr std::uint16_t kStopPushesType = 0x5000;
constexpr std::uint16_t kStopPushesSequence = 0xFFFF;
constexpr const char* kCaption = "瀚鸥财讯";

// Both ends are inclusive, and a single kind has first equal to last. The ranges in the table do
// not overlap, so the order of its rows does not matter.
struct KindClass {
    std::int32_t first;
    std::int32_t last;
    const char* className;
};

// Pages are looked up by class name, so a page kind works as soon as its
// page class is linked in; until then its panes show the blank page.
constexpr KindClass kPageKinds[] = {
    {16, 17, "CDaPanPageView"},        {19, 20, "CDaPanPageView"},       {25, 26, "CDaPanPageView"},
    {28, 29, "CDaPanPageView"},        {18, 18, "CLeadPageView"},        {27, 27, "CLeadPageView"},
    {21, 23, "CDaPanADMPageView"},     {30, 32, "CDaPanADMPageView"},    {24, 24, "CBigMulIndexPageView"},
    {33, 33, "CBigMulIndexPageView"},  {34, 34, "CBigMainIndexPageView"}, {36, 36, "CBigTechAnalisysPageView"},
    {37, 38, "CBigDealTablePageView"}, {80, 80, "CTextPageView"},        {130, 130, "CMenuPageView"},        {96, 96, "CStockAnalisysPageView"},
    {32866, 32866, "CStockAnalisysPageView"}, {97, 97, "CStockDealTablePageView"},
    {98, 98, "CFenPriceTablePageView"}, {99, 99, "CTechAnalisysPageView"}, {114, 118, "CReportPageView"},
    {144, 144, "CNewsPageView"},       {256, 256, "CMultiStockPageView"}, {288, 288, "CStockPageView"},
    {32864, 32864, "CQhTickPageView"}, {32867, 32867, "CQhTechAnalisysPageView"},
    {32882, 32882, "CQhReportPageView"}, {32884, 32884, "CQhReportPageView"}, {32883, 32883, "CQhTechCompView"},
};

bool IsReportKind(std::int32_t kind) {
    return (kind >= PageKind::kReportFirst && kind <= PageKind::kReportLast) || kind == PageKind::kFuturesReport;
}

// One ranking kind covers two page classes, told apart by param. Only the one without
// kRanking11Param has its first listed row saved and restored.
bool IsRankingTable(const PAGEPARAM& p) { return p.kind == PageKind::kRanking && p.param != PageKind::kRanking11Param; }

// Pages of other kinds are not recorded when they are replaced, so Esc passes over them to the
// last report, news or ranking page of that pane.
bool KeepsHistory(std::int32_t kind) {
    return IsReportKind(kind) || kind == PageKind::kNews || kind == PageKind::kRanking;
}

// Never returns null: a listed kind whose class is not linked in becomes a blank page. That
// differs from a kind missing from the table, for which GetPageClass returns null.
const RuntimeClass* ClassNamed(const char* name) {
    const RuntimeClass* cls = RuntimeClass::FromName(name);
    return cls ? cls : RUNTIME_CLASS(CBlankView);
}

}  // namespace

// ---- page kinds ----

const RuntimeClass* CMainFrame::GetPageClass(const PAGEPARAM& param) {
    if (param.kind == PageKind::kRanking)
        return ClassNamed(param.param == PageKind::kRanking11Param ? "CSpecialReportPageView11" : "CSpecialReportPageView");
    // Writes to currentParam_, not to the argument, so callers can see their descriptor change
    // when it is currentParam_ itself. ShowPage takes its copy only after this call for that
    // reason.
    if (param.kind == PageKind::kFuturesTick) currentParam_.param = 3;
    for (const KindClass& entry : kPageKinds)
        if (param.kind >= entry.first && param.kind <= entry.last) return ClassNamed(entry.className);
    return nullptr;
}

// Tells which pages may open in the pane below when windows are linked. Report, ranking and
// futures report tables always replace the active pane, so the list a user picks from stays in
// place.
bool CMainFrame::IsLinkableKind(const PAGEPARAM& param) {
    return !(param.kind >= PageKind::kReportFirst && param.kind <= PageKind::kReportLast) &&
           param.kind != PageKind::kRanking && param.kind != PageKind::kFuturesReport;
}

// ---- the pane table ----

CBasePageView* CMainFrame::PaneView(int row, int column) const {
    // Null means either a position outside the table or a slot with no page, so callers have one
    // check for both.
    if (row < 0 || row >= PaneGridState::kMaxRows || column < 0 || column >= PaneGridState::kMaxColumns) return nullptr;
    return ThePaneGrid().Slot(row, column).view;
}

CMwSplitWnd* CMainFrame::RowSplitter(int row) const {
    return row >= 0 && row < PaneGridState::kMaxRows ? rowSplitters_[row].get() : nullptr;
}

// Slot and view must agree on the position: replacing, history and zoom all start from the view's
// own PaneRow and PaneColumn. A null view empties the slot and leaves its history.
void CMainFrame::StorePaneView(int row, int column, CBasePageView* view) {
    ThePaneGrid().Slot(row, column).view = view;
    if (view) view->SetPane(row, column);
}

void CMainFrame::PushHistory(CBasePageView* view) {
    if (!view) return;
    PAGEPARAM copy = view->PageParam();
    if (!KeepsHistory(copy.kind)) return;
    // The row is read from the live view, since the stored descriptor does not follow scrolling.
    // PushHistory therefore has to run while the old view still exists.
    if (IsReportKind(copy.kind) || IsRankingTable(copy)) copy.firstRow = view->FirstListedRow();
    std::vector<PAGEPARAM>& history = ThePaneGrid().Slot(view->PaneRow(), view->PaneColumn()).history;
    // A full history gives up its newest entry, not its oldest: the last place is overwritten and
    // the earlier steps stay.
    if (int(history.size()) >= PaneGridState::kHistoryDepth) history[PaneGridState::kHistoryDepth - 1] = copy;
    else history.push_back(copy);
}

const PAGEPARAM* CMainFrame::PopHistory(PANESLOT& slot) {
    if (slot.history.empty()) return nullptr;
    // The entry is copied out before pop_back destroys it. The returned pointer refers to
    // currentParam_ and so holds only until that changes again.
    currentParam_ = slot.history.back();
    slot.history.pop_back();
    return &currentParam_;
}

void CMainFrame::GoBack() {
    ClearEntry();
    auto* page = dynamic_cast<CBasePageView*>(GetActiveView());
    if (!page) return;
    const PAGEPARAM* back = PopHistory(ThePaneGrid().Slot(page->PaneRow(), page->PaneColumn()));
    if (!back) return;
    // While set, the flag keeps ReplacePaneView from recording the page being left and makes
    // ShowPage restore the first row. Without it, Esc would switch to and fro between two listing
    // pages instead of walking back.
    goingBack_ = true;
    ShowPage(back);
    goingBack_ = false;
}

// ---- showing pages ----

void CMainFrame::RestoreFirstRow(CBasePageView* view, const PAGEPARAM& param) {
    if (IsReportKind(param.kind) || IsRankingTable(param)) view->RestoreFirstListedRow(param.firstRow);
}

// Shows the given descriptor, or currentParam_ when none is given, in the active pane. False means
// that no class was found or that no view could be put there; a null target ends in
// ReplacePaneView.
bool CMainFrame::ShowPage(const PAGEPARAM* param) {
    const PAGEPARAM* shown = param ? param : &currentParam_;
    auto* target = dynamic_cast<CBasePageView*>(GetActiveView());
    // With linked windows the top left pane acts as the selector: a chart asked for there opens in
    // pane (1, 0) and the table above stays. A grid of one row has no pane below, so the active
    // one is replaced.
    if (g_windowLinkage && IsLinkableKind(*shown) && target && target->PaneRow() == 0 && target->PaneColumn() == 0 &&
        ThePaneGrid().rows > 1)
        target = PaneView(1, 0);
    const RuntimeClass* cls = GetPageClass(*shown);
    if (!cls) return false;
    // Taken after GetPageClass, which may set currentParam_.param to 3; an earlier copy would miss
    // that when shown points at currentParam_. It also keeps the descriptor stable while views are
    // replaced.
    const PAGEPARAM copy = *shown;
    CBasePageView* view = ReplacePaneView(target, copy, cls);
    if (!view) return false;
    SetActiveView(view);
    SetWindowText(kCaption);
    // The view must know its descriptor, and on the way back its first row, before OnInitialUpdate
    // starts it.
    view->SetPageParam(&copy);
    if (goingBack_) RestoreFirstRow(view, copy);
    view->OnInitialUpdate();
    MarkLayoutTab();
    return true;
}

CBasePageView* CMainFrame::CreateSinglePane(const RuntimeClass* cls) {
    auto* view = dynamic_cast<CBasePageView*>(cls ? cls->CreateObject() : nullptr);
    // The cast turns away a class that is not a page. The slot is written only at the end, so a
    // failure up to there leaves it untouched.
    if (!view) return nullptr;
    view->SetDocument(&document_);
    if (!view->Create(this, GetClientRect(), WS_CHILD | WS_VISIBLE, kPaneId)) return nullptr;
    SetClientWnd(view);
    StorePaneView(0, 0, view);
    return view;
}

CBasePageView* CMainFrame::ReplacePaneView(CBasePageView* oldView, const PAGEPARAM&, const RuntimeClass* cls) {
    if (!oldView || !cls) return nullptr;
    // Recorded before anything is replaced, as PushHistory still needs the old view's position and
    // first row.
    if (!goingBack_) PushHistory(oldView);
    const int row = oldView->PaneRow();
    const int column = oldView->PaneColumn();
    PaneGridState& grid = ThePaneGrid();
    // The new view is built while the old one still stands, so a failure can hand back the old
    // page instead of an empty frame.
    if (grid.SinglePane()) {
        CBasePageView* view = CreateSinglePane(cls);
        if (!view) {
            StorePaneView(0, 0, oldView);
            return nullptr;
        }
        view->ShowWindow(SW_SHOW);
        // Activation moves to the new view before the old one is destroyed, so the frame is never
        // left with a destroyed view as its active one.
        SetActiveView(view);
        RecalcLayout();
        oldView->SetDocument(nullptr);
        oldView->DestroyWindow();
        // Stored once more after the old view is gone, so the slot ends on the new view.
        StorePaneView(0, 0, view);
        return view;
    }
    // A row of several columns has a splitter of its own, addressed as (0, column); a
    // single-column row sits directly in the outer splitter at (row, 0). With columns {1, 3}, pane
    // (1, 2) is cell (0, 2) of row splitter 1, and pane (0, 0) is cell (0, 0) of the outer one.
    const bool nested = grid.ColumnsOf(row) > 1;
    CMwSplitWnd* splitter = nested ? RowSplitter(row) : outerSplitter_.get();
    if (!splitter) return nullptr;
    View* created = splitter->ReplaceView(nested ? 0 : row, nested ? column : 0, cls, &document_);
    auto* view = dynamic_cast<CBasePageView*>(created);
    // A view that is no page is destroyed, and the slot becomes null, so nothing goes on using the
    // view that was replaced.
    if (created && !view) created->DestroyWindow();
    StorePaneView(row, column, view);
    return view;
}

bool CMainFrame::CreatePaneView(int row, int column, int width, int height, const RuntimeClass* cls) {
    // The first class used here is kept, and BuildGrid fills later grids with it until pages are
    // shown in them.
    if (!paneClass_) paneClass_ = cls;
    PaneGridState& grid = ThePaneGrid();
    if (grid.SinglePane()) {
        if (!cls) return false;
        // Counts still at zero are raised to 1, because the loops over the grid, such as
        // InitialUpdatePanes, would otherwise skip this pane.
        grid.rows = std::max(grid.rows, 1);
        grid.columns[0] = std::max(grid.columns[0], 1);
        return CreateSinglePane(cls) != nullptr;
    }
    const bool nested = grid.ColumnsOf(row) > 1;
    CMwSplitWnd* splitter = nested ? RowSplitter(row) : outerSplitter_.get();
    if (!splitter) return false;
    View* created = splitter->CreateView(nested ? 0 : row, nested ? column : 0, width, height, cls, &document_);
    auto* view = dynamic_cast<CBasePageView*>(created);
    if (!view) {
        if (created) created->DestroyWindow();
        return false;
    }
    StorePaneView(row, column, view);
    return true;
}

// ---- building the grid ----

bool CMainFrame::OnCreateClient() {
    if (!BuildGrid(nullptr)) return false;
    // The first pane is made active before the pages get their initial update, in the same order
    // as in AfterGridBuilt.
    if (CBasePageView* first = PaneView(0, 0)) SetActiveView(first);
    InitialUpdatePanes();
    return true;
}

void CMainFrame::InitialUpdatePanes() {
    const PaneGridState& grid = ThePaneGrid();
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns[r]; ++c)
            if (CBasePageView* page = PaneView(r, c)) page->OnInitialUpdate();
}

void CMainFrame::CreateSplitters() {
    // Old splitters go first, then new ones are made for the current counts. The outer one exists
    // only for two or more rows, which is why a null outerSplitter_ is tested for elsewhere.
    outerSplitter_.reset();
    for (auto& splitter : rowSplitters_) splitter.reset();
    const PaneGridState& grid = ThePaneGrid();
    if (grid.rows > 1) outerSplitter_ = std::make_unique<CMwSplitWnd>();
    // Each row gets an object, even one with a single column, whose splitter never gets a window.
    // A non-null row splitter thus does not prove that there is a window.
    for (int r = 0; r < grid.rows; ++r) rowSplitters_[r] = std::make_unique<CMwSplitWnd>();
}

// Builds the panes for the grid counts; a screen adds its row heights and
// pane widths. The first build also starts the login and watchdog timers.
bool CMainFrame::BuildGrid(const ScreenLayout* screen) {
    // Guards the timers and the login request, so that rebuilding the grid later does not start
    // them again.
    if (!clientCreated_) {
        clientCreated_ = true;
        needsLogin_ = true;
        SetTimer(kLoginTimer, kPaneLoginMs);
        SetTimer(kWatchdogTimer, kWatchdogMs);
    }
    const RuntimeClass* cls = paneClass_ ? paneClass_ : RUNTIME_CLASS(CBlankView);
    PaneGridState& grid = ThePaneGrid();
    // A rebuild has made its splitters already; only a build that finds none makes them here.
    if (!rowSplitters_[0] && !outerSplitter_) CreateSplitters();
    const Rect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height();
    auto paneWidth = [&](int r, int c) {
        // A recorded width wins, and panes without one share the client width equally: 1200 over
        // three columns gives 400 each. The max keeps a zero column count from dividing by zero.
        return screen && c < int(screen->widths[r].size()) ? screen->widths[r][c] : width / std::max(grid.columns[r], 1);
    };
    if (grid.SinglePane()) return CreatePaneView(0, 0, width, height, cls);
    if (grid.rows == 1) {
        CMwSplitWnd* row = rowSplitters_[0].get();
        if (!row->CreateStatic(this, 1, grid.columns[0], WS_CHILD | WS_VISIBLE, kPaneId)) return false;
        SetClientWnd(row);
        for (int c = 0; c < grid.columns[0]; ++c)
            if (!CreatePaneView(0, c, paneWidth(0, c), 0, cls)) return false;
        row->RecalcLayout();
        return true;
    }
    if (!outerSplitter_->CreateStatic(this, grid.rows, 1, WS_CHILD | WS_VISIBLE, kPaneId)) return false;
    SetClientWnd(outerSplitter_.get());
    const int rowHeight = height / grid.rows;
    for (int r = 0; r < grid.rows; ++r) {
        // Rows beyond the recorded heights get an equal share of the client height, such as 300
        // each for 900 over three rows.
        const int h = screen && r < int(screen->heights.size()) ? screen->heights[r] : rowHeight;
        if (grid.columns[r] <= 0) return false;
        // A nested splitter is a child of the outer one and must carry the id of the cell it
        // fills, as the outer splitter finds its panes by id.
        if (grid.columns[r] > 1 &&
            !rowSplitters_[r]->CreateStatic(outerSplitter_.get(), 1, grid.columns[r], WS_CHILD | WS_VISIBLE | WS_BORDER,
                                            outerSplitter_->IdFromRowCol(r, 0)))
            return false;
        for (int c = 0; c < grid.columns[r]; ++c)
            if (!CreatePaneView(r, c, paneWidth(r, c), h, cls)) return false;
    }
    outerSplitter_->RecalcLayout();
    for (int r = 0; r < grid.rows; ++r) {
        // Recorded heights are raised to the minimum here: a stored 4 becomes 10, so no row comes
        // back too small to grab.
        const int h = screen && r < int(screen->heights.size()) ? std::max(screen->heights[r], kMinPaneSize) : rowHeight;
        outerSplitter_->SetRowInfo(r, h, kMinPaneSize);
    }
    outerSplitter_->RecalcLayout();
    // The nested splitters are laid out last, once the outer layout has given them their final
    // size.
    for (int r = 0; r < grid.rows; ++r)
        if (grid.columns[r] > 1) rowSplitters_[r]->RecalcLayout();
    return true;
}

// Takes the current pages down. The window to destroy is checked before any
// view is touched, so a grid whose splitter has no window stays as it is.
bool CMainFrame::DestroyPaneViews() {
    PaneGridState& grid = ThePaneGrid();
    Wnd* top = nullptr;
    // Picks the one window that holds all the panes: the page itself, the outer splitter, or the
    // only row's splitter. Destroying it takes its children along. The choice rests on the grid
    // counts, so they must still describe the old grid.
    if (grid.SinglePane()) top = PaneView(0, 0);
    else if (grid.rows > 1) top = outerSplitter_.get();
    else top = rowSplitters_[0].get();
    if (!top || !top->IsWindow()) return false;
    // Views are cut off from the document, and the frame drops its active view and client window,
    // before anything is destroyed; no pointer to a dead window is then followed.
    for (PANESLOT& slot : grid.slots)
        if (slot.view) slot.view->SetDocument(nullptr);
    SetActiveView(nullptr, false);
    SetClientWnd(nullptr);
    top->DestroyWindow();
    // Only the view pointers are cleared; each slot keeps its history.
    for (PANESLOT& slot : grid.slots) slot.view = nullptr;
    return true;
}

// Stores the next layout without touching the current one; RebuildPaneGrid applies it. A request
// for 0 rows becomes 1, and columns of unused rows are 0. The array passed in must hold a value
// for each row that remains after clamping.
void CMainFrame::StageGrid(int rows, const int* columns) {
    stagedRows_ = std::clamp(rows, 1, PaneGridState::kMaxRows);
    std::fill(std::begin(stagedColumns_), std::end(stagedColumns_), 0);
    for (int r = 0; r < stagedRows_; ++r) stagedColumns_[r] = std::clamp(columns[r], 1, PaneGridState::kMaxColumns);
}

void CMainFrame::AfterGridBuilt() {
    SetWindowText(kCaption);
    if (CBasePageView* first = PaneView(0, 0)) SetActiveView(first);
    InitialUpdatePanes();
    RecalcLayout();
}

bool CMainFrame::RebuildPaneGrid() {
    PaneGridState& grid = ThePaneGrid();
    // Zoom ends without restoring sizes, since the saved ones belong to the grid about to go.
    grid.zoomed = false;
    grid.zoomRow = grid.zoomColumn = -1;
    StopPushes();
    // On failure the counts have not been changed yet, so they still match the panes on screen.
    if (!DestroyPaneViews()) return false;
    // The splitter objects are released only after their windows are destroyed, and new ones are
    // made only once the new counts are in place, as CreateSplitters reads them.
    outerSplitter_.reset();
    for (auto& splitter : rowSplitters_) splitter.reset();
    grid.rows = stagedRows_;
    std::copy(std::begin(stagedColumns_), std::end(stagedColumns_), grid.columns.begin());
    CreateSplitters();
    const bool built = BuildGrid(nullptr);
    // Runs whether or not the build succeeded, so the panes that were made still get their first
    // update; the result tells the caller about the build.
    AfterGridBuilt();
    return built;
}

void CMainFrame::StopPushes() {
    STANDARDREQUEST request;
    request.head.type = kStopPushesType;
    request.head.sequence = kStopPushesSequence;
    // The request names no contract: its count is 0 and its key is all zero. It is sent before the
    // panes are taken down.
    request.head.count = 0;
    request.key.market = 0;
    std::memset(request.key.code, 0, sizeof request.key.code);
    std::uint8_t bytes[sizeof request];
    std::memcpy(bytes, &request, sizeof request);
    SendRequest(bytes, sizeof bytes, nullptr);
}

// ---- timers ----

namespace {

// Steps the pane cycle in row-major order; false after the last pane (the
// cycle is back at the first).
bool AdvancePaneCycle(PaneGridState& grid) {
    // With columns {2, 1} the position goes from (0, 0) to (0, 1) to (1, 0); the next step returns
    // false and leaves it at (0, 0), ready for another round.
    if (++grid.cycleColumn < grid.ColumnsOf(grid.cycleRow)) return true;
    grid.cycleColumn = 0;
    if (++grid.cycleRow < grid.rows) return true;
    grid.cycleRow = 0;
    return false;
}

}  // namespace

// Handles one pane for each timer tick and stops the timer after the last one or on a failure. The
// position is kept in the grid between ticks.
void CMainFrame::CreateNextPaneView() {
    PaneGridState& grid = ThePaneGrid();
    const PAGEPARAM cell = ScreenCell(grid.cycleRow, grid.cycleColumn);
    const RuntimeClass* cls = GetPageClass(cell);
    // A cell with an unknown kind gets a blank page here, whereas ShowPage would refuse it;
    // otherwise one such cell would end the filling of the screen.
    if (!cls) cls = RUNTIME_CLASS(CBlankView);
    CBasePageView* view = ReplacePaneView(PaneView(grid.cycleRow, grid.cycleColumn), cell, cls);
    if (!view) {
        KillTimer(kPaneCreationTimer);
        return;
    }
    SetActiveView(view);
    view->SetPageParam(&cell);
    // Set only around the initial update, so code reached from there can tell a page built for a
    // screen from one the user opened.
    buildingScreenPages_ = true;
    view->OnInitialUpdate();
    buildingScreenPages_ = false;
    MarkLayoutTab();
    if (!AdvancePaneCycle(grid)) KillTimer(kPaneCreationTimer);
}

void CMainFrame::RequestNextPaneData() {
    PaneGridState& grid = ThePaneGrid();
    // Walks the same cycle position as CreateNextPaneView, so the two rounds must not overlap or
    // each would skip panes of the other.
    CBasePageView* page = PaneView(grid.cycleRow, grid.cycleColumn);
    if (!page) {
        KillTimer(kRerequestTimer);
        return;
    }
    page->RequestData();
    if (!AdvancePaneCycle(grid)) KillTimer(kRerequestTimer);
}

// ---- zoom ----

bool CMainFrame::IsPaneZoomed() const { return ThePaneGrid().zoomed; }

void CMainFrame::OnZoomPane() {
    PaneGridState& grid = ThePaneGrid();
    // The command is a toggle: a second call restores the layout, whichever pane is active by
    // then.
    if (grid.zoomed) {
        RestoreZoom();
        return;
    }
    auto* page = dynamic_cast<CBasePageView*>(GetActiveView());
    if (grid.SinglePane() || !page) return;
    const int a = page->PaneRow();
    const int b = page->PaneColumn();
    grid.zoomed = true;
    int current = 0, minimum = 0;
    if (grid.rows > 1 && outerSplitter_) {
        for (int r = 0; r < grid.rows; ++r) {
            outerSplitter_->GetRowInfo(r, current, minimum);
            // A row's height is kept in the slot of its first column, as the whole row shares it;
            // RestoreZoom reads it from there.
            grid.Slot(r, 0).savedRowHeight = current;
            // The active row asks for 1400 and the others for 0. Their minimum must drop to 0 as
            // well, or they would keep 10 and remain visible.
            outerSplitter_->SetRowInfo(r, r == a ? kZoomedSize : 0, r == a ? kMinPaneSize : 0);
        }
    }
    // A single-column row has no columns to widen, so only the row heights change for it.
    CMwSplitWnd* row = grid.ColumnsOf(a) > 1 ? RowSplitter(a) : nullptr;
    if (row) {
        for (int c = 0; c < grid.columns[a]; ++c) {
            row->GetColumnInfo(c, current, minimum);
            grid.Slot(a, c).savedColumnWidth = current;
            row->SetColumnInfo(c, c == b ? kZoomedSize : 0, c == b ? kMinPaneSize : 0);
        }
    }
    // Layout waits until all sizes are set, the outer splitter first, because it decides how much
    // room the nested one has.
    if (grid.rows > 1 && outerSplitter_) outerSplitter_->RecalcLayout();
    if (row) row->RecalcLayout();
    grid.zoomRow = a;
    grid.zoomColumn = b;
}

void CMainFrame::RestoreZoom() {
    PaneGridState& grid = ThePaneGrid();
    if (!grid.zoomed) return;
    grid.zoomed = false;
    const int a = grid.zoomRow;
    const int b = grid.zoomColumn;
    // With no recorded zoom position or only one pane there are no saved sizes to put back; the
    // flag is already cleared by then.
    if (a < 0 || grid.SinglePane()) return;
    CBasePageView* page = PaneView(a, b);
    if (!page || page->PaneRow() != a || page->PaneColumn() != b) return;
    if (grid.rows > 1 && outerSplitter_) {
        // Puts back the saved heights together with the normal minimum, which the zoom had set to
        // 0 for the collapsed rows.
        for (int r = 0; r < grid.rows; ++r) outerSplitter_->SetRowInfo(r, grid.Slot(r, 0).savedRowHeight, kMinPaneSize);
        outerSplitter_->RecalcLayout();
    }
    if (CMwSplitWnd* row = grid.ColumnsOf(a) > 1 ? RowSplitter(a) : nullptr) {
        for (int c = 0; c < grid.columns[a]; ++c) row->SetColumnInfo(c, grid.Slot(a, c).savedColumnWidth, kMinPaneSize);
        row->RecalcLayout();
    }
    grid.zoomRow = grid.zoomColumn = -1;
}

// ---- the active pane's frame ----

bool CMainFrame::GetActivePaneRect(Rect& rect, const CMwSplitWnd* splitter) const {
    auto* page = dynamic_cast<CBasePageView*>(GetActiveView());
    if (!page || !splitter || !page->IsWindow()) return false;
    const int row = page->PaneRow();
    // Only the splitter that directly holds the active pane gets a rectangle; the others get
    // false. For a pane in a row of several columns that is the row's splitter, not the outer one.
    const CMwSplitWnd* own = ThePaneGrid().ColumnsOf(row) > 1 ? RowSplitter(row) : outerSplitter_.get();
    if (own != splitter) return false;
    rect = page->GetWindowRect();
    splitter->ScreenToClient(rect);
    // Widened by the border on each side, so the frame runs around the pane instead of over its
    // contents.
    rect.Inflate(splitter->BorderWidth(), splitter->BorderWidth());
    return true;
}

void CMainFrame::RedrawAllSplitBars() {
    const PaneGridState& grid = ThePaneGrid();
    if (grid.SinglePane()) return;
    bool singleColumnRow = false;
    for (int r = 0; r < grid.rows; ++r) {
        if (grid.columns[r] > 1) {
            if (CMwSplitWnd* row = RowSplitter(r); row && row->IsWindow()) row->RedrawSplitBars();
        } else {
            singleColumnRow = true;
        }
    }
    // The outer splitter borders the panes of single-column rows directly, so its bars are redrawn
    // once if there is any such row. Rows with more columns have redrawn their own bars above.
    if (singleColumnRow && outerSplitter_ && outerSplitter_->IsWindow()) outerSplitter_->RedrawSplitBars();
}

// ---- commands ----

void CMainFrame::MapPaneCommands() {
    MapCommand(ID_ZOOM_PANE, [this] { OnZoomPane(); });
    // The check mark follows the grid's zoom flag, so it also clears when a rebuild ends the zoom.
    MapUpdate(ID_ZOOM_PANE, [this](CmdUI& ui) { ui.SetCheck(IsPaneZoomed() ? 1 : 0); });
    MapCommand(ID_SCREEN_SPLIT, [this] { OnScreenSplit(); });
    MapCommand(ID_SAVE_SCREEN, [this] { OnSaveScreen(); });
    MapCommand(ID_LOAD_SCREEN, [this] { OnLoadScreen(); });
}
