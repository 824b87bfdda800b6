/*
 * Turns two separate streams of bars into one combined series and shows it with the two sides it
 * came from. A reply is matched to its side by sequence number, has its times and empty prices
 * filled in, and goes in front of that side's bars; the pairing then runs over what both sides
 * hold. Progress is kept as counts of visited bars from the newest end, so it survives older bars
 * arriving in front. A new pair starts in SetContract, which empties both sides and fixes the
 * divisors the results are scaled by.
 */
#include "analysis/DrawArbitrageChart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

#include "analysis/BarSeries.h"
#include "analysis/ContractLookup.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/QhTechCompView.h"
#include "analysis/TechAnalysisObj.h"
#include "draw/DrawInfoBox.h"
#include "frame/MainFrame.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/FrameWnd.h"
#include "platform/Messages.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"

using namespace platform;

namespace {

constexpr std::size_t kCountOffset = 34, kBarsOffset = 36;
// Results stop one short of the missing-value marker at either end.
constexpr double kLargest = 2147483646.0;


std::tm LocalTm(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::int32_t Saturate(double v) { return std::int32_t(std::trunc(std::clamp(v, -kLargest, kLargest))); }

// Field 4 and any unlisted number give the close.
std::int32_t FieldValue(const BARRECORD& bar, int field) {
    switch (field) {
        case 1: return bar.open;
        case 2: return bar.high;
        case 3: return bar.low;
        case 5: return bar.volume;
        default: return bar.close;
    }
}

bool CalendarPeriod(int period) {
    return period == bars::kDailyPeriod || period == bars::kWeeklyPeriod || period == bars::kMonthlyPeriod;
}

// Within the tolerance: 0 for bars of one period, else by their order.
int WithinTolerance(std::int64_t d, bool same) {
    if (same) return 0;
    return d <= 0 ? -1 : 1;
}

// Uses the ISO year, not the calendar year, so a week across New Year keeps one number: 30
// December 2024 and 1 January 2025 both give 202501.
int IsoWeek(const std::tm& tm) {
    char text[16];
    std::strftime(text, sizeof text, "%G%V", &tm);
    return std::atoi(text);
}

}  // namespace

CDrawArbitrageChart::CDrawArbitrageChart(const Rect& rect, CQhTechCompView* page) : CDrawKLineChart(rect) {
    style |= kSizable;
    owner = page;
    if (page) {
        page->SetDrawingTool(0);
        page->SetToolState(0);
    }
    priceDecimals = 2;
    priceDivisor = 1000;
    titleFont = SysFont(3);
    {
        std::unique_ptr<Dc> dc = page ? page->GetDC() : nullptr;
        // Without a page context the font is measured on a 1 by 1 recording context, so the title
        // height is set before the layout is worked out either way.
        if (!dc) dc = std::make_unique<RecordingDc>(1, 1);
        Font* previous = titleFont ? dc->SelectObject(titleFont) : nullptr;
        const TextMetrics m = dc->GetTextMetrics();
        titleHeight = m.height + m.externalLeading + 2;
        if (previous) dc->SelectObject(previous);
    }
    titleColour = SysColor(67);
    pairColour = SysColor(2);
    volumeRatio = 0.32f;
    indicatorRatio = 0.33f;
    const ARBITRAGEPARAM* setup = Setup();
    kind = char(setup ? setup->formula : arbitrage::kRatio);
    period = setup ? setup->period : bars::kDailyPeriod;
    keysPeriod = period;
    if (period >= 1 && period <= 10) periodTitle = bars::PeriodTitle(period);
    // The panes created next take these rectangles, so the layout has to come first.
    CalcPanelRects();
    // Both side panes show bars; drawing tools do not act on them.
    pricePane = new CDrawIndicatorPane(priceRect, priceMargins, "KLINE", setup ? setup->flagsA : 0);
    volumePane = new CDrawIndicatorPane(volumeRect, volumeMargins, "KLINE", setup ? setup->flagsB : 0);
    indicatorPane = new CDrawIndicatorPane(indicatorRect, indicatorMargins, kCompIndicator, std::uint8_t(kind));
    for (CDrawIndicatorPane* pane : {pricePane, volumePane}) pane->acceptsTools = 0;
    for (CDrawIndicatorPane* pane : {pricePane, volumePane, indicatorPane}) pane->LoadParams(periodTitle);
    infoBox = new CDrawInfoBox(Rect{0, 40, 0, 40});
    infoBox->Setup(page, CDrawInfoBox::kRatio);
    SetPeriodSeconds();
}

CDrawArbitrageChart::~CDrawArbitrageChart() = default;

const ARBITRAGEPARAM* CDrawArbitrageChart::Setup() const { return owner ? &owner->Setup() : nullptr; }

std::int32_t CDrawArbitrageChart::PeriodSeconds(int p) {
    // Entry 0 is the fallback for a period outside 1 to 10; the last three are a day, a week and
    // 31 days.
    static constexpr std::int32_t kSeconds[11] = {10000000, 60, 180, 300, 900, 1800, 3600, 7200, 86400, 604800, 2678400};
    return p >= 1 && p <= 10 ? kSeconds[p] : kSeconds[0];
}

void CDrawArbitrageChart::SetPeriodSeconds() { periodSeconds = PeriodSeconds(period); }

// Takes a/b in ten-thousandths, holds it to at most 10000, and rounds up to a power of ten.
// Divisors 10 and 100 give r = 1000, so divisor 1000 with 3 decimals; 100 and 10 give 100000, cut
// to 10000 with 4 decimals. A zero b, or a result under 10, gives divisor 1 and no decimals. The
// cap also keeps the result within 16 bits.
void CDrawArbitrageChart::RatioScale(int a, int b, std::int16_t* divisor, std::int16_t* decimals) {
    int r = b != 0 ? int(std::int64_t(a) * 10000 / b) : 1;
    if (r > 10000) r = 10000;
    if (r < 10) r = 1;
    int d = 1, e = 0;
    if (r != 1)
        while (d < r) {
            d *= 10;
            ++e;
        }
    *divisor = std::int16_t(d);
    *decimals = std::int16_t(e);
}

// Returns 0 before touching any state when the set-up is not valid or either contract is not in
// the table, so the bars of the previous pair then stay. Otherwise it clears everything and ends
// with the result of Zoom.
int CDrawArbitrageChart::SetContract(const CODEINFO*, CBasePageView* page) {
    const ARBITRAGEPARAM* setup = Setup();
    CMainFrame* frame = Frame();
    if (!setup || !setup->valid || !frame) return 0;
    int indexA = -1, indexB = -1;
    const CODEINFO* a = FindContractByKey(frame->Tables(), setup->keyA, &indexA);
    const CODEINFO* b = FindContractByKey(frame->Tables(), setup->keyB, &indexB);
    if (!a || !b) return 0;
    const CODEINFO infoA = *a, infoB = *b;
    barsA.clear();
    barsB.clear();
    keysA.clear();
    keysB.clear();
    pairedA.clear();
    pairedB.clear();
    barArray.clear();
    barData = nullptr;
    // The visited counts must be cleared together with the bars: they are offsets from the newest
    // bar, and old ones would skip bars of the new pair.
    countA = countB = usedA = usedB = 0;
    for (CDrawIndicatorPane* pane : {pricePane, volumePane, indicatorPane})
        if (pane) pane->SetPointCount(0);
    if (infoBox) infoBox->SetCodeRecords(std::span<const CODEINFO>(&infoA, 1), page);
    const auto sideScale = [&](const CODEINFO& info, int index, std::int16_t* divisor, std::int16_t* decimals) {
        int d = 0, v = 1;
        if (arbitrage::IsStockSide(info.market)) {
            d = CContractTables::GetStockDecimals(info);
            v = frame->GetBoardDivisor(info.market);
        } else {
            v = frame->GetDivisorByIndex(index, &d);
        }
        *divisor = std::int16_t(std::clamp(v, 1, 10000));
        *decimals = std::int16_t(d);
    };
    sideScale(infoA, indexA, &divisorA, &decimalsA);
    sideScale(infoB, indexB, &divisorB, &decimalsB);
    if (infoBox) {
        infoBox->divisor1 = divisorA;
        infoBox->divisor2 = divisorB;
        infoBox->decimals1 = decimalsA;
        infoBox->decimals2 = decimalsB;
    }
    // The ratio gets a scale of its own, while the spread uses the finer of the two sides' price
    // scales.
    RatioScale(divisorA, divisorB, &priceDivisor, &priceDecimals);
    outputDivisor = std::max(divisorA, divisorB);
    outputDecimals = std::max(decimalsA, decimalsB);
    pricePane->divisor = divisorA;
    pricePane->decimals = decimalsA;
    volumePane->divisor = divisorB;
    volumePane->decimals = decimalsB;
    const bool ratio = kind == arbitrage::kRatio;
    indicatorPane->divisor = ratio ? priceDivisor : outputDivisor;
    indicatorPane->decimals = ratio ? priceDecimals : outputDecimals;
    cursorShown = 0;
    cursorBar = -1;
    if (infoBox) infoBox->Show(false, page);
    lastVolume = 0;
    zoomIndex = -1;
    return Zoom(0, page);
}

void CDrawArbitrageChart::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!owner || reply.size() < 4) return;
    const std::uint16_t sequence = ReplySequence(reply);
    int side = -1;
    if (sequence == owner->LastRequest()) side = kSideA;
    else if (sequence == owner->SecondRequest()) side = kSideB;
    if (side < 0) return;
    // The top four bits of the type are ignored; what remains must lie between 0x0900 and 0x09FF.
    const std::uint16_t type = ReplyType(reply) & 0x0FFF;
    if ((type & 0xFF00) != 0x0900) return;
    const ByteReader reader(reply);
    const auto claimed = reader.I16(kCountOffset);
    if (!claimed) return;
    const std::size_t fits = reader.Size() > kBarsOffset ? (reader.Size() - kBarsOffset) / sizeof(BARRECORD) : 0;
    // The claimed count is held between zero and the number of whole records the reply has room
    // for, so the copy below stays inside the reply.
    const int count = int(std::min<std::size_t>(std::size_t(std::max<int>(0, *claimed)), fits));
    std::vector<BARRECORD> received(std::size_t(count), BARRECORD{});
    if (count > 0) std::memcpy(received.data(), reply.data() + kBarsOffset, std::size_t(count) * sizeof(BARRECORD));
    PrependSideBars(received, side);
    std::int32_t& got = side == kSideA ? receivedA : receivedB;
    // SideCount holds the number of bars asked for as a negative number: with -200, a reply of 150
    // bars falls short and marks the side as having no older bars. The -1 then stays, whatever
    // later replies bring.
    if (count < -owner->SideCount(side)) got = -1;
    else if (got != -1) got = count;
    // Each side's reply pairs what both sides now hold.
    Combine(page);
    // Must follow Combine, which sets barsReceived to the larger of the two values and would leave
    // -1 here.
    if (receivedA == -1 && receivedB == -1) barsReceived = 0;
}

void CDrawArbitrageChart::PrependSideBars(std::span<const BARRECORD> received, int side) {
    if (received.empty()) return;
    const ARBITRAGEPARAM* setup = Setup();
    CMainFrame* frame = Frame();
    const CONTRACTKEY key = setup ? (side == kSideA ? setup->keyA : setup->keyB) : CONTRACTKEY{};
    const std::uint8_t flags = setup ? (side == kSideA ? setup->flagsA : setup->flagsB) : 0;
    int index = -1;
    const CODEINFO* info = frame ? FindContractByKey(frame->Tables(), key, &index) : nullptr;
    // The exchange's time shift applies only when the side has flags set and its exchange record
    // is found; otherwise the times stay as received.
    std::int32_t offset = 0;
    if (frame && info && flags != 0 && index >= 0 && std::size_t(index) < frame->Tables().ContractRecords().size()) {
        const int exchange = frame->Tables().ContractRecords()[std::size_t(index)].exchange;
        const auto& exchanges = frame->Tables().ExchangeRecords();
        if (exchange >= 0 && std::size_t(exchange) < exchanges.size()) offset = exchanges[std::size_t(exchange)].timeOffset;
    }
    const bool stock = arbitrage::IsStockSide(key.market);
    std::vector<BARRECORD> bars(received.begin(), received.end());
    std::int32_t previousClose = info ? info->referencePrice : 0;
    for (BARRECORD& b : bars) {
        // A stock side's date integers become local seconds, as the other side's times are.
        if (stock) {
            const std::time_t t = b.time > 0 ? bars::DateIntToCTime(b.time) : 0;
            // A date that cannot be turned into a 32-bit time becomes 0, which makes Combine pass
            // over the bar.
            b.time = t > 0 && t <= INT32_MAX ? std::int32_t(t) : 0;
        } else if (offset != 0) {
            const std::int64_t t = std::int64_t(b.time) + offset;
            b.time = t < 0 ? 0 : std::int32_t(std::min<std::int64_t>(t, INT32_MAX));
        }
        // Prices below 1 are filled in this order because each line relies on the one before. With
        // a previous close of 500, an empty bar becomes 500 in all four prices. The first bar of a
        // reply has no earlier bar to take from and uses the contract's reference price, or 0
        // without a contract.
        if (b.open < 1) b.open = previousClose;
        if (b.high < 1) b.high = b.open;
        if (b.low < 1) b.low = b.high;
        if (b.close < 1) b.close = b.open;
        if (b.volume < 0) b.volume = 0;
        previousClose = b.close;
    }
    std::vector<BARRECORD>& held = side == kSideA ? barsA : barsB;
    held.insert(held.begin(), bars.begin(), bars.end());
    std::vector<std::int32_t>& keys = side == kSideA ? keysA : keysB;
    // The new keys go in front as well, so each key keeps the same position as its bar.
    keys.insert(keys.begin(), bars.size(), kKeyUnknown);
    (side == kSideA ? countA : countB) = std::int32_t(held.size());
}

// For 15 March 2024 the day key is 20240315, the week key 202411 and the month key 202403.
std::int32_t CDrawArbitrageChart::CalendarKey(std::int32_t time, int p) {
    const std::tm tm = LocalTm(time);
    const std::int32_t month = (tm.tm_year + 1900) * 100 + tm.tm_mon + 1;
    if (p == bars::kWeeklyPeriod) return IsoWeek(tm);
    if (p == bars::kMonthlyPeriod) return month;
    return month * 100 + tm.tm_mday;
}

// Returns 0 when the two bars pair, 1 when A's is newer and -1 when B's is newer. Outside the
// calendar periods only equal times pair, however near the others are. For daily bars, 09:00 and
// 15:00 of one date are 21600 seconds apart, within the tolerance and on the same day, so they
// pair; 23:00 and 01:00 of the next day do not.
int CDrawArbitrageChart::CompareBarTimes(std::int32_t tA, std::int32_t tB) const {
    const std::int64_t d = std::int64_t(tA) - tB;
    if (d > periodSeconds) return 1;
    if (d < -periodSeconds) return -1;
    // Equal times share every calendar period.
    if (d == 0 || !CalendarPeriod(period)) return WithinTolerance(d, d == 0);
    return WithinTolerance(d, CalendarKey(tA, period) == CalendarKey(tB, period));
}

int CDrawArbitrageChart::CompareBars(int i, int j) {
    const std::int64_t d = std::int64_t(barsA[std::size_t(i)].time) - barsB[std::size_t(j)].time;
    if (d > periodSeconds) return 1;
    if (d < -periodSeconds) return -1;
    if (d == 0 || !CalendarPeriod(period)) return WithinTolerance(d, d == 0);
    return WithinTolerance(d, BarKey(kSideA, i) == BarKey(kSideB, j));
}

// Fills the cached key on first use. It needs SyncKeys to have run since the period last changed,
// or the cache could hold keys of another kind.
std::int32_t CDrawArbitrageChart::BarKey(int side, int index) {
    std::int32_t& key = (side == kSideA ? keysA : keysB)[std::size_t(index)];
    if (key == kKeyUnknown) key = CalendarKey((side == kSideA ? barsA : barsB)[std::size_t(index)].time, period);
    return key;
}

void CDrawArbitrageChart::SyncKeys() {
    if (keysPeriod != period) {
        keysA.clear();
        keysB.clear();
        keysPeriod = period;
    }
    const auto sync = [](std::vector<std::int32_t>& keys, std::size_t held) {
        // Bars only ever come in front, so the keys held belong to the newest bars.
        if (keys.size() > held) keys.clear();
        keys.insert(keys.begin(), held - keys.size(), kKeyUnknown);
    };
    sync(keysA, barsA.size());
    sync(keysB, barsB.size());
}

void CDrawArbitrageChart::Combine(CBasePageView* page) {
    const ARBITRAGEPARAM* setup = Setup();
    if (!setup) return;
    barsReceived = std::max(receivedA, receivedB);
    // A pair uses up one bar from each side, so the side with fewer unvisited bars limits how many
    // records this pass can add.
    const int cap = std::min(countA - usedA, countB - usedB);
    if (cap < 0) {
        barsReceived = 0;
        return;
    }
    if (cap == 0) return;
    // The factors move raw integer prices into the output scales. Take divisors 10 and 100, a
    // ratio scale of 1000, an output divisor of 100, both factors 1 and no addend. Prices a = 250
    // (25.0) and b = 2000 (20.00) give k1 = 10000 and a ratio of 1250, read as 1.250; k2 = 10 and
    // k3 = 1 give a spread of 500, read as 5.00.
    const double k1 = double(priceDivisor) * divisorB / divisorA * setup->ratioFactor;
    const double k2 = double(setup->spreadFactor) * outputDivisor / divisorA;
    const double k3 = double(outputDivisor) / divisorB;
    const double c = std::trunc(double(outputDivisor) * setup->spreadAddend);
    SyncKeys();
    // The pass's records are written once, newest first from the back of the
    // room kept in front of the records held.
    std::vector<BARRECORD> combined(std::size_t(cap) + barArray.size());
    std::size_t front = std::size_t(cap);
    int j = countB - usedB - 1;
    // At the top of each round i equals countA - usedA - 1, so each path that moves on to an older
    // A bar must also count the current one as used. The same holds for j and usedB.
    for (int i = countA - usedA - 1; i >= 0 && front > 0; --i) {
        const std::int32_t tA = barsA[std::size_t(i)].time;
        // A bar without a time, or dated before the older bar in front of it, is counted as
        // visited but never paired. The oldest bar held has no neighbour to be checked against.
        if (tA == 0 || (i > 0 && tA < barsA[std::size_t(i - 1)].time)) {
            ++usedA;
            continue;
        }
        bool paired = false, bEnded = true;
        while (j >= 0) {
            const std::int32_t tB = barsB[std::size_t(j)].time;
            if (tB == 0 || (j > 0 && tB < barsB[std::size_t(j - 1)].time)) {
                ++usedB;
                --j;
                continue;
            }
            bEnded = false;
            const int r = CompareBars(i, j);
            if (r > 0) {
                ++usedA;
                break;
            }
            if (r < 0) {
                ++usedB;
                --j;
                // If this was B's last unvisited bar, the flag ends the pass with the A bar still
                // uncounted, so a later reply for B can pair it.
                bEnded = true;
                continue;
            }
            ++usedA;
            ++usedB;
            --j;
            paired = true;
            break;
        }
        if (bEnded) break;  // B has no unvisited bar: A waits for B's older ones
        if (!paired) continue;
        const double a = FieldValue(barsA[std::size_t(i)], setup->fieldA);
        // j has already moved past the paired bar, hence the + 1.
        const double b = FieldValue(barsB[std::size_t(j + 1)], setup->fieldB);
        BARRECORD record;
        record.time = tA;
        // Both results are stored in each record, the ratio as close and the spread as open, so
        // changing the formula needs no new pairing. A zero B price leaves only the ratio missing.
        record.close = b == 0 ? kMissingBarValue : Saturate(a * k1 / b);
        record.open = Saturate(a * k2 - b * k3 + c);
        // volume and extra do not hold traded amounts here but the visited counts just after this
        // pair, from which the partner bars are found again below.
        record.volume = usedA;
        record.extra = usedB;
        combined[--front] = record;
    }
    const std::size_t n = std::size_t(cap) - front;
    // Without a new pair nothing is redrawn, though the visited counts may have moved on.
    if (n == 0) return;
    std::copy(barArray.begin(), barArray.end(), combined.begin() + std::ptrdiff_t(cap));
    // Removes the room that was not used: with room for 5 and 3 pairs found, front is 2 and the
    // first two empty records go.
    combined.erase(combined.begin(), combined.begin() + std::ptrdiff_t(front));
    barArray = std::move(combined);
    // Each record beside its two bars.
    const auto partners = [&](std::vector<BARRECORD>& paired, const std::vector<BARRECORD>& side, int count,
                              std::int32_t BARRECORD::*used) {
        std::vector<BARRECORD> grown;
        grown.reserve(n + paired.size());
        // After counting, the paired bar sits at count minus used: with 100 bars and a used count
        // of 1 it is bar 99, the newest.
        for (std::size_t k = 0; k < n; ++k) grown.push_back(side[std::size_t(count - barArray[k].*used)]);
        grown.insert(grown.end(), paired.begin(), paired.end());
        paired = std::move(grown);
    };
    partners(pairedA, barsA, countA, &BARRECORD::volume);
    partners(pairedB, barsB, countB, &BARRECORD::extra);
    // The n new records push the older indexes up, so the cursor moves by n to stay on the same
    // bar.
    if (cursorBar >= 0) cursorBar += int(n);
    HandSides(page);
    if (cursorBar < 0) {
        cursorBar = BarCount() - 1;
        for (CDrawIndicatorPane* pane : {pricePane, volumePane, indicatorPane})
            if (pane) pane->SetCursorBar(cursorBar, page, nullptr);
    } else {
        for (CDrawIndicatorPane* pane : {pricePane, volumePane, indicatorPane})
            if (pane) pane->cursorBar = cursorBar;
    }
    RepaintAfterData(page);
}

void CDrawArbitrageChart::HandSides(CBasePageView* page) {
    // barData points into the vector's storage, so it has to be set again whenever Combine
    // replaces barArray.
    barData = barArray.data();
    const BARSET sets[3] = {{BarCount(), 0, pairedA.data()}, {BarCount(), 0, pairedB.data()}, {BarCount(), 0, barData}};
    CDrawIndicatorPane* panes[3] = {pricePane, volumePane, indicatorPane};
    for (int k = 0; k < 3; ++k)
        if (panes[k]) panes[k]->SetBars(&sets[k], page);
}

void CDrawArbitrageChart::ShowCursorInfo(CBasePageView* page, Dc* dc) {
    if (cursorBar < 0 || cursorBar >= BarCount() || !infoBox || !cursorShown) return;
    const std::size_t c = std::size_t(cursorBar);
    const BARRECORD& a = pairedA[c];
    const BARRECORD& b = pairedB[c];
    // Time comes from the combined record, which carries A's time; prices and volumes come from
    // the paired bars, because the combined record uses those fields for other values.
    const std::int32_t values[11] = {MakeBarTime(barArray[c].time), a.open, b.open, a.high, b.high, a.low, b.low,
                                     a.close, b.close, a.volume, b.volume};
    infoBox->SetValues(values, page, dc);
}

std::string CDrawArbitrageChart::SideName(int side) const {
    const ARBITRAGEPARAM* setup = Setup();
    CMainFrame* frame = Frame();
    if (!setup || !frame) return {};
    const CODEINFO* info = FindContractByKey(frame->Tables(), side == kSideA ? setup->keyA : setup->keyB, nullptr);
    if (!info) return {};
    const std::uint8_t flags = side == kSideA ? setup->flagsA : setup->flagsB;
    const std::uint8_t month = side == kSideA ? setup->monthA : setup->monthB;
    // The length is bounded by the field, so a name that fills it without a closing zero is still
    // read correctly.
    const std::size_t length = strnlen(info->name, sizeof info->name);
    // All three bits of 0x31 must be set, not just one. With month 3 the title shows the first
    // four bytes of the name followed by C3.
    if ((flags & 0x31) == 0x31 && month != 0)
        return std::string(info->name, std::min<std::size_t>(4, length)) + "C" + char('0' + month);
    return std::string(info->name, length);
}

void CDrawArbitrageChart::DrawTitleStrip(Dc* dc) {
    if (!dc) return;
    Rect rect{position.left + 1, position.top + 1, position.right - 1, priceRect.top - 1};
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    Font* previous = titleFont ? dc->SelectObject(titleFont) : nullptr;
    if (!rect.IsEmpty()) dc->FillSolidRect(rect, SysColor(1));
    dc->SetTextColor(titleColour);
    dc->DrawText(periodTitle, rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // Leaves 70 pixels for the period title, so the pair's names start to its right.
    rect.left += 70;
    dc->SetTextColor(pairColour);
    const std::string text = SideName(kSideA) + "与" + SideName(kSideB) +
                             (kind == arbitrage::kRatio ? " 比价图" : " 差价图");
    dc->DrawText(text, rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    if (previous) dc->SelectObject(previous);
    dc->SetBkMode(oldMode);
}

// Changes the formula without touching the bars. The indicator pane's scale has to change along
// with it, since ratio and spread values are stored in different scales.
void CDrawArbitrageChart::ToggleMode(CBasePageView* page) {
    kind = char(kind == arbitrage::kRatio ? arbitrage::kSpread : arbitrage::kRatio);
    if (!indicatorPane) return;
    indicatorPane->kind = kind;
    const bool ratio = kind == arbitrage::kRatio;
    indicatorPane->divisor = ratio ? priceDivisor : outputDivisor;
    indicatorPane->decimals = ratio ? priceDecimals : outputDecimals;
    if (indicatorPane->indicator) {
        // The combined indicator keeps its name across the two formulas, so
        // the pane's own refusal of a same-named indicator is stepped round.
        if (CTechAnalysisObj* next = CreateIndicator(kCompIndicator, std::uint8_t(kind))) {
            // The old indicator is deleted only once its replacement exists, and the pointer is
            // cleared before the switch so that nothing can reach the deleted one. If none could
            // be created, the old one stays and the chart is just repainted.
            delete indicatorPane->indicator;
            indicatorPane->indicator = nullptr;
            SwitchIndicator(next, page);
            return;
        }
    }
    bounds = position;
    if (page) page->InvalidateObject(this);
}

bool CDrawArbitrageChart::OnKeyDown(UINT vk, UINT repeat, UINT flags, CBasePageView* page) {
    // Its records have no high or low: a typed indicator name is not taken here.
    if (vk == VK_RETURN) return false;
    return CDrawKLineChart::OnKeyDown(vk, repeat, flags, page);
}
