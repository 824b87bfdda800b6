#pragma once
// One horizontal band of a bar chart: the price band, the volume band or an
// indicator band. The pane owns its indicator and supplies the geometry the
// indicator draws through: which bars are visible, each bar's x, the body
// width, the value range and its mapping to y, the value axis, the legend
// line and the bar painters. The bars belong to the chart composite.

#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/BarRecord.h"
#include "intraday/DrawMinuteBase.h"

class CTechAnalysisObj;
class CDrawSupportTable;
class CBasePageView;
struct DRAWTOOLRECORD;

class CDrawIndicatorPane : public CDrawMinuteBase {
public:
    // The indicator is created by name (the price pane "KLINE", the volume pane "VOL", ...).
    CDrawIndicatorPane(const platform::Rect& position, const platform::Rect& margins, std::string_view name,
                       std::uint8_t style);
    // The indicator is created by factory index.
    CDrawIndicatorPane(const platform::Rect& position, const platform::Rect& margins, int index,
                       std::uint8_t style);
    ~CDrawIndicatorPane() override;

    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;
    int HitTest(int x, int y, CBasePageView* page, int selected) override;
    void OnDblClk(int hit, CBasePageView* page) override;
    void SetPointCount(int n) override;
    void RecalcLayout() override;

    void SetBars(const BARSET* set, CBasePageView* page);
    int SetBarSpacing(int spacing, CBasePageView* page);
    int GetBarsNeeded() const;
    int GetBarX(int bar) const;
    void SetFirstVisible(CBasePageView* page, int first);
    void SetCursorBar(int bar, CBasePageView* page, platform::Dc* dc);
    bool SetIndicator(CTechAnalysisObj* replacement, CBasePageView* page, std::int16_t divisor,
                      std::int16_t decimals);
    int LoadParams(const std::string& periodKey);
    // Value to y by the pane's own scale.
    int ValueToY(std::int32_t value) const;
    // The pane's scale maps values: not empty, not flat.
    bool HasScale() const { return maxValue > minValue; }
    void DrawLegendLine(platform::Dc* dc);

    // Painters for the indicators; each draws only within plotRect and the clip.
    void DrawOHLCBars(platform::Dc* dc, const platform::Rect& clip, int first, int count);
    void DrawCandles(platform::Dc* dc, const platform::Rect& clip, int first, int count);
    void DrawVolumeBars(platform::Dc* dc, const platform::Rect& clip, int first, int count);
    void DrawRefLines(platform::Dc* dc, const platform::Rect& clip, const std::int32_t* values, int n,
                      platform::Color color);
    void DrawRightLabels(platform::Dc* dc, const platform::Rect& clip, std::int32_t low, std::int32_t high,
                         platform::Color color);
    // A curve of values[0..count) over the slots from the first visible bar.
    void DrawLine(platform::Dc* dc, const platform::Rect& clip, int width, platform::Color color,
                  const std::int32_t* values, int count);
    // Hollow circles of the body width at the values' bars.
    void DrawDots(platform::Dc* dc, const platform::Rect& clip, platform::Color color, const std::int32_t* values,
                  int count);
    std::int32_t GetPriceRange(int first, int end, std::int32_t max0, std::int32_t* min) const;
    std::int32_t GetVolumeRange(int first, int end, std::int32_t max0, std::int32_t* min) const;

    const BARRECORD* bars = nullptr;
    CTechAnalysisObj* indicator = nullptr;
    std::int32_t maxValue = INT32_MIN;
    std::int32_t minValue = INT32_MAX;
    double valueStep = 0.0;
    std::int32_t cursorBar = -1;
    std::int32_t firstVisible = 0;
    std::int32_t barSpacing = 8;
    std::int32_t bodyWidth = 7;
    platform::Font* legendFont = nullptr;
    platform::Rect legendRect;
    std::vector<DRAWTOOLRECORD*> toolFigures;
    std::int32_t oiMax = 0;
    std::int32_t oiMin = 0;
    std::uint8_t isVolumePane = 0;
    std::int32_t colourByPrevious = 0;
    CBasePageView* toolView = nullptr;
    BARRECORD* const* chartBars = nullptr;

private:
    void Construct(std::uint8_t style);
    void AfterIndicator();
    void InstallSupportTable(CBasePageView* page);
    void TakeRange();
    // The body rectangle of bar i in slot x, normalised, its bottom one lower.
    platform::Rect BodyRect(int x, const BARRECORD& bar) const;
};

// Body width for a bar spacing: the largest of 1, 2, 3, 5, 7 below it, else 1.
int BodyWidthForSpacing(int spacing);
// Visible slots of a plot width at a spacing (five kept free at the right); ≤ 0 is none.
int SlotCountForWidth(int plotWidth, int spacing);
