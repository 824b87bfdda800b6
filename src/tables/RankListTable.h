#pragma once
// The table of a ranking page: one page of a board's ranking as the server
// sorted it, the quote columns and one column of the ranking's own value.
// Every record of a reply keeps its row, known to the contract table or not,
// so the rows stay paired with the page's listed keys.

#include <cstdint>
#include <string>
#include <vector>

#include "tables/QuoteRecords.h"
#include "tables/ReportQuoteTable.h"
#include "tables/ReportTable.h"

class CRankListTable : public CReportTable {
    DECLARE_DYNCREATE(CRankListTable)
public:
    static constexpr int kColumns = 11;
    static constexpr int kValueColumn = 10;

    CRankListTable() = default;
    explicit CRankListTable(const platform::Rect& position) : CReportTable(position) {}

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void UpdateRows(ReplyBytes reply, CBasePageView* page) override;
    // Added behind UpdateRows.
    virtual void FillFromReply(ReplyBytes reply, CBasePageView* page);

    void BuildColumns(char subType, CBasePageView* page, int pageRows);

    // The ranking value's text for a sub-type; minute is the trading day's
    // minute index the volume ratio divides by, averageVolume the contract's
    // average daily volume.
    static std::string RankingText(char subType, const CReportQuoteTable::Values& v, std::int32_t amount,
                                   const CReportQuoteTable::RowFormat& row, int minute, std::int32_t averageVolume);
    // The title, heading flags and colour index of the value column.
    struct ValueColumn {
        const char* title;
        std::uint16_t flags;
        int colorIndex;
    };
    static ValueColumn ValueColumnOf(char subType);

    char subType = '@';
    int replyRows = 0;                         // rows of the last reply; pushes name rows below it
    std::vector<std::int32_t> averageVolumes;  // per row, from the per-market table

private:
    CReportQuoteTable::RowFormat FormatOf(int row) const;
    void SetRow(int row, const CReportQuoteTable::Values& values, std::int32_t amount, int minute, CBasePageView* page,
                bool pushed, bool& relayout);
};
