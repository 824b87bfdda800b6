#pragma once
// The fixed board of seven metals: each row joins three quote lines of the
// server (off-floor, on-floor, and premium or discount), so request row i
// lands in table row i mod 7, its line being i div 7.

#include <optional>
#include <string>

#include "tables/QuoteRecords.h"
#include "tables/ReportTable.h"

class CQhQuoteTable2 : public CReportTable {
    DECLARE_DYNCREATE(CQhQuoteTable2)
public:
    static constexpr int kMetals = 7;
    static constexpr int kLines = 3;
    static constexpr const char* kFieldList = " 18 35 36 37 38 39 6 7 40 41";
    static constexpr int kCommodityField = 34;

    // What one quote line gives the board.
    struct Line {
        std::int32_t high = 0, low = 0, bid = 0, ask = 0, time = 0;
    };

    CQhQuoteTable2() = default;
    explicit CQhQuoteTable2(const platform::Rect& position) : CReportTable(position) {}

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void BuildColumns(CBasePageView* page, int visibleRows);

    // The text of a field for a line of a group; nothing when the group does
    // not set that field.
    static std::optional<std::string> CellText(int field, int group, const Line& line, int decimals);

private:
    void SetLine(int requestRow, const Line& line, CBasePageView* page, bool pushed, bool& relayout);
    int DecimalsOf(int row) const;
};
