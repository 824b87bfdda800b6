#pragma once
// The base of the quote lists: one contract per row, one heading field per
// column. It takes the quote replies and pushes of its page, moves the row
// cursor, and scrolls its value columns sideways by hiding the first ones
// behind the name column.

#include <cstdint>
#include <memory>
#include <vector>

#include "draw/DrawTable.h"

class CReportTable : public CDrawTable {
    DECLARE_DYNCREATE(CReportTable)
public:
    // Heading row, row cursor, one row heading for all rows, the bars.
    static constexpr std::uint16_t kReportStyle = 0x7030;

    CReportTable();
    explicit CReportTable(const platform::Rect& position);
    ~CReportTable() override;

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    bool OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags, CBasePageView* page) override;
    bool GetCellRect(int column, int row, platform::Rect& out) override;

    // Operations added behind those of CDrawTable; the base takes nothing.
    virtual void FillRows(ReplyBytes reply, CBasePageView* page);
    virtual void UpdateRows(ReplyBytes reply, CBasePageView* page);

    // One more, or one less, value column hidden behind the name.
    void ScrollColumnsRight(CBasePageView* page);
    void ScrollColumnsLeft(CBasePageView* page);

    // Columns: the field table's firstField, then the fields in order.
    void BuildHeadingColumns(const std::vector<int>& fields, int firstField, CBasePageView* page, int visibleRows);
    // The field identifier shown in a column (-1 outside the columns).
    int FieldOf(int column) const;

    std::uint8_t headingSet = 0;  // the heading set the columns come from
    int coveredRight = 0;         // pixels at the client area's right edge the page covers (its scroll bar)

protected:
    // After a fill or a widened column: the column-width pass over the page's
    // client area, then a repaint of everything right of the name column.
    void RelayoutAndRepaint(CBasePageView* page);
    // Sets a pushed cell only when its text changed; the change stamps it,
    // repaints it (or relays a widened column) and counts in changed.
    void SetPushedCell(int column, int row, const std::string& text, CBasePageView* page, bool& relayout);
    // A context with the table font that measures the texts of fills and
    // pushes; made once, as making one per cell would cost more than the cell.
    platform::Dc* MeasuringContext();

private:
    std::unique_ptr<platform::Dc> measure_;
};
