#pragma once
// The futures quote list: one contract per row, addressed by its position in
// the contract table, with the futures columns (settlement, open interest,
// position changes, trade time, contract terms) beside the prices.

#include <optional>
#include <string>

#include "tables/QuoteRecords.h"
#include "tables/ReportTable.h"

class CQhQuoteTable : public CReportTable {
    DECLARE_DYNCREATE(CQhQuoteTable)
public:
    // The fields a reply and a push share, as the cells read them.
    struct Values {
        std::int32_t open = 0, last = 0, high = 0, low = 0, volume = 0, curVol = 0;
        std::int32_t bid[3] = {}, bidVol[3] = {}, ask[3] = {}, askVol[3] = {};
        std::int32_t prevClose = 0, prevSettle = 0, settle = 0, openInt = 0, prevOpenInt = 0, newPos = 0;
        std::int32_t longOpen = 0, longClose = 0, shortOpen = 0, shortClose = 0;
        std::int32_t time = 0;
        std::int32_t lot = 1;  // divides the volumes of a push
        bool pushed = false;   // a push leaves settlement and the fields above 33 alone
    };
    // What a row's contract decides about its texts.
    struct RowFormat {
        int decimals = 0;
        std::int32_t divisor = 1;
        std::uint8_t market = 0;     // the contract record's market byte
        bool withInterest = false;   // flags '1': a contract with open interest
        bool signedPrices = false;   // a premium line of the metals: its prices are signed values
    };
    struct Positions {
        std::int32_t interest = 0, opening = 0, closing = 0;
    };

    CQhQuoteTable() = default;
    explicit CQhQuoteTable(const platform::Rect& position) : CReportTable(position) {}

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void BuildColumns(CBasePageView* page, int visibleRows);

    static Values FromReply(const QHQUOTEDATA& r);
    static Values FromPush(const FuturesPushEntry& e);
    // One rule for reply and push, so a refresh and the next push agree.
    static Positions PositionsOf(const Values& v, const RowFormat& row);
    static std::int32_t ReferenceOf(const Values& v, const RowFormat& row);
    // The text of a field's cell; nothing when the cell stays as it is.
    static std::optional<std::string> CellText(int field, const Values& v, const RowFormat& row);
    // " hh:mm" of a trade time; " --" before the first trade.
    static std::string TradeTime(std::int32_t time);
    // A push is taken only whole: its count announces where the extensions lie.
    static bool IsWholePush(ReplyBytes reply);

    // The contract index a row record carries in its bytes 1 to 4.
    static int ContractIndexOf(const CODEINFO& row);
    static RowFormat FormatOfContract(int contractIndex, const CODEINFO& row);

private:
    void Fill(ReplyBytes reply, CBasePageView* page);
    void Update(ReplyBytes reply, CBasePageView* page);
    // Fields 42 to 47: the server block's texts and the terms of the contract.
    std::optional<std::string> TermsText(int field, int contractIndex) const;
};
