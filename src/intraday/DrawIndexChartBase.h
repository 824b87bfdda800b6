#pragma once
// What the minute charts of an index share: an index price panel over a
// volume panel and an optional lower panel, the index's series (see
// IndexSeries), pushes merged on their own minute, the time labels of the
// axis, a cursor line with an info box that the keys and the mouse move. The
// panels and the info box are added to the page beside the chart, and the
// page owns them. Subclasses lay out the panels and take their day replies.

#include <cstdint>

#include "intraday/DrawMinuteCursorChart.h"
#include "intraday/IndexSeries.h"
#include "intraday/MinuteSeries.h"
#include "session/WireRecords.h"

class CDrawInfoBox;
class CDrawMinuteBase;
class CDrawMinuteIndexPrice;
class CDrawMinuteVolume;

namespace platform {
class Font;
}

class CDrawIndexChartBase : public CDrawMinuteCursorChart {
public:
    CDrawIndexChartBase(const platform::Rect& position, CBasePageView* page);

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;

    CDrawMinuteIndexPrice* PricePanel() const { return pricePanel_; }
    CDrawMinuteVolume* VolumePanel() const { return volumePanel_; }
    // The lower panel, or null.
    CDrawMinuteBase* LowerPanel() const { return lowerPanel_; }

    const intraday::IndexSeries& Series() const { return series_; }
    const intraday::SessionAxis& Axis() const { return axis_; }
    const platform::Rect& PriceRect() const { return priceRect_; }
    const platform::Rect& VolumeRect() const { return volumeRect_; }
    const platform::Rect& LowerRect() const { return lowerRect_; }

protected:
    // The day replies of the subclass; pushes are the base's.
    virtual bool OnDayReply(ReplyBytes reply, CBasePageView* page) = 0;
    virtual void CalcPanelRects() = 0;
    virtual const char* LowerTitle() const { return nullptr; }
    // Hands the series to every panel from point `first` on.
    virtual void GiveSeries(int first, CBasePageView* page);
    std::array<CDrawMinuteBase*, 3> CursorPanels() const override;
    int CursorPoints() const override { return series_.count; }
    void UpdateInfoBox(platform::Dc* dc, CBasePageView* page) override;

    void MovePanels(CBasePageView* page);
    void GiveEmptySeries(CBasePageView* page);
    void TakeContract(const CODEINFO& contract, CBasePageView* page);

    CDrawMinuteIndexPrice* pricePanel_ = nullptr;
    CDrawMinuteVolume* volumePanel_ = nullptr;
    CDrawMinuteBase* lowerPanel_ = nullptr;
    intraday::IndexSeries series_;  // point count = its arrays' size
    std::int32_t high_ = 0, low_ = 0;
    platform::Rect priceRect_, priceMargins_{70, 10, 70, 10};
    platform::Rect volumeRect_, volumeMargins_{70, 0, 70, 0};
    platform::Rect lowerRect_, lowerMargins_{70, 0, 70, 0};
    intraday::SessionAxis axis_;
    CODEINFO contract_{};
    bool hasContract_ = false;
    float volumeRatio_ = 0.24f;
    float lowerRatio_ = 0.28f;
    platform::Font* titleFont_ = nullptr;
    platform::Color titleColor_ = 0;

private:
    void DrawTimeLabels(platform::Dc* dc);
};
