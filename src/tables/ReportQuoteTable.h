#pragma once
// The stock quote list: rows filled from the 0x0300 reply and kept current
// by the 0x0500 pushes, one cell at a time, with changed cells highlighted.

#include <optional>
#include <string>

#include "tables/QuoteRecords.h"
#include "tables/ReportTable.h"

class CReportQuoteTable : public CReportTable {
    DECLARE_DYNCREATE(CReportQuoteTable)
public:
    // The fields a reply and a push share, as the cells read them.
    struct Values {
        std::int32_t curVol = 0, open = 0, high = 0, low = 0, last = 0, volume = 0;
        std::int32_t bid[3] = {}, bidVol[3] = {}, ask[3] = {}, askVol[3] = {};
        std::int16_t lot = 0;
    };
    // How a row's prices read: its reference, board divisor and decimals.
    struct RowFormat {
        std::int32_t reference = 0;
        std::int32_t divisor = 1;
        int decimals = 0;
        bool index = false;  // a market index: no book of bids and asks
    };

    CReportQuoteTable() = default;
    explicit CReportQuoteTable(const platform::Rect& position) : CReportTable(position) {}

    void FillRows(ReplyBytes reply, CBasePageView* page) override;
    void UpdateRows(ReplyBytes reply, CBasePageView* page) override;
    void BuildColumns(CBasePageView* page, int visibleRows);

    static Values FromReply(const QUOTEDATA& r);
    static Values FromPush(const QUOTEPUSH& e);
    // The text of a field's cell; nothing for a field these records do not carry.
    static std::optional<std::string> CellText(int field, const Values& v, const RowFormat& row);
    // The text a push gives a field's cell: an index's push carries its
    // rising and falling counts where a book would be, so it sets no bid or
    // ask field of an index row.
    static std::optional<std::string> PushedCellText(int field, const Values& v, const RowFormat& row);

private:
    RowFormat FormatOf(int row) const;
};
