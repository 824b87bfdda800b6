#pragma once
// The one table of the system. It keeps a grid of text cells described by
// column and row headings, lays the grid out inside its position (optionally
// repeating the column set side by side in groups), draws borders, headings,
// row titles, stripes and a row cursor, colours each cell by the sign
// character of its text or a fixed colour, marks recently changed cells, and
// answers keys, clicks and double clicks. Content tables only decide which
// text goes into which cell.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "draw/ColumnArray.h"
#include "draw/DrawObj.h"
#include "platform/Font.h"
#include "session/WireRecords.h"

// What Setup takes.
struct TABLESETUP {
    std::uint16_t style = 0;   // style bits to add
    int columns = 0;           // value columns per group
    int rowsPerPage = 0;
    int groups = 1;
    platform::Font* font = nullptr;
    TablePen gridPen;
    const CColumnArray* columnHeadings = nullptr;
    const CColumnArray* rowHeadings = nullptr;
    CBasePageView* page = nullptr;
};

// One row title of a table of one value column.
struct TableRowTitle {
    const char* title = "";
    std::uint16_t flags = 0;
    int color = -1;
};

class CDrawTable : public CDrawObj {
    DECLARE_DYNCREATE(CDrawTable)
public:
    // Style bits of the high byte.
    static constexpr std::uint16_t kLeftBorder = 0x0100;
    static constexpr std::uint16_t kRightBorder = 0x0200;
    static constexpr std::uint16_t kTopBorder = 0x0400;
    static constexpr std::uint16_t kBottomBorder = 0x0800;
    static constexpr std::uint16_t kHeadingPerRow = 0x1000;
    static constexpr std::uint16_t kRowCursor = 0x2000;
    static constexpr std::uint16_t kHeadingRow = 0x4000;
    static constexpr std::uint16_t kRowTitles = 0x8000;
    // Style bits of the low byte that belong to tables.
    static constexpr std::uint16_t kRowTitleBar = 0x10;
    static constexpr std::uint16_t kGroupBars = 0x20;
    static constexpr std::uint16_t kFillBackground = 0x40;

    // Width modes.
    static constexpr std::uint8_t kWidthFollowsColumns = 0;
    static constexpr std::uint8_t kWidthAtLeastColumns = 1;
    static constexpr std::uint8_t kWidthKept = 8;

    // How long a changed cell stays highlighted, in seconds.
    static constexpr std::int64_t kHighlightSeconds = 2;
    // The text an empty cell is drawn as (and keeps).
    static constexpr const char* kEmptyCell = " －";

    CDrawTable();
    explicit CDrawTable(const platform::Rect& position);
    ~CDrawTable() override;

    // The shared "now" of the change highlight; quote pages refresh it on
    // their timers.
    static std::int64_t Now();
    static void SetNow(std::int64_t seconds);

    // Operations added behind those of CDrawObj.
    virtual bool Setup(const TABLESETUP& setup);
    virtual void SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page);
    virtual void SetMetalNames(std::span<const CODEINFO> records, CBasePageView* page);
    // False and an empty rect when the cell is not on the page.
    virtual bool GetCellRect(int column, int row, platform::Rect& out);
    // size: the available inner size in, the used size out.
    virtual bool CalcColumnWidths(platform::Size& size);

    platform::Cursor GetHandleCursor(int handle) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;
    int HitTest(int x, int y, CBasePageView* page, int selected) override;
    void OnDblClk(int hit, CBasePageView* page) override;
    bool OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags, CBasePageView* page) override;

    // dc: a context with the table font selected, or null to measure with
    // the table font. True when a column's minimum width grew.
    bool SetCellText(int column, int row, const std::string& text, platform::Dc* dc);
    // out stays unchanged when the cell does not exist.
    void GetCellText(int column, int row, std::string& out) const;
    // The number of cells stamped; 0 when the table keeps no change times.
    int SetChangeTimes(std::int64_t time);
    // Repaints the cells on the page whose highlight has ended by now, and
    // only those; their painting clears the stamps. The number of cells.
    int RepaintEndedHighlights(CBasePageView* page);
    void ScrollTo(CBasePageView* page, int column, int row);
    int SelectCell(int index, CBasePageView* page);
    void SelectCellAt(int column, int row, CBasePageView* page);
    int CellIndex(int column, int row) const;
    void CellPosition(int index, int& column, int& row) const;
    void GrowRows(int n);
    void ResizeCells();
    void FitToContent(const platform::Rect& rect);
    platform::Rect GetContentRect(const platform::Rect& outer) const;
    platform::Rect GetOuterRect(const platform::Rect& content) const;

    int CellCount() const { return int(cells.size()); }

    // Fields in the order the table's record keeps them.
    std::vector<std::string> cells;   // cell (c, r) is element c + r * columns
    int columns = 0;
    int filledRows = 0;               // drawing, keys and hits stop here
    int groups = 1;
    int headingHeight = 0;
    int rowTitleWidth = 0;
    int cursorColumn = 0;             // (-1, -1): no cursor
    int cursorRow = 0;
    int firstColumn = 0;
    int firstRow = 0;
    CColumnArray columnHeadings;
    CColumnArray rowHeadings;         // one per row, or one for all rows
    platform::Font* font = nullptr;
    TablePen gridPen;
    std::vector<CODEINFO> rowContracts;
    int columnOffset = 0;             // columns 1 .. columnOffset are scrolled out
    std::uint8_t triangleSide = 1;    // 1: triangles left of the text; 0: right
    int originY = 0;                  // the top used while striped
    std::uint8_t striped = 0;
    int rowsPerPage = 0;
    int keepsChangeTimes = 0;
    std::vector<std::int64_t> changeTimes;  // one stamp per cell; 0 = not changed
    std::uint8_t widthMode = kWidthFollowsColumns;

protected:
    // The first row's contract divisor and decimals from the frame's
    // contract tables, with its flags byte into `kind`; divisor 1 and 0
    // decimals when the contract is not there.
    int FirstRowContractDivisor(int& decimals);
    // The divisor and decimals of a market's board; divisor 1 without a frame.
    virtual int BoardDivisor(std::uint8_t market, int& decimals);
    // Lays the table out as one value column, as wide as sample, beside its
    // row titles spread over groups side by side; every row is filled.
    bool SetupTitledColumn(const char* sample, std::uint16_t columnFlags, std::span<const TableRowTitle> titles,
                           int titleGroups, platform::Font* tableFont, CBasePageView* page);
    // Whether a table with contracts should take reply: a whole reply to the
    // page's last request.
    bool IsCurrentReply(ReplyBytes reply, const CBasePageView* page) const;
    // The heading that formats cell (c, r): the row's with row titles, else the column's.
    const CTableHeading* CellHeading(int column, int row) const;
    // Row heading i, or heading 0 when there is no such row heading.
    const CTableHeading* RowHeading(int index) const;
    int RowHeight(int index) const;
    // Repaints a cell's row from its left edge to the page's right edge.
    void RepaintCursorRow(int column, int row, CBasePageView* page);
    // Moves the row cursor, repainting the old and new rows and scrolling the new one into view.
    void MoveCursorTo(int row, CBasePageView* page);

private:
    struct CellStyle;
    struct PaintState;
    // A cell's text as the last paint measured it; the text is kept to tell
    // when it changed.
    struct CellMeasure {
        std::string shown;          // the text drawn, the sign dropped unless kept
        platform::Size extent;      // its extent, less the point's with small decimals
        bool smallDecimals = false;
        bool valid = false;
    };
    void SetRowNames(std::span<const CODEINFO> records, const char* const* names, int nameCount,
                     CBasePageView* page);
    void LayoutRows(int& width, int& height);
    int LayoutColumns(int width);
    void PrepareMeasures();
    void DrawFrame(platform::Dc& dc, const platform::Rect& clip, PaintState& paint);
    void DrawHeadings(platform::Dc& dc, const platform::Rect& area, int groupWidth, PaintState& paint);
    void DrawRowTitles(platform::Dc& dc, const platform::Rect& area, int groupWidth, PaintState& paint);
    void DrawCell(platform::Dc& dc, int index, const platform::Rect& cell, const platform::Rect& clip,
                  PaintState& paint);
    const CellMeasure& MeasureCell(platform::Dc& dc, int index, const std::string& text,
                                   const CTableHeading& heading);
    platform::Rect GetTextRect(const CellMeasure& measure, const CTableHeading& heading,
                               const platform::Rect& cell) const;
    CellStyle CellColor(int index, int column, const std::string& text, const CTableHeading& heading,
                        PaintState& paint);
    void DrawTriangleMark(platform::Dc& dc, const CellStyle& style, platform::Rect& textRect, PaintState& paint);
    void DrawArrow(platform::Dc& dc, const std::string& text, const platform::Rect& textRect, PaintState& paint);
    void DrawCellText(platform::Dc& dc, const std::string& text, const CTableHeading& heading,
                      const platform::Rect& textRect, PaintState& paint);
    void DrawStripe(platform::Dc& dc, int row, const platform::Rect& cell, const platform::Rect& clip,
                    const PaintState& paint);
    bool UsesSmallDecimals(const CTableHeading& heading) const;
    bool IsNeutral(platform::Color color, const PaintState& paint) const;

    // What painting measured of each cell, beside cells; valid while the
    // table font keeps the description measuredFont_.
    std::vector<CellMeasure> measures_;
    std::optional<platform::LogFont> measuredFont_;
};
