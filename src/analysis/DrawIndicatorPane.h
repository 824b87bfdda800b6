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
#include "analysis/DrawToolRecord.h"
#include "intraday/DrawMinuteBase.h"

class CTechAnalysisObj;
class CDrawSupportTable;
class CBasePageView;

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
    // Rows, bars and slots: the x table holds one entry per visible slot and
    // the plot's right edge, not one per bar as in the minute panels.
    bool CanPaint() const override;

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

    // Drawing tools (price pane only).
    bool OnToolMouse(int x, int y, CBasePageView* page, int code) override;
    // OnToolMouse's work on a prepared context (none: only the state moves).
    bool ToolMouse(platform::Dc* dc, int x, int y, CBasePageView* page, int code);
    static int GetToolPointCount(int tool);
    bool PointToAnchor(platform::Point p, DRAWTOOLANCHOR* anchor, std::int16_t* xOffset) const;
    bool AnchorToPoint(platform::Point* p, const DRAWTOOLANCHOR& anchor, int xOffset, int spacing) const;
    std::int32_t YToValue(int y) const;
    void AddToolRecord(platform::Dc* dc);
    void DrawToolFigure(platform::Dc* dc, const platform::Point* points, int tool, int state);
    void DrawToolLines(platform::Dc* dc);
    void DrawToolLabels(platform::Dc* dc, const DRAWTOOLRECORD& record, const platform::Point* points);
    // The line through `through` with the direction from → toward, cut at the
    // edges of rect; count 1 keeps only the edges ahead. Answers the points found.
    static int ExtendLine(platform::Point from, platform::Point toward, platform::Point through, platform::Point* a,
                          platform::Point* b, const platform::Rect& rect, int count);
    static void DrawRectOutline(platform::Dc* dc, int x1, int y1, int x2, int y2);
    // Drops every figure: they belong to the contract and period they were drawn on.
    void ClearToolFigures();

    // The figure under construction: one set of points for the program, as
    // only one figure is built at a time; `owner` is the pane it is built on.
    struct ToolPoints {
        platform::Point p[3];
        const CDrawIndicatorPane* owner = nullptr;
    };
    static ToolPoints& ConstructionPoints();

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
    std::vector<DRAWTOOLRECORD> toolFigures;
    std::int32_t oiMax = 0;
    std::int32_t oiMin = 0;
    std::uint8_t isVolumePane = 0;
    std::int32_t colourByPrevious = 0;
    CBasePageView* toolView = nullptr;
    BARRECORD* const* chartBars = nullptr;

private:
    void DrawRay(platform::Dc* dc, platform::Point from, platform::Point through);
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
