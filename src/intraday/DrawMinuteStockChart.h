#pragma once
// The minute chart of one contract: price and average, minute volume and an
// optional lower panel (buy/sell force or volume ratio) over the day's
// session axis, kept current by pushed quotes, with a cursor line and an
// info box that the keys and the mouse move. The series live here (see
// MinuteSeries); the panels only scale and draw them. The panels and the
// info box are added to the page beside the chart, and the page owns them.

#include <cstdint>

#include "intraday/DrawMinuteCursorChart.h"
#include "intraday/MinuteSeries.h"
#include "session/WireRecords.h"

class CDrawInfoBox;
class CDrawMinuteBase;
class CDrawMinuteBuySell;
class CDrawMinutePrice;
class CDrawMinuteVolRatio;
class CDrawMinuteVolume;

namespace platform {
class Font;
}

class CDrawMinuteStockChart : public CDrawMinuteCursorChart {
public:
    static constexpr int kModeNone = '0';
    static constexpr int kModeBuySell = '1';
    static constexpr int kModeVolumeRatio = '2';

    CDrawMinuteStockChart(const platform::Rect& position, CBasePageView* page, const CODEINFO* contract);

    void SetContract(const CODEINFO* contract, CBasePageView* page);
    void SetPanelRatios(float volumeRatio, float lowerRatio, CBasePageView* page, int mode);
    void SetSessions(const intraday::SessionAxis& axis);
    void CalcPanelRects();

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;

    // The chart's parts, for the page's object list.
    CDrawMinutePrice* PricePanel() const { return pricePanel_; }
    CDrawMinuteVolume* VolumePanel() const { return volumePanel_; }
    CDrawMinuteVolRatio* VolumeRatioPanel() const { return volumeRatioPanel_; }
    CDrawMinuteBuySell* BuySellPanel() const { return buySellPanel_; }

    const intraday::MinuteSeries& Series() const { return series_; }
    const intraday::SessionAxis& Axis() const { return axis_; }
    int LowerMode() const { return lowerMode_; }
    int Lot() const { return lot_; }
    const platform::Rect& PriceRect() const { return priceRect_; }
    const platform::Rect& VolumeRect() const { return volumeRect_; }
    const platform::Rect& LowerRect() const { return lowerRect_; }

protected:
    std::array<CDrawMinuteBase*, 3> CursorPanels() const override;
    int CursorPoints() const override { return series_.count; }
    void SetLowerCursor(int index, CBasePageView* page, platform::Dc* dc) override;
    void UpdateInfoBox(platform::Dc* dc, CBasePageView* page) override;

private:
    void GiveSeries(int first, std::int32_t high, std::int32_t low, bool buySell, CBasePageView* page);
    void GiveEmptySeries(CBasePageView* page);
    void DrawTimeLabels(platform::Dc* dc);
    CDrawMinuteBase* LowerPanel() const;

    CDrawMinutePrice* pricePanel_ = nullptr;
    CDrawMinuteVolume* volumePanel_ = nullptr;
    CDrawMinuteVolRatio* volumeRatioPanel_ = nullptr;
    CDrawMinuteBuySell* buySellPanel_ = nullptr;
    intraday::MinuteSeries series_;  // point count = its arrays' size
    std::int32_t high_ = 0, low_ = 0;  // the quote's, for the price scale
    platform::Rect priceRect_, priceMargins_{70, 10, 70, 10};
    platform::Rect volumeRect_, volumeMargins_{70, 0, 70, 0};
    platform::Rect lowerRect_, lowerMargins_{70, 0, 70, 0};
    intraday::SessionAxis axis_;
    CODEINFO contract_{};
    bool hasContract_ = false;
    std::int32_t lot_ = 100;
    float divisor_ = 1000;
    std::int32_t decimals_ = 2;
    float volumeRatio_ = 0.4f;
    float lowerRatio_ = 0;
    std::int32_t lowerMode_ = kModeNone;
    platform::Font* titleFont_ = nullptr;
    platform::Color titleColor_ = 0;
};
