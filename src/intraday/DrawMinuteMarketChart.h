#pragma once
// The minute chart of a stock-market index on the fixed day of 241 points,
// 09:30 to 11:30 and 13:01 to 15:00, whatever the board: value over volume,
// and from a lead reply the lead line and the rising-less-falling bars.

#include "intraday/DrawIndexChartBase.h"

class CDrawMinuteMarketChart : public CDrawIndexChartBase {
public:
    static constexpr int kPoints = 241;

    CDrawMinuteMarketChart(const platform::Rect& position, float volumeRatio, const CODEINFO* contract,
                           CBasePageView* page);

    void SetPanelRatios(float volumeRatio, CBasePageView* page);
    void SetSessions(const intraday::SessionAxis& axis);
    float VolumeRatio() const { return volumeRatio_; }

protected:
    bool OnDayReply(ReplyBytes reply, CBasePageView* page) override;
    void CalcPanelRects() override;
};
