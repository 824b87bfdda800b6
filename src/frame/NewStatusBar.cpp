/*
 * Lays out and paints a row of status panes in scheme colours, falling back to system colours
 * where the scheme has none. SetIndicators builds the pane table, and PaneRects turns it into the
 * rectangles that painting, hit testing and partial invalidation share, so they agree on where a
 * pane lies. The setters change the table and invalidate; OnPaint later draws from it.
 * OnIdleUpdate asks the frame for the state of panes with a nonzero id and passes the answers
 * through the same setters.
 */
#include "frame/NewStatusBar.h"

#include "platform/Application.h"
#include "platform/Dc.h"
#include "platform/FrameWnd.h"
#include "platform/Resources.h"
#include "platform/SysColors.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {
constexpr int kPaneGap = 2;      // between neighbouring panes
constexpr int kPanePadding = 4;  // a pane is its text width plus this
constexpr int kBarBorder = 2;    // inner border of the bar

// An icon is its rows of palette keys, one pixel each; a name without an
// icon draws nothing, as a missing resource does.
void DrawNamedIcon(Dc& dc, Point at, const std::string& name) {
    const IconDef* icon = FindIcon(name);
    if (!icon) return;
    for (int y = 0; y < int(icon->rows.size()); ++y) {
        const std::string& row = icon->rows[std::size_t(y)];
        // A key the palette lacks sets no pixel, so the background shows through there.
        for (int x = 0; x < int(row.size()); ++x)
            if (auto it = icon->palette.find(row[std::size_t(x)]); it != icon->palette.end())
                dc.SetPixel(at.x + x, at.y + y, it->second);
    }
}
}  // namespace

CNewStatusBar::~CNewStatusBar() = default;

bool CNewStatusBar::Create(Wnd* parent, UINT style, UINT id) {
    // The border bits stay here for DrawBorders; the window itself is created with plain child
    // styles.
    barStyle_ = style;
    if (!Wnd::Create(parent, Rect{0, 0, 100, 20}, WS_CHILD | WS_VISIBLE, id)) return false;
    // Has to follow the window's creation, since it looks up the parent frame to lay it out again.
    SetBarFont(SysFont(3));
    return true;
}

// Measuring and painting both take the font from here, so pane widths match the drawn text.
Font* CNewStatusBar::BarFont() const { return font_ ? font_ : Font::Stock(SYSTEM_FONT); }

Color CNewStatusBar::BorderColor() const {
    const Color color = SysColor(68);
    return color == kNoColor ? GetSysColor(COLOR_BTNSHADOW) : color;
}

Color CNewStatusBar::BackgroundColor() const {
    const Color color = SysColor(19);
    return color == kNoColor ? GetSysColor(COLOR_BTNFACE) : color;
}

void CNewStatusBar::SetBarFont(Font* font) {
    font_ = font;
    // The bar's height follows its font.
    SetMinHeight(minHeight_);
}

// Stores the lower limit used by CalcHeight and lets the frame dock the bar again. Without a
// parent frame the value is just kept.
void CNewStatusBar::SetMinHeight(int height) {
    minHeight_ = height;
    if (FrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
}

int CNewStatusBar::TextWidth(const std::string& text) const {
    auto dc = const_cast<CNewStatusBar*>(this)->GetDC();
    if (!dc) return 0;
    dc->SelectObject(BarFont());
    return dc->GetTextExtent(text).cx;
}

int CNewStatusBar::CalcHeight() const {
    auto dc = const_cast<CNewStatusBar*>(this)->GetDC();
    int text = 16;
    if (dc) {
        dc->SelectObject(BarFont());
        text = dc->GetTextMetrics().height;
    }
    // A 16-pixel font needs 16 + 4 + 2 = 22 pixels, unless the minimum height is larger.
    return std::max(minHeight_, text + 2 * kBarBorder + 2);
}

// Replaces the whole table. A string that fails to load makes the result false, but its pane is
// still added, so indexes keep matching the ids array.
bool CNewStatusBar::SetIndicators(const UINT* ids, int count) {
    panes_.clear();
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        if (pane.id == 0) {
            pane.width = Application::ScreenSize().cx / 4;
            // A leading id of 0 marks the message area, which takes the space the other panes
            // leave.
            if (i == 0) pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
        } else {
            std::string text;
            if (!LoadString(pane.id, text)) ok = false;
            // The string is used for its width alone; the pane's text stays empty until
            // SetPaneText.
            pane.width = TextWidth(text);
        }
        panes_.push_back(std::move(pane));
    }
    Invalidate();
    return ok;
}

std::vector<Rect> CNewStatusBar::PaneRects() const {
    Rect inner = GetClientRect();
    inner.Deflate(kBarBorder, kBarBorder);
    int fixed = 0;
    int stretch = -1;
    for (size_t i = 0; i < panes_.size(); ++i) {
        // The first stretch pane wins; a later one is laid out with its fixed width.
        if ((panes_[i].style & SBPS_STRETCH) && stretch < 0) stretch = int(i);
        else fixed += panes_[i].width + kPanePadding;
        if (i > 0) fixed += kPaneGap;
    }
    std::vector<Rect> rects;
    int x = inner.left;
    for (size_t i = 0; i < panes_.size(); ++i) {
        int width = panes_[i].width + kPanePadding;
        // In a narrow bar the stretch pane shrinks to nothing and the panes after it run past the
        // right edge.
        if (int(i) == stretch) width = std::max(0, inner.Width() - fixed);
        rects.push_back(Rect{x, inner.top, x + width, inner.bottom});
        x += width + kPaneGap;
    }
    return rects;
}

// With duplicate ids the leftmost pane is found.
int CNewStatusBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id) return int(i);
    return -1;
}

// A result of 0 can mean a bad index or a pane whose id is 0.
UINT CNewStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? panes_[size_t(index)].id : 0;
}

Rect CNewStatusBar::GetItemRect(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    return PaneRects()[size_t(index)];
}

int CNewStatusBar::HitTest(Point p) const {
    const auto rects = PaneRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(p)) return int(i);
    return -1;
}

void CNewStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    // A bad index leaves the three outputs untouched, so the caller must initialise them.
    if (index < 0 || index >= GetCount()) return;
    const Pane& pane = panes_[size_t(index)];
    id = pane.id;
    style = pane.style;
    width = pane.width;
}

void CNewStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= GetCount()) return;
    Pane& pane = panes_[size_t(index)];
    pane.id = id;
    pane.width = width;
    SetPaneStyle(index, style);
    // SetPaneStyle returns early on an equal style, so a new id or width needs its own repaint.
    Invalidate();
}

UINT CNewStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? panes_[size_t(index)].style : 0;
}

void CNewStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount()) return;
    Pane& pane = panes_[size_t(index)];
    if (pane.style == style) return;
    // A change of the stretch bit moves other panes too, so the whole bar is repainted; other bits
    // affect just this pane's rectangle.
    const bool relayout = (pane.style ^ style) & SBPS_STRETCH;
    pane.style = style;
    if (relayout) {
        Invalidate();
    } else {
        pane.flags |= kTextChanged;
        const Rect r = GetItemRect(index);
        InvalidateRect(&r, true);
    }
}

std::string CNewStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? panes_[size_t(index)].text : std::string();
}

bool CNewStatusBar::SetPaneText(int index, const std::string& text, bool update) {
    if (index < 0 || index >= GetCount()) return false;
    Pane& pane = panes_[size_t(index)];
    // Equal text is skipped unless a change is pending; then it goes on, so that an update can
    // still invalidate the pane.
    if (!(pane.flags & kTextChanged) && pane.text == text) return true;
    pane.text = text;
    if (update) {
        pane.flags &= ~kTextChanged;
        const Rect r = GetItemRect(index);
        InvalidateRect(&r, true);
    } else {
        // Without update the text waits for the next paint or the next updating call.
        pane.flags |= kTextChanged;
    }
    return true;
}

void CNewStatusBar::DockInto(Rect& remaining) {
    const int height = CalcHeight();
    MoveWindow(Rect{remaining.left, remaining.bottom - height, remaining.right, remaining.bottom}, true);
    remaining.bottom -= height;
}

void CNewStatusBar::OnIdleUpdate(FrameWnd& frame) {
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = panes_[size_t(i)].id;
        if (id == 0) continue;
        CmdUI ui(id);
        if (!frame.OnCmdMsg(id, &ui)) continue;  // panes without a handler keep their state
        // Both state bits are cleared and rebuilt from the handler's answer; borders, stretch and
        // icon bits survive.
        UINT style = panes_[size_t(i)].style & ~(SBPS_DISABLED | SBPS_POPOUT);
        if (!ui.Enabled()) style |= SBPS_DISABLED;
        if (ui.Checked()) style |= SBPS_POPOUT;
        SetPaneStyle(i, style);
        if (ui.Text()) SetPaneText(i, *ui.Text());
    }
}

// The stretch pane's width depends on the client width, so the panes after it move as well.
void CNewStatusBar::OnSize(UINT, int, int) { Invalidate(); }

bool CNewStatusBar::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), BackgroundColor());
    return true;
}

void CNewStatusBar::OnPaint(Dc& dc) {
    OnEraseBkgnd(dc);
    DrawBorders(dc, GetClientRect());
    const auto rects = PaneRects();
    for (size_t i = 0; i < panes_.size(); ++i) {
        // Cleared for panes with an empty rectangle too, as the paint covers the whole table.
        panes_[i].flags &= ~kTextChanged;
        if (rects[i].IsEmpty()) continue;
        DrawPane(dc, rects[i], panes_[i].text, panes_[i].style);
    }
}

void CNewStatusBar::DrawBorders(Dc& dc, Rect rect) {
    const Color border = BorderColor();
    const auto line = [&](int x1, int y1, int x2, int y2) { dc.FillSolidRect(Rect{x1, y1, x2, y2}, border); };
    if (barStyle_ & CBRS_BORDER_LEFT) line(rect.left, rect.top, rect.left + 1, rect.bottom);
    if (barStyle_ & CBRS_BORDER_TOP) line(rect.left, rect.top, rect.right, rect.top + 1);
    if (barStyle_ & CBRS_BORDER_RIGHT) line(rect.right - 1, rect.top, rect.right, rect.bottom);
    if (barStyle_ & CBRS_BORDER_BOTTOM) line(rect.left, rect.bottom - 1, rect.right, rect.bottom);
}

void CNewStatusBar::DrawPane(Dc& dc, Rect rect, const std::string& text, UINT style) {
    const bool popout = style & SBPS_POPOUT;
    if (!(style & SBPS_NOBORDERS) || popout) {
        const Color shadow = GetSysColor(COLOR_BTNSHADOW);
        const Color light = GetSysColor(COLOR_BTNHIGHLIGHT);
        // Swapping the two colours turns the sunken edge into a raised one. Popout draws an edge
        // even on a borderless pane.
        dc.Draw3dRect(rect, popout ? light : shadow, popout ? shadow : light);
    }
    Rect textRect = rect;
    if (style & SBPS_FILLBACK) {
        Rect fill = rect;
        // Keeps the fill off the one-pixel edge just drawn.
        if (!(style & SBPS_NOBORDERS) || popout) fill.Deflate(1, 1);
        dc.FillSolidRect(fill, BackgroundColor());
        textRect.Deflate(2, 0);
    } else {
        textRect.Deflate(2, 1);
    }
    if (style & SBPS_ICON) {
        // The pushed-out look has an icon of its own; the plain one adds "D".
        DrawNamedIcon(dc, Point{textRect.left, textRect.top}, popout ? text : text + "D");
        return;
    }
    DrawPaneText(dc, textRect, text, style);
}

void CNewStatusBar::DrawPaneText(Dc& dc, Rect rect, const std::string& text, UINT style) {
    Font* old = dc.SelectObject(BarFont());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    DrawTextGrey(dc, rect, text, style, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The mode and font go back as they were, so the next drawing on this context is not affected.
    dc.SetBkMode(oldMode);
    if (old) dc.SelectObject(old);
}

void CNewStatusBar::DrawTextGrey(Dc& dc, Rect rect, const std::string& text, UINT style, UINT format) {
    Color old = 0;
    const bool grey = style & SBPS_DISABLED;
    // Just the disabled state sets a text colour; otherwise the context's current one applies.
    if (grey) old = dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    dc.DrawText(text, rect, format);
    if (grey) dc.SetTextColor(old);
}
