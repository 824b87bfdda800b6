#pragma once
// The base of every page a pane can show. A page owns a list of draw objects
// and a layout grid; it paints them double-buffered, offers every reply the
// frame routes to it to each object in the order they were added, keeps a
// selection with the editing gestures of the pointer, and passes keys and
// characters it does not use on to the main frame's keyboard entry.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "draw/DrawObj.h"
#include "frame/PageRecords.h"
#include "page/LayoutGrid.h"
#include "session/WireRecords.h"
#include "platform/View.h"

namespace platform {
class Font;
}

class CBasePageView : public platform::View {
    DECLARE_DYNCREATE(CBasePageView)
public:
    // The long parameter of keys and characters handed to the frame.
    static constexpr platform::LPARAM kForwardedKeyFlags = platform::LPARAM(0xFFFF0000);
    // OnUpdate hints.
    static constexpr platform::LPARAM kHintObjectChanged = 1;
    static constexpr platform::LPARAM kHintSelectionCleared = 2;

    // Pointer modes of an editing gesture.
    enum PointerMode { kPointerNone, kPointerNet, kPointerMove, kPointerHandle, kPointerSeparator };

    // The registered message that carries a reply to the page: wParam is the
    // payload's size, lParam points at its bytes (REPLYHEAD first). The
    // payload belongs to the sender and lives until the message returns.
    static platform::UINT MwMessage();

    CBasePageView();
    ~CBasePageView() override;

    // The page's own virtual operations, in this order.
    virtual void DrawContents(platform::Dc* dc);
    // Offers a key to the page; true when the page used it.
    virtual bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags);
    virtual bool OnScrollCommand(platform::UINT code, platform::UINT pos, platform::Wnd* bar);
    // Places the objects in the grid cells; false refuses new grid sizes.
    virtual bool LayoutPage();
    virtual bool OpenSelected(int how);
    virtual void SetPeriod(int period);
    virtual void OnPageSize(int width, int height, bool resized);
    // Sends the page's request; the frame calls it after a reconnection.
    virtual void RequestData();
    virtual void InvalidateObject(CDrawObj* object);
    // Changes the page's contract in place, as keyboard entry asks of the
    // intraday and K-line pages; the base keeps what it shows.
    virtual void SetStock(const CONTRACTKEY& key);
    // The first listed row of a table page, kept in the pane's history so
    // going back scrolls the table where it was.
    virtual int FirstListedRow() const { return pageParam_.firstRow; }
    virtual void RestoreFirstListedRow(int row) { pageParam_.firstRow = row; }

    // Framework view operations.
    void OnInitialUpdate() override;
    void OnActivateView(bool activate, platform::View* activated, platform::View* deactivated) override;
    void OnUpdate(platform::View* sender, platform::LPARAM hint, platform::Object* object) override;
    void OnPrepareDC(platform::Dc& dc) override;
    void OnDraw(platform::Dc& dc) override;
    bool OnScrollBy(platform::Size amount, bool doScroll = true) override;
    void OnEndPrinting(platform::Dc&) override {}
    bool IsSelected(const CDrawObj* object) const;

    // Hands a reply to every object, first added first; what they do is theirs.
    void DeliverReply(ReplyBytes reply);

    // Objects and selection.
    void AddObject(CDrawObj* object);
    CDrawObj* ObjectAt(platform::Point p);
    CDrawObj* ToolObjectAt(platform::Point p);
    void Select(CDrawObj* object, bool add = false);
    void SelectWithin(platform::Rect deviceRect, bool add);
    void DrawObjects(platform::Dc* dc, const platform::Rect& clip);
    const std::vector<CDrawObj*>& Objects() const { return objects_; }
    const std::vector<CDrawObj*>& Selection() const { return selection_; }

    // Coordinates.
    platform::Rect GetLogicalClientRect() const;
    void DPtoLPPoint(platform::Point& p) const;
    void DPtoLPRect(platform::Rect& r) const;
    void LPtoDPPoint(platform::Point& p) const;
    void LPtoDPRect(platform::Rect& r) const;
    void EnsureRectVisible(int left, int top, int right, int bottom);

    // The page descriptor, copied in by the pane grid before the initial update.
    void SetPageParam(const PAGEPARAM* param);
    const PAGEPARAM& PageParam() const { return pageParam_; }

    int GetPaneSizeClass() const;
    int GetVisibleRowCount(const platform::Rect& rect) const;

    // Request numbers: objects take only replies that carry the last one.
    std::uint16_t LastRequest() const { return lastRequest_; }
    void SetLastRequest(std::uint16_t number) { lastRequest_ = number; }
    std::uint16_t SecondRequest() const { return secondRequest_; }
    void SetSecondRequest(std::uint16_t number) { secondRequest_ = number; }

    // The pane that holds the page; set by the pane grid.
    int PaneRow() const { return paneRow_; }
    int PaneColumn() const { return paneColumn_; }
    void SetPane(int row, int column);
    // The page's identity in requests and replies: never reused in a run, so a
    // late reply for a page that is gone never reaches a page made after it.
    std::uint32_t PageId() const { return pageId_; }
    bool IsActive() const { return active_; }

    // The line-drawing tool chosen on this page (0 none) and its progress.
    int DrawingTool() const { return drawingTool_; }
    int ToolState() const { return toolState_; }
    void SetDrawingTool(int tool) { drawingTool_ = tool; }
    void SetToolState(int state) { toolState_ = state; }
    // The cross-hair: on for a new page; charts hide their cursor line and
    // info box while it is off.
    bool CrossHair() const { return crossHair_; }
    void ToggleCrossHair() { crossHair_ = !crossHair_; }
    // The K-line pages, known by their runtime class (or one derived from them).
    bool IsKLinePage() const;

    // The layout grid.
    bool SetLayout(int columns, int rows, const LAYOUTSPEC* columnSpecs, const LAYOUTSPEC* rowSpecs,
                   std::span<const LAYOUTCELL> cells);
    void FreeLayout();
    void RecalcLayout();
    platform::Rect GetCellRect(int column, int row) const { return grid_.GetCellRect(column, row); }
    const LAYOUTCELL* FindCell(int column, int row) const { return grid_.FindCell(column, row); }
    platform::Point CellOrigin(int n, int m) const { return grid_.CellOrigin(n, m); }
    platform::Rect ColumnSeparatorRect(int i) const { return grid_.ColumnSeparatorRect(i); }
    platform::Rect RowSeparatorRect(int j) const { return grid_.RowSeparatorRect(j); }
    int SeparatorHitTest(platform::Point p);
    static platform::Cursor SeparatorCursor(int code) { return LayoutGrid::SeparatorCursor(code); }
    void DragSeparator(int code, int travel);
    void MoveSeparator(int code, int travel);
    void DrawSeparators(platform::Dc& dc, const platform::Rect& clip) const { grid_.DrawSeparators(dc, clip); }
    const LayoutGrid& Grid() const { return grid_; }
    LayoutGrid& Grid() { return grid_; }

    // Tells every page of the document that something changed.
    static void UpdatePagesOf(platform::Document* document, platform::LPARAM hint, CDrawObj* object);

protected:
    void OnDestroy() override;
    void OnSize(platform::UINT type, int cx, int cy) override;
    void OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void OnSysKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void OnChar(platform::UINT ch, platform::UINT repeat, platform::UINT flags) override;
    void OnLButtonDown(platform::UINT flags, platform::Point p) override;
    void OnLButtonUp(platform::UINT flags, platform::Point p) override;
    void OnLButtonDblClk(platform::UINT flags, platform::Point p) override;
    void OnRButtonDown(platform::UINT flags, platform::Point p) override;
    void OnMouseMove(platform::UINT flags, platform::Point p) override;
    bool OnMouseWheel(platform::UINT flags, short delta, platform::Point screen) override;
    void OnVScroll(platform::UINT code, platform::UINT pos, platform::Wnd* bar) override;
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // Field order follows the page's record.
    std::uint16_t lastRequest_ = 0;
    std::uint16_t secondRequest_ = 0;
    PAGEPARAM pageParam_;
    bool active_ = false;
    std::string titleText_;
    platform::Font* titleFont_ = nullptr;
    platform::Color titleColor_ = 0;
    bool alternateBackground_ = false;  // chart pages: SysColor 55 instead of 1
    int pointerMode_ = kPointerNone;
    int hitCode_ = 0;                   // handle number or separator code of the gesture
    platform::UINT pressFlags_ = 0;
    platform::Point pressPoint_;        // device
    platform::Point currentPoint_;      // device
    platform::Point lastLogicalPoint_;
    platform::Rect separatorRect_;      // logical, from the separator hit test
    LayoutGrid grid_;
    std::vector<CDrawObj*> objects_;    // owned, drawing order
    std::vector<CDrawObj*> selection_;  // not owned
    int paneRow_ = 0;
    int paneColumn_ = 0;
    std::uint8_t popupKind_ = 0;        // 0 chart popup (menu 120), 1 quote popup (menu 209)
    int drawingTool_ = 0;
    int toolState_ = 0;
    platform::Rect pageRect_;
    bool crossHair_ = true;

    // Empties the selection and removes and deletes every object.
    void ClearObjects();

private:
    static std::uint32_t NewPageId() {
        static std::uint32_t last = 0;
        return ++last;
    }

    std::uint32_t pageId_ = NewPageId();

    platform::Color BackgroundColor() const;
    void PaintPage(platform::Dc& target, const platform::Rect& clip);
    void DrawForPrinter(platform::Dc& dc);
    void DrawFocusRectDevice(const platform::Rect& deviceRect);
    void RepaintShownSeparators();
    void MoveWithCapture(platform::Point device, platform::Point logical);
    // The page commands: most become a key press to the page's own window,
    // so menu, toolbar and keyboard share one path.
    void MapPageCommands();
    void SendKeyToPage(platform::UINT vk, platform::LPARAM lParam);
    void OnPeriodCommand(int period);
};
