/*
 * Arranges child windows in a grid, draws the bars and borders between them and lets the user drag
 * the bars. CreateStatic sets up the cells, CreateView or SetPane fills them, and RecalcLayout
 * turns ideal sizes into current ones and moves the panes to match. Pane rectangles, bar
 * rectangles and hit testing are all computed from those current sizes, so they mean something
 * only after a layout. A drag moves an inverted tracker rectangle and leaves the panes alone until
 * the button is released, when FinishTracking stores new ideal sizes and lays out again.
 */
#include "platform/SplitterWnd.h"

#include <QWidget>
#include <algorithm>
#include <climits>

#include "platform/Dc.h"
#include "platform/Object.h"
#include "platform/SysColors.h"
#include "platform/View.h"

namespace platform {

SplitterWnd::SplitterWnd() = default;

SplitterWnd::~SplitterWnd() = default;

bool SplitterWnd::CreateStatic(Wnd* parent, int rows, int columns, UINT style, UINT id) {
    // The limit of 16 keeps cell ids unique: IdFromRowCol uses 16 * row + column, so a column 16
    // would share its id with column 0 of the next row.
    if (rows < 1 || columns < 1 || rows > kMaxPanes || columns > kMaxPanes) return false;
    // The grid exists before the window does, so a size message arriving during creation finds its
    // rows and columns.
    rows_.assign(std::size_t(rows), RowColInfo{});
    columns_.assign(std::size_t(columns), RowColInfo{});
    panes_.assign(std::size_t(rows * columns), nullptr);
    Rect rect = parent ? parent->GetClientRect() : Rect{};
    auto* outer = dynamic_cast<SplitterWnd*>(parent);
    if (!Create(parent, rect, style | WS_CHILD, id)) return false;
    if (outer) {
        // Undoes IdFromRowCol: id 0xE912 gives index 18, which is row 1, column 2. An id outside
        // the grid is ignored by SetPane.
        const int index = int(id) - int(kFirstPaneId);
        outer->SetPane(index / 16, index % 16, this);
    }
    return true;
}

Wnd* SplitterWnd::CreateView(int row, int column, const RuntimeClass* viewClass, Size ideal, Document* document) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount() || !viewClass) return nullptr;
    // The sizes belong to the whole column and row, so the view created last in either one decides
    // them. They stay set even when creation fails below.
    columns_[std::size_t(column)].idealSize = ideal.cx;
    rows_[std::size_t(row)].idealSize = ideal.cy;
    Object* object = viewClass->CreateObject();
    auto* wnd = dynamic_cast<Wnd*>(object);
    if (!wnd) {
        delete object;
        return nullptr;
    }
    // The document is attached before the window is made, so the view already has it while its
    // window is being created.
    if (auto* view = dynamic_cast<View*>(wnd)) view->SetDocument(document);
    // This rectangle is only a starting size; the pane reaches its cell at the next RecalcLayout,
    // which is not called here.
    if (!wnd->Create(this, Rect{0, 0, ideal.cx, ideal.cy}, WS_CHILD | WS_VISIBLE, IdFromRowCol(row, column))) {
        // Views delete themselves when their window goes; one that never got
        // a window is ours to free.
        if (!wnd->IsWindow()) delete wnd;
        return nullptr;
    }
    SetPane(row, column, wnd);
    return wnd;
}

// A pane pointer is trusted only while its window is still one of ours: a
// view deletes itself when destroyed, so a stale pointer is never touched.
Wnd* SplitterWnd::GetPane(int row, int column) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return nullptr;
    Wnd* pane = panes_[std::size_t(row * GetColumnCount() + column)];
    if (!pane || !Widget()) return nullptr;
    // Looks for the pane among the splitter's direct child widgets and compares addresses only, so
    // a window that has moved to another parent also reads as an empty cell.
    for (QObject* child : Widget()->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && FromWidget(widget) == pane) return pane;
    return nullptr;
}

void SplitterWnd::SetPane(int row, int column, Wnd* pane) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return;
    // Only the pointer is replaced: a window that held the cell before is neither destroyed nor
    // hidden.
    panes_[std::size_t(row * GetColumnCount() + column)] = pane;
    if (pane) pane->SetDlgCtrlID(IdFromRowCol(row, column));
}

// Finds direct panes only, not those inside a nested splitter. The outputs are left untouched when
// the answer is false.
bool SplitterWnd::IsChildPane(const Wnd* wnd, int* row, int* column) const {
    if (!wnd) return false;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c)
            if (GetPane(r, c) == wnd) {
                if (row) *row = r;
                if (column) *column = c;
                return true;
            }
    return false;
}

// Stores the sizes without moving anything; they take effect at the next RecalcLayout.
// SetColumnInfo works the same way.
void SplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
    if (row < 0 || row >= GetRowCount()) return;
    rows_[std::size_t(row)].idealSize = ideal;
    rows_[std::size_t(row)].minSize = minimum;
}

void SplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
    if (column < 0 || column >= GetColumnCount()) return;
    columns_[std::size_t(column)].idealSize = ideal;
    columns_[std::size_t(column)].minSize = minimum;
}

void SplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
    // An index outside the grid yields zeros, and so does the current size before the first
    // layout.
    current = minimum = 0;
    if (row < 0 || row >= GetRowCount()) return;
    current = rows_[std::size_t(row)].curSize;
    minimum = rows_[std::size_t(row)].minSize;
}

void SplitterWnd::GetColumnInfo(int column, int& current, int& minimum) const {
    current = minimum = 0;
    if (column < 0 || column >= GetColumnCount()) return;
    current = columns_[std::size_t(column)].curSize;
    minimum = columns_[std::size_t(column)].minSize;
}

int SplitterWnd::GetRowIdeal(int row) const {
    return row >= 0 && row < GetRowCount() ? rows_[std::size_t(row)].idealSize : 0;
}

int SplitterWnd::GetColumnIdeal(int column) const {
    return column >= 0 && column < GetColumnCount() ? columns_[std::size_t(column)].idealSize : 0;
}

// Every pane but the last gets its ideal size, or nothing when the ideal is
// below its minimum; the last takes the rest. Where room runs out later panes
// shrink, and one that would fall below its minimum disappears (the first
// pane is always shown). A gap follows every pane but the last.
void SplitterWnd::LayoutRowCol(std::vector<RowColInfo>& infos, int size, int gap) {
    if (infos.empty()) return;
    int remaining = std::max(size, 0);
    const std::size_t last = infos.size() - 1;
    for (std::size_t i = 0; i < infos.size(); ++i) {
        RowColInfo& info = infos[i];
        // With size 300, gap 7 and ideals of 100 for the first two of three panes, the sizes come
        // out as 100, 100 and 86. INT_MAX makes the clamp below give the last pane whatever
        // remains.
        int wanted = i == last ? INT_MAX : (info.idealSize < info.minSize ? 0 : info.idealSize);
        if (remaining == 0 || (remaining < info.minSize && i != 0)) wanted = 0;
        info.curSize = std::clamp(wanted, 0, remaining);
        remaining -= info.curSize;
        // The gap is taken even after a pane of size 0, so the bar of a hidden pane keeps its
        // place and can be dragged open again. GetPaneRect adds up the gaps in the same way.
        if (i != last) remaining = remaining > gap ? remaining - gap : 0;
    }
}

Rect SplitterWnd::GetInsideRect() const {
    Rect r = GetClientRect();
    r.Deflate(cxBorder_, cyBorder_);
    r.Normalize();
    return r;
}

Rect SplitterWnd::GetPaneRect(int row, int column) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return {};
    const Rect inside = GetInsideRect();
    int x = inside.left;
    // With an inside left of 2, a gap of 7 and columns of 100 and 50, column 1 runs from 109 to
    // 159.
    for (int c = 0; c < column; ++c) x += columns_[std::size_t(c)].curSize + cxSplitterGap_;
    int y = inside.top;
    for (int r = 0; r < row; ++r) y += rows_[std::size_t(r)].curSize + cySplitterGap_;
    return {x, y, x + columns_[std::size_t(column)].curSize, y + rows_[std::size_t(row)].curSize};
}

void SplitterWnd::RecalcLayout() {
    if (!IsWindow() || rows_.empty()) return;
    const Rect inside = GetInsideRect();
    LayoutRowCol(columns_, inside.Width(), cxSplitterGap_);
    LayoutRowCol(rows_, inside.Height(), cySplitterGap_);
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            Wnd* pane = GetPane(r, c);
            if (!pane) continue;
            const Rect rect = GetPaneRect(r, c);
            pane->MoveWindow(rect, true);
            // A zero width or a zero height is enough to hide a pane, so a collapsed row hides
            // every pane in it.
            const bool shown = !rect.IsEmpty();
            if (shown != pane->IsWindowVisible()) pane->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        }
    // The bars are drawn on the splitter's own surface, so they need repainting once the panes
    // have moved.
    Invalidate(true);
}

Rect SplitterWnd::BarRect(bool columnBar, int index) const {
    const Rect client = GetClientRect();
    if (columnBar) {
        // Any row would do, since all rows share the column sizes. The bar runs the full client
        // height, across the outer border.
        const Rect pane = GetPaneRect(0, index);
        return {pane.right, client.top, pane.right + cxSplitterGap_, client.bottom};
    }
    const Rect pane = GetPaneRect(index, 0);
    return {client.left, pane.bottom, client.right, pane.bottom + cySplitterGap_};
}

SplitterWnd::BarHit SplitterWnd::HitTestBar(Point p) const {
    // Column bars are tried first, so where two bars cross the column bar is the one dragged.
    for (int c = 0; c + 1 < GetColumnCount(); ++c)
        if (BarRect(true, c).Contains(p)) return {true, c};
    for (int r = 0; r + 1 < GetRowCount(); ++r)
        if (BarRect(false, r).Contains(p)) return {false, r};
    return {};
}

// The borders come after the bars because they overlap them: each pane's border reaches 2 pixels
// into the 7-pixel gap, leaving 3 pixels of plain bar between neighbours by default.
void SplitterWnd::DrawAllSplitBars(Dc* dc) {
    for (int c = 0; c + 1 < GetColumnCount(); ++c) OnDrawSplitter(dc, splitBar, BarRect(true, c));
    for (int r = 0; r + 1 < GetRowCount(); ++r) OnDrawSplitter(dc, splitBar, BarRect(false, r));
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            Wnd* pane = GetPane(r, c);
            // A nested splitter draws the borders of its own panes.
            if (dynamic_cast<SplitterWnd*>(pane)) continue;
            Rect rect = GetPaneRect(r, c);
            if (rect.IsEmpty()) continue;
            rect.Inflate(cxBorder_, cyBorder_);
            OnDrawSplitter(dc, splitBorder, rect);
        }
}

void SplitterWnd::RedrawAllSplitBars() {
    // The null context makes OnDrawSplitter invalidate each part, and the drawing itself follows
    // in OnPaint.
    if (IsWindow()) DrawAllSplitBars(nullptr);
}

void SplitterWnd::OnDrawSplitter(Dc* dc, ESplitType type, const Rect& rect) {
    if (!dc) {
        InvalidateRect(&rect, false);
        return;
    }
    if (type == splitBorder) {
        // Two one-pixel frames, one inside the other, fill the default border width of 2.
        Rect r = rect;
        dc->Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        r.Deflate(1, 1);
        dc->Draw3dRect(r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
        return;
    }
    dc->FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
}

void SplitterWnd::OnPaint(Dc& dc) { DrawAllSplitBars(&dc); }

bool SplitterWnd::OnEraseBkgnd(Dc& dc) {
    // Covers the whole client area, so cells without a pane show the button colour.
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    return true;
}

void SplitterWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void SplitterWnd::OnDestroy() {
    // The pane windows go down with this one, so their pointers are dropped; clearing the tracking
    // flag keeps a late mouse release from finishing a drag.
    std::fill(panes_.begin(), panes_.end(), nullptr);
    isTracking_ = false;
}

// ---- dragging a bar ----

Rect SplitterWnd::TrackerRect(Point p) const {
    const Rect client = GetClientRect();
    if (tracking_.isColumnBar) {
        // Centres the tracker on the pointer: at x 200 with a width of 7 it spans 197 to 204. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the client is narrower than the tracker.
        const int x = std::clamp(p.x - cxSplitter_ / 2, client.left, std::max(client.left, client.right - cxSplitter_));
        return {x, client.top, x + cxSplitter_, client.bottom};
    }
    const int y = std::clamp(p.y - cySplitter_ / 2, client.top, std::max(client.top, client.bottom - cySplitter_));
    return {client.left, y, client.right, y + cySplitter_};
}

void SplitterWnd::InvertTracker(const Rect& rect) {
    // Inverting the same rectangle twice restores the pixels, so every call that shows the tracker
    // needs a matching one that removes it.
    if (auto dc = GetDC()) dc->InvertRect(rect);
}

void SplitterWnd::OnLButtonDown(UINT, Point p) {
    const BarHit hit = HitTestBar(p);
    if (hit.index < 0) return;
    // Has to be set before TrackerRect is called, which reads the bar's direction from it.
    tracking_ = hit;
    isTracking_ = true;
    // With the mouse captured, moves and the release still arrive when the pointer leaves the
    // splitter.
    SetCapture();
    trackerRect_ = TrackerRect(p);
    InvertTracker(trackerRect_);
}

void SplitterWnd::OnMouseMove(UINT, Point p) {
    if (!isTracking_) {
        const BarHit hit = HitTestBar(p);
        SetCursor(hit.index < 0 ? Cursor::Arrow : hit.isColumnBar ? Cursor::SizeWE : Cursor::SizeNS);
        return;
    }
    const Rect next = TrackerRect(p);
    if (next == trackerRect_) return;
    // The first call erases the tracker at its old place and the second shows it at the new one.
    InvertTracker(trackerRect_);
    trackerRect_ = next;
    InvertTracker(trackerRect_);
}

void SplitterWnd::OnLButtonUp(UINT, Point p) {
    if (!isTracking_) return;
    // Erased before FinishTracking moves the panes; afterwards the pixels underneath would have
    // changed and inverting would not restore them.
    InvertTracker(trackerRect_);
    isTracking_ = false;
    ReleaseCapture();
    FinishTracking(p);
}

// The pane before the bar ends where the bar was dropped; the pane after it
// gives or takes the difference, so the panes further on stay where they are.
void SplitterWnd::FinishTracking(Point) {
    // The drop position comes from trackerRect_, the tracker as last shown, so the release point
    // passed in goes unused.
    std::vector<RowColInfo>& infos = tracking_.isColumnBar ? columns_ : rows_;
    const std::size_t i = std::size_t(tracking_.index);
    if (i + 1 >= infos.size()) return;
    const Rect pane = tracking_.isColumnBar ? GetPaneRect(0, int(i)) : GetPaneRect(int(i), 0);
    const int start = tracking_.isColumnBar ? pane.left : pane.top;
    const int end = tracking_.isColumnBar ? trackerRect_.left : trackerRect_.top;
    // The tracker can reach the client edge, which lies outside the border, so the difference can
    // be negative and is held at 0.
    const int newSize = std::max(0, end - start);
    const int change = newSize - infos[i].curSize;
    // A size below the pane's minimum is stored as it is, and LayoutRowCol then hides the pane:
    // dropping at 20 with a minimum of 50 gives 0.
    infos[i].idealSize = newSize;
    // If the pane grows from 100 to 150, a next pane of 80 gets an ideal of 30. The current size
    // is used because the last layout may have given less than the ideal. The last pane is left
    // out, as it takes the rest anyway.
    if (i + 1 < infos.size() - 1) infos[i + 1].idealSize = std::max(0, infos[i + 1].curSize - change);
    RecalcLayout();
}

}  // namespace platform
