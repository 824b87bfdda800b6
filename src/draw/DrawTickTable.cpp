/*
 * Turns intraday replies and pushed quotes into rows of a deal list. Records carry the day's
 * cumulative volume, so AddTick shows each deal as the difference from lastCumulative and then
 * moves that total on. Reload rebuilds the list from a reply's records, while a push goes through
 * PushedTick and is appended at filledRows; both end by bringing the newest rows into view. The
 * contract must be set first: OnData ignores everything without one, and SetCodeRecords supplies
 * the price divisor and the kind that selects the columns and the meaning of the record fields.
 */
#include "draw/DrawTickTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"

using namespace platform;

namespace {

constexpr std::size_t kDayLotOffset = 320;
constexpr std::size_t kDayDealsOffset = 36;
// The futures layout of a first bar or tick reply: its last deals, the
// quote's bid 1, ask 1 and lot.
constexpr std::size_t kFuturesDealsOffset = 38;
constexpr std::size_t kFuturesBidOffset = 260;
constexpr std::size_t kFuturesAskOffset = 284;
constexpr std::size_t kFuturesLotOffset = 308;

// The first replies of a chart that carry the last deals in the futures
// layout: the day chart's 0x0920 and every first reply (low digit 3), the
// futures words and the tick replies included.
bool IsFuturesFirstReply(std::uint16_t type) {
    // The top digit does not matter: 0x8920 passes through the first test and 0x8913 through its
    // low digit, while 0x0921 fails both.
    return (type & 0x0900) == 0x0900 && ((type & 0x09FF) == 0x0920 || (type & 0x0F) == 3);
}
constexpr std::size_t kDeals = 11;
// The new-positions field of the first extension of a one-entry futures push.
constexpr std::size_t kPushNewPositionsOffset = 36 + sizeof(QUOTEPUSH) + offsetof(QHPUSHEXT, newPos);

// Null when there is no main frame or it is of another class, so callers must test the result.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

std::string HourMinute(int hour, int minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", std::clamp(hour, 0, 99), std::clamp(minute, 0, 99));
    return text;
}


}  // namespace

CDrawTickTable::CDrawTickTable(const Rect& rect) : CDrawTable(rect) {
    style |= 0x0f00;
    widthMode = kWidthAtLeastColumns;
}

bool CDrawTickTable::Setup(CBasePageView* page) {
    striped = 0;
    CColumnArray columns;
    CTableHeading c;
    // Kind '1' has two more columns than the others, for the change of open interest and the
    // deal's nature. AddTick fills columns 3 and 4 under the same condition, so the two must
    // change together.
    if (kind == '1') {
        c.Set(0, "12345", 0x8a80, DT_LEFT, 0, 65), columns.Add(c);
        c.Set(0, "", 0x4a80, DT_RIGHT, 0, -1), columns.Add(c);
        c.Set(0, "", 0x1a80, DT_RIGHT, 0, 33), columns.Add(c);
        c.Set(0, "", 0x8a80, DT_RIGHT, 0, -1), columns.Add(c);
        c.Set(0, "", 0x8a80, DT_RIGHT, 0, 57), columns.Add(c);
    } else {
        c.Set(0, "12345", 0x8300, DT_LEFT, 0, 65), columns.Add(c);
        c.Set(0, "123456", 0x4a00, DT_CENTER, 0, -1), columns.Add(c);
        c.Set(0, "123456", 0x1a00, DT_RIGHT, 0, 83), columns.Add(c);
    }
    CColumnArray rows;
    CTableHeading row;
    row.Set(0, "", 0, DT_RIGHT, 0, -1);
    rows.Add(row);
    TABLESETUP s;
    s.columns = columns.GetSize();
    s.groups = 1;
    s.font = SysFont(3);
    s.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(69)};
    s.columnHeadings = &columns;
    s.rowHeadings = &rows;
    s.page = page;
    const bool done = CDrawTable::Setup(s);
    filledRows = 0;
    return done;
}

int CDrawTickTable::ContractDivisor(int& decimals) { return FirstRowContractDivisor(decimals); }

int CDrawTickTable::MinuteIndexToClock(int index) {
    CMainFrame* frame = Frame();
    return frame && !rowContracts.empty() ? frame->MinuteIndexToClock(rowContracts[0].market, index) : 0;
}

void CDrawTickTable::SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) {
    CDrawTable::SetCodeRecords(records, page);
    const char before = kind;
    int decimals = 0;
    // ContractDivisor also writes kind, which is why the old value is saved before this call. The
    // clamp keeps the divisor within 16 bits and above zero.
    priceDivisor = std::int16_t(std::clamp(ContractDivisor(decimals), 1, 10000));
    priceDecimals = std::int16_t(decimals);
    if (kind != before) Setup(page);
    filledRows = 0;
    // The old contract's total must not be subtracted from the first deal of the new one.
    lastCumulative = 0;
}

bool CDrawTickTable::MoveTo(const Rect& rect, CBasePageView* page) {
    if (!CDrawTable::MoveTo(rect, page)) return false;
    // Keeps the end of the list in view after a move: with 30 filled rows and 12 per page it
    // scrolls to row 18, and a shorter list scrolls to row 0.
    ScrollTo(page, 0, std::max(0, filledRows - rowsPerPage));
    return true;
}

std::string CDrawTickTable::TickNature(char side, std::int32_t v, std::int32_t d) {
    if (v == d) return "双开";
    // Widened first, because negating the lowest 32-bit value would overflow.
    if (std::int64_t(v) == -std::int64_t(d)) return "双平";
    if (v != 0 && d == 0) return "换手";
    if (std::int64_t(v) <= std::llabs(d)) return "--";
    // From here d is not zero and is smaller in size than v, so its sign alone decides. A volume
    // of 10 with a change of 4 on side '-' gives "空开"; with a change of -4 it gives "多平".
    if (side == '-') return d > 0 ? "空开" : "多平";
    if (side == '+') return d < 0 ? "空平" : "多开";
    return "--";
}

void CDrawTickTable::AddTick(const TICKRECORD& r, int row, Dc* dc) {
    if (kind == '1' && r.volume == lastCumulative) return;
    // A total lower than the last one means the count has started again, so the whole volume is
    // taken as this deal.
    if (r.volume < lastCumulative) lastCumulative = 0;
    if ((std::size_t(row) + 1) * std::size_t(std::max(1, columns)) > cells.size()) GrowRows(1);
    ++filledRows;
    // The futures branch divides by lot, and replies and pushes can set it to zero.
    if (lot <= 0) lot = 100;
    const CODEINFO* contract = rowContracts.empty() ? nullptr : &rowContracts[0];
    const std::int32_t reference = contract ? contract->referencePrice : 0;
    const std::int32_t deal = Clamp32(std::int64_t(r.volume) - lastCumulative);
    bool grew = false;
    if (kind == 0) {
        const int clock = MinuteIndexToClock(r.minute);
        grew |= SetCellText(0, row, HourMinute(clock / 60, clock % 60), dc);
        grew |= SetCellText(1, row, FormatPrice(r.price, reference, priceDivisor, priceDecimals), dc);
        std::string volume = FormatPrice(deal, 0, lot, 0);
        // The sign replaces the first character of the formatted text, and the table colours the
        // cell by it. In a pushed record of kind 0, time and change hold bid 1 and ask 1. The bid
        // is tested first, so a price equal to both shows '-'.
        volume[0] = r.price == r.Bid() ? '-' : r.price == r.Ask() ? '+' : ' ';
        grew |= SetCellText(2, row, volume, dc);
    } else {
        const std::time_t when = r.time;
        std::tm tm{};
        localtime_r(&when, &tm);
        grew |= SetCellText(0, row, HourMinute(tm.tm_hour, tm.tm_min), dc);
        grew |= SetCellText(1, row, FormatPrice(r.price, reference, priceDivisor, priceDecimals), dc);
        std::string volume = FormatPrice(deal / lot, 0, 1, 0);
        volume[0] = r.Side();
        grew |= SetCellText(2, row, volume, dc);
        if (kind == '1') {
            grew |= SetCellText(3, row, FormatPrice(r.change, 0, 1, 0), dc);
            grew |= SetCellText(4, row, TickNature(r.Side(), deal / lot, r.change), dc);
        }
    }
    lastCumulative = r.volume;
    // A list its page has hidden (an empty place) stays hidden; shown, it is laid out anew.
    if (grew && !position.IsEmpty()) FitToContent(position);
}

void CDrawTickTable::Reload(ReplyBytes reply, std::size_t offset) {
    const ByteReader in(reply);
    TICKRECORD records[kDeals] = {};
    for (std::size_t i = 0; i < kDeals; ++i)
        if (const auto r = in.Record<TICKRECORD>(offset + i * sizeof(TICKRECORD))) records[i] = *r;
    std::size_t start = 0;
    lastCumulative = 0;
    // A filled last record means the window is full, so the first record serves only as the
    // starting total and gets no row. With totals 500, 520 and 550 at the front, the first rows
    // show 20 and 30. Otherwise the count starts from zero and the first record is a deal too.
    if (records[kDeals - 1].volume != 0) {
        lastCumulative = records[0].volume;
        start = 1;
    }
    filledRows = 0;
    for (std::size_t i = start; i < kDeals; ++i) {
        // An empty record has to be dropped before AddTick, where its zero total would reset
        // lastCumulative and add a row.
        if (kind == '1' && (records[i].volume == 0 || records[i].volume == lastCumulative)) continue;
        AddTick(records[i], filledRows, nullptr);
    }
}

TICKRECORD CDrawTickTable::PushedTick(const QUOTEPUSH& e, std::int32_t openIntChange) {
    TICKRECORD r{};
    r.price = e.last;
    r.volume = e.volume;
    if (kind == 0) {
        r.minute = e.minute;
        r.time = e.bid1;
        r.change = e.ask1;
    } else {
        char side = ' ';
        // The deal is judged against the quote saved before this push, so the saved prices are
        // updated only afterwards. With 100 and 102 saved, a deal at 102 is '+', at 100 '-', and
        // at 101 has no side.
        if (savedBid < savedAsk) side = e.last <= savedBid ? '-' : e.last >= savedAsk ? '+' : ' ';
        r.minute = std::int16_t(std::uint8_t(side));
        r.time = e.amount;
        // A quote with equal or crossed prices, or with both zero, leaves the last usable pair in
        // place.
        if (e.bid1 < e.ask1) {
            savedBid = e.bid1;
            savedAsk = e.ask1;
        }
        if (kind == '1') r.change = openIntChange;
    }
    lot = e.lot;
    return r;
}

void CDrawTickTable::KeepNewestInView(CBasePageView* page) {
    if (filledRows > rowsPerPage) ScrollTo(page, 0, filledRows - rowsPerPage);
    else RepaintAfterData(page);
}

void CDrawTickTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (rowContracts.empty() || !page || reply.size() < sizeof(REPLYHEAD)) return;
    if (ReplySequence(reply) != page->LastRequest()) return;
    const std::uint16_t original = ReplyType(reply);
    // The top digit is dropped for the day replies only; the later tests need the original word,
    // since 0x8500 marks the futures push.
    const std::uint16_t type = original & 0x0FFF;
    const ByteReader in(reply);
    if (type == 0x0401 || type == 0x0403) {
        const auto dayLot = in.I16(kDayLotOffset);
        if (!dayLot) return;
        lot = *dayLot;
        Reload(reply, kDayDealsOffset);
    } else if (kind != 0 && IsFuturesFirstReply(original)) {
        const auto replyLot = in.I16(kFuturesLotOffset);
        const auto bid = in.I32(kFuturesBidOffset), ask = in.I32(kFuturesAskOffset);
        // All three fields are read before any member changes, so a reply that is too short leaves
        // the list as it was.
        if (!replyLot || !bid || !ask) return;
        lot = *replyLot;
        savedBid = *bid;
        savedAsk = *ask;
        Reload(reply, kFuturesDealsOffset);
    } else if ((original & 0xFF00) == 0x0500 || (original & 0xFF00) == 0x8500) {
        // Only a futures push holds the extension that carries the change of
        // open interest.
        const std::int32_t change = original == 0x8500 ? in.I32(kPushNewPositionsOffset).value_or(0) : 0;
        bool any = false;
        for (const QUOTEPUSH& entry : ReadQuotePush(reply)) {
            if (entry.row != key) continue;
            AddTick(PushedTick(entry, change), filledRows, nullptr);
            any = true;
        }
        if (!any) return;
    } else {
        return;
    }
    KeepNewestInView(page);
}
