/*
 * Gives minute panels their shared geometry and drawing tools. Position and margins yield
 * plotRect, and RecalcLayout turns that into tables of pixel positions for points, vertical grid
 * lines and rows. The drawing methods read these tables, so any change of size or counts must go
 * through RecalcLayout before painting, and CanPaint checks that the tables fit the counts.
 * Derived panels find their extremes with the Find methods, get a step from GetValuePerRow and
 * pass both to the axis and curve methods. InvalidateSeries limits the repaint to the points that
 * changed.
 */
#include "intraday/DrawMinuteBase.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "page/BasePageView.h"
#include "platform/Brush.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "platform/Font.h"
#include "platform/Pen.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

// Marks a minute without a value. The extremes, curves, colour bars and markers skip it;
// FindMaxDeviation and DrawVolumeByPrice do not test for it, so their arrays must not contain it.
constexpr std::int32_t kMissingValue = 0x7FFFFFFF;

bool Meets(const Rect& a, const Rect& b) { return !a.Intersect(b).IsEmpty(); }

std::int64_t Pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

CDrawMinuteBase::CDrawMinuteBase(const Rect& rect, const Rect& m) : CDrawObj(rect), margins(m) {
    style |= kNotPickable;
    ComputePlot();
    // Inside a constructor this runs the base version even when a subclass overrides it, so a
    // subclass with its own layout has to call its version again.
    RecalcLayout();
}

CDrawMinuteBase::~CDrawMinuteBase() = default;

void CDrawMinuteBase::ComputePlot() {
    plotRect = Rect{position.left + margins.left, position.top + margins.top, position.right - margins.right,
                    position.bottom - margins.bottom};
    // A panel created with an empty rectangle and margins of 70 would run from 70 to -70.
    // Collapsing it to zero keeps widths from going negative until the first real MoveTo.
    if (plotRect.right < 0) plotRect.left = plotRect.right = 0;
    if (plotRect.bottom < 0) plotRect.top = plotRect.bottom = 0;
}

bool CDrawMinuteBase::MoveTo(const Rect& rect, CBasePageView* page) {
    if (!CDrawObj::MoveTo(rect, page)) return false;
    // The plot comes first, because RecalcLayout derives every table from plotRect.
    ComputePlot();
    RecalcLayout();
    return true;
}

void CDrawMinuteBase::SetPointCount(int n) {
    pointCount = n;
    RecalcLayout();
}

// Takes effect only while the row count is not fixed; with a fixed count RecalcLayout overwrites
// the height.
void CDrawMinuteBase::SetRowHeight(int h) {
    rowHeight = h;
    RecalcLayout();
}

// With fixed set, n rows are kept at any panel size. Otherwise n only sets the row height for the
// current plot: 3 rows in 100 pixels give a height of 33, and a later plot of 200 pixels then gets
// 6 rows.
void CDrawMinuteBase::SetRowCount(int n, int fixed) {
    fixedRowCount = fixed;
    rowCount = n;
    rowHeight = n > 0 ? plotRect.Height() / n : 0;
    RecalcLayout();
}

void CDrawMinuteBase::RecalcLayout() {
    if (pointCount <= 0) return;
    pointPos.assign(std::size_t(pointCount), 0);
    // Repeated addition in extended precision, as every panel of a chart
    // must put point i at the same pixel.
    long double x = plotRect.left + 1;
    // The points span the plot less one pixel at each side. With 241 points, a left edge of 70 and
    // a width of 482, the step is 2, so point 0 is at 71 and point 240 at 551, just inside the
    // right edge of 552.
    const long double step = pointCount > 1 ? (long double)(plotRect.Width() - 2) / (pointCount - 1) : 0;
    for (int i = 0; i < pointCount; ++i) {
        int px = int(x + 0.5L);
        if (px >= plotRect.right) px = plotRect.right - 1;
        pointPos[std::size_t(i)] = px;
        x += step;
    }
    // One grid line per 30 points: 241 points give 8 spaces and 9 lines. The outer lines sit on
    // the plot's edges instead of on points. Below 30 points the single entry ends up as the right
    // edge.
    gridCount = pointCount / 30;
    gridPos.assign(std::size_t(gridCount) + 1, 0);
    gridPos[0] = plotRect.left;
    for (int j = 1; j < gridCount; ++j) gridPos[std::size_t(j)] = pointPos[std::size_t(30 * j)];
    gridPos[std::size_t(gridCount)] = plotRect.right;

    const int h = plotRect.Height();
    if (fixedRowCount) rowHeight = rowCount > 0 ? h / rowCount : 0;
    else rowCount = rowHeight > 0 ? h / rowHeight : 0;
    // This mode needs an even count so that one row line falls exactly in the middle, where
    // DrawPriceGrid puts the reference price. Five rows become four, and with a fixed count the
    // height is worked out again.
    if (gridMode == 2 && rowCount % 2 != 0) {
        --rowCount;
        if (rowCount > 0 && fixedRowCount) rowHeight = h / rowCount;
    }
    if (rowCount <= 0) return;
    rowPos.assign(std::size_t(rowCount) + 1, 0);
    // Rows are numbered from the bottom up, in fractional steps so that the leftover pixels spread
    // over the plot. The first and last entries are set directly to the plot's edges, free of
    // rounding.
    const float rowStep = float(h) / float(rowCount);
    float y = float(plotRect.bottom);
    rowPos[0] = plotRect.bottom;
    for (int k = 1; k < rowCount; ++k) {
        y -= rowStep;
        rowPos[std::size_t(k)] = int(y + 0.5f);
    }
    rowPos[std::size_t(rowCount)] = plotRect.top;
}

// Returns -1 for a point outside the table, which GetSpanRect relies on to fall back to the plot's
// edge.
int CDrawMinuteBase::GetPointPos(int i) const {
    if (i < 0 || i >= pointCount || std::size_t(i) >= pointPos.size()) return -1;
    return pointPos[std::size_t(i)];
}

// The index may equal gridCount, since there is one more line than there are spaces.
int CDrawMinuteBase::GetGridPos(int i) const {
    if (i < 0 || i > gridCount || std::size_t(i) >= gridPos.size()) return -1;
    return gridPos[std::size_t(i)];
}

// Returns the point's index plus one, as 0 means no hit. The gap before a point belongs to that
// point: with points at 71 and 73, x of 72 or 73 gives 2 while 71 gives 1. To the right of the
// last point nothing is hit.
int CDrawMinuteBase::HitTest(int x, int y, CBasePageView*, int selected) {
    if (selected == 0 || pointCount <= 0) return 0;
    Rect r{plotRect.left, plotRect.top, plotRect.left, plotRect.bottom};
    for (int i = 0; i < pointCount && std::size_t(i) < pointPos.size(); ++i) {
        r.right = pointPos[std::size_t(i)] + 1;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i + 1;
        r.left = pointPos[std::size_t(i)];
    }
    return 0;
}

Cursor CDrawMinuteBase::GetHandleCursor(int) { return Cursor::Program; }

// max0 and *min are starting values, not just outputs, so a caller can pass its running extremes
// and scan only the new points. The extremes therefore widen but never shrink.
std::int32_t CDrawMinuteBase::FindMaxMin(const std::int32_t* values, int start, int end, std::int32_t max0,
                                         std::int32_t* min) {
    std::int32_t max = max0;
    for (int i = start; i < end; ++i) {
        const std::int32_t v = values[i];
        if (v == kMissingValue) continue;
        max = std::max(max, v);
        if (min) *min = std::min(*min, v);
    }
    return max;
}

// The largest distance from ref in either direction: with ref 1000, the values 990 and 1025 give
// 25. The sums are done in 64 bits and the result is capped to 32.
std::int32_t CDrawMinuteBase::FindMaxDeviation(const std::int32_t* values, int start, int end, std::int32_t ref,
                                               std::int32_t max0) {
    std::int64_t max = max0;
    for (int i = start; i < end; ++i) max = std::max<std::int64_t>(max, std::llabs(std::int64_t(values[i]) - ref));
    return std::int32_t(std::min<std::int64_t>(max, INT32_MAX));
}

// Spreads the range evenly over the rows, so 900 over 4 rows is 225 each. Without rows *step keeps
// its old value.
std::int32_t CDrawMinuteBase::GetValuePerRow(std::int32_t range, double* step) const {
    if (rowCount > 0 && step) *step = double(range) / rowCount;
    return range;
}

// The two points may come in either order. The strip has the plot's full height and is a pixel
// wider on each side, cut to the plot, so the ends of line segments are repainted too.
void CDrawMinuteBase::GetSpanRect(int a, int b, Rect* out) const {
    if (!out) return;
    *out = plotRect;
    const int lo = GetPointPos(std::min(a, b)), hi = GetPointPos(std::max(a, b));
    out->left = std::max(plotRect.left, (lo < 0 ? plotRect.left : lo) - 1);
    out->right = std::min(plotRect.right, (hi < 0 ? plotRect.right : hi) + 1);
}

// RecalcLayout returns early when there are no points or rows, so tables can be older than the
// counts. Comparing sizes here protects the direct indexing in the drawing methods.
bool CDrawMinuteBase::CanPaint() const {
    return rowCount > 0 && pointCount >= 2 && int(rowPos.size()) == rowCount + 1 &&
           int(pointPos.size()) == pointCount && !plotRect.IsEmpty();
}

bool CDrawMinuteBase::MeetsClip(const Rect& clip) const { return Meets(position, clip); }

int CDrawMinuteBase::ValueToY(std::int32_t v, std::int32_t max, std::int32_t min, bool clampBottom) const {
    const std::int64_t range = std::int64_t(max) - min;
    if (range == 0) return plotRect.bottom;
    // Linear from min at the bottom to max at the top: in a plot from 100 to 300 with a range of 0
    // to 400, the value 100 lies 50 pixels up, at 250. The clamp keeps values far outside the
    // range from overflowing the conversion to int.
    const double scaled = double(plotRect.Height()) * double(std::int64_t(v) - min) / double(range);
    int y = plotRect.bottom - int(std::clamp(std::trunc(scaled + 0.5), -1e6, 1e6));
    // The top value, and anything above it, is drawn lineWidth inside the plot so that it does not
    // cover the frame.
    if (y <= plotRect.top) y = plotRect.top + lineWidth;
    if (clampBottom && y >= plotRect.bottom) y = plotRect.bottom - lineWidth;
    return y;
}

// Reads rowPos without a check, so callers test CanPaint first. The emphasis adds a line on each
// side of the middle one, making it three lines thick.
void CDrawMinuteBase::DrawRowLines(Dc* dc, bool emphasiseMiddle) {
    PenScope pen(dc, PS_SOLID, lineWidth, SysColor(16));
    for (int k = 0; k <= rowCount; ++k) {
        const int y = rowPos[std::size_t(k)];
        dc->MoveTo(plotRect.left, y);
        dc->LineTo(plotRect.right, y);
    }
    if (!emphasiseMiddle) return;
    const int y = rowPos[std::size_t((rowCount + 1) / 2)];
    for (int dy : {-lineWidth, lineWidth}) {
        dc->MoveTo(plotRect.left, y + dy);
        dc->LineTo(plotRect.right, y + dy);
    }
}

void CDrawMinuteBase::DrawGridLines(Dc* dc) {
    const Color color = SysColor(17);
    for (int j = 0; j <= gridCount && std::size_t(j) < gridPos.size(); ++j) {
        // Solid and dotted lines alternate, so inner solid lines stand 60 points apart.
        PenScope pen(dc, j % 2 == 0 ? PS_SOLID : PS_DOT, j % 2 == 0 ? lineWidth : 1, color);
        dc->MoveTo(gridPos[std::size_t(j)], plotRect.top);
        dc->LineTo(gridPos[std::size_t(j)], plotRect.bottom + 1);
    }
}

// Draws a number right-aligned at x and centred on y, its decimals in a font of their own. With
// div 100 and dec 2, 123456 becomes 1234 and 56.
void CDrawMinuteBase::DrawSplitNumber(Dc* dc, int x, int y, std::int64_t u, int div, int dec, bool isSigned,
                                      Font* decimalFont) {
    if (div <= 0) div = 1;
    dec = std::min(dec, 9);
    char whole[32];
    std::snprintf(whole, sizeof whole, isSigned ? "%+lld" : "%lld", static_cast<long long>(u / div));
    const int textHeight = dc->GetTextMetrics().height;
    const int top = y - textHeight / 2;
    if (dec <= 0) {
        const Size s = dc->GetTextExtent(whole);
        dc->TextOut(x - s.cx, top, whole);
        return;
    }
    std::int64_t fraction = std::llabs(u) % div;
    const std::int64_t scale = Pow10(dec);
    // Brings the remainder to dec digits, cutting rather than rounding: 456 of div 1000 shows as
    // 45 with two digits, and 6 of div 10 as 60.
    fraction = div < scale ? fraction * (scale / div) : fraction / (div / scale);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", dec, static_cast<long long>(fraction % Pow10(dec)));
    int left = x;
    {
        // The decimals go first because their width in this font decides where the whole part must
        // end.
        FontScope scope(dc, decimalFont);
        const Size s = dc->GetTextExtent(digits);
        left = x - s.cx;
        dc->TextOut(left, top, digits);
    }
    const Size s = dc->GetTextExtent(whole);
    dc->TextOut(left - 1 - s.cx, top, whole);
}

void CDrawMinuteBase::DrawLeftAxis(Dc* dc, const Rect& clip, std::int32_t base, double step, int div, int dec,
                                   Color textColor, bool isSigned) {
    if (!dc || !MeetsClip(clip) || !CanPaint()) return;
    DrawRowLines(dc, false);
    DrawGridLines(dc);
    const Rect strip{position.left, position.top, plotRect.left, position.bottom};
    if (step <= 0 || !Meets(strip, clip)) return;
    Font* font = SysFont(20);
    FontScope scope(dc, font);
    // One decimal font for every label: deriving it is not free.
    Font* decimalFont = font ? TheSysControl().GetDecimalFont(font) : nullptr;
    dc->SetTextColor(textColor);
    dc->SetBkMode(TRANSPARENT);
    double value = base;
    // The bottom and top rows get no label. Row k stands for base plus k steps, so the addition
    // has to come before negative values are skipped.
    for (int k = 1; k < rowCount; ++k) {
        value += step;
        const std::int64_t u = std::int64_t(std::trunc(value + 0.5));
        if (u < 0) continue;
        DrawSplitNumber(dc, plotRect.left - 2, rowPos[std::size_t(k)], u, div, dec, isSigned, decimalFont);
    }
}

void CDrawMinuteBase::DrawValueAxis(Dc* dc, const Rect& clip, double base, double step, int div, int dec,
                                    Color textColor, int flags) {
    if (!dc || !MeetsClip(clip) || !CanPaint()) return;
    {
        PenScope solid(dc, PS_SOLID, lineWidth, SysColor(16));
        dc->MoveTo(plotRect.left, rowPos[0]);
        dc->LineTo(plotRect.right, rowPos[0]);
    }
    {
        PenScope rows(dc, (flags & kDottedRows) ? PS_DOT : PS_SOLID, lineWidth, SysColor(16));
        for (int k = 1; k <= rowCount; ++k) {
            dc->MoveTo(plotRect.left, rowPos[std::size_t(k)]);
            dc->LineTo(plotRect.right, rowPos[std::size_t(k)]);
        }
    }
    if (step == 0) return;
    // Steps below one would give neighbouring rows the same whole number; with two decimals a step
    // of 0.5 reads 0.50, 1.00 and so on.
    if (step < 1 && dec == 0) dec = 2;
    char format[16];
    // Builds the number format first: signed labels with two decimals use %+.2lf.
    std::snprintf(format, sizeof format, (flags & kSignedLabels) ? "%%+.%dlf" : "%%.%dlf", dec);
    Font* font = SysFont(20);
    FontScope scope(dc, font);
    Font* decimalFont = (flags & kDecimalFont) && font ? TheSysControl().GetDecimalFont(font) : nullptr;
    dc->SetTextColor(textColor);
    dc->SetBkMode(TRANSPARENT);
    const int textHeight = dc->GetTextMetrics().height;
    // Each label stays inside the panel, so it never meets the labels of the
    // panel above or below; where rows stand closer than a line of text,
    // labels that would cover the one above them are left out, from the top
    // down, so the highest stays.
    std::vector<int> tops(std::size_t(rowCount) + 1, INT_MIN);
    int aboveTop = INT_MAX;
    for (int k = rowCount; k >= 0; --k) {
        if (k == 0 && !(flags & kBottomLabel)) continue;
        if (k == rowCount && !(flags & kTopLabel)) continue;
        const int centred = rowPos[std::size_t(k)] - textHeight / 2 - 1;
        const int top = std::max(position.top, std::min(centred, position.bottom - textHeight - 2));
        // With text 12 pixels high and rows 8 apart, a label at 100 rules out the one at 108, and
        // the next at 116 is kept.
        if (aboveTop != INT_MAX && top < aboveTop + textHeight) continue;
        tops[std::size_t(k)] = aboveTop = top;
    }
    for (int k = 0; k <= rowCount; ++k) {
        const int top = tops[std::size_t(k)];
        if (top == INT_MIN) continue;
        const double raw = base + k * step;
        char text[64];
        std::snprintf(text, sizeof text, format, div != 0 ? raw / div : raw);
        const Rect box{plotRect.right + 2, top, plotRect.right + 70, top + textHeight + 2};
        TheSysControl().DrawNumberText(*dc, text, -1, box, DT_SINGLELINE | DT_LEFT | DT_NOCLIP, decimalFont);
    }
}

// Labels a grid centred on ref, prices on the left and, if asked, percentages on the right. A ref
// of zero or less leaves only the lines, since the percentages divide by it.
void CDrawMinuteBase::DrawPriceGrid(Dc* dc, const Rect& clip, std::int32_t ref, double step, int div, int dec,
                                    Color up, Color flat, Color down, bool isSigned, bool percent) {
    if (!dc || !MeetsClip(clip) || !CanPaint()) return;
    DrawRowLines(dc, true);
    DrawGridLines(dc);
    const Rect left{position.left, position.top, plotRect.left, position.bottom};
    const Rect right{plotRect.right, position.top, position.right, position.bottom};
    if (ref <= 0 || !(Meets(left, clip) || (percent && Meets(right, clip)))) return;
    Font* font = SysFont(20);
    FontScope scope(dc, font);
    Font* decimalFont = font ? TheSysControl().GetDecimalFont(font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    const int middle = rowCount / 2;
    const int textHeight = dc->GetTextMetrics().height;
    // The bottom row lies half the rows below ref: 10000 with 4 rows of 50 gives 9900, 9950,
    // 10000, 10050 and 10100. The middle label equals ref only for an even row count.
    double value = ref - rowCount * step / 2;
    for (int k = 0; k <= rowCount; ++k, value += step) {
        const Color color = k < middle ? down : (k == middle ? flat : up);
        dc->SetTextColor(color);
        const std::int64_t u = std::int64_t(std::trunc(value + 0.5));
        const int y = rowPos[std::size_t(k)];
        DrawSplitNumber(dc, plotRect.left - 2, y, u, div, dec, isSigned, decimalFont);
        if (!percent) continue;
        char text[32];
        // Percentages have no sign, as the colour shows the direction. They use the rounded price,
        // so they agree with the label on the left: 9900 against 10000 gives 1.00%.
        if (k == middle) std::snprintf(text, sizeof text, "%.2f", 0.0);
        else std::snprintf(text, sizeof text, "%.2f%%", std::fabs(double(u - ref)) / ref * 100.0);
        const Size s = dc->GetTextExtent(text);
        dc->TextOut(position.right - 2 - s.cx, y - textHeight / 2, text);
    }
}

// Nothing is drawn when max equals min, as there is no scale to place the values on. A width below
// 1 asks for a dotted line.
void CDrawMinuteBase::DrawCurve(Dc* dc, const Rect& clip, int width, Color color, const std::int32_t* values,
                                std::int32_t max, std::int32_t min, int count) {
    if (!dc || !values || max == min || !MeetsClip(clip) || pointCount < 2 || plotRect.IsEmpty()) return;
    count = std::min(count, int(pointPos.size()));
    PenScope pen(dc, width < 1 ? PS_DOT : PS_SOLID, std::max(1, width), color);
    // One polyline per unbroken run that meets the clip, one point either
    // side of it so lines leaving the clip stay whole.
    std::vector<Point> run;
    run.reserve(std::size_t(std::max(0, count)));
    const auto flush = [&]() {
        if (run.size() >= 2) dc->Polyline(run);
        // Also makes a run of one point visible, which has no line to draw.
        if (!run.empty()) dc->SetPixel(run.back().x, run.back().y, color);
        run.clear();
    };
    bool previousDrawn = false;
    for (int i = 0; i < count; ++i) {
        if (values[i] == kMissingValue) {
            flush();
            previousDrawn = false;
            continue;
        }
        const int x = pointPos[std::size_t(i)];
        const bool inside = x >= clip.left && x < clip.right;
        const bool nextInside = i + 1 < count && pointPos[std::size_t(i + 1)] >= clip.left &&
                                pointPos[std::size_t(i + 1)] < clip.right;
        // If the clip covers points 10 to 12, the run holds 9 to 13. previousDrawn records whether
        // the last point was inside, not whether it was added, so only one point follows the clip.
        if (inside || previousDrawn || nextInside) {
            run.push_back({x, ValueToY(values[i], max, min)});
            previousDrawn = inside;
        } else {
            flush();
            previousDrawn = false;
        }
    }
    flush();
}

// A bar is red when the price rose from the minute before and green when it fell; at an equal
// price it keeps the colour of the last bar drawn. A volume equal to min has no height and is left
// out.
void CDrawMinuteBase::DrawVolumeByPrice(Dc* dc, const Rect& clip, int width, Color, const std::int32_t* volumes,
                                        const std::int32_t* prices, std::int32_t max, std::int32_t min, int count) {
    if (!dc || !volumes || !prices || max == min || !MeetsClip(clip) || pointCount < 2 || plotRect.IsEmpty()) return;
    count = std::min(count, int(pointPos.size()));
    constexpr Color kRed = 0x0000FF, kGreen = 0x00FF00;
    Color current = kRed;
    Pen red(PS_SOLID, std::max(1, width), kRed), green(PS_SOLID, std::max(1, width), kGreen);
    Pen* previous = dc->SelectObject(&red);
    for (int i = 0; i < count; ++i) {
        const int x = pointPos[std::size_t(i)];
        if (x + width < clip.left || x - width >= clip.right || volumes[i] == min) continue;
        Color color = current;
        if (i > 0 && prices[i] > prices[i - 1]) color = kRed;
        else if (i > 0 && prices[i] < prices[i - 1]) color = kGreen;
        if (color != current) {
            dc->SelectObject(color == kRed ? &red : &green);
            current = color;
        }
        dc->MoveTo(x, plotRect.bottom - lineWidth);
        dc->LineTo(x, ValueToY(volumes[i], max, min, false));
    }
    // The local pens are destroyed on return, so neither may stay selected in the dc.
    dc->SelectObject(previous);
}

// Draws bars up or down from baseY, with range covering the whole plot height: at 200 pixels and a
// range of 400, the value 100 reaches 50 pixels up. Missing and zero values leave no bar.
void CDrawMinuteBase::DrawColorBars(Dc* dc, const Rect& clip, int width, Color positive, Color negative,
                                    const std::int32_t* values, std::int32_t range, int baseY, int count) {
    if (!dc || !values || range == 0 || !MeetsClip(clip) || pointCount < 2 || plotRect.IsEmpty()) return;
    count = std::min(count, int(pointPos.size()));
    Pen up(PS_SOLID, std::max(1, width), positive), down(PS_SOLID, std::max(1, width), negative);
    Pen* previous = dc->SelectObject(&up);
    bool upSelected = true;
    for (int i = 0; i < count; ++i) {
        const std::int32_t v = values[i];
        const int x = pointPos[std::size_t(i)];
        if (v == kMissingValue || v == 0 || x + width < clip.left || x - width >= clip.right) continue;
        int y = baseY - int(std::trunc(double(plotRect.Height()) * v / range + 0.5));
        y = std::clamp(y, plotRect.top + lineWidth, plotRect.bottom - lineWidth);
        if ((v > 0) != upSelected) {
            dc->SelectObject(v > 0 ? &up : &down);
            upSelected = v > 0;
        }
        dc->MoveTo(x, baseY);
        // Going one pixel past y leaves a mark even for a value whose height rounds to zero.
        dc->LineTo(x, v > 0 ? y - 1 : y + 1);
    }
    dc->SelectObject(previous);
}

// Hollow circles centred on the points: a diameter of 5 gives a radius of 2 and a box from x - 2
// to x + 3. The clip test includes the radius, so circles cut by the clip's edge are still drawn.
void CDrawMinuteBase::DrawMarkers(Dc* dc, const Rect& clip, int diameter, Color color, const std::int32_t* values,
                                  std::int32_t max, std::int32_t min, int count) {
    if (!dc || !values || max == min || !MeetsClip(clip) || pointCount < 2 || plotRect.IsEmpty()) return;
    count = std::min(count, int(pointPos.size()));
    PenScope pen(dc, PS_SOLID, 1, color);
    Brush* previous = dc->SelectObject(Brush::Stock(NULL_BRUSH));
    const int r = diameter / 2;
    for (int i = 0; i < count; ++i) {
        if (values[i] == kMissingValue) continue;
        const int x = pointPos[std::size_t(i)];
        if (x + r < clip.left || x - r >= clip.right) continue;
        const int y = ValueToY(values[i], max, min);
        dc->Ellipse(x - r, y - r, x - r + diameter, y - r + diameter);
    }
    if (previous) dc->SelectObject(previous);
}

// Pass whole when the scale has moved, because the axis labels and every older point shift with
// it. Otherwise only the strip from first to the last point is repainted: first 119 with 121
// points covers points 119 and 120.
void CDrawMinuteBase::InvalidateSeries(CBasePageView* page, bool whole, int first, int count) {
    if (whole || pointCount <= 0) {
        bounds = position;
    } else {
        const int last = std::min(std::max(count, 1), pointCount) - 1;
        GetSpanRect(std::clamp(first, 0, last), last, &bounds);
    }
    if (page) page->InvalidateObject(this);
}

// The frame starts at the panel's top, not the plot's, so a label line above the plot lies inside
// it. There is no bottom line here; DrawValueAxis draws one at row 0.
void CDrawMinuteBase::DrawIndicatorFrame(Dc* dc) {
    {
        PenScope top(dc, PS_SOLID, lineWidth, SysColor(16));
        dc->MoveTo(plotRect.left, position.top);
        dc->LineTo(plotRect.right, position.top);
    }
    PenScope sides(dc, PS_SOLID, lineWidth, SysColor(17));
    for (int x : {plotRect.left, plotRect.right}) {
        dc->MoveTo(x, position.top);
        dc->LineTo(x, position.bottom);
    }
}

// The pixels available per point, at least 1: a plot of 482 pixels with 241 points gives 2.
int CDrawMinuteBase::BarWidth() const { return pointCount > 0 ? std::max(1, plotRect.Width() / pointCount) : 1; }
