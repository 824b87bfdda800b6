/*
 * Shows up to three indexes in one column: their values and changes in rows 0 to 5, then totals,
 * orders, prices and rise and fall counts of the first. OnData takes either a reply with one
 * INDEXQUOTE block and two bare values, or a push whose entries are matched by row against key.
 * Both paths overlay the head's totals on the block before FillIndexRows writes the cells. The
 * count rows keep their first value in the cell text itself.
 */
#include "draw/DrawIndexTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Codec.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"
#include "session/ContractTables.h"
#include "tables/QuoteRecords.h"

using namespace platform;

namespace {

// Rows 0, 2 and 4 take the indexes' names, rows 11 to 13 index 1's short name
// in front of their titles.
constexpr TableRowTitle kRowDefs[CDrawIndexTable::kRows] = {
    {"", 0x4a00, -1},         {"涨　　跌", 0x6a00, -1}, {"", 0x4a00, -1},         {"涨　　跌", 0x6a00, -1},
    {"", 0x4a00, -1},         {"涨　　跌", 0x6a00, -1}, {"成交总额", 0x0a00, 71}, {"成交手数", 0x0a00, 84},
    {"委买手数", 0x0a00, 50}, {"委卖手数", 0x0a00, 51}, {"委比", 0x0a00, -1},     {"开盘", 0x4a00, -1},
    {"最高", 0x4a00, -1},     {"最低", 0x4a00, -1},     {"上涨家数", 0x0a00, 50}, {"平盘家数", 0x0a00, 18},
    {"下跌家数", 0x0a00, 51},
};

constexpr int kFirstPrefixedRow = 11;
constexpr std::size_t kIndex2Offset = 34;
constexpr std::size_t kIndex3Offset = 38;
// The reply head's market totals: value, volume and amount of group 0x10's
// main index at 16, of the other group's at 4.
constexpr std::size_t kGroup10Totals = 16;
constexpr std::size_t kOtherGroupTotals = 4;


std::string TrimmedName(const CODEINFO& c) {
    // The name is a fixed array that may lack a terminator. The length 2 makes the NUL part of the
    // trimmed set: "AB" padded with blanks and NULs gives "AB", and padding alone gives an empty
    // string.
    std::string_view name(c.name, sizeof c.name);
    const std::size_t end = name.find_last_not_of(std::string_view(" \0", 2));
    return std::string(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// The reply types that carry an index block at byte 42: the index intraday
// replies and the first replies of index charts.
bool CarriesIndexBlock(std::uint16_t type) {
    return type == 0x0920 || ((type & 0xFF00) == 0x0900 && (type & 0x0F) == 3) || (type & 0xFF00) == 0x0600;
}

}  // namespace

CDrawIndexTable::CDrawIndexTable(const Rect& rect) : CDrawTable(rect) {
    style |= 0x9f00;
    // Push rows are measured from here: rows 1, 2 and 3 are the first, second and third index.
    key = 1;
}

bool CDrawIndexTable::Setup(CBasePageView* page) {
    const bool done = SetupTitledColumn("1234567890", 0x0300, kRowDefs, 1, SysFont(3), page);
    // A copy is passed, since a span over rowContracts would view the table's own member while the
    // base class sets the records.
    if (!rowContracts.empty()) SetCodeRecords(std::vector<CODEINFO>(rowContracts), page);
    return done;
}

void CDrawIndexTable::SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) {
    CDrawTable::SetCodeRecords(records, page);
    filledRows = kRows;
    if (rowHeadings.GetSize() < kRows) return;
    for (int i = 0; i < 3 && std::size_t(i) < records.size(); ++i)
        rowHeadings.GetAt(2 * i)->title = TrimmedName(records[std::size_t(i)]);
    if (records.empty()) return;
    const std::string prefix = CutGbk(std::string_view(records[0].name, sizeof records[0].name), 4);
    // Going through c_str ends the short name at its first NUL, so padding does not land between
    // name and title.
    const std::string_view shortName(prefix.c_str());
    // The titles are rebuilt from kRowDefs, so a second call does not stack one prefix on another.
    for (int row = kFirstPrefixedRow; row < kFirstPrefixedRow + 3; ++row)
        rowHeadings.GetAt(row)->title = std::string(shortName) + kRowDefs[row].title;
    RepaintAfterData(page);
}

INDEXQUOTE CDrawIndexTable::WithHeadTotals(INDEXQUOTE block, ReplyBytes reply) const {
    const ByteReader in(reply);
    // For market 0x12 the totals are read at 16, 20 and 24, for 0x21 at 4, 8 and 12; the other
    // fields of the block stay as they came.
    const std::size_t at = (rowContracts[0].market & 0xF0) == 0x10 ? kGroup10Totals : kOtherGroupTotals;
    block.value = in.I32(at).value_or(0);
    block.volume = in.I32(at + 4).value_or(0);
    block.amount = in.I32(at + 8).value_or(0);
    return block;
}

void CDrawIndexTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!IsCurrentReply(reply, page)) return;
    const std::uint16_t type = ReplyType(reply);
    const ByteReader in(reply);
    if (CarriesIndexBlock(type)) {
        const auto block = in.Record<INDEXQUOTE>(kReplyBlockOffset);
        const auto index2 = in.I32(kIndex2Offset);
        const auto index3 = in.I32(kIndex3Offset);
        // Tested before the first cell is written, so a short reply changes nothing.
        if (!block || !index2 || !index3) return;
        FillIndexRows(WithHeadTotals(*block, reply), nullptr);
        FillIndexValue(1, *index2, nullptr);
        FillIndexValue(2, *index3, nullptr);
    } else if ((type & 0xFF00) == 0x0500) {
        const auto count = in.I16(kQuoteCountOffset);
        if (!count || *count <= 0) return;
        // The reads in the loop are dereferenced untested and rely on n being limited to entries
        // the reply holds.
        const std::size_t n = in.ClampCount(kQuoteRowsOffset, sizeof(QUOTEPUSH), std::size_t(*count));
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t entry = kQuoteRowsOffset + i * sizeof(QUOTEPUSH);
            const int d = *in.I16(entry) - key;
            if (d == 0) {
                FillIndexRows(WithHeadTotals(*in.Record<INDEXQUOTE>(entry + kPushBlockOffset), reply), nullptr);
            } else if (d == 1 || d == 2) {
                FillIndexValue(d, in.Record<QUOTEPUSH>(entry)->last, nullptr);
            } else {
                continue;
            }
            any = true;
        }
        if (!any) return;
    } else {
        return;
    }
    RepaintAfterData(page);
}

void CDrawIndexTable::FillIndexValue(int index, std::int32_t value, Dc* dc) {
    if (std::size_t(index) >= rowContracts.size()) return;
    const CODEINFO& c = rowContracts[std::size_t(index)];
    int decimals = 0;
    const int divisor = BoardDivisor(c.market, decimals);
    SetCellText(0, 2 * index, FormatPrice(value, c.referencePrice, divisor, decimals), dc);
    // The difference is taken in 64 bits and clamped, so it cannot overflow: 301250 against 300000
    // gives 1250 before scaling. A value of 0 or less shows no change.
    SetCellText(0, 2 * index + 1,
                value > 0 ? FormatPrice(Clamp32(std::int64_t(value) - c.referencePrice), 0, divisor, decimals)
                          : " --",
                dc);
}

std::string CDrawIndexTable::OrderRatioText(std::int64_t b, std::int64_t a) {
    // Also keeps a zero sum out of the division. With b 300 and a 100 the difference is 200 and
    // the percentage +50.00%.
    if (b + a == 0 || b == a) return " --";
    char percent[48];
    std::snprintf(percent, sizeof percent, "%+.2f%%", double(b - a) * 100.0 / double(b + a));
    return FormatPrice(Clamp32(b - a), 0, 1, 0) + percent;
}

std::string CDrawIndexTable::CountText(const std::string& shown, int count) {
    int first = count;
    // The first count is read back from the cell: strtol skips the blank and stops after the
    // number. A cell that began with 512 and is now given 530 shows both, and 512 stays in front
    // at the next call.
    if (!shown.empty() && shown != kEmptyCell) first = int(std::strtol(shown.c_str(), nullptr, 10));
    char text[32];
    std::snprintf(text, sizeof text, " %-4d% -3d", first, count);
    return text;
}

void CDrawIndexTable::FillIndexRows(const INDEXQUOTE& q, Dc* dc) {
    if (rowContracts.empty()) return;
    FillIndexValue(0, q.value, dc);
    const CODEINFO& c = rowContracts[0];
    int decimals = 0;
    const int divisor = BoardDivisor(c.market, decimals);
    SetCellText(0, 6, FormatPrice(q.amount, 0, 100, 1), dc);
    SetCellText(0, 7, FormatPrice(q.volume, 0, 1, 0), dc);
    SetCellText(0, 8, FormatPrice(q.bidVolume, 0, 1, 0), dc);
    SetCellText(0, 9, FormatPrice(q.askVolume, 0, 1, 0), dc);
    SetCellText(0, 10, OrderRatioText(q.bidVolume, q.askVolume), dc);
    SetCellText(0, 11, FormatPrice(q.open, c.referencePrice, divisor, decimals), dc);
    SetCellText(0, 12, FormatPrice(q.high, c.referencePrice, divisor, decimals), dc);
    SetCellText(0, 13, FormatPrice(q.low, c.referencePrice, divisor, decimals), dc);
    const int codes = q.codeCountWide != 0 ? q.codeCountWide : q.codeCount;
    // 900 codes with 500 up and 300 down leave 100 unchanged; if the two exceed the codes, the
    // result is 0.
    const int unchanged = std::max(0, codes - q.advancing - q.declining);
    const std::pair<int, int> counts[] = {{14, q.advancing}, {15, unchanged}, {16, q.declining}};
    for (const auto& [row, count] : counts) {
        std::string shown;
        GetCellText(0, row, shown);
        SetCellText(0, row, CountText(shown, count), dc);
    }
}
