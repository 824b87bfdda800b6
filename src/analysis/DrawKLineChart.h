#pragma once
// The bar chart of one contract in one analysis period: a title strip, the
// price pane, the volume pane, one indicator pane and a time axis, with an
// info box for the cursor bar. The chart owns the bars all three panes show;
// it takes the bar replies of its page, puts older bars in front, merges
// pushed quotes into the last bar or starts a new one, moves a cursor with
// the keyboard and the mouse, zooms and switches the indicator.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/BarRecord.h"
#include "analysis/BarSeries.h"
#include "draw/DrawObj.h"
#include "session/WireRecords.h"

class CDrawIndicatorPane;
class CDrawInfoBox;
class CTechAnalysisObj;
class CMainFrame;
namespace platform {
class Font;
}

class CDrawKLineChart : public CDrawObj {
public:
    static constexpr int kZoomSteps = 8;
    static constexpr int kZoomTable[kZoomSteps] = {1, 2, 4, 5, 6, 8, 9, 10};
    static constexpr int kDefaultZoom = 5;
    static constexpr int kTimeAxisHeight = 20;

    CDrawKLineChart(const platform::Rect& rect, CBasePageView* page, const CODEINFO* contract, int indicatorIndex,
                    int period, char chartKind, std::uint8_t series);
    // Only the draw-object part; a derived chart builds the rest.
    explicit CDrawKLineChart(const platform::Rect& rect);
    ~CDrawKLineChart() override;

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;
    int HitTest(int x, int y, CBasePageView* page, int selected) override;
    bool MoveHandleTo(int handle, int x, int y, CBasePageView* page) override;
    void OnDblClk(int hit, CBasePageView* page) override;
    bool OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags, CBasePageView* page) override;

    // Own virtual operations.
    virtual int SetContract(const CODEINFO* info, CBasePageView* page);
    virtual void ShowCursorInfo(CBasePageView* page, platform::Dc* dc);
    virtual void DrawTitleStrip(platform::Dc* dc);

    int SetPeriod(int newPeriod, const CODEINFO* info, CBasePageView* page);
    int Zoom(int step, CBasePageView* page);
    int GetBarsNeeded() const;
    int TakeBarsReceived();
    void SetPanelRatios(float volume, float indicator, CBasePageView* page);
    bool SwitchIndicator(CTechAnalysisObj* replacement, CBasePageView* page);
    void SetCursor(int bar, CBasePageView* page);
    void PrependBars(std::span<const BARRECORD> received, CBasePageView* page);
    void MergePushedBar(const bars::PushedQuote& q, CBasePageView* page);
    // The first bar from i on whose day (intraday), month (daily) or year
    // (weekly, monthly) differs from the bar before i; −1 for none.
    int FindNextLabel(int i, std::string& label) const;
    void DrawCursorLine(platform::Dc* dc);
    void CalcPanelRects();
    std::int32_t MakeBarTime(std::time_t t) const { return bars::MakeBarTime(period, t); }
    void InvalidateTimeAxis(CBasePageView* page);
    // Sends the 26-byte day request for the cursor bar (stock charts only).
    bool SendDayRequest(CBasePageView* page);
    // The day request's bytes for the contract key and a bar time.
    static std::vector<std::uint8_t> BuildDayRequest(std::uint16_t sequence, const CODEINFO& info,
                                                     std::int32_t barTime);

    const std::vector<BARRECORD>& Bars() const { return barArray; }
    int BarCount() const { return int(barArray.size()); }

    std::uint8_t seriesNumber = 0;
    CDrawIndicatorPane* pricePane = nullptr;
    CDrawIndicatorPane* volumePane = nullptr;
    CDrawIndicatorPane* indicatorPane = nullptr;
    CDrawInfoBox* infoBox = nullptr;
    BARRECORD* barData = nullptr;  // barArray's storage, read by the drawing tools through the price pane
    int period = 8;
    std::int32_t lastVolume = 0;
    int volumeUnit = 1;
    std::int16_t priceDivisor = 1000;
    std::int16_t priceDecimals = 2;
    std::int16_t outputDivisor = 1;
    std::int16_t outputDecimals = 0;
    int cursorShown = 0;
    int cursorBar = -1;
    int zoomIndex = -1;
    platform::Rect priceRect, priceMargins;
    platform::Rect volumeRect, volumeMargins;
    platform::Rect indicatorRect, indicatorMargins;
    std::vector<CODEINFO> contract;  // the one held copy, or none
    float volumeRatio = 0.24f;
    float indicatorRatio = 0.28f;
    platform::Font* titleFont = nullptr;
    platform::Color titleColour = 0;
    std::string periodTitle;
    int titleHeight = 16;
    CDrawIndicatorPane* capturedPane = nullptr;
    int barsReceived = 0;
    std::optional<std::int32_t> pushOpenInterest;  // the last push's, for kind '1'
    // Told the number of each day request sent, so the page's one-day chart
    // knows which 0x0F00 answers it.
    std::function<void(std::uint16_t)> onDayRequest;
    // The number of the bar request whose pushes the chart takes while a
    // day request is the page's last: the day request leaves the bar
    // subscription running, and its pushes keep the bar request's number.
    std::optional<std::uint16_t> barPushSequence;

protected:
    std::vector<BARRECORD> barArray;

    CMainFrame* Frame() const;
    void HandBars(int firstChanged, CBasePageView* page);
    // A prepared context of the page for immediate drawing, or none.
    std::unique_ptr<platform::Dc> PageDc(CBasePageView* page) const;
    std::int32_t ReferencePrice() const { return contract.empty() ? 0 : contract[0].referencePrice; }
    bool CursorAllowed(CBasePageView* page) const;
};
