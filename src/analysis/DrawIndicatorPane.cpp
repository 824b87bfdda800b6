/*
 * Lays out and paints one band of a bar chart, and keeps its scroll position, value range and
 * cursor in step with the bars it is lent. SetBars stores the bar pointer, has the indicator
 * compute its lines, then picks the window of visible bars. RecalcLayout turns the plot rectangle
 * and bar spacing into the tables pointPos and rowPos, which the painters index by slot and by
 * row. Changing the window goes through SetFirstVisible, which asks the indicator for the range of
 * the visible bars and so rescales the pane. During Draw the indicator calls back into the pane's
 * painters, so layout, computed lines and range must be current before painting.
 */
#include "analysis/DrawIndicatorPane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <strings.h>

#include "analysis/DrawSupportTable.h"
#include "analysis/PriceIndicators.h"
#include "analysis/TechAnalysisObj.h"
#include "page/BasePageView.h"
#include "platform/Brush.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "platform/Font.h"
#include "platform/Pen.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

// Lengths are compared first because a string_view need not end in a NUL; strncasecmp then stays
// within both buffers.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Strict comparisons: rectangles that merely share an edge do not meet, so 0..10 and 10..20 answer
// false.
bool RectsMeet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// The strict test leaves a gap between neighbouring bodies from spacing 2 up: spacing 8 gives 7,
// spacing 7 gives 5. Spacing 1 passes no test and keeps the initial 1, so bodies touch.
int BodyWidthForSpacing(int spacing) {
    int body = 1;
    for (int w : {1, 2, 3, 5, 7})
        if (w < spacing) body = w;
    return body;
}

// The 2 is the left inset RecalcLayout also uses. A plot 402 wide at spacing 8 gives 400 / 8 - 5 =
// 45 slots; one 30 wide gives 3 - 5 = -2, so callers must expect a negative count.
int SlotCountForWidth(int plotWidth, int spacing) { return spacing < 1 ? 0 : (plotWidth - 2) / spacing - 5; }

CDrawIndicatorPane::CDrawIndicatorPane(const Rect& rect, const Rect& m, std::string_view indicatorName,
                                       std::uint8_t styleByte)
    : CDrawMinuteBase(rect, m) {
    // The style byte packs two things: the low seven bits are the kind, the top bit is
    // colourByPrevious. 0xB1 splits into kind '1' and colourByPrevious 1.
    kind = char(styleByte & 0x7F);
    colourByPrevious = (styleByte & 0x80) ? 1 : 0;
    acceptsTools = EqualsNoCase(indicatorName, "KLINE") ? 1 : 0;
    isVolumePane = EqualsNoCase(indicatorName, "VOL") ? 1 : 0;
    // The factory gets the bare kind, except for a volume pane with the top bit set, where it sees
    // the whole byte.
    indicator = CreateIndicatorByName(indicatorName, isVolumePane && colourByPrevious ? styleByte
                                                                                      : std::uint8_t(kind));
    Construct(styleByte);
}

// Sets neither acceptsTools nor isVolumePane, so a pane made by index does not get the open
// interest labels at the end of Draw.
CDrawIndicatorPane::CDrawIndicatorPane(const Rect& rect, const Rect& m, int index, std::uint8_t styleByte)
    : CDrawMinuteBase(rect, m) {
    kind = char(styleByte & 0x7F);
    colourByPrevious = (styleByte & 0x80) ? 1 : 0;
    indicator = CreateIndicator(index, std::uint8_t(kind));
    Construct(styleByte);
}

void CDrawIndicatorPane::Construct(std::uint8_t) {
    // An inverted range makes HasScale false until an indicator supplies real values, and the
    // painters that need a scale then draw nothing.
    maxValue = INT32_MIN;
    minValue = INT32_MAX;
    // With the row count fixed, RecalcLayout derives the row height from it; the 3 below stands in
    // when there is no indicator to give gridRows.
    fixedRowCount = 1;
    rowCount = 3;
    if (indicator) {
        indicator->GetMinMax(&minValue, &maxValue);
        rowCount = indicator->gridRows;
    }
    legendFont = SysFont(22);
    cursorBar = -1;
    firstVisible = 0;
    pointCount = 0;
    pointPos.clear();
    gridPos.clear();
    margins.top += 12;
    // Frees the strip the legend line occupies, position.top + 1 to + 11. It has to happen before
    // SetBarSpacing, which builds the first layout from plotRect.
    plotRect.top += 12;
    SetBarSpacing(8, nullptr);
}

CDrawIndicatorPane::~CDrawIndicatorPane() {
    delete indicator;
    indicator = nullptr;
    // Also lets go of the shared construction points if this pane holds them, so their owner does
    // not point to a destroyed pane.
    ClearToolFigures();
}

// Slots still empty plus the bars the indicator needs before its first value: 45 slots, 30 bars
// and a warmup of 20 give 35. Zero or less means enough bars are loaded.
int CDrawIndicatorPane::GetBarsNeeded() const {
    return gridCount - pointCount + (indicator ? indicator->GetWarmup() : 0);
}

// A spacing below 1 is refused with 0 and changes nothing. bodyWidth is set before the layout
// because the first slot's x depends on it. Without a page the state changes but no repaint is
// requested.
int CDrawIndicatorPane::SetBarSpacing(int spacing, CBasePageView* page) {
    if (spacing < 1) return 0;
    barSpacing = spacing;
    bodyWidth = BodyWidthForSpacing(spacing);
    RecalcLayout();
    if (page) {
        bounds = position;
        page->InvalidateObject(this);
    }
    return GetBarsNeeded();
}

// Rebuilds the slot and row tables, then reapplies the scroll position, since a new slot count
// changes which bars fit. With no room for a slot it returns early with empty tables, leaving
// rows, legend and window as they were; CanPaint is then false.
void CDrawIndicatorPane::RecalcLayout() {
    pointPos.clear();
    gridPos.clear();
    gridCount = SlotCountForWidth(plotRect.Width(), barSpacing);
    if (gridCount <= 0) {
        gridCount = std::max(gridCount, 0);
        return;
    }
    pointPos.assign(std::size_t(gridCount) + 1, 0);
    // Slot x is the centre of a body. With left 0, spacing 8 and body 7 the slots run 5, 13, 21
    // and so on, up to 357 for slot 44; the extra last entry is the plot's right edge.
    pointPos[0] = plotRect.left + 2 + bodyWidth / 2;
    for (int i = 1; i < gridCount; ++i) pointPos[std::size_t(i)] = pointPos[std::size_t(i - 1)] + barSpacing;
    pointPos[std::size_t(gridCount)] = plotRect.right;

    const int h = plotRect.Height();
    if (fixedRowCount) rowHeight = rowCount > 0 ? h / rowCount : 0;
    else rowCount = rowHeight > 0 ? h / rowHeight : 0;
    if (rowCount > 0) {
        rowPos.assign(std::size_t(rowCount) + 1, 0);
        // Rows are counted from the bottom up. The float step spreads the remainder: a height of
        // 100 in 3 rows puts lines at 100, 67, 33 and 0, with both ends pinned to the plot's edges
        // rather than accumulated.
        const float rowStep = float(h) / float(rowCount);
        float y = float(plotRect.bottom);
        rowPos[0] = plotRect.bottom;
        for (int k = 1; k < rowCount; ++k) {
            y -= rowStep;
            rowPos[std::size_t(k)] = int(y + 0.5f);
        }
        rowPos[std::size_t(rowCount)] = plotRect.top;
    }
    legendRect = Rect{plotRect.left + 10, position.top + 1, plotRect.right - 30, position.top + 11};
    // Keeps the cursor in view first: with 45 slots, cursor bar 60 gives first bar 16, so 60 lands
    // in the last slot. Otherwise, if the bars from firstVisible on leave slots empty, the window
    // moves back to fill them. The last branch keeps the position but still refreshes the range.
    if (cursorBar >= firstVisible + gridCount) SetFirstVisible(nullptr, cursorBar - gridCount + 1);
    else if (pointCount - firstVisible < gridCount) SetFirstVisible(nullptr, pointCount - gridCount);
    else SetFirstVisible(nullptr, firstVisible);
}

// Dropping to zero bars clears the cursor so that no index outlives its bars. The explicit empty
// range pass reaches the indicator even when RecalcLayout returned early for lack of slots.
void CDrawIndicatorPane::SetPointCount(int n) {
    pointCount = std::max(0, n);
    if (pointCount == 0) cursorBar = -1;
    RecalcLayout();
    if (indicator) {
        indicator->ResizeLines(pointCount);
        if (pointCount == 0) indicator->CalcMinMax(this, 0, 0, true);
    }
}

// Table sizes are checked against the counts because painters index pointPos by slot and the right
// labels read both ends of rowPos.
bool CDrawIndicatorPane::CanPaint() const {
    return rowCount > 0 && std::size_t(rowCount) + 1 == rowPos.size() && pointCount > 0 && gridCount > 0 &&
           std::size_t(gridCount) + 1 == pointPos.size() && !plotRect.IsEmpty();
}

// Answers -1 outside the window. A slot to the right of the last bar still has an x, so a caller
// that needs an existing bar must test against pointCount itself.
int CDrawIndicatorPane::GetBarX(int bar) const {
    if (bar < firstVisible || bar >= firstVisible + gridCount) return -1;
    const std::size_t slot = std::size_t(bar - firstVisible);
    return slot < pointPos.size() ? pointPos[slot] : -1;
}

void CDrawIndicatorPane::TakeRange() {
    if (indicator) indicator->GetMinMax(&minValue, &maxValue);
    valueStep = 0.0;
    // The difference is taken in 64 bits and capped, because a range from -2,000,000,000 to
    // 2,000,000,000 does not fit in 32. An empty or flat range leaves valueStep at 0.
    if (HasScale()) GetValuePerRow(std::int32_t(std::min<std::int64_t>(std::int64_t(maxValue) - minValue, INT32_MAX)),
                                   &valueStep);
}

// The single place where the window moves. The index is clamped to 0..pointCount - 1, or 0 without
// bars, so callers may pass a negative pointCount - gridCount. The range covers just the visible
// bars, end exclusive, so scrolling rescales the pane.
void CDrawIndicatorPane::SetFirstVisible(CBasePageView* page, int first) {
    firstVisible = std::max(0, std::min(first, pointCount - 1));
    if (indicator) indicator->CalcMinMax(this, firstVisible, std::min(pointCount, firstVisible + gridCount), true);
    TakeRange();
    bounds = position;
    if (page) page->InvalidateObject(this);
}

// Scrolls by the least that brings the bar into view; -1 means no cursor and does not scroll. With
// a context the legend is painted at once, otherwise its strip alone is invalidated, on top of any
// full repaint a scroll has already requested.
void CDrawIndicatorPane::SetCursorBar(int bar, CBasePageView* page, Dc* dc) {
    cursorBar = bar;
    if (bar >= 0 && bar < firstVisible) SetFirstVisible(page, bar);
    else if (bar >= firstVisible + gridCount) SetFirstVisible(page, bar - gridCount + 1);
    if (position.Height() <= 0) return;
    if (dc) {
        DrawLegendLine(dc);
    } else {
        bounds = legendRect;
        if (page) page->InvalidateObject(this);
    }
}

void CDrawIndicatorPane::SetBars(const BARSET* set, CBasePageView* page) {
    if (!set || set->count <= 0 || !set->bars) return;
    // The pane keeps this pointer without copying or freeing the bars, so the array must stay
    // valid until the next SetBars. It is stored before SetPointCount because that call ranges the
    // indicator through the pane.
    bars = set->bars;
    if (set->count != pointCount) SetPointCount(set->count);
    const int firstChanged = std::clamp(set->firstChanged, 0, set->count - 1);
    if (indicator) indicator->Compute(bars, firstChanged, set->count);
    // A full reload, or more bars than slots, shows the newest bars: 100 bars in 45 slots start at
    // bar 55. The partial repaint below is thus reached only when the bar count fits the slots.
    if (firstChanged == 0 || pointCount > gridCount) {
        SetFirstVisible(page, pointCount - gridCount);
        return;
    }
    const std::int32_t oldMax = maxValue, oldMin = minValue;
    if (indicator) {
        indicator->CalcMinMax(this, firstChanged, set->count, false);
        indicator->GetMinMax(&minValue, &maxValue);
    }
    bounds = Rect{};
    // With an unchanged range the old pixels keep their y, so repainting the changed slots is
    // enough. If those slots lie right of the window, bounds stays Rect{}.
    if (oldMax == maxValue && oldMin == minValue) {
        int a = firstChanged - firstVisible, b = set->count - firstVisible;
        if (a < gridCount) {
            a = std::max(a, 0);
            b = std::min(b, gridCount);
            // The strip is widened by one body on each side. With the first slot at 5, spacing 8
            // and body 7, a change to bar 29 alone has its centre at 237 and its body at 234..241,
            // and repaints 227..248, which takes in the previous point at 229.
            const int left = pointPos[std::size_t(a)] - bodyWidth / 2;
            const int right = pointPos[std::size_t(std::max(a, b - 1))] - bodyWidth / 2 + bodyWidth;
            bounds = Rect{std::max(plotRect.left, left - bodyWidth), position.top,
                          std::min(plotRect.right, right + bodyWidth), position.bottom};
        }
        if (page) page->InvalidateObject(this);
        return;
    }
    // A new range moves the y of old bars too, so the row step is refreshed and the whole pane
    // repainted.
    TakeRange();
    bounds = position;
    if (page) page->InvalidateObject(this);
}

// True means the pane has taken ownership of the replacement and deleted the old indicator. On
// false, for null or an indicator of the same name, ownership stays with the caller.
bool CDrawIndicatorPane::SetIndicator(CTechAnalysisObj* replacement, CBasePageView* page, std::int16_t div,
                                      std::int16_t dec) {
    if (!replacement) return false;
    if (indicator && EqualsNoCase(indicator->name, replacement->name)) return false;
    delete indicator;
    indicator = replacement;
    divisor = div;
    decimals = dec;
    AfterIndicator();
    InstallSupportTable(page);
    bounds = position;
    if (page) page->InvalidateObject(this);
    return true;
}

// Needs a non-null indicator. The row count comes first because the layout uses it, and the lines
// are resized before Compute fills them. The range is taken again at the end, as the pass inside
// RecalcLayout ran before that computation.
void CDrawIndicatorPane::AfterIndicator() {
    rowCount = indicator->gridRows;
    RecalcLayout();
    indicator->ResizeLines(pointCount);
    if (bars && pointCount > 0) indicator->Compute(bars, 0, pointCount);
    indicator->CalcMinMax(this, firstVisible, pointCount, true);
    TakeRange();
}

// Answers 1 whenever there is an indicator, whatever LoadParams found. This method itself neither
// recomputes nor repaints.
int CDrawIndicatorPane::LoadParams(const std::string& periodKey) {
    if (!indicator) return 0;
    indicator->LoadParams(periodKey);
    return 1;
}

bool CDrawIndicatorPane::MoveTo(const Rect& rect, CBasePageView* page) {
    // The support table is refitted only when the base class reports a move; the answer is true
    // either way.
    if (!CDrawMinuteBase::MoveTo(rect, page)) return true;
    InstallSupportTable(page);
    return true;
}

// Concerns just the MIKE indicator; for another one, or none, the cast gives null and nothing
// happens. An existing table is moved to the new plot area instead of being rebuilt.
void CDrawIndicatorPane::InstallSupportTable(CBasePageView* page) {
    auto* mike = dynamic_cast<CTechAnalysisMIKE*>(indicator);
    if (!mike) return;
    const Rect r{plotRect.left + 10, plotRect.top, plotRect.right - 10, plotRect.bottom - 2};
    if (mike->table) {
        mike->table->MoveTo(r, page);
        return;
    }
    auto table = std::make_unique<CDrawSupportTable>(r);
    // The table goes to the indicator only if Setup succeeds. Otherwise the unique_ptr destroys it
    // and the next call tries again.
    if (table->Setup(page)) mike->table = table.release();
}

// For selected bars the answer is the bar index plus one, so that 0 can mean a miss; kToolHitTest
// asks merely whether the point is in the plot. Slots beyond the last bar do not hit.
int CDrawIndicatorPane::HitTest(int x, int y, CBasePageView*, int selected) {
    if (selected == kToolHitTest) return plotRect.Contains(Point{x, y}) ? 1 : 0;
    if (selected == 0 || pointPos.empty()) return 0;
    // A slot starts at its body's left edge and is barSpacing wide. With the first slot at 5, body
    // 7 and spacing 8, slots begin at 2, 10 and 18, so x 20 with firstVisible 16 answers 19,
    // meaning bar 18.
    Rect slot{pointPos[0] - bodyWidth / 2, plotRect.top, pointPos[0] - bodyWidth / 2 + barSpacing, plotRect.bottom};
    for (int i = 0; i < gridCount && firstVisible + i < pointCount; ++i) {
        if (slot.Contains(Point{x, y})) return firstVisible + i + 1;
        slot.left += barSpacing;
        slot.right += barSpacing;
    }
    return 0;
}

void CDrawIndicatorPane::OnDblClk(int, CBasePageView* page) {
    if (!indicator || !indicator->EditParams()) return;
    AfterIndicator();
    bounds = position;
    if (page) page->InvalidateObject(this);
}

// Meaningful only while HasScale holds, which the bar, line, dot and reference painters test
// before calling it.
int CDrawIndicatorPane::ValueToY(std::int32_t value) const {
    return CDrawMinuteBase::ValueToY(value, maxValue, minValue, true);
}

// Paints back to front: frame, value axis, indicator, legend, then tool figures and right labels
// on top.
void CDrawIndicatorPane::Draw(Dc* dc, const Rect& clip) {
    if (!dc) return;
    if (indicator) indicator->axisColor = SysColor(56);
    {
        PenScope pen(dc, PS_SOLID, lineWidth, SysColor(16));
        dc->MoveTo(plotRect.left, position.top);
        dc->LineTo(plotRect.right, position.top);
        dc->MoveTo(plotRect.left, plotRect.bottom);
        dc->LineTo(plotRect.right, plotRect.bottom);
    }
    {
        PenScope pen(dc, PS_SOLID, lineWidth, SysColor(17));
        dc->MoveTo(plotRect.left, position.top);
        dc->LineTo(plotRect.left, position.bottom);
        dc->MoveTo(plotRect.right, position.top);
        dc->LineTo(plotRect.right, position.bottom);
    }
    if (indicator) {
        // Leaves only the frame: the legend, the tool figures and the open interest labels are
        // skipped as well.
        if (indicator->paneFlags == CTechAnalysisObj::kDrawsNothing) return;
        // An empty range has no scale: labels would come from an overflowed width.
        if (!(indicator->paneFlags & CTechAnalysisObj::kNoAxisLabels) && HasScale() && rowCount > 0) {
            const bool mirrored = (indicator->paneFlags & CTechAnalysisObj::kMirroredAxis) != 0;
            // A mirrored axis starts from the other end with a negated step: for 0 to 90 with step
            // 30 it is handed 90 and -30 in place of 0 and 30.
            DrawValueAxis(dc, clip, mirrored ? double(maxValue) : double(minValue),
                          mirrored ? -valueStep : valueStep, divisor, decimals, indicator->axisColor,
                          indicator->paneFlags);
        }
        // Bars actually on screen, which is fewer than the slots when history is short: 30 bars in
        // 45 slots give 30.
        const int count = std::min(pointCount - firstVisible, gridCount);
        indicator->Draw(dc, clip, this, firstVisible, count);
        DrawLegendLine(dc);
    }
    if (acceptsTools && toolView) {
        // The figure being built was drawn in XOR straight onto the window;
        // painting it in XOR here too keeps the next XOR erase exact.
        const ToolPoints& building = ConstructionPoints();
        if (building.owner == this && toolView->DrawingTool() && toolView->ToolState() >= 2) {
            const int oldRop = dc->SetROP2(R2_XORPEN);
            // Capped at 2 because a parallel in state 3 has no third point yet; p[2] is set by the
            // same click that completes the figure.
            DrawToolFigure(dc, building.p, toolView->DrawingTool(), std::min(toolView->ToolState(), 2));
            dc->SetROP2(oldRop);
        }
        DrawToolLines(dc);
    }
    // DrawVolumeBars sets oiMin and oiMax while painting, so these labels have to follow the
    // indicator's Draw.
    if (kind == '1' && isVolumePane) DrawRightLabels(dc, clip, oiMin, oiMax, SysColor(65));
}

// The strip is filled before writing because SetCursorBar calls this straight on a context, over
// the text of the previous cursor bar. Font and background mode are put back for the painting that
// follows.
void CDrawIndicatorPane::DrawLegendLine(Dc* dc) {
    if (!dc || cursorBar < 0 || !indicator) return;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->FillSolidRect(legendRect, SysColor(55));
    Font* previous = legendFont ? dc->SelectObject(legendFont) : nullptr;
    indicator->DrawLegend(dc, legendRect, cursorBar, divisor, decimals);
    if (previous) dc->SelectObject(previous);
    dc->SetBkMode(oldMode);
}

Rect CDrawIndicatorPane::BodyRect(int x, const BARRECORD& bar) const {
    const int yOpen = ValueToY(bar.open), yClose = ValueToY(bar.close);
    // y grows downward, so the smaller y is the top. The extra pixel keeps a bar with equal open
    // and close visible: both at y 50 give 50..51. With x 100 and width 7 the body spans 97..104.
    Rect r{x - bodyWidth / 2, std::min(yOpen, yClose), x - bodyWidth / 2 + bodyWidth, std::max(yOpen, yClose) + 1};
    return r;
}

// The requested bars must lie within 0..pointCount or nothing is drawn. Starting at firstVisible
// keeps the slot from going negative, and the break keeps it inside pointPos. The candle and
// volume painters follow the same scheme.
void CDrawIndicatorPane::DrawOHLCBars(Dc* dc, const Rect& clip, int first, int count) {
    if (!dc || !bars || !HasScale() || first < 0 || count <= 0 || first + count > pointCount) return;
    PenScope up(dc, PS_SOLID, 1, SysColor(8));
    Pen down(PS_SOLID, 1, SysColor(9)), upPen(PS_SOLID, 1, SysColor(8));
    for (int i = std::max(first, firstVisible); i < first + count; ++i) {
        const int slot = i - firstVisible;
        if (slot >= gridCount) break;
        const BARRECORD& bar = bars[i];
        const int x = pointPos[std::size_t(slot)];
        const Rect body = BodyRect(x, bar);
        const Rect extent{body.left, ValueToY(bar.high), body.right, ValueToY(bar.low) + 1};
        // Tests the union of the high-low stem and the body, so a partial repaint skips a bar only
        // when neither part touches the clip.
        if (!RectsMeet(Rect{extent.left, std::min(extent.top, body.top), extent.right,
                            std::max(extent.bottom, body.bottom)}, clip))
            continue;
        dc->SelectObject(bar.close < bar.open ? &down : &upPen);
        dc->MoveTo(x, ValueToY(bar.high));
        dc->LineTo(x, ValueToY(bar.low) + 1);
        dc->MoveTo(body.left, body.top);
        dc->LineTo(x, body.top);
        dc->MoveTo(x, body.bottom);
        dc->LineTo(body.right, body.bottom);
    }
}

void CDrawIndicatorPane::DrawCandles(Dc* dc, const Rect& clip, int first, int count) {
    if (!dc || !bars || !HasScale() || first < 0 || count <= 0 || first + count > pointCount) return;
    PenScope keep(dc, PS_SOLID, 1, SysColor(8));
    Pen upPen(PS_SOLID, 1, SysColor(8)), downPen(PS_SOLID, 1, SysColor(9));
    // Rising bodies are filled with colour 55, the one behind the legend, so they look hollow;
    // falling ones are solid. Equal open and close counts as rising.
    Brush upBrush(SysColor(55)), downBrush(SysColor(9));
    Brush* previousBrush = dc->SelectObject(&upBrush);
    for (int i = std::max(first, firstVisible); i < first + count; ++i) {
        const int slot = i - firstVisible;
        if (slot >= gridCount) break;
        const BARRECORD& bar = bars[i];
        const int x = pointPos[std::size_t(slot)];
        const Rect body = BodyRect(x, bar);
        const int yHigh = ValueToY(bar.high), yLow = ValueToY(bar.low);
        if (!RectsMeet(Rect{body.left, std::min(yHigh, body.top), body.right, std::max(yLow + 1, body.bottom)},
                       clip))
            continue;
        const bool rising = bar.close >= bar.open;
        dc->SelectObject(rising ? &upPen : &downPen);
        dc->SelectObject(rising ? &upBrush : &downBrush);
        // The stem goes from high to low in one stroke and the filled body then covers its middle.
        // In the other order the stem would cut through a hollow body.
        dc->MoveTo(x, yHigh);
        dc->LineTo(x, yLow + 1);
        dc->Rectangle(body);
    }
    dc->SelectObject(previousBrush);
}

void CDrawIndicatorPane::DrawVolumeBars(Dc* dc, const Rect& clip, int first, int count) {
    if (!dc || !bars || !HasScale() || first < 0 || count <= 0 || first + count > pointCount) return;
    if (kind == '@' || kind == 'A' || kind == 'B') return;
    PenScope keep(dc, PS_SOLID, 1, SysColor(8));
    Pen upPen(PS_SOLID, 1, SysColor(8)), downPen(PS_SOLID, 1, SysColor(9));
    Brush upBrush(SysColor(8)), downBrush(SysColor(9));
    Brush* previousBrush = dc->SelectObject(&upBrush);
    // Columns stand on the y of the range's minimum, one pixel lower so that a column at the
    // minimum keeps a height.
    const int yBase = ValueToY(minValue) + 1;
    for (int i = std::max(first, firstVisible); i < first + count; ++i) {
        const int slot = i - firstVisible;
        if (slot >= gridCount) break;
        const BARRECORD& bar = bars[i];
        const int x = pointPos[std::size_t(slot)];
        const int yVolume = ValueToY(bar.volume);
        if (colourByPrevious) {
            // Here the colour comes from comparing opens: 105 after 103 is up. The previous bar
            // may lie left of the window, which is fine as bars is indexed directly; bar 0 is
            // compared with itself and counts as up.
            const BARRECORD& before = bars[i > 0 ? i - 1 : 0];
            if (x < clip.left || x >= clip.right) continue;
            dc->SelectObject(bar.open >= before.open ? &upPen : &downPen);
            dc->MoveTo(x, yVolume);
            dc->LineTo(x, yBase);
            continue;
        }
        const Rect r{x - bodyWidth / 2, yVolume, x - bodyWidth / 2 + bodyWidth, yBase};
        if (!RectsMeet(r, clip)) continue;
        const bool rising = bar.close >= bar.open;
        dc->SelectObject(rising ? &upPen : &downPen);
        dc->SelectObject(rising ? &upBrush : &downBrush);
        dc->Rectangle(r);
    }
    dc->SelectObject(previousBrush);
    if (kind != '1') return;
    // The open interest of the bars shown, on its own scale over the same slots.
    const int from = std::max(first, firstVisible);
    const int shown = std::min(first + count, firstVisible + gridCount);
    if (from >= shown) return;
    oiMax = INT32_MIN;
    oiMin = INT32_MAX;
    // Entry 0 belongs to the first visible slot, as the curve expects. When drawing starts later,
    // at bar 12 with firstVisible 10, the first two entries stay kMissingBarValue.
    std::vector<std::int32_t> oi(std::size_t(shown - firstVisible), kMissingBarValue);
    for (int i = from; i < shown; ++i) {
        oi[std::size_t(i - firstVisible)] = bars[i].extra;
        oiMax = std::max(oiMax, bars[i].extra);
        oiMin = std::min(oiMin, bars[i].extra);
    }
    DrawCurve(dc, clip, 1, SysColor(65), oi.data(), oiMax, oiMin, int(oi.size()));
}

void CDrawIndicatorPane::DrawLine(Dc* dc, const Rect& clip, int width, Color color, const std::int32_t* values,
                                  int count) {
    if (!HasScale()) return;
    // Capped at gridCount because the entry after the last slot in pointPos is the plot edge, not
    // a bar.
    DrawCurve(dc, clip, width, color, values, maxValue, minValue, std::min(count, gridCount));
}

// values[0] belongs to the first visible slot, and entries equal to kMissingBarValue leave a gap.
// A value at y 60 with body 7 gives a circle in 57..64.
void CDrawIndicatorPane::DrawDots(Dc* dc, const Rect& clip, Color color, const std::int32_t* values, int count) {
    if (!dc || !values || !HasScale() || !RectsMeet(plotRect, clip)) return;
    PenScope pen(dc, PS_SOLID, 1, color);
    GdiObject* previous = dc->SelectStockObject(NULL_BRUSH);
    count = std::min(count, gridCount);
    for (int i = 0; i < count; ++i) {
        if (values[i] == kMissingBarValue) continue;
        const int x = pointPos[std::size_t(i)], y = ValueToY(values[i]);
        const Rect r{x - bodyWidth / 2, y - bodyWidth / 2, x - bodyWidth / 2 + bodyWidth, y - bodyWidth / 2 + bodyWidth};
        if (RectsMeet(r, clip)) dc->Ellipse(r);
    }
    if (previous) dc->SelectObject(previous);
}

void CDrawIndicatorPane::DrawRefLines(Dc* dc, const Rect& clip, const std::int32_t* values, int n, Color color) {
    if (!dc || !values || !HasScale() || !RectsMeet(plotRect, clip)) return;
    PenScope pen(dc, PS_DOT, 1, color);
    for (int i = 0; i < n; ++i) {
        const int y = ValueToY(values[i]);
        dc->MoveTo(plotRect.left, y);
        dc->LineTo(plotRect.right, y);
    }
}

// Writes the low figure at the bottom row line and the high one near the top, in a strip right of
// the plot. With text 12 high and row ends at 300 and 100 the boxes are 290..302 and 106..118.
void CDrawIndicatorPane::DrawRightLabels(Dc* dc, const Rect& clip, std::int32_t low, std::int32_t high, Color color) {
    if (!dc || !RectsMeet(position, clip) || rowCount < 1 || pointCount < 1 || rowPos.size() < 2) return;
    const Rect strip{plotRect.right + 2, position.top, plotRect.right + 70, position.bottom};
    if (!RectsMeet(strip, clip)) return;
    Font* previous = legendFont ? dc->SelectObject(legendFont) : nullptr;
    dc->SetTextColor(color);
    const int textHeight = dc->GetTextExtent("0").cy;
    char text[16];
    std::snprintf(text, sizeof text, "%d", low);
    Rect lowBox{strip.left, rowPos.front() - textHeight + 2, strip.right, rowPos.front() + 2};
    dc->DrawText(text, lowBox, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    std::snprintf(text, sizeof text, "%d", high);
    Rect highBox{strip.left, rowPos.back() + textHeight / 2, strip.right, rowPos.back() + textHeight / 2 + textHeight};
    dc->DrawText(text, highBox, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (previous) dc->SelectObject(previous);
}

// Widens the range passed in: max0 and *min are starting values, not just outputs, so calls can be
// chained. Without bars both come back untouched; min may be null. The end is exclusive and
// clamped to pointCount.
std::int32_t CDrawIndicatorPane::GetPriceRange(int first, int end, std::int32_t max0, std::int32_t* min) const {
    if (!bars) return max0;
    first = std::max(first, 0);
    end = std::min(end, pointCount);
    for (int i = first; i < end; ++i) {
        max0 = std::max(max0, bars[i].high);
        if (min) *min = std::min(*min, bars[i].low);
    }
    return max0;
}

// Works like GetPriceRange, with volume feeding both ends. A *min of 0 on entry stays 0 as long as
// no volume is negative, which makes columns start from zero.
std::int32_t CDrawIndicatorPane::GetVolumeRange(int first, int end, std::int32_t max0, std::int32_t* min) const {
    if (!bars) return max0;
    first = std::max(first, 0);
    end = std::min(end, pointCount);
    for (int i = first; i < end; ++i) {
        max0 = std::max(max0, bars[i].volume);
        if (min) *min = std::min(*min, bars[i].volume);
    }
    return max0;
}
