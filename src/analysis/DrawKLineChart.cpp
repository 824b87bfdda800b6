/*
 * Keeps one array of bars and hands its storage to three stacked panes, so whatever changes the
 * array must pass through HandBars before anything is drawn. SetPeriod leads to SetContract, which
 * empties the chart and ends in Zoom, whose result is the number of bars needed. Replies enter at
 * OnData, which sends history to PrependBars and pushed quotes to MergePushedBar. Keys move
 * cursorBar through SetCursor, which redraws the cursor line and refills the info box. The mouse
 * goes to the pane that HitTest stored in capturedPane.
 */
#include "analysis/DrawKLineChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/ChartPanes.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/TechAnalysisObj.h"
#include "draw/DrawInfoBox.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "platform/FrameWnd.h"
#include "platform/Messages.h"
#include "resource/SysControl.h"
#include "session/RequestSequence.h"

using namespace platform;

namespace {

constexpr std::uint16_t kDayRequest = 0x0F00;
constexpr std::size_t kDayRequestSize = 26;

// Stores the low byte first, so 0x0F00 at offset 0 becomes 00 0F. The vector must already hold at
// least at + 2 bytes, since nothing is resized or checked here.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// Uses localtime_r with a local result, so no static buffer is shared between calls. The fields
// follow the time zone of the process.
std::tm LocalTm(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

}  // namespace

// All pane pointers and the info box stay null here, which is why the other methods test them
// before use.
CDrawKLineChart::CDrawKLineChart(const Rect& rect) : CDrawObj(rect) {}

// The order matters: the title height feeds CalcPanelRects, whose rectangles the panes are built
// with, and SetPeriod comes last because it passes parameters, divisors and bar spacing to
// finished panes. SetContract is reached from here while the object is still under construction,
// so this class's version runs even when a derived chart overrides it.
CDrawKLineChart::CDrawKLineChart(const Rect& rect, CBasePageView* page, const CODEINFO* info, int indicatorIndex,
                                 int newPeriod, char chartKind, std::uint8_t series)
    : CDrawObj(rect) {
    style |= kSizable;
    kind = chartKind;
    if (page) {
        page->SetDrawingTool(0);
        page->SetToolState(0);
    }
    // The mask asks for three bits, not for one value: '1' (0x31) and '3' (0x33) pass, while '2'
    // (0x32) gives 0x30 and leaves seriesNumber at 0.
    if ((std::uint8_t(kind) & 0x31) == 0x31) seriesNumber = series;
    titleFont = SysFont(3);
    titleColour = SysColor(56);
    titleHeight = panes::TitleHeight(page, titleFont);
    CalcPanelRects();
    const std::uint8_t paneStyle = std::uint8_t(kind);
    pricePane = new CDrawIndicatorPane(priceRect, priceMargins, "KLINE", paneStyle);
    pricePane->toolView = page;
    // The pane gets the address of the pointer, not the pointer itself, so it follows barData when
    // the array moves to new storage.
    pricePane->chartBars = &barData;
    volumePane = new CDrawIndicatorPane(volumeRect, volumeMargins, "VOL", paneStyle);
    indicatorPane = new CDrawIndicatorPane(indicatorRect, indicatorMargins, indicatorIndex, paneStyle);
    infoBox = new CDrawInfoBox(Rect{0, 40, 0, 40});
    if (kind != 0) infoBox->kind = kind;
    infoBox->Setup(page, CDrawInfoBox::kKLine);
    SetPeriod(newPeriod, info, page);
}

CDrawKLineChart::~CDrawKLineChart() = default;

// Gives null when the main window is missing or of another class, so callers must test the result.
CMainFrame* CDrawKLineChart::Frame() const { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

std::unique_ptr<Dc> CDrawKLineChart::PageDc(CBasePageView* page) const { return panes::PageDc(page); }

bool CDrawKLineChart::CursorAllowed(CBasePageView* page) const { return panes::CursorAllowed(page); }

// Works upwards from the time axis. With position 0 to 422, a title height of 16 and the default
// ratios, h - 22 is 400: the indicator pane takes 112 rows (290 to 402), the volume pane 96 (193
// to 289) and the price pane the rest, 16 to 202. Must run again whenever position, titleHeight or
// a ratio changes.
void CDrawKLineChart::CalcPanelRects() {
    priceMargins = Rect{2, 2, 70, 10};
    volumeMargins = Rect{2, 0, 70, 0};
    indicatorMargins = Rect{2, 0, 70, 0};
    priceRect = volumeRect = indicatorRect = position;
    indicatorRect.bottom = position.bottom - kTimeAxisHeight;
    const int h = position.Height();
    // A ratio within 0.01 of 1 gives the indicator the whole area; the other two panes shrink to
    // zero height under the title instead of getting negative sizes.
    if (std::fabs(1.0f - indicatorRatio) < 0.01f) {
        const int top = position.top + titleHeight;
        priceRect.top = priceRect.bottom = top;
        volumeRect.top = volumeRect.bottom = top;
        indicatorRect.top = top;
        return;
    }
    indicatorRect.top = indicatorRect.bottom - int(std::trunc((h - 22) * double(indicatorRatio) + 0.5));
    // A volume ratio near 0 hides the pane by giving it zero height at the indicator's top edge.
    if (std::fabs(volumeRatio) < 0.01f) {
        volumeRect.top = volumeRect.bottom = indicatorRect.top;
    } else {
        volumeRect.bottom = indicatorRect.top - 1;
        volumeRect.top = volumeRect.bottom - int(std::trunc((h - 22) * double(volumeRatio) + 0.5));
    }
    // The extra 10 equals the bottom margin of the price pane, so that margin lies over the volume
    // pane's top. In the example the bottom is 202, and 202 less the margin is 192, just above the
    // volume top of 193.
    priceRect.bottom = volumeRect.top - 1 + 10;
    priceRect.top = position.top + titleHeight;
}

// A period outside 1 to 10 is stored, but the title and volume unit keep their former values. The
// title must be set before LoadParams, which receives it. The return value is that of SetContract.
int CDrawKLineChart::SetPeriod(int newPeriod, const CODEINFO* info, CBasePageView* page) {
    period = newPeriod;
    if (newPeriod >= 1 && newPeriod <= 10) {
        periodTitle = bars::PeriodTitle(newPeriod);
        volumeUnit = (kind == 0 && (newPeriod == bars::kWeeklyPeriod || newPeriod == bars::kMonthlyPeriod)) ? 10 : 1;
    }
    for (CDrawIndicatorPane* pane : {pricePane, volumePane, indicatorPane})
        if (pane) pane->LoadParams(periodTitle);
    if (volumePane) {
        volumePane->divisor = volumeUnit;
        volumePane->decimals = 0;
    }
    // Works on a copy so that info does not point into the contract vector, which SetContract may
    // reassign. With no contract held either, info stays null and SetContract returns 0 without
    // clearing the chart.
    CODEINFO held{};
    if (!info && !contract.empty()) {
        held = contract[0];
        info = &held;
    }
    return SetContract(info, page);
}

// Drops everything tied to the old bars even when the contract is unchanged, because a new period
// comes through here too. Returns the number of bars now needed; it sends no request itself.
int CDrawKLineChart::SetContract(const CODEINFO* info, CBasePageView* page) {
    if (!info) return 0;
    if (contract.empty() || std::memcmp(&contract[0], info, sizeof(CODEINFO)) != 0) contract.assign(1, *info);
    barArray.clear();
    // Cleared together with the array so that the price pane, which reads through this pointer,
    // cannot reach the old bars.
    barData = nullptr;
    // Figures are anchored to this contract's bars in this period.
    if (pricePane) pricePane->ClearToolFigures();
    for (CDrawIndicatorPane* pane : {pricePane, volumePane, indicatorPane})
        if (pane) pane->SetPointCount(0);
    if (infoBox) infoBox->SetCodeRecords(std::span<const CODEINFO>(contract.data(), 1), page);
    int decimals = 0, flags = -1;
    const int divisor = panes::ContractDivisor(contract[0], decimals, flags);
    // Kind 0 is never replaced, so the stock branches elsewhere keep their meaning. For other
    // kinds a negative flags value means the current kind stays.
    if (flags >= 0 && kind != 0) kind = char(flags);
    priceDivisor = std::int16_t(divisor);
    priceDecimals = std::int16_t(decimals);
    for (CDrawIndicatorPane* pane : {pricePane, indicatorPane}) {
        if (!pane) continue;
        pane->divisor = priceDivisor;
        pane->decimals = priceDecimals;
    }
    cursorShown = 0;
    cursorBar = -1;
    if (infoBox) infoBox->Show(false, page);
    lastVolume = 0;
    // The value -1 makes Zoom take the default step and keeps it from returning early as
    // unchanged, so spacing and bar count are worked out afresh.
    zoomIndex = -1;
    return Zoom(0, page);
}

// The first call after a reset ignores step and takes index 5, a table value of 8. Later steps are
// clamped: at index 7 a step of +1 stays at 7, changes nothing and returns 0.
int CDrawKLineChart::Zoom(int step, CBasePageView* page) {
    const int index = zoomIndex == -1 ? kDefaultZoom : std::clamp(zoomIndex + step, 0, kZoomSteps - 1);
    if (index == zoomIndex) return 0;
    zoomIndex = index;
    const int needed = panes::SetBarSpacing({pricePane, volumePane, indicatorPane}, kZoomTable[index], page);
    InvalidateTimeAxis(page);
    return needed;
}

int CDrawKLineChart::GetBarsNeeded() const {
    return panes::BarsNeeded({pricePane, volumePane, indicatorPane});
}

// Reading resets the count, so a second call gives 0 until another bar reply arrives.
int CDrawKLineChart::TakeBarsReceived() {
    const int n = barsReceived;
    barsReceived = 0;
    return n;
}

void CDrawKLineChart::SetPanelRatios(float volume, float indicator, CBasePageView* page) {
    if (volume == volumeRatio && indicator == indicatorRatio) return;
    volumeRatio = volume;
    indicatorRatio = indicator;
    CalcPanelRects();
    if (pricePane) pricePane->MoveTo(priceRect, page);
    if (volumePane) volumePane->MoveTo(volumeRect, page);
    if (indicatorPane) indicatorPane->MoveTo(indicatorRect, page);
    RepaintAfterData(page);
}

// Narrows bounds to the bottom strip before invalidating, so that the request covers the axis and
// not the whole chart.
void CDrawKLineChart::InvalidateTimeAxis(CBasePageView* page) {
    bounds = position;
    bounds.top = bounds.bottom - kTimeAxisHeight;
    if (page) page->InvalidateObject(this);
}

// Needed after every change to barArray: growth can move the vector's storage, and the panes hold
// a raw pointer to it. firstChanged is 0 when older bars went in front and the last index after a
// push.
void CDrawKLineChart::HandBars(int firstChanged, CBasePageView* page) {
    barData = barArray.data();
    panes::SetBars({pricePane, volumePane, indicatorPane}, BARSET{BarCount(), firstChanged, barData}, page);
}

void CDrawKLineChart::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!page || reply.size() < 4) return;
    const std::uint16_t type = ReplyType(reply) & 0x0FFF;
    const std::uint16_t sequence = ReplySequence(reply);
    // Replies to superseded requests are dropped. The one exception is a quote push carrying the
    // remembered bar request's number, which would otherwise be lost after a day request changed
    // the page's last number.
    if (sequence != page->LastRequest() && !(type == 0x0500 && barPushSequence == sequence)) return;
    if ((type & 0xFF00) == 0x0900) {
        const bool first = type == 0x920 || (type & 0x0F) == bars::kFirstReply;
        const bool stockLayout = kind == 0 && !contract.empty() && (contract[0].market & 0x0F) == 0;
        const bars::BarLayout layout = !first ? bars::BarLayout::kBarsOnly
                                       : stockLayout ? bars::BarLayout::kStockFirst
                                                     : bars::BarLayout::kFuturesFirst;
        bars::BarReply read = bars::ReadBarReply(reply, layout);
        if (first) lastVolume = read.dayVolume.value_or(0);
        // Older bars continue the same day: the volume the next push counts from stays.
        else if ((type & 0x0F) != bars::kOlderBars) lastVolume = 0;
        // This reply matched the page's last request, so pushes with that number pass the normal
        // test and the exception is no longer needed.
        barPushSequence.reset();
        // Counted before gaps are filled and before PrependBars decides how many to take, so it
        // reflects what the reply held.
        barsReceived = int(read.bars.size());
        bars::FillBarGaps(read.bars, ReferencePrice());
        PrependBars(read.bars, page);
        return;
    }
    if (type != 0x0500) return;
    for (const bars::PushedQuote& q : bars::ReadQuotePushEntries(reply, kind != 0)) {
        // One push can carry several rows; only those whose row equals this chart's key are
        // merged.
        if (q.row != key) continue;
        if (kind == '1') pushOpenInterest = q.openInterest;
        bars::PushedQuote merged = q;
        // Open interest reaches the bars only for kind '1'; for other kinds it is removed from the
        // copy before merging.
        if (kind != '1') merged.openInterest.reset();
        MergePushedBar(merged, page);
    }
}

// Keeps the cursor on the same bar: with the cursor at 5 and 100 bars taken, it moves to 105. A
// cursor not yet placed goes to the newest bar. HandBars must run before FollowCursor, so that the
// panes know the new count when they get the index.
void CDrawKLineChart::PrependBars(std::span<const BARRECORD> received, CBasePageView* page) {
    if (received.empty()) return;
    const int taken = bars::PrependBars(barArray, received, kind == 0);
    if (taken == 0) return;
    const bool placed = cursorBar >= 0;
    if (placed) cursorBar += taken;
    HandBars(0, page);
    if (!placed) cursorBar = BarCount() - 1;
    panes::FollowCursor({pricePane, volumePane, indicatorPane}, cursorBar, placed, page);
    RepaintAfterData(page);
}

void CDrawKLineChart::MergePushedBar(const bars::PushedQuote& q, CBasePageView* page) {
    bars::StockMarket market;
    // Stays null for other kinds, which tells MergeQuote that no stock market data applies. When
    // there is no main frame, a stock still passes market, but with its date and clock functions
    // unset.
    const bars::StockMarket* stock = nullptr;
    if (kind == 0) {
        const std::uint8_t marketByte = contract.empty() ? 0 : contract[0].market;
        market.boardZero = (marketByte & 0x0F) == 0;
        if (CMainFrame* frame = Frame()) {
            market.tradeDate = frame->GetMarketInfo(marketByte).tradeDate;
            market.minuteIndexToClock = [frame, marketByte](int i) { return frame->MinuteIndexToClock(marketByte, i); };
            market.clockToMinuteIndex = [frame, marketByte](int m) { return frame->ClockToMinuteIndex(marketByte, m); };
        }
        stock = &market;
    }
    const bars::MergeOutcome outcome = bars::MergeQuote(barArray, lastVolume, period, q, stock);
    if (outcome == bars::MergeOutcome::kIgnored) return;
    // Right for both outcomes: the last index is either the bar just updated or the one just
    // added. If a bar was added, a cursor on the previous bar does not match and its info box
    // stays as it is.
    const int changed = BarCount() - 1;
    HandBars(changed, page);
    if (cursorShown && cursorBar == changed) ShowCursorInfo(page, nullptr);
    InvalidateTimeAxis(page);
}

void CDrawKLineChart::SetCursor(int bar, CBasePageView* page) {
    // On an empty chart this yields -1, so a request for any bar becomes a request to hide the
    // cursor.
    if (bar >= BarCount()) bar = BarCount() - 1;
    // The legend's bar is the cursor bar while the cursor is hidden; moving
    // onto it must still show the cursor.
    if (bar == cursorBar && (cursorShown || bar < 0 || !CursorAllowed(page))) return;
    std::unique_ptr<Dc> dc = PageDc(page);
    // This pass covers the old bar and must come before cursorBar changes or the panes scroll,
    // since DrawCursorLine computes x from both. The second pass, after SetCursorBar, uses the new
    // position.
    if (dc && cursorBar >= 0) DrawCursorLine(dc.get());
    panes::ShowCursor(bar, cursorShown, infoBox, page);
    cursorBar = bar;
    if (bar < 0) return;
    panes::SetCursorBar({pricePane, volumePane, indicatorPane}, bar, page, dc.get());
    if (dc) DrawCursorLine(dc.get());
    ShowCursorInfo(page, dc.get());
}

// A negative x means the bar has no place in the price pane, and nothing is drawn. The line runs
// from the top of the price pane to the bottom of the indicator pane, less their margins.
void CDrawKLineChart::DrawCursorLine(Dc* dc) {
    if (!dc || !cursorShown || !pricePane || cursorBar < 0) return;
    const int x = pricePane->GetBarX(cursorBar);
    if (x < 0) return;
    panes::DrawCursorLine(dc, x, priceRect.top + priceMargins.top + 1, indicatorRect.bottom - indicatorMargins.bottom);
}

// SetValues gets the numbers by position, so their order is fixed, and the extra field is appended
// only when kind is not 0. The first bar has no predecessor and uses its own open as the previous
// close. Volume is divided as an integer: 12345 with a unit of 10 shows 1234.
void CDrawKLineChart::ShowCursorInfo(CBasePageView* page, Dc* dc) {
    if (cursorBar < 0 || cursorBar >= BarCount() || !infoBox || !cursorShown) return;
    const BARRECORD& b = barArray[std::size_t(cursorBar)];
    const std::int32_t previousClose = cursorBar > 0 ? barArray[std::size_t(cursorBar - 1)].close : b.open;
    std::vector<std::int32_t> values = {kind == 0 ? b.time : MakeBarTime(b.time),
                                        b.open,
                                        b.high,
                                        b.low,
                                        b.close,
                                        previousClose,
                                        b.volume / std::max(1, volumeUnit)};
    if (kind != 0) values.push_back(b.extra);
    infoBox->SetValues(values, page, dc);
}

// Takes ownership of replacement in every case: it is deleted on failure, so the caller must not
// touch it afterwards. A null replacement, as from an unknown name, simply returns false.
bool CDrawKLineChart::SwitchIndicator(CTechAnalysisObj* replacement, CBasePageView* page) {
    if (!replacement || !indicatorPane) {
        delete replacement;
        return false;
    }
    replacement->LoadParams(periodTitle);
    // This is the number 2, not the character '2' used in the title switch. Such charts scale the
    // indicator by the output divisor instead of the price divisor.
    const bool ratio = kind == 2;
    if (!indicatorPane->SetIndicator(replacement, page, ratio ? outputDivisor : priceDivisor,
                                     ratio ? outputDecimals : priceDecimals)) {
        delete replacement;
        return false;
    }
    // The strip shows the indicator's name, so it is redrawn at once when a context is available.
    if (std::unique_ptr<Dc> dc = PageDc(page)) DrawTitleStrip(dc.get());
    return true;
}

// Layout: type at 0, sequence at 2, the value 2 at 4, the first seven bytes of the contract record
// at 12 and the bar time at 19; the rest stays zero. The time goes low byte first, so 20240105
// (0x0134D6E9) is stored as E9 D6 34 01.
std::vector<std::uint8_t> CDrawKLineChart::BuildDayRequest(std::uint16_t sequence, const CODEINFO& info,
                                                           std::int32_t barTime) {
    std::vector<std::uint8_t> b(kDayRequestSize, 0);
    Put16(b, 0, kDayRequest);
    Put16(b, 2, sequence);
    Put16(b, 4, 2);
    std::memcpy(&b[12], &info, 7);
    for (int k = 0; k < 4; ++k) b[19 + std::size_t(k)] = std::uint8_t(std::uint32_t(barTime) >> (8 * k));
    return b;
}

bool CDrawKLineChart::SendDayRequest(CBasePageView* page) {
    if (kind != 0 || cursorBar < 0 || cursorBar >= BarCount() || contract.empty() || !page) return false;
    CMainFrame* frame = Frame();
    if (!frame) return false;
    // The bar request's pushes go on; a second day request keeps the first's bar number.
    if (!barPushSequence) barPushSequence = page->LastRequest();
    const std::uint16_t sequence = NextRequestSequence();
    page->SetLastRequest(sequence);
    // The listener learns the number before the request goes out, so it can recognise the answer
    // however soon it comes.
    if (onDayRequest) onDayRequest(sequence);
    std::vector<std::uint8_t> request = BuildDayRequest(sequence, contract[0], barArray[std::size_t(cursorBar)].time);
    frame->SendRequest(request, page);
    return true;
}

// Returns true when the key was used. Cases that only break out move the cursor to d at the end;
// the others return by themselves.
bool CDrawKLineChart::OnKeyDown(UINT vk, UINT, UINT flags, CBasePageView* page) {
    int d = cursorBar;
    const int f = pricePane ? pricePane->firstVisible : 0;
    switch (vk) {
        case VK_RETURN: {
            CMainFrame* frame = Frame();
            const std::string text = frame ? frame->EntryText() : std::string();
            // Typed text picks an indicator by name, and the entry is cleared only after a
            // successful switch. With no text and a placed cursor, Return asks for the cursor
            // bar's day instead, and counts as handled even if nothing could be sent.
            if (!text.empty() || cursorBar < 0) {
                if (!SwitchIndicator(CreateIndicatorByName(text, 0), page)) return false;
                if (frame) frame->ClearEntry();
                return true;
            }
            SendDayRequest(page);
            return true;
        }
        case VK_ESCAPE:
            if (!cursorShown) return false;
            d = -1;
            break;
        case VK_HOME:
        case VK_END: {
            if (!indicatorPane || !indicatorPane->indicator) return false;
            // Kinds 0 to 2 use up the key without switching. For the others Home with flags from 1
            // to 20 creates the indicator of that number, other Home presses go to the previous
            // one, and End goes to the next.
            if (std::uint8_t(kind) > 2) {
                const std::string current = indicatorPane->indicator->name;
                CTechAnalysisObj* next = nullptr;
                if (vk == VK_HOME) next = flags >= 1 && flags <= 20 ? CreateIndicator(int(flags), 0)
                                                                    : CreatePrevIndicatorByName(current);
                else next = CreateNextIndicatorByName(current);
                SwitchIndicator(next, page);
            }
            return true;
        }
        case VK_LEFT:
        case VK_RIGHT: {
            const std::optional<int> target = panes::ArrowTarget(vk, d, cursorShown, BarCount(), pricePane);
            if (!target) return false;
            d = *target;
            break;
        }
        default:
            return false;
    }
    SetCursor(d, page);
    // Labels depend on the first visible bar, so the axis is redrawn only if moving the cursor
    // scrolled the panes.
    if (pricePane && pricePane->firstVisible != f) InvalidateTimeAxis(page);
    return true;
}

int CDrawKLineChart::HitTest(int x, int y, CBasePageView* page, int selected) {
    if (selected == 0) return 0;
    const Point p{x, y};
    capturedPane = nullptr;
    // The volume pane is tested first because the price rectangle reaches into its top rows; the
    // other order would give those rows to the price pane.
    if (volumeRect.Contains(p)) capturedPane = volumePane;
    else if (priceRect.Contains(p)) capturedPane = pricePane;
    else if (indicatorRect.Contains(p)) capturedPane = indicatorPane;
    if (!capturedPane) return 0;
    return panes::FollowHit(*this, capturedPane->HitTest(x, y, page, selected), page);
}

// A drag stays with the pane captured by HitTest, even when the pointer has moved over another
// one.
bool CDrawKLineChart::MoveHandleTo(int, int x, int y, CBasePageView* page) {
    if (capturedPane) panes::FollowHit(*this, capturedPane->HitTest(x, y, page, 1), page);
    return true;
}

void CDrawKLineChart::OnDblClk(int hit, CBasePageView* page) {
    if (hit == 0 && capturedPane) {
        capturedPane->OnDblClk(hit, page);
        return;
    }
    if (kind == 0 && cursorBar > 0) SendDayRequest(page);
}

bool CDrawKLineChart::MoveTo(const Rect& rect, CBasePageView* page) {
    // Must be taken before the base class changes position, so that the info box can be put back
    // at the same offset in the new rectangle.
    const Point offset = panes::InfoBoxOffset(infoBox, position);
    if (!CDrawObj::MoveTo(rect, page)) return false;
    CalcPanelRects();
    if (pricePane) pricePane->MoveTo(priceRect, page);
    if (volumePane) volumePane->MoveTo(volumeRect, page);
    if (indicatorPane) indicatorPane->MoveTo(indicatorRect, page);
    panes::PlaceInfoBox(infoBox, rect, offset, page);
    RepaintAfterData(page);
    return true;
}

// The reference is the bar before i and stays fixed during the search. For daily bars of 30
// January, 31 January and 1 February, a search from index 1 skips the 31st and returns 2 with
// label "02". Index 0 is compared with 1 January 1980. When -1 is returned, label is left
// unchanged.
int CDrawKLineChart::FindNextLabel(int i, std::string& label) const {
    if (i < 0 || i >= BarCount()) return -1;
    const auto toTime = [&](std::int32_t t) -> std::time_t { return kind == 0 ? bars::DateIntToCTime(t) : t; };
    const std::tm reference = LocalTm(i == 0 ? bars::DateIntToCTime(19800101) : toTime(barArray[std::size_t(i - 1)].time));
    char text[16];
    for (int j = i; j < BarCount(); ++j) {
        const std::tm t = LocalTm(toTime(barArray[std::size_t(j)].time));
        if (period == bars::kDailyPeriod) {
            if (t.tm_mon == reference.tm_mon && t.tm_year == reference.tm_year) continue;
            std::snprintf(text, sizeof text, "%02d", t.tm_mon + 1);
        } else if (period == bars::kWeeklyPeriod || period == bars::kMonthlyPeriod) {
            if (t.tm_year == reference.tm_year) continue;
            std::snprintf(text, sizeof text, "%02d", t.tm_year % 100);
        } else {
            if (t.tm_mday == reference.tm_mday && t.tm_mon == reference.tm_mon) continue;
            std::snprintf(text, sizeof text, "%02d", t.tm_mday);
        }
        label = text;
        return j;
    }
    return -1;
}

void CDrawKLineChart::DrawTitleStrip(Dc* dc) {
    if (!dc) return;
    titleColour = SysColor(56);
    const Rect strip = panes::FillTitleStrip(dc, position, priceRect.top);
    std::string text;
    if (!contract.empty()) {
        const char* name = contract[0].name;
        // The length is bounded by the array size because a name that fills the field has no
        // terminator.
        const std::size_t length = strnlen(name, sizeof contract[0].name);
        if ((std::uint8_t(kind) & 0x31) == 0x31 && seriesNumber) {
            // Keeps the first four bytes, then up to three more while their high bit is set, and
            // adds "C" and the series digit. "ABCD2405" with series 3 becomes "ABCDC3".
            text.assign(name, std::min<std::size_t>(4, length));
            for (std::size_t k = 4; k < 7 && k < length && (std::uint8_t(name[k]) & 0x80); ++k) text += name[k];
            text += "C";
            text += char('0' + seriesNumber);
        } else {
            text.assign(name, length);
        }
    }
    text += "  " + periodTitle;
    switch (kind) {
        case '1': text += "  ";
                  text += "  Ｋ线 成交量/持仓量 "; break;
        case '2':
        case '4': text += "  ";
                  text += "  Ｋ线 成交量 "; break;
        case '@': text += "  Ｋ线 叫买线 ";
                  text += "  "; break;
        default: text += "  Ｋ线 成交量 ";
                 text += "  "; break;
    }
    if (indicatorPane && indicatorPane->indicator) text += indicatorPane->indicator->name + "指标";
    panes::DrawTitleText(dc, text, strip, position, titleHeight, titleFont, titleColour);
}

void CDrawKLineChart::Draw(Dc* dc, const Rect& clip) {
    if (!dc) return;
    DrawTitleStrip(dc);
    DrawCursorLine(dc);
    const Rect axis{position.left, position.bottom - 19, position.right, position.bottom};
    // The title and cursor line are drawn for any clip, but the labels are skipped when the clip
    // misses the axis strip.
    if (!pricePane || axis.Intersect(clip).IsEmpty()) return;
    const panes::AxisStyle axisStyle(dc);
    const int s = panes::AxisLabelStep(dc, *pricePane);
    const int end = std::min(BarCount(), pricePane->firstVisible + pricePane->gridCount);
    const int top = position.bottom - kTimeAxisHeight;
    std::string label;
    // After each mark the search resumes s bars further on, which keeps labels apart. With s at 5
    // and a mark at bar 10, it continues at 15 against bar 14, so a change at bar 12 gets no
    // label.
    for (int d = pricePane->firstVisible; d < end;) {
        d = FindNextLabel(d, label);
        if (d < 0) break;
        const int x = pricePane->GetBarX(d);
        // FindNextLabel searches to the end of all bars, so it can return one beyond the visible
        // range; a negative x ends the loop.
        if (x < 0) break;
        panes::DrawAxisMark(dc, x, top, label);
        d += s;
    }
}
