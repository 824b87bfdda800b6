#pragma once
// The quote-table page: a list of contracts, one table showing the rows that
// fit, asking the server for exactly those rows and keeping them current
// from its pushes. It scrolls rows with its own scroll bar and keys (every
// scroll is a new request, and so a new subscription) and scrolls columns
// sideways without asking anything.

#include <cstdint>
#include <vector>

#include "page/BasePageView.h"
#include "session/WireRecords.h"

class CReportTable;

class CReportPageView : public CBasePageView {
    DECLARE_DYNCREATE(CReportPageView)
public:
    static constexpr platform::UINT kChangeTimer = 737;
    static constexpr int kChangeTimerMs = 800;
    static constexpr int kFirstRowsCount = 21;  // the fixed board asks for three lines of seven
    static constexpr int kScrollBarWidth = 12;

    // The page's own vertical scroll bar.
    struct ScrollBar {
        int maximum = 0;
        int page = 0;
        int position = 0;
        bool shown = false;
    };

    CReportPageView();
    ~CReportPageView() override;

    void OnInitialUpdate() override;
    void OnDraw(platform::Dc& dc) override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool OnScrollCommand(platform::UINT code, platform::UINT pos, platform::Wnd* bar) override;
    bool LayoutPage() override;
    void RequestData() override;
    void InvalidateObject(CDrawObj* object) override;
    int FirstListedRow() const override { return firstRow; }
    void RestoreFirstListedRow(int row) override;

    // Added behind the base's operations.
    virtual void RequestFirstRows();

    void StartTimer();
    // Appends the cursor row's contract index to [选] (command "添加到自选").
    bool OnAddToSelect();
    // True when bytes 1 to 4 of the row records hold contract indexes, not
    // code characters.
    virtual bool RowsAreContractIndexes() const;

    // The row list, in display order; the page's one table.
    std::vector<CODEINFO> rows;
    CReportTable* table = nullptr;
    int rowCount = 0;
    int visibleRows = 0;
    int firstRow = 0;
    bool asksFirstRows = false;  // the table wants 21 rows from the first (RequestFirstRows)
    ScrollBar scrollBar;
    platform::Rect clientRect;

protected:
    void OnTimer(platform::UINT id) override;
    void OnLButtonDown(platform::UINT flags, platform::Point p) override;

    // Range 0 .. rowCount - 1, a page of visibleRows, the thumb at firstRow.
    void ResetScrollBar();
    // A new request for the rows from firstRow and a full repaint.
    void AfterRowMove();
    void SendQuoteRequest(int count, bool firstRowsOnly);
    // The row under the cursor: cursor row + first row, 0 when outside the rows.
    int SelectedRow() const;
    platform::Rect ScrollBarRect() const;

private:
    void BuildStockRows();
    void AppendListedCodes(const std::string& section);
    void AppendBoard(std::uint8_t market, bool allBoards);
    void PrepareEntry();
    void ShowLastPage();
};
