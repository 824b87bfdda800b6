#pragma once
// A static splitter: a fixed grid of panes separated by split bars. Each row
// and column has an ideal and a minimum size; every pane but the last of a
// row or column gets its ideal size (0 when that is below its minimum, which
// hides the pane), the last takes the rest. Bars can be dragged, a pane may
// itself be a splitter, and subclasses draw bars and borders through
// OnDrawSplitter.

#include <vector>

#include "platform/Wnd.h"

namespace platform {

class Document;
class Dc;
struct RuntimeClass;

class SplitterWnd : public Wnd {
public:
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    // The identifier of the first pane; pane (row, column) is this + 16 * row + column.
    static constexpr UINT kFirstPaneId = 0xE900;
    static constexpr int kMaxPanes = 16;

    SplitterWnd();
    ~SplitterWnd() override;

    // Creates the splitter window with a grid of rows x columns empty panes.
    // A splitter made in a cell of another splitter (its id names the cell)
    // becomes that cell's pane.
    bool CreateStatic(Wnd* parent, int rows, int columns, UINT style = WS_CHILD | WS_VISIBLE,
                      UINT id = kFirstPaneId);
    // Creates a window of `viewClass` in the cell with the ideal size given.
    // Null when the class cannot be created or its window fails.
    virtual Wnd* CreateView(int row, int column, const RuntimeClass* viewClass, Size ideal, Document* document);

    int GetRowCount() const { return int(rows_.size()); }
    int GetColumnCount() const { return int(columns_.size()); }
    Wnd* GetPane(int row, int column) const;
    // Puts a window into a cell (or empties it with null); the window's id
    // becomes the cell's.
    void SetPane(int row, int column, Wnd* pane);
    UINT IdFromRowCol(int row, int column) const { return kFirstPaneId + UINT(16 * row + column); }
    bool IsChildPane(const Wnd* wnd, int* row = nullptr, int* column = nullptr) const;

    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int column, int ideal, int minimum);
    void GetRowInfo(int row, int& current, int& minimum) const;
    void GetColumnInfo(int column, int& current, int& minimum) const;
    int GetRowIdeal(int row) const;
    int GetColumnIdeal(int column) const;

    // Sizes the panes from the ideal sizes and places them.
    void RecalcLayout();
    // Has every bar and border repainted (through OnDrawSplitter without a context).
    void RedrawAllSplitBars();
    // The client area without the outer border.
    Rect GetInsideRect() const;
    // The cell's pane rectangle in splitter coordinates (after RecalcLayout).
    Rect GetPaneRect(int row, int column) const;

    // Split-bar geometry in pixels.
    int SplitterWidth() const { return cxSplitter_; }
    int SplitterGapX() const { return cxSplitterGap_; }
    int SplitterGapY() const { return cySplitterGap_; }
    int BorderWidth() const { return cxBorder_; }

    // Draws one part; without a context it only invalidates the rectangle.
    virtual void OnDrawSplitter(Dc* dc, ESplitType type, const Rect& rect);

protected:
    void OnPaint(Dc& dc) override;
    bool OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, Point p) override;
    void OnMouseMove(UINT flags, Point p) override;
    void OnLButtonUp(UINT flags, Point p) override;

    int cxSplitter_ = 7;
    int cySplitter_ = 7;
    int cxSplitterGap_ = 7;
    int cySplitterGap_ = 7;
    int cxBorder_ = 2;
    int cyBorder_ = 2;

private:
    struct RowColInfo {
        int minSize = 0;    // below this the pane is hidden
        int idealSize = 0;  // what the user or the program asked for
        int curSize = 0;    // what the last layout gave
    };

    // One bar the pointer can drag: column bars are vertical lines.
    struct BarHit {
        bool isColumnBar = false;
        int index = -1;  // the row or column before the bar
    };

    static void LayoutRowCol(std::vector<RowColInfo>& infos, int size, int gap);
    Rect BarRect(bool columnBar, int index) const;
    BarHit HitTestBar(Point p) const;
    void DrawAllSplitBars(Dc* dc);
    void InvertTracker(const Rect& rect);
    Rect TrackerRect(Point p) const;
    void FinishTracking(Point p);

    std::vector<RowColInfo> rows_;
    std::vector<RowColInfo> columns_;
    std::vector<Wnd*> panes_;  // row-major; not owned (views own themselves)
    BarHit tracking_;
    bool isTracking_ = false;
    Rect trackerRect_;
};

}  // namespace platform
