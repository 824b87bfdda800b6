#pragma once
// Every trade of one futures contract as a tick: a title strip, the price
// pane (the TICK indicator), a volume pane with one line per tick coloured
// against the tick before it, a time axis labelled by day and an info box
// for the tick under the cursor. Older ticks come in front from the replies;
// pushed quotes become new ticks at the end.

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/BarRecord.h"
#include "draw/DrawObj.h"
#include "session/WireRecords.h"
#include "tables/QuoteRecords.h"

class CDrawIndicatorPane;
class CDrawInfoBox;
namespace platform {
class Font;
}

// The values of a pushed quote the tick chart reads (entry bytes 16 on).
struct TICKQUOTE {
    std::int32_t open = 0, high = 0, low = 0, last = 0;
    std::int32_t volume = 0;  // cumulative volume of the day
    std::int32_t time = 0;
    std::int32_t bid = 0, ask = 0;
};

class CDrawTickChart : public CDrawObj {
public:
    static constexpr int kZoomSteps = 8;
    static constexpr int kZoomTable[kZoomSteps] = {1, 2, 4, 5, 6, 8, 9, 10};
    static constexpr int kDefaultZoom = 2;
    static constexpr int kTimeAxisHeight = 20;
    static constexpr int kTickIndicator = 21;

    CDrawTickChart(const platform::Rect& rect, CBasePageView* page, const CODEINFO* contract, char kind, int period);
    ~CDrawTickChart() override;

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;
    int HitTest(int x, int y, CBasePageView* page, int selected) override;
    bool MoveHandleTo(int handle, int x, int y, CBasePageView* page) override;
    void OnDblClk(int hit, CBasePageView* page) override;
    bool OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags, CBasePageView* page) override;

    int SetPeriod(int newPeriod, const CODEINFO* contract, CBasePageView* page);
    // Drops the ticks; answers the ticks the panes need.
    int SetContract(const CODEINFO* contract, CBasePageView* page);
    int Zoom(int step, CBasePageView* page);
    int GetBarsNeeded() const;
    int TakeBarsReceived();
    void SetPanelRatio(float ratio, CBasePageView* page);
    void CalcPanelRects();
    void SetCursor(int tick, CBasePageView* page);
    void DrawCursorLine(platform::Dc* dc);
    void InvalidateTimeAxis(CBasePageView* page);
    void DrawTitleStrip(platform::Dc* dc);
    void UpdateInfoBox(CBasePageView* page, platform::Dc* dc);
    void AppendTicks(std::span<const BARRECORD> received, CBasePageView* page);
    void AppendPushedTick(const TICKQUOTE& q, CBasePageView* page);
    // Turns a quote into the next tick in r (a copy of the last one); false
    // when the quote makes no new tick.
    bool MakeTickRecord(BARRECORD& r, const TICKQUOTE& q);
    // The first tick from `from` on whose day of the month differs from the
    // tick before it, with the day as its label; −2 when none is left.
    int FindDayBoundary(int from, std::string& label) const;
    // MMDDhhmm of a time, as one integer.
    static std::int32_t MakeTickTime(std::time_t t);

    const std::vector<BARRECORD>& Ticks() const { return ticks; }
    int TickCount() const { return int(ticks.size()); }

    CDrawIndicatorPane* pricePane = nullptr;
    CDrawIndicatorPane* volumePane = nullptr;
    CDrawInfoBox* infoBox = nullptr;
    int period = 0;
    std::int32_t lastVolume = 0;  // cumulative volume of the last tick taken
    int volumeUnit = 1;
    std::int16_t priceDivisor = 1000;
    std::int16_t priceDecimals = 2;
    int cursorShown = 0;
    int cursorBar = -1;
    int zoomIndex = -1;
    platform::Rect priceRect, priceMargins;
    platform::Rect volumeRect, volumeMargins;
    std::vector<CODEINFO> contract;  // the one held copy, or none
    float volumeRatio = 0.28f;
    platform::Font* titleFont = nullptr;
    platform::Color titleColour = 0;
    std::string periodTitle;
    int titleHeight = 16;
    CDrawIndicatorPane* capturedPane = nullptr;
    int barsReceived = 0;
    std::optional<QHPUSHEXT> pushExtension;  // kind '1': the last push's
    std::int32_t prevBid = 0;  // the last uncrossed best bid and ask seen
    std::int32_t prevAsk = 0;

private:
    std::vector<BARRECORD> ticks;  // oldest first

    void HandTicks(int firstChanged, CBasePageView* page);
    bool CursorAllowed(CBasePageView* page) const;
    void TakePush(ReplyBytes reply, CBasePageView* page);
};
