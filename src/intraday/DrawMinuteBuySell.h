#pragma once
// The buy/sell force panel: the summed bid and ask volumes of each minute as
// two curves, their difference as bars about the middle of the plot.

#include <vector>

#include "intraday/DrawMinuteBase.h"

namespace platform {
class Font;
}

class CDrawMinuteBuySell : public CDrawMinuteBase {
public:
    CDrawMinuteBuySell(const platform::Rect& position, const platform::Rect& margins);

    void SetPointCount(int n) override;
    void RecalcLayout() override;
    void SetData(const SERIESDATA* data, CBasePageView* page);
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    void SetCursor(int i, CBasePageView* page, platform::Dc* dc);

    std::int32_t maximum = INT32_MIN;
    std::int32_t minimum = INT32_MAX;
    std::int32_t count = 0;
    const std::int32_t* buy = nullptr;
    const std::int32_t* sell = nullptr;
    std::vector<std::int32_t> difference;  // own, pointCount entries
    double rowStep = 0;
    std::int32_t curveWidth = 1;
    std::int32_t barWidth = 1;
    platform::Color textColor = 0;
    platform::Color differenceColor = 0;
    platform::Font* font = nullptr;
    std::int32_t labelIndex = -1;
    platform::Rect labelRect;

private:
    void DrawLabel(platform::Dc* dc);
    void Rescale();
};
