/*
 * Turns futures quote messages into the cell texts of a contract list. A full reply fills the rows
 * in order from the top, while each entry of a push names its own row; both are first brought into
 * the same Values, so one CellText serves the two paths. What depends on the contract, such as
 * divisor, decimals and sign handling, is looked up for each row through the contract index kept
 * in the row's code bytes. The loops go over the columns and ask which field each one shows, so
 * the columns have to be built before data can appear.
 */
#include "tables/QhQuoteTable.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "session/ByteReader.h"
#include "tables/HeadingFields.h"

IMPLEMENT_DYNCREATE(CQhQuoteTable, CReportTable)

namespace {

constexpr std::uint16_t kFuturesReply = 0x8300;
constexpr std::uint16_t kFuturesPush = 0x8500;
constexpr std::uint16_t kTypeHighByte = 0xFF00;
constexpr std::uint8_t kPremiumMarket = 0x15;
constexpr std::uint8_t kSettlementBelow = 0x11;
constexpr int kLastPushedField = 33;
constexpr int kFirstTermsField = 42;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(platform::FrameWnd::MainFrame()); }

// The field may fill its whole width without a terminating zero, so the length is bounded by
// width. Blanks are cut at the end only; leading ones stay.
std::string TrimmedText(const char* text, std::size_t width) {
    std::string out(text, strnlen(text, width));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// last - reference of two prices the server chose, which may lie further
// apart than 32 bits hold: taken in 64 bits and held to the 32-bit range.
std::int32_t Difference(std::int32_t last, std::int32_t reference) {
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(last) - reference, INT32_MIN, INT32_MAX));
}

// The search compares bytes, so the name must be in the same encoding as the literal. A hyphen
// anywhere in the name is enough, which is why FormatOfContract asks for the premium market as
// well.
bool NamesPremium(const CODEINFO& row) {
    const std::string name(row.name, strnlen(row.name, sizeof row.name));
    return name.find("升贴") != std::string::npos || name.find('-') != std::string::npos;
}

}  // namespace

// lot stays 1 and pushed stays false here, so CellText shows the volumes undivided and sets the
// settlement too.
CQhQuoteTable::Values CQhQuoteTable::FromReply(const QHQUOTEDATA& r) {
    Values v;
    v.open = r.open, v.last = r.last, v.high = r.high, v.low = r.low, v.volume = r.volume, v.curVol = r.curVol;
    const std::int32_t bids[] = {r.bid1, r.bid2, r.bid3}, bidVols[] = {r.bidVol1, r.bidVol2, r.bidVol3};
    const std::int32_t asks[] = {r.ask1, r.ask2, r.ask3}, askVols[] = {r.askVol1, r.askVol2, r.askVol3};
    std::copy(std::begin(bids), std::end(bids), v.bid);
    std::copy(std::begin(bidVols), std::end(bidVols), v.bidVol);
    std::copy(std::begin(asks), std::end(asks), v.ask);
    std::copy(std::begin(askVols), std::end(askVols), v.askVol);
    v.prevClose = r.prevClose, v.prevSettle = r.prevSettle, v.settle = r.settle;
    v.openInt = r.openInt, v.prevOpenInt = r.prevOpenInt, v.newPos = r.newPos;
    v.longOpen = r.longOpen, v.longClose = r.longClose, v.shortOpen = r.shortOpen, v.shortClose = r.shortClose;
    v.time = r.time;
    return v;
}

// A push brings no settlement, so settle keeps its zero; pushed tells CellText to leave that cell
// alone instead of showing the zero. Prices and volumes come from the quote part, positions and
// previous prices from the extension.
CQhQuoteTable::Values CQhQuoteTable::FromPush(const FuturesPushEntry& e) {
    const QUOTEPUSH& q = e.quote;
    const QHPUSHEXT& x = e.ext;
    Values v;
    v.open = q.open, v.last = q.last, v.high = q.high, v.low = q.low, v.volume = q.volume, v.curVol = q.curVol;
    const std::int32_t bids[] = {q.bid1, q.bid2, q.bid3}, bidVols[] = {q.bidVol1, q.bidVol2, q.bidVol3};
    const std::int32_t asks[] = {q.ask1, q.ask2, q.ask3}, askVols[] = {q.askVol1, q.askVol2, q.askVol3};
    std::copy(std::begin(bids), std::end(bids), v.bid);
    std::copy(std::begin(bidVols), std::end(bidVols), v.bidVol);
    std::copy(std::begin(asks), std::end(asks), v.ask);
    std::copy(std::begin(askVols), std::end(askVols), v.askVol);
    v.prevClose = x.prevClose, v.prevSettle = x.prevSettle;
    v.openInt = x.openInt, v.prevOpenInt = x.prevOpenInt, v.newPos = x.newPos;
    v.longOpen = x.longOpen, v.longClose = x.longClose, v.shortOpen = x.shortOpen, v.shortClose = x.shortClose;
    v.time = q.amount;  // a futures push carries the trade time there
    v.lot = q.lot;
    v.pushed = true;
    return v;
}

// Splits the volume so that opening + closing gives the volume and opening - closing gives the
// change in open interest: volume 100 with a change of +20 gives 60 and 40. An odd sum loses its
// half, so 101 with +20 also gives 60 and 40. A change larger than the volume would make one part
// negative, so both then stay zero.
CQhQuoteTable::Positions CQhQuoteTable::PositionsOf(const Values& v, const RowFormat& row) {
    Positions p;
    // Widened before subtracting, since the difference of two 32-bit counts may not fit in 32
    // bits.
    const std::int64_t delta = std::int64_t(v.openInt) - v.prevOpenInt;
    if (v.volume == 0 || !row.withInterest) return p;
    p.interest = std::int32_t(delta);
    const bool positionMarket = row.market >= 0x10 && row.market <= 0x12;
    if (positionMarket && v.volume >= std::abs(delta)) {
        p.opening = std::int32_t((v.volume + delta) / 2);
        p.closing = std::int32_t((v.volume - delta) / 2);
    }
    return p;
}

std::int32_t CQhQuoteTable::ReferenceOf(const Values& v, const RowFormat& row) {
    // Market 0x10 is measured against the previous settlement, 0x11 and above against the previous
    // close.
    return row.market < kSettlementBelow ? v.prevSettle : v.prevClose;
}

// The value is read as seconds since the epoch and shown in the machine's local time zone, so the
// zone setting changes the text. Both numbers are padded to two digits, as in " 09:05".
std::string CQhQuoteTable::TradeTime(std::int32_t time) {
    if (time == 0) return " --";
    const std::time_t t = time;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d", tm.tm_hour, tm.tm_min);
    return text;
}

std::optional<std::string> CQhQuoteTable::CellText(int field, const Values& v, const RowFormat& row) {
    // Nothing is returned rather than an empty text, because an empty text would wipe what the
    // last full reply put into the cell.
    if (v.pushed && (field == 12 || field > kLastPushedField)) return std::nullopt;
    const std::int32_t ref = ReferenceOf(v, row);
    // A premium or discount lies around zero, mostly below it: its own sign
    // is what a trader reads, and its magnitude alone would put the high
    // under the low and the bid over the ask.
    const auto price = [&](std::int32_t value) {
        return row.signedPrices ? FormatSignedValue(value, ref, row.divisor, row.decimals)
                                : FormatPrice(value, ref, row.divisor, row.decimals);
    };
    const auto level = [&](std::int32_t value) {
        return row.signedPrices ? FormatSignedValue(value, 0, row.divisor, row.decimals)
                                : FormatPrice(value, 0, row.divisor, row.decimals);
    };
    const auto plain = [](std::int32_t value) { return FormatPrice(value, 0, 1, 0); };
    // Only the total and current volume are divided by the push's lot; bid, ask and position
    // counts go through plain in both cases.
    const auto volume = [&](std::int32_t value) { return v.pushed ? FormatPrice(value, 0, v.lot, 0) : plain(value); };
    const Positions positions = PositionsOf(v, row);
    switch (field) {
        case 1: return price(v.open);
        case 2: return price(v.last);
        // Without a last price the difference would be the whole reference with its sign turned,
        // so dashes are shown. The value is already a difference, hence the reference of 0.
        case 3: return v.last ? FormatPrice(Difference(v.last, ref), 0, row.divisor, row.decimals) : std::string(" --");
        case 4: return volume(v.volume);
        case 5: return volume(v.curVol);
        case 6: return price(v.high);
        case 7: return price(v.low);
        case 8: return price(v.bid[0]);
        case 9: return price(v.ask[0]);
        case 10: {
            if (!v.last) return std::string(" --");
            // The percentage comes from passing the reference as divisor: last 5100 against 5000
            // gives 100 * 100 = 10000, and 10000 / 5000 shows as 2.00. The contract's own divisor
            // cancels out, so it is not applied.
            const std::int64_t change = (std::int64_t(v.last) - ref) * 100;
            return FormatPrice(std::int32_t(std::clamp<std::int64_t>(change, INT32_MIN, INT32_MAX)), 0, ref, 2);
        }
        case 11: return level(v.prevSettle);
        case 12: return price(v.settle);
        case 13: return plain(v.openInt);
        case 14: return plain(positions.interest);
        case 15: return plain(v.newPos);
        case 16: return plain(positions.closing);
        case 17: return plain(positions.opening);
        case 18: return TradeTime(v.time);
        case 19: return plain(v.bidVol[0]);
        case 20: return plain(v.askVol[0]);
        case 21: return price(v.bid[1]);
        case 22: return plain(v.bidVol[1]);
        case 23: return price(v.ask[1]);
        case 24: return plain(v.askVol[1]);
        case 25: return price(v.bid[2]);
        case 26: return plain(v.bidVol[2]);
        case 27: return price(v.ask[2]);
        case 28: return plain(v.askVol[2]);
        case 29: return plain(v.longOpen);
        case 30: return plain(v.longClose);
        case 31: return plain(v.shortOpen);
        case 32: return plain(v.shortClose);
        case 33: return level(v.prevClose);
        default: return std::nullopt;
    }
}

// Each counted entry needs one quote and one extension, and the whole block must fit behind the
// row offset. The sign is tested before the cast, as a negative count would become a huge size.
bool CQhQuoteTable::IsWholePush(ReplyBytes reply) {
    const ByteReader in(reply);
    const auto count = in.I16(kQuoteCountOffset);
    if (!count || *count <= 0) return false;
    return in.Fits(kQuoteRowsOffset, std::size_t(*count) * (sizeof(QUOTEPUSH) + sizeof(QHPUSHEXT)));
}

int CQhQuoteTable::ContractIndexOf(const CODEINFO& row) {
    std::int32_t index = 0;
    // Copied bytewise because the code field starts at an odd offset, where a direct 32-bit read
    // could be misaligned. CQhReportPageView::RowRecord writes the same bytes, so the two must
    // change together.
    std::memcpy(&index, row.code, sizeof index);
    return index;
}

CQhQuoteTable::RowFormat CQhQuoteTable::FormatOfContract(int contractIndex, const CODEINFO& row) {
    RowFormat format;
    const CMainFrame* frame = Frame();
    if (!frame) return format;
    const auto& records = frame->Tables().ContractRecords();
    // An index outside the table keeps the defaults: divisor 1 and no decimals, so the row shows
    // its raw values.
    if (contractIndex < 0 || contractIndex >= int(records.size())) return format;
    const CODERECORD& record = records[std::size_t(contractIndex)];
    // The divisor of the contract table, whose decimals are held to what a
    // 32-bit divisor can take.
    format.divisor = frame->GetDivisorByIndex(contractIndex, &format.decimals);
    format.market = record.market;
    format.withInterest = record.flags == '1';
    format.signedPrices = record.market == kPremiumMarket && NamesPremium(row);
    return format;
}

void CQhQuoteTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (AcceptsReply(reply, page, kFuturesReply, kTypeHighByte)) {
        Fill(reply, page);
        SetChangeTimes(0);
    } else if (AcceptsReply(reply, page, kFuturesPush, kTypeHighByte) && IsWholePush(reply)) {
        Update(reply, page);
    }
}

// An empty string and nothing mean different things to Fill: the first blanks the cell, the second
// leaves it. Contracts before kServerBlockFirstIndex have no record and get blanks; the one at
// kServerBlockFirstIndex + 2 uses record 2 of both the server block and the terms.
std::optional<std::string> CQhQuoteTable::TermsText(int field, int contractIndex) const {
    const CMainFrame* frame = Frame();
    const int record = contractIndex - int(kServerBlockFirstIndex);
    if (!frame || record < 0) return std::string();
    if (field == 42 || field == 43) {
        const ByteReader block(frame->Tables().ServerBlock());
        const auto entry = block.Record<SERVERBLOCKRECORD>(std::size_t(record) * sizeof(SERVERBLOCKRECORD));
        if (!entry) return std::string();
        return field == 42 ? TrimmedText(entry->date, sizeof entry->date)
                           : TrimmedText(entry->delivery, sizeof entry->delivery);
    }
    const auto& terms = frame->Tables().Terms();
    if (record >= int(terms.size())) return std::string();
    const TERMSRECORD& t = terms[std::size_t(record)];
    switch (field) {
        case 44: return TrimmedText(t.field1, sizeof t.field1);
        case 45: return TrimmedText(t.field2, sizeof t.field2);
        case 46: return TrimmedText(t.field3, sizeof t.field3);
        case 47: return TrimmedText(t.field4, sizeof t.field4);
        default: return std::nullopt;
    }
}

void CQhQuoteTable::Fill(ReplyBytes reply, CBasePageView* page) {
    const std::vector<QHQUOTEDATA> records = ReadFuturesQuoteReply(reply);
    // Records carry over to rows by position alone, record r to row r, so surplus records or rows
    // are left out.
    const int n = std::min(int(records.size()), int(rowContracts.size()));
    filledRows = n;
    for (int r = 0; r < n; ++r) {
        const CODEINFO& contract = rowContracts[std::size_t(r)];
        const int index = ContractIndexOf(contract);
        const RowFormat format = FormatOfContract(index, contract);
        const Values values = FromReply(records[std::size_t(r)]);
        // Column 0 is not touched by either data path; the fields start at column 1.
        for (int c = 1; c < columns; ++c) {
            const int field = FieldOf(c);
            const auto text = field >= kFirstTermsField ? TermsText(field, index) : CellText(field, values, format);
            if (text) SetCellText(c, r, *text, MeasuringContext());
        }
    }
    RelayoutAndRepaint(page);
}

void CQhQuoteTable::Update(ReplyBytes reply, CBasePageView* page) {
    bool relayout = false;
    for (const FuturesPushEntry& entry : ReadFuturesPush(reply)) {
        // The row number comes from the message and is used as an index, so an entry outside the
        // table is skipped while the rest of the push still applies.
        const int row = entry.quote.row;
        if (row < 0 || row >= int(rowContracts.size())) continue;
        const CODEINFO& contract = rowContracts[std::size_t(row)];
        const RowFormat format = FormatOfContract(ContractIndexOf(contract), contract);
        const Values values = FromPush(entry);
        for (int c = 1; c < columns; ++c)
            if (const auto text = CellText(FieldOf(c), values, format)) SetPushedCell(c, row, *text, page, relayout);
    }
    // The flag is gathered over all entries and cells, so one push causes at most one full layout,
    // and none when no cell asked for it.
    if (relayout) RelayoutAndRepaint(page);
}

void CQhQuoteTable::BuildColumns(CBasePageView* page, int visibleRows) {
    const HeadingSetList& sets = HeadingSets();
    // A set number past the end falls back to set 0: with 3 sets, 5 becomes 0. The second test on
    // the next line covers an empty list, where even set 0 does not exist.
    const std::size_t set = headingSet < sets.values.size() ? headingSet : 0;
    const std::vector<int> fields = set < sets.values.size() ? ParseHeadingSet(sets.values[set]) : std::vector<int>{};
    BuildHeadingColumns(fields, 0, page, visibleRows);
}
