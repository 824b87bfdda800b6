/*
 * Keeps the ticks of one contract in a single vector and shows them through a price pane, a volume
 * pane, an info box and a day axis. OnData sorts replies by type: history goes in front through
 * AppendTicks, while pushes run through TakePush and AppendPushedTick to MakeTickRecord, which
 * decides whether a quote becomes a new last tick. Both ways end in HandTicks, which passes the
 * vector on to the panes. A period change resets the contract, and that resets the zoom. The last
 * volume, bid and ask are carried from reply to push and from push to push, so quotes must be
 * taken in the order they arrive.
 */
#include "analysis/DrawTickChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "analysis/BarSeries.h"
#include "analysis/ChartPanes.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "draw/DrawInfoBox.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "platform/FrameWnd.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"
#include "session/RequestSequence.h"

using namespace platform;

namespace {

constexpr std::size_t kFirstVolume = 252, kFirstBid = 260, kFirstAsk = 284;
constexpr std::size_t kFirstMinuteCount = 310, kFirstTickCount = 312, kFirstRecords = 314;
constexpr std::size_t kCountOffset = 34, kRecordsOffset = 36;
// The extension begins where a second entry would, at 36 + 90 = 126, so a push can hold it only
// when it has a single entry.
constexpr std::size_t kPushEntry = 90, kPushExtension = 126;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

std::tm LocalTm(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// '@', 'A' and 'B' are 0x40 to 0x42 and have the bit; digits such as '1' (0x31) do not.
bool BidAskKind(char kind) { return (std::uint8_t(kind) & 0x40) != 0; }

// The records of a reply: n claimed, as many as the payload holds.
std::vector<BARRECORD> ReadTicks(const ByteReader& reader, std::size_t at, int claimed) {
    std::vector<BARRECORD> out;
    // Tested before the subtraction below, which is unsigned and would wrap to a huge room for
    // records.
    if (claimed <= 0 || at > reader.Size()) return out;
    // A claim of 100 records with room for 60 and a half gives 60; the cut-off one is dropped.
    const std::size_t n = std::min<std::size_t>(std::size_t(claimed), (reader.Size() - at) / sizeof(BARRECORD));
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (auto r = reader.Record<BARRECORD>(at + i * sizeof(BARRECORD))) out.push_back(*r);
    return out;
}

}  // namespace

CDrawTickChart::CDrawTickChart(const Rect& rect, CBasePageView* page, const CODEINFO* info, char chartKind,
                               int newPeriod)
    : CDrawObj(rect) {
    style |= kSizable;
    kind = chartKind;
    titleFont = SysFont(3);
    titleColour = SysColor(56);
    // Needed before CalcPanelRects, which puts the top of the price pane under the title; the
    // panes are then created from those rectangles.
    titleHeight = panes::TitleHeight(page, titleFont);
    CalcPanelRects();
    pricePane = new CDrawIndicatorPane(priceRect, priceMargins, kTickIndicator, std::uint8_t(kind));
    // The volume pane takes the same kind with the top bit added: '1' (0x31) becomes 0xB1.
    volumePane = new CDrawIndicatorPane(volumeRect, volumeMargins, "VOL", std::uint8_t(std::uint8_t(kind) | 0x80));
    infoBox = new CDrawInfoBox(Rect{0, 40, 0, 40});
    infoBox->kind = kind;
    infoBox->Setup(page, CDrawInfoBox::kTick);
    // Said once, here: a chart of kind 0 takes no pushed ticks.
    if (kind == 0) AfxMessageBox("Error Tick Tu ");
    // Comes last because it reaches through SetContract and Zoom to the panes and the info box
    // created above.
    SetPeriod(newPeriod, info, page);
}

CDrawTickChart::~CDrawTickChart() = default;

bool CDrawTickChart::CursorAllowed(CBasePageView* page) const { return panes::CursorAllowed(page); }

// Splits the height between the panes. With position from 0 to 422 and a ratio of 0.28 the volume
// pane gets 400 * 0.28 = 112 pixels, from 290 to 402, above the 20 pixels of the time axis. The
// price pane ends at 290 - 1 + 10 = 299, so the two overlap by 9 pixels, within the price pane's
// bottom margin of 10.
void CDrawTickChart::CalcPanelRects() {
    priceMargins = Rect{2, 2, 70, 10};
    volumeMargins = Rect{2, 0, 70, 0};
    priceRect = volumeRect = position;
    const int h = position.Height();
    volumeRect.bottom = position.bottom - kTimeAxisHeight;
    volumeRect.top = volumeRect.bottom - int(std::trunc((h - 22) * double(volumeRatio) + 0.5));
    priceRect.top = position.top + titleHeight;
    priceRect.bottom = volumeRect.top - 1 + 10;
}

int CDrawTickChart::SetPeriod(int newPeriod, const CODEINFO* info, CBasePageView* page) {
    period = newPeriod;
    // A period outside these ranges, such as 7, keeps the title and volume unit of the one before.
    if ((newPeriod >= 1 && newPeriod <= 6) || (newPeriod >= 8 && newPeriod <= 10)) {
        periodTitle = bars::PeriodTitle(newPeriod);
        volumeUnit = newPeriod == bars::kWeeklyPeriod || newPeriod == bars::kMonthlyPeriod ? 10 : 1;
    }
    for (CDrawIndicatorPane* pane : {pricePane, volumePane})
        if (pane) pane->LoadParams(periodTitle);
    if (volumePane) {
        // Weekly and monthly volumes are thus shown in tens, the others as they come.
        volumePane->divisor = volumeUnit;
        volumePane->decimals = 0;
    }
    return SetContract(info, page);
}

int CDrawTickChart::SetContract(const CODEINFO* info, CBasePageView* page) {
    // Without a contract nothing is cleared and no ticks are asked for.
    if (!info) return 0;
    // Copied first, so that info may even point into contract, which the next line overwrites.
    const CODEINFO copy = *info;
    contract.assign(1, copy);
    ticks.clear();
    for (CDrawIndicatorPane* pane : {pricePane, volumePane})
        if (pane) pane->SetPointCount(0);
    if (infoBox) infoBox->SetCodeRecords(std::span<const CODEINFO>(contract.data(), 1), page);
    int decimals = 0, flags = -1;
    const int divisor = panes::ContractDivisor(copy, decimals, flags);
    // A kind of 0 is kept whatever the contract says, so such a chart goes on refusing pushed
    // ticks.
    if (flags > 0 && kind != 0) kind = char(flags);
    priceDivisor = std::int16_t(divisor);
    priceDecimals = std::int16_t(decimals);
    if (pricePane) {
        pricePane->divisor = priceDivisor;
        pricePane->decimals = priceDecimals;
    }
    cursorShown = 0;
    cursorBar = -1;
    if (infoBox) infoBox->Show(false, page);
    // Zero means no volume is known yet: the next push with a volume sets the starting point and
    // makes no tick.
    lastVolume = 0;
    pushExtension.reset();
    // With -1 Zoom cannot find its index unchanged, so the panes get their spacing anew and the
    // count of ticks needed is returned.
    zoomIndex = -1;
    return Zoom(0, page);
}

int CDrawTickChart::Zoom(int step, CBasePageView* page) {
    // The first call ignores step and takes index 2, a spacing of 4; a step of 1 then gives index
    // 3, a spacing of 5. At either end the clamp leaves the index as it was and the call answers
    // 0.
    const int index = zoomIndex == -1 ? kDefaultZoom : std::clamp(zoomIndex + step, 0, kZoomSteps - 1);
    if (index == zoomIndex) return 0;
    zoomIndex = index;
    const int needed = panes::SetBarSpacing({pricePane, volumePane}, kZoomTable[index], page);
    InvalidateTimeAxis(page);
    return needed;
}

int CDrawTickChart::GetBarsNeeded() const {
    return panes::BarsNeeded({pricePane, volumePane});
}

int CDrawTickChart::TakeBarsReceived() {
    // Reading clears the count, so a reply is reported once.
    const int n = barsReceived;
    barsReceived = 0;
    return n;
}

void CDrawTickChart::SetPanelRatio(float ratio, CBasePageView* page) {
    if (ratio == volumeRatio) return;
    volumeRatio = ratio;
    CalcPanelRects();
    if (pricePane) pricePane->MoveTo(priceRect, page);
    if (volumePane) volumePane->MoveTo(volumeRect, page);
    RepaintAfterData(page);
}

bool CDrawTickChart::MoveTo(const Rect& rect, CBasePageView* page) {
    // Measured while position is still the old rectangle, so the info box can keep its place
    // relative to the chart.
    const Point offset = panes::InfoBoxOffset(infoBox, position);
    if (!CDrawObj::MoveTo(rect, page)) return false;
    CalcPanelRects();
    if (pricePane) pricePane->MoveTo(priceRect, page);
    if (volumePane) volumePane->MoveTo(volumeRect, page);
    panes::PlaceInfoBox(infoBox, rect, offset, page);
    RepaintAfterData(page);
    return true;
}

void CDrawTickChart::InvalidateTimeAxis(CBasePageView* page) {
    bounds = position;
    // Narrows the bounds to the axis strip before the page is told to invalidate the object.
    bounds.top = bounds.bottom - kTimeAxisHeight;
    if (page) page->InvalidateObject(this);
}

void CDrawTickChart::HandTicks(int firstChanged, CBasePageView* page) {
    // The set holds a bare pointer into ticks, and growing the vector can move its storage. Hence
    // both append methods call this after each change.
    panes::SetBars({pricePane, volumePane}, BARSET{TickCount(), firstChanged, ticks.data()}, page);
}

void CDrawTickChart::OnData(ReplyBytes reply, CBasePageView* page) {
    // Replies to an earlier request are dropped here, for instance those of the previous contract.
    // Pushes have to pass the same test.
    if (!page || reply.size() < 4 || ReplySequence(reply) != page->LastRequest()) return;
    // The top four bits are masked off: 0x8903 is handled as 0x0903.
    const std::uint16_t type = ReplyType(reply) & 0x0FFF;
    const ByteReader reader(reply);
    if ((type & 0xFF00) == 0x0900) {
        std::vector<BARRECORD> received;
        // This form also carries the day's volume and the best bid and ask, which give the first
        // push something to compare with.
        if (type == 0x920 || (type & 0x0F) == 3) {
            if (!reader.Fits(kFirstRecords, 0)) return;
            lastVolume = reader.I32(kFirstVolume).value_or(0);
            prevBid = reader.I32(kFirstBid).value_or(0);
            prevAsk = reader.I32(kFirstAsk).value_or(0);
            const int minutes = reader.I16(kFirstMinuteCount).value_or(0);
            const int n = reader.I16(kFirstTickCount).value_or(0);
            // The ticks follow a block of 8 bytes per minute: with 240 minutes they start at 314 +
            // 1920 = 2234. A negative minute count is taken as 0.
            received = ReadTicks(reader, kFirstRecords + 8 * std::size_t(std::max(0, minutes)), n);
        } else {
            if (!reader.Fits(kRecordsOffset, 0)) return;
            received = ReadTicks(reader, kRecordsOffset, reader.I16(kCountOffset).value_or(0));
            // Older ticks continue the same day: the volume the next push counts from stays.
            if ((type & 0x0F) != 2) lastVolume = 0;
        }
        AppendTicks(received, page);
        // Set for an empty reply too, so a count from an earlier reply does not linger.
        barsReceived = int(received.size());
        return;
    }
    if (type == 0x0500) TakePush(reply, page);
}

void CDrawTickChart::TakePush(ReplyBytes reply, CBasePageView* page) {
    const ByteReader reader(reply);
    const int claimed = reader.I16(kCountOffset).value_or(0);
    if (claimed <= 0) return;
    const std::size_t n = std::min<std::size_t>(std::size_t(claimed), reader.Size() > kRecordsOffset
                                                                          ? (reader.Size() - kRecordsOffset) / kPushEntry
                                                                          : 0);
    // Stored before the entries are read, because MakeTickRecord takes the open interest from it.
    if (kind == '1') {
        if (auto ext = reader.Record<QHPUSHEXT>(kPushExtension); ext && n == 1) pushExtension = *ext;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = kRecordsOffset + i * kPushEntry;
        // One push can carry several contracts; entries with another key, or with none readable,
        // are passed over.
        if (reader.I16(at).value_or(-1) != key) continue;
        TICKQUOTE q;
        q.open = reader.I32(at + 16).value_or(0);
        q.high = reader.I32(at + 20).value_or(0);
        q.low = reader.I32(at + 24).value_or(0);
        q.last = reader.I32(at + 28).value_or(0);
        q.volume = reader.I32(at + 32).value_or(0);
        q.time = reader.I32(at + 36).value_or(0);
        q.bid = reader.I32(at + 40).value_or(0);
        // The ask lies 24 bytes after the bid, the same distance as between kFirstBid and
        // kFirstAsk.
        q.ask = reader.I32(at + 64).value_or(0);
        AppendPushedTick(q, page);
    }
}

void CDrawTickChart::AppendTicks(std::span<const BARRECORD> received, CBasePageView* page) {
    if (received.empty()) return;
    // Older ticks go in front, so every index already in use shifts: a cursor on tick 50 moves to
    // 250 when 200 arrive.
    ticks.insert(ticks.begin(), received.begin(), received.end());
    const bool placed = cursorBar >= 0;
    if (placed) cursorBar += int(received.size());
    HandTicks(0, page);
    // On the first load the cursor position is the newest tick.
    if (!placed) cursorBar = TickCount() - 1;
    panes::FollowCursor({pricePane, volumePane}, cursorBar, placed, page);
    RepaintAfterData(page);
}

void CDrawTickChart::AppendPushedTick(const TICKQUOTE& q, CBasePageView* page) {
    // The first volume seen is a starting point and no trade: after 5000, a quote with 5030 makes
    // a tick of 30.
    if (lastVolume == 0 && q.volume != 0) {
        lastVolume = q.volume;
        return;
    }
    if (kind == 0) return;
    // Starting from the last tick lets MakeTickRecord compare with it, and fields it does not
    // write carry over.
    BARRECORD r = ticks.empty() ? BARRECORD{} : ticks.back();
    if (!MakeTickRecord(r, q)) return;
    ticks.push_back(r);
    const int index = TickCount() - 1;
    HandTicks(index, page);
    if (cursorShown && cursorBar == index) UpdateInfoBox(page, nullptr);
    InvalidateTimeAxis(page);
}

// Updates the shared volume, bid and ask as well as r, so call it once per quote. Which fields are
// filled depends on the kind: '@' and 'B' put the bid in open and the ask in volume, 'A' puts the
// bid in high and the middle price in open, and the other kinds store the last price and the
// traded volume.
bool CDrawTickChart::MakeTickRecord(BARRECORD& r, const TICKQUOTE& q) {
    const bool bidAsk = BidAskKind(kind);
    if (bidAsk && (q.bid == 0 || q.ask == 0)) return false;
    if (!bidAsk && q.last == 0) {
        // A quote with neither price nor volume forgets the old total, so the next volume becomes
        // a new starting point.
        if (q.volume == 0) lastVolume = 0;
        return false;
    }
    // A falling day volume is a new trading day: its trades count from nothing.
    if (!bidAsk && q.volume != 0 && q.volume < lastVolume) lastVolume = 0;
    bool same = false;
    // What counts as no change differs by kind. For '1' and '2' a total that has not grown is
    // enough; the bid/ask kinds need both prices unchanged; the default needs the last price
    // unchanged as well, so there a new price without a trade still makes a tick, with volume 0.
    switch (kind) {
        case '1':
        case '2': same = q.volume != 0 && q.volume <= lastVolume; break;
        case '@':
        case 'B': same = r.open == q.bid && r.volume == q.ask; break;
        case 'A': same = r.high == q.bid && r.volume == q.ask; break;
        default: same = q.volume <= lastVolume && r.open == q.last; break;
    }
    if (!same) {
        r.time = q.time;
        r.close = q.volume;
        if (kind == '@' || kind == 'B') {
            r.open = q.bid;
            r.volume = q.ask;
        } else if (kind == 'A') {
            r.high = q.bid;
            r.volume = q.ask;
            // The middle price with halves rounded up: 3000 and 3001 give 6002 / 2 = 3001. The sum
            // is taken in 64 bits so it cannot overflow.
            r.open = std::int32_t((std::int64_t(q.bid) + q.ask + 1) / 2);
        } else {
            r.open = q.last;
            // The tick's own volume is the growth of the day's total, and 0 where the total has
            // not grown.
            r.volume = std::int32_t(std::clamp<std::int64_t>(std::int64_t(q.volume) - lastVolume, 0, INT32_MAX));
            lastVolume = q.volume;
            if (kind == '1' && pushExtension) {
                // The change since the tick before; the first tick counts from yesterday's.
                const std::int32_t before = r.extra != 0 ? r.extra : pushExtension->prevOpenInt;
                // With 41000 in the tick before and 41200 now, high becomes 200, and extra keeps
                // 41200 for the next tick.
                r.high = pushExtension->openInt - before;
                r.extra = pushExtension->openInt;
                // low holds two values: newPos in its lower 16 bits and the side letter in its top
                // 8. Each write masks out its own bits and keeps the other's.
                r.low = std::int32_t((std::uint32_t(r.low) & 0xFFFF0000u) | std::uint16_t(pushExtension->newPos));
            }
            char side = 'S';
            // The trade is judged against the bid and ask from before this quote. With 3000 and
            // 3002, a last price of 3000 gives 'B', 3001 gives '-' and 3002 gives 'S'; a crossed
            // or still unset pair gives '-'.
            if (prevBid >= prevAsk) side = '-';
            else if (q.last <= prevBid) side = 'B';
            else if (q.last < prevAsk) side = '-';
            r.low = std::int32_t((std::uint32_t(r.low) & 0x00FFFFFFu) | (std::uint32_t(std::uint8_t(side)) << 24));
        }
    }
    // Runs for unchanged quotes too, so the next trade meets the newest pair; crossed or equal
    // prices leave the old pair in place.
    if (q.bid < q.ask) {
        prevBid = q.bid;
        prevAsk = q.ask;
    }
    return !same;
}

std::int32_t CDrawTickChart::MakeTickTime(std::time_t t) {
    const std::tm tm = LocalTm(t);
    // 7 March, 14:05 local time becomes 3000000 + 70000 + 1400 + 5 = 3071405.
    return (tm.tm_mon + 1) * 1000000 + tm.tm_mday * 10000 + tm.tm_hour * 100 + tm.tm_min;
}

void CDrawTickChart::UpdateInfoBox(CBasePageView* page, Dc* dc) {
    if (cursorBar < 0 || cursorBar >= TickCount() || !infoBox) return;
    const BARRECORD& t = ticks[std::size_t(cursorBar)];
    // The order of the eight values is what the info box goes by. The fifth restores the sign of
    // the lower half of low, so 0xFFFE reads as -2; the sixth is the side letter from its top
    // byte.
    const std::int32_t values[8] = {MakeTickTime(t.time),
                                    t.open,
                                    t.volume,
                                    t.high,
                                    std::int32_t(std::int16_t(t.low & 0xFFFF)),
                                    std::int32_t((std::uint32_t(t.low) >> 24) & 0xFF),
                                    t.close,
                                    t.extra};
    infoBox->SetValues(values, page, dc);
}

// A negative tick hides the cursor, and one past the end means the last tick, which is again -1
// when there are no ticks.
void CDrawTickChart::SetCursor(int tick, CBasePageView* page) {
    if (tick >= TickCount()) tick = TickCount() - 1;
    if (tick == cursorBar && (cursorShown || tick < 0 || !CursorAllowed(page))) return;
    std::unique_ptr<Dc> dc = panes::PageDc(page);
    // DrawCursorLine reads cursorBar and cursorShown, so the call for the old place must come
    // before both change, and the call for the new place after.
    if (dc && cursorBar >= 0) DrawCursorLine(dc.get());
    panes::ShowCursor(tick, cursorShown, infoBox, page);
    cursorBar = tick;
    if (tick < 0) return;
    panes::SetCursorBar({pricePane, volumePane}, tick, page, dc.get());
    if (dc) DrawCursorLine(dc.get());
    UpdateInfoBox(page, dc.get());
}

void CDrawTickChart::DrawCursorLine(Dc* dc) {
    if (!dc || !cursorShown || !pricePane || cursorBar < 0) return;
    const int x = pricePane->GetBarX(cursorBar);
    if (x < 0) return;
    // One line runs through both panes, from the top of the price area to the bottom of the volume
    // area.
    panes::DrawCursorLine(dc, x, priceRect.top + priceMargins.top + 1, volumeRect.bottom - volumeMargins.bottom);
}

bool CDrawTickChart::OnKeyDown(UINT vk, UINT, UINT, CBasePageView* page) {
    int d = cursorBar;
    const int f = pricePane ? pricePane->firstVisible : 0;
    switch (vk) {
        case VK_RETURN: {
            CMainFrame* frame = Frame();
            // Enter asks for the day of the tick under the cursor, but is left alone while the
            // frame holds typed text.
            if (!frame || !frame->EntryText().empty() || cursorBar < 0 || cursorBar >= TickCount() ||
                contract.empty() || !page)
                return false;
            const std::uint16_t sequence = NextRequestSequence();
            // OnData compares replies with this number, so from here on answers to earlier
            // requests are ignored.
            page->SetLastRequest(sequence);
            std::vector<std::uint8_t> request =
                CDrawKLineChart::BuildDayRequest(sequence, contract[0], ticks[std::size_t(cursorBar)].time);
            frame->SendRequest(request, page);
            return true;
        }
        case VK_ESCAPE:
            if (!cursorShown) return false;
            // A tick of -1 makes SetCursor hide the cursor.
            d = -1;
            break;
        case VK_HOME:
        case VK_END:
            return true;  // one fixed indicator
        case VK_LEFT:
        case VK_RIGHT: {
            const std::optional<int> target = panes::ArrowTarget(vk, d, cursorShown, TickCount(), pricePane);
            if (!target) return false;
            d = *target;
            break;
        }
        default:
            return false;
    }
    SetCursor(d, page);
    // If setting the cursor scrolled the panes, the day labels have to move with the ticks.
    if (pricePane && pricePane->firstVisible != f) InvalidateTimeAxis(page);
    return true;
}

int CDrawTickChart::HitTest(int x, int y, CBasePageView* page, int selected) {
    if (selected == 0) return 0;
    const Point p{x, y};
    capturedPane = nullptr;
    // The volume pane is tested first, so a point in the strip where the two rectangles overlap
    // belongs to it.
    if (volumeRect.Contains(p)) capturedPane = volumePane;
    else if (priceRect.Contains(p)) capturedPane = pricePane;
    if (!capturedPane) return 0;
    return panes::FollowHit(*this, capturedPane->HitTest(x, y, page, selected), page);
}

bool CDrawTickChart::MoveHandleTo(int, int x, int y, CBasePageView* page) {
    // The pane found by HitTest keeps the drag even when the mouse has left its rectangle.
    if (capturedPane) panes::FollowHit(*this, capturedPane->HitTest(x, y, page, 1), page);
    return true;
}

void CDrawTickChart::OnDblClk(int hit, CBasePageView* page) {
    if (hit == 0 && capturedPane) capturedPane->OnDblClk(hit, page);
}

int CDrawTickChart::FindDayBoundary(int from, std::string& label) const {
    if (from < 0 || from >= TickCount()) return -2;
    // Tick 0 has none before it and is compared with day 1 instead: a series that begins on the
    // 14th has its first boundary at 0.
    int day = from == 0 ? 1 : LocalTm(ticks[std::size_t(from - 1)].time).tm_mday;
    for (int j = from; j < TickCount(); ++j) {
        const int mday = LocalTm(ticks[std::size_t(j)].time).tm_mday;
        // With days 14, 14, 15 and a start at 1, the answer is index 2 with the label "15".
        if (mday != day) {
            char text[8];
            std::snprintf(text, sizeof text, "%02d", mday);
            label = text;
            return j;
        }
        day = mday;
    }
    return -2;
}

void CDrawTickChart::DrawTitleStrip(Dc* dc) {
    if (!dc) return;
    const Rect strip = panes::FillTitleStrip(dc, position, priceRect.top);
    std::string text;
    // The name may fill its whole field without a terminating zero, so the length is bounded by
    // the field.
    if (!contract.empty()) text.assign(contract[0].name, strnlen(contract[0].name, sizeof contract[0].name));
    if (kind == '1') text += " TICK 即时走势 均价、成交量、持仓量";
    else if (kind == '@') text += " TICK 即时走势 叫买线、叫卖线";
    else text += " TICK 即时走势 均价、成交量";
    panes::DrawTitleText(dc, text, strip, position, titleHeight, titleFont, titleColour);
}

void CDrawTickChart::Draw(Dc* dc, const Rect& clip) {
    if (!dc) return;
    DrawTitleStrip(dc);
    DrawCursorLine(dc);
    const Rect axis{position.left, position.bottom - 19, position.right, position.bottom};
    // When the clip misses the axis, the search for day changes is spared.
    if (!pricePane || axis.Intersect(clip).IsEmpty()) return;
    const panes::AxisStyle axisStyle(dc);
    const int s = panes::AxisLabelStep(dc, *pricePane);
    const int first = pricePane->firstVisible;
    const int end = std::min(TickCount(), first + pricePane->gridCount);
    const int top = position.bottom - kTimeAxisHeight;
    std::string label;
    bool drawn = false;
    int d = first;
    while (d < end) {
        d = FindDayBoundary(d, label);
        if (d < 0 || d >= end) break;
        const int x = pricePane->GetBarX(d);
        if (x < 0) break;
        panes::DrawAxisMark(dc, x, top, label);
        drawn = true;
        // Skips the width of a label so that two do not overlap: after a mark at tick 10 with a
        // step of 6 the search goes on at 16, and a day change at 12 stays unmarked.
        d += s;
    }
    // Here -2 means that no day change was found up to the last tick, so the full date is written
    // at the first visible tick.
    if (!drawn && d == -2 && first < TickCount()) {
        const std::tm tm = LocalTm(ticks[std::size_t(first)].time);
        char text[40];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        const int x = pricePane->GetBarX(first);
        if (x >= 0) dc->TextOut(x + 2, top + 2, text);
    }
}
