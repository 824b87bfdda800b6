#pragma once
// The minute chart of a market index with one indicator panel under its
// value and volume, chosen by the page kind: the advance/decline line (21,
// 30), the long/short indicator (22, 31) or the buy/sell force (23, 32).
// The kind also names the day request and the size of its records.

#include "intraday/DrawIndexChartBase.h"

class CDrawMinuteADL;
class CDrawMinuteBuySell;
class CDrawMinuteLongShort;

class CDrawMinuteIndexChart : public CDrawIndexChartBase {
public:
    CDrawMinuteIndexChart(const platform::Rect& position, CBasePageView* page, const CODEINFO* contract, int pageKind);

    // The lower panel and the request of a page kind (None and 0 outside them).
    static intraday::IndexLower LowerOf(int pageKind);
    static std::uint16_t RequestTypeOf(int pageKind);

    void SetContract(const CODEINFO* contract, CBasePageView* page);
    // -1.0 keeps a ratio.
    void SetPanelRatios(float volumeRatio, float lowerRatio, CBasePageView* page);
    void SetSessions(const intraday::SessionAxis& axis);

    intraday::IndexLower Lower() const { return lower_; }
    float VolumeRatio() const { return volumeRatio_; }
    float LowerRatio() const { return lowerRatio_; }
    CDrawMinuteADL* AdlPanel() const { return adlPanel_; }
    CDrawMinuteLongShort* LongShortPanel() const { return longShortPanel_; }
    CDrawMinuteBuySell* BuySellPanel() const { return buySellPanel_; }

protected:
    bool OnDayReply(ReplyBytes reply, CBasePageView* page) override;
    void CalcPanelRects() override;
    const char* LowerTitle() const override;
    void GiveSeries(int first, CBasePageView* page) override;
    void SetLowerCursor(int i, CBasePageView* page, platform::Dc* dc) override;

private:
    intraday::IndexLower lower_ = intraday::IndexLower::None;
    CDrawMinuteADL* adlPanel_ = nullptr;  // the ADL or the long/short panel
    CDrawMinuteLongShort* longShortPanel_ = nullptr;
    CDrawMinuteBuySell* buySellPanel_ = nullptr;
};
