/*
 * Turns replies holding one day's minutes into price, per-minute volume and average series, and
 * feeds them to a price panel and a volume panel. SetContract sizes and clears the series; OnData
 * then picks a reader by reply type, which fills the series and hands them on through GiveSeries.
 * The readers share lastCumulative, the running volume of the day: a full reply sets it and pushes
 * build on it. The panels receive pointers into the chart's own vectors, so a resize must be
 * followed by new data for them. Draw itself writes only the date.
 */
#include "intraday/DrawMinuteDayChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"
#include "session/ContractTables.h"
#include "tables/QuoteRecords.h"

using namespace platform;
using namespace intraday;

namespace {

constexpr std::uint16_t kDayReply = 0x0F00;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// NaN is the one value unequal to itself and becomes 0. The clamp comes before the cast because
// converting a double outside the integer's range is undefined.
std::int32_t Clamp32(double v) {
    if (!(v == v)) return 0;
    return std::int32_t(std::clamp(v, double(INT32_MIN + 1), double(INT32_MAX)));
}


// Only the high four bits count: 0x21 passes, 0x31 does not.
bool IsStockGroup(std::uint8_t market) { return (market & 0xF0) == 0x10 || (market & 0xF0) == 0x20; }

}  // namespace

CDrawMinuteDayChart::CDrawMinuteDayChart(const Rect& rect, CBasePageView* page, const CODEINFO* info)
    : CDrawObj(rect) {
    CalcPanelRects();
    pricePanel_ = new CDrawMinutePrice(priceRect, priceMargins, false);
    volumePanel_ = new CDrawMinuteVolume(volumeRect, volumeMargins);
    SetContract(info, page);
}

// The panels belong to the page's object list.
CDrawMinuteDayChart::~CDrawMinuteDayChart() = default;

std::int32_t CDrawMinuteDayChart::TradeDate() const {
    const CMainFrame* frame = Frame();
    return frame && contract ? frame->GetMarketInfo(contract->market).tradeDate : 0;
}

// For a height of 317 and a ratio of 0.25 the volume panel gets 75 pixels, ending one above the
// bottom. The price panel reaches 9 pixels into it, and max keeps its height from going negative
// when the object is very low.
void CDrawMinuteDayChart::CalcPanelRects() {
    const int h = position.Height();
    const int share = int(std::trunc((h - 17) * double(volumeRatio) + 0.5));
    volumeRect = Rect{position.left, position.bottom - 1 - share, position.right, position.bottom - 1};
    priceRect = Rect{position.left, position.top, position.right, std::max(position.top, volumeRect.top - 1 + 10)};
}

// Assigning can move the buffers the panels point into, so a new or empty series must go to them
// afterwards, as SetContract does.
void CDrawMinuteDayChart::AllocateSeries(int points) {
    pointCount = std::max(0, points);
    price.assign(std::size_t(pointCount), 0);
    volume.assign(std::size_t(pointCount), 0);
    average.assign(std::size_t(pointCount), 0);
    count = 0;
    pricePanel_->SetPointCount(pointCount);
    volumePanel_->SetPointCount(pointCount);
}

void CDrawMinuteDayChart::SetSessions(const SessionAxis& next) {
    if (next == axis && pointCount == next.pointCount) return;
    axis = next;
    AllocateSeries(next.pointCount);
}

void CDrawMinuteDayChart::SetContract(const CODEINFO* info, CBasePageView* page) {
    if (!info) return;
    contract = *info;
    int decimals = CContractTables::GetStockDecimals(*info);
    divisor = 1000;
    if (CMainFrame* frame = Frame()) {
        if (IsStockGroup(info->market)) {
            divisor = float(frame->GetBoardDivisor(info->market));
        } else {
            // Outside the stock groups a board divisor would be a stock board's.
            CONTRACTKEY key;
            key.market = info->market;
            std::copy(std::begin(info->code), std::end(info->code), key.code);
            divisor = float(frame->GetContractDivisor(key, &decimals, nullptr));
        }
        const MARKETINFO& market = frame->GetMarketInfo(info->market);
        // The low four bits of the market pick the board, and a number past the table falls back
        // to board 0.
        const std::size_t board = (info->market & 0x0F) < kBoardCount ? (info->market & 0x0F) : 0;
        SetSessions(MakeSessionAxis(market.tradeDate, GetBoard(market, board)));
    }
    // A divisor below 1 would become 0 as an integer, so the panel gets at least 1.
    pricePanel_->divisor = std::max(1, int(divisor));
    pricePanel_->decimals = decimals;
    reference = info->referencePrice;
    date = TradeDate();
    // Drops a past-day request still open for the previous contract, so its answer is not taken as
    // this one's.
    expectedDay_.reset();
    std::fill(price.begin(), price.end(), 0);
    std::fill(volume.begin(), volume.end(), 0);
    std::fill(average.begin(), average.end(), 0);
    count = 0;
    lastCumulative = 0;
    priceVolumeSum = 0;
    SERIESDATA empty;
    empty.ref = empty.max = empty.min = reference;
    pricePanel_->SetData(&empty, page);
    volumePanel_->SetData(&empty, page);
    RepaintAfterData(page);
}

// Record volumes are running totals, so a minute's own volume is the step from the last non-zero
// total. Records (1000, 100), (0, 0), (1100, 400) give volumes 100, 0, 300, prices 1000, 1000,
// 1100 and averages 1000, 1000, 1075, the last being 430000 / 400. Until a total arrives the
// average is ref.
void CDrawMinuteDayChart::TakeMinutes(std::span<const Minute> records, std::int32_t ref) {
    count = int(std::min<std::size_t>(records.size(), std::size_t(pointCount)));
    priceVolumeSum = 0;
    lastCumulative = 0;
    for (int i = 0; i < count; ++i) {
        const Minute& r = records[std::size_t(i)];
        std::int32_t v = 0;
        if (r.volume != 0) {
            v = Clamp32(std::int64_t(r.volume) - lastCumulative);
            lastCumulative = r.volume;
        }
        volume[std::size_t(i)] = v;
        price[std::size_t(i)] = v != 0 || r.price != 0 ? r.price : i == 0 ? ref : price[std::size_t(i - 1)];
        priceVolumeSum += double(price[std::size_t(i)]) * double(v);
        average[std::size_t(i)] =
            lastCumulative != 0 ? Clamp32(std::trunc(priceVolumeSum / lastCumulative + 0.5)) : ref;
    }
}

void CDrawMinuteDayChart::GiveSeries(int first, std::int32_t ref, std::int32_t max, std::int32_t min,
                                     CBasePageView* page) {
    const std::int32_t* priceArrays[] = {price.data(), average.data()};
    const std::int32_t* volumeArrays[] = {volume.data(), price.data()};
    SERIESDATA d;
    d.count = count;
    d.first = first;
    d.ref = ref;
    d.max = max;
    d.min = min;
    d.nArrays = 2;
    d.arrays = priceArrays;
    pricePanel_->SetData(&d, page);
    d.arrays = volumeArrays;
    volumePanel_->SetData(&d, page);
}

void CDrawMinuteDayChart::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!contract || !page || reply.size() < sizeof(REPLYHEAD)) return;
    // A reply that does not carry the number of the page's latest request is dropped, so a late
    // answer cannot overwrite newer data.
    if (ReplySequence(reply) != page->LastRequest()) return;
    const std::uint16_t type = ReplyType(reply);
    bool taken = false;
    if (type == kDayReply) taken = TakePastDay(reply, page);
    else if ((type & 0x0FFF) == 0x0920 || (type & 0x0F) == 3) taken = TakeToday(reply, type, page);
    else if ((type & 0x0FFF) == 0x0500) taken = TakePush(reply, page);
    if (taken) RepaintAfterData(page);
}

bool CDrawMinuteDayChart::TakeToday(ReplyBytes reply, std::uint16_t type, CBasePageView* page) {
    // A board-0 stock's first reply has the stock layout, without minutes.
    if ((type & 0x8000) == 0 && (contract->market & 0x0F) == 0) return false;
    const ByteReader in(reply);
    const auto high = in.I32(kQuoteHighOffset), low = in.I32(kQuoteLowOffset);
    const auto lot = in.I16(kLotOffset);
    const auto claimed = in.I16(kMinuteCountOffset);
    if (!high || !low || !lot || !claimed || !in.Fits(kMinuteRecordsOffset - 2, 2)) return false;
    // A negative count becomes 0. The dereferences in the loop are unchecked, so they depend on
    // ClampCount limiting n to records that fit in the reply.
    const std::size_t n = in.ClampCount(kMinuteRecordsOffset, kMinuteRecordSize, std::size_t(std::max<int>(0, *claimed)));
    std::vector<Minute> records(n);
    for (std::size_t i = 0; i < n; ++i) {
        records[i].price = *in.I32(kMinuteRecordsOffset + i * kMinuteRecordSize);
        records[i].volume = *in.I32(kMinuteRecordsOffset + i * kMinuteRecordSize + 4);
    }
    if (*lot > 0) {
        volumePanel_->divisor = *lot;
        volumePanel_->decimals = 0;
    }
    TakeMinutes(records, reference);
    GiveSeries(0, reference, *high, *low, page);
    return true;
}

bool CDrawMinuteDayChart::TakePastDay(ReplyBytes reply, CBasePageView* page) {
    // The login's server block has the same type and may carry the page's
    // number: only the answer to this page's own day request is a day.
    if (!expectedDay_ || *expectedDay_ != ReplySequence(reply)) return false;
    const ByteReader in(reply);
    const auto day = in.I32(kDayDateOffset), ref = in.I32(kDayReferenceOffset);
    const auto claimed = in.I16(kDayCountOffset);
    if (!day || !ref || !claimed) return false;
    // Cleared only once the header has been read, so a request accepts one answer and a reply too
    // short for its header leaves it open.
    expectedDay_.reset();
    const std::size_t n = in.ClampCount(kDayRecordsOffset, kDayRecordSize, std::size_t(std::max<int>(0, *claimed)));
    std::vector<Minute> records(n);
    for (std::size_t i = 0; i < n; ++i) {
        records[i].price = *in.I32(kDayRecordsOffset + i * kDayRecordSize);
        records[i].volume = *in.I32(kDayRecordsOffset + i * kDayRecordSize + 4);
    }
    // While this differs from the trading date, TakePush refuses live entries.
    date = *day;
    std::fill(price.begin(), price.end(), 0);
    std::fill(volume.begin(), volume.end(), 0);
    std::fill(average.begin(), average.end(), 0);
    TakeMinutes(records, *ref);
    GiveSeries(0, *ref, 0, 0, page);
    return true;
}

// Divides by lastCumulative, so the caller must update that first. An amount of 430 with a divisor
// of 1000 and a total of 400 gives 1075. The product is taken in double, as it can pass 32 bits.
std::int32_t CDrawMinuteDayChart::AmountAverage(std::int32_t amount) const {
    if (lastCumulative == 0) return reference;
    return Clamp32(std::trunc(double(amount) * double(divisor) / double(lastCumulative) + 0.5));
}

bool CDrawMinuteDayChart::TakePush(ReplyBytes reply, CBasePageView* page) {
    // At least one point must exist, since the code below reads the points at count - 1 and j - 1.
    if (count == 0 || date != TradeDate()) return false;
    const std::vector<QUOTEPUSH> entries = ReadQuotePush(reply);
    if (entries.empty()) return false;
    const int before = count;
    bool any = false;
    for (const QUOTEPUSH& q : entries) {
        if (q.row != key || q.minute < 0 || q.minute >= pointCount) continue;
        const int j = q.minute;
        // A minute at or before the last point goes into that last point. Its volume of 30 with a
        // running total of 500 becomes 50 when a push brings a total of 520.
        if (j < count) {
            const std::size_t last = std::size_t(count - 1);
            if (q.last != 0) {
                price[last] = q.last;
                volume[last] = Clamp32(std::int64_t(volume[last]) + q.volume - lastCumulative);
                lastCumulative = q.volume;
            }
            average[last] = AmountAverage(q.amount);
        } else {
            // With count 5 and j 8, points 5 to 7 repeat the price and average of point 4 with no
            // volume, then point 8 is written and count becomes 9.
            for (int g = count; g < j; ++g) {
                price[std::size_t(g)] = price[std::size_t(g - 1)];
                volume[std::size_t(g)] = 0;
                average[std::size_t(g)] = average[std::size_t(g - 1)];
            }
            // A minute that has not traded yet continues the one before.
            price[std::size_t(j)] = price[std::size_t(j - 1)];
            volume[std::size_t(j)] = 0;
            if (q.last != 0) {
                price[std::size_t(j)] = q.last;
                volume[std::size_t(j)] = Clamp32(std::int64_t(q.volume) - lastCumulative);
                lastCumulative = q.volume;
            }
            average[std::size_t(j)] = AmountAverage(q.amount);
            count = j + 1;
        }
        any = true;
    }
    if (!any) return false;
    // The point that was last before the push may have changed too, so the update starts there.
    GiveSeries(before - 1, reference, entries.back().high, entries.back().low, page);
    return true;
}

void CDrawMinuteDayChart::Draw(Dc* dc, const Rect& clip) {
    if (!dc || date == 0 || position.Intersect(clip).IsEmpty()) return;
    char text[16];
    std::snprintf(text, sizeof text, "%08ld", long(date));
    FontScope font(*dc, SysFont(22));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(SysColor(66));
    Rect box{position.left, position.top + 2, position.right - 5, position.bottom};
    dc->DrawText(text, box, DT_SINGLELINE | DT_RIGHT | DT_TOP | DT_NOPREFIX);
    dc->SetBkMode(oldMode);
}

bool CDrawMinuteDayChart::MoveTo(const Rect& rect, CBasePageView* page) {
    if (!CDrawObj::MoveTo(rect, page)) return false;
    // The rectangles derive from position, so they are worked out after the base has moved it; a
    // refused move leaves the panels alone.
    CalcPanelRects();
    pricePanel_->MoveTo(priceRect, page);
    volumePanel_->MoveTo(volumeRect, page);
    return true;
}
