// The line-drawing tools of the price pane: rubber-banding a figure in XOR
// while the button is held, anchoring it to bars and prices when it is done,
// and painting the stored figures back from their anchors.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/DrawIndicatorPane.h"
#include "draw/PriceFormat.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "platform/Font.h"
#include "platform/Pen.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

// The same pen serves the XOR band and the stored figures. Under XOR the colour seen depends on
// the pixels beneath.
constexpr Color kToolPenColour = RGB(255, 0, 255);
constexpr Color kGoldenInnerColour = RGB(255, 255, 0);

// The part of a horizontal run of golden-section lines left free for the labels.
constexpr int kGoldenLabelRoom = 40;

}  // namespace

// Holds just the coordinates and the owning pane; which tool is active and how far it has got live
// in the page's DrawingTool and ToolState. Code that uses the points must check owner first,
// because another pane may be building the figure.
CDrawIndicatorPane::ToolPoints& CDrawIndicatorPane::ConstructionPoints() {
    static ToolPoints points;
    return points;
}

void CDrawIndicatorPane::ClearToolFigures() {
    toolFigures.clear();
    // With the owner gone, later drags and releases fail the owner test in ToolMouse, so an
    // abandoned figure cannot be finished. The page's own tool state is left alone.
    if (ConstructionPoints().owner == this) ConstructionPoints().owner = nullptr;
}

// Zero marks a tool that draws no figure, and the callers use it as a validity test. The largest
// answer must not exceed 3, the size of the point arrays.
int CDrawIndicatorPane::GetToolPointCount(int tool) {
    switch (tool) {
        case drawtool::kLine:
        case drawtool::kGolden:
        case drawtool::kGann:
        case drawtool::kRectangle:
        case drawtool::kSpeedResistance: return 2;
        case drawtool::kParallel: return 3;
        default: return 0;
    }
}

bool CDrawIndicatorPane::OnToolMouse(int x, int y, CBasePageView* page, int code) {
    // Tested here as well as in ToolMouse so that no context is fetched for a click outside the
    // plot.
    if (!acceptsTools || !page || !plotRect.Contains(Point{x, y})) return false;
    std::unique_ptr<Dc> dc = page->GetDC();
    if (dc) page->OnPrepareDC(*dc);
    return ToolMouse(dc.get(), x, y, page, code);
}

// Moves the figure through the page's tool states. A press stores the first point (1), the first
// drag starts the band (2), and a release records the figure and clears the tool. A parallel goes
// to state 3 on release instead and waits for another press to place its second line. A null dc
// still moves the state. True means the event fell in this plot, even if no step applied.
bool CDrawIndicatorPane::ToolMouse(Dc* dc, int x, int y, CBasePageView* page, int code) {
    if (!acceptsTools || !page || !plotRect.Contains(Point{x, y})) return false;
    ToolPoints& points = ConstructionPoints();
    const int tool = page->DrawingTool();
    const int state = page->ToolState();
    Pen pen(PS_SOLID, 1, kToolPenColour);
    Pen* oldPen = dc ? dc->SelectObject(&pen) : nullptr;
    const int oldRop = dc ? dc->SetROP2(R2_XORPEN) : 0;
    const bool drawable = GetToolPointCount(tool) > 0;
    if (code == kToolPressed && state <= 1 && drawable) {
        points.p[0] = Point{x, y};
        points.owner = this;
        page->SetToolState(1);
    } else if (code == kToolDragged && state >= 1 && drawable && points.owner == this &&
               !(tool == drawtool::kParallel && state >= 3)) {
        // The first drag has no band on screen to erase. Later drags redraw the old figure, which
        // XOR cancels out, so p[1] may change only after that redraw.
        if (state < 2) page->SetToolState(2);
        else DrawToolFigure(dc, points.p, tool, 2);
        points.p[1] = Point{x, y};
        DrawToolFigure(dc, points.p, tool, 2);
    } else if (code == kToolReleased && state == 2 && points.owner == this) {
        if (tool == drawtool::kParallel) {
            page->SetToolState(3);
        } else {
            // Must come before SetDrawingTool(0), because AddToolRecord asks the view for the
            // current tool.
            AddToolRecord(dc);
            page->SetDrawingTool(0);
        }
    } else if (code == kToolPressed && tool == drawtool::kParallel && state == 3 && points.owner == this) {
        points.p[2] = Point{x, y};
        Point a, b;
        // The third point fixes where the second line runs; its direction is that of the first.
        // The record is added even when the line cannot be shown here.
        if (dc && ExtendLine(points.p[0], points.p[1], points.p[2], &a, &b, plotRect, 2) == 2) {
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
        }
        AddToolRecord(dc);
        page->SetDrawingTool(0);
    }
    if (dc) {
        // The XOR mode and the local pen must not stay in the context after this call.
        dc->SetROP2(oldRop);
        dc->SelectObject(oldPen);
    }
    return true;
}

// Turns the finished points into a stored record. The owner is cleared first so that Draw stops
// painting the band. The current spacing is kept with the record to rescale the x offsets later.
void CDrawIndicatorPane::AddToolRecord(Dc* dc) {
    ToolPoints& points = ConstructionPoints();
    points.owner = nullptr;
    CBasePageView* page = toolView;
    const int tool = page ? page->DrawingTool() : 0;
    const int n = GetToolPointCount(tool);
    DRAWTOOLRECORD record;
    record.tool = tool;
    record.spacing = std::int16_t(barSpacing);
    bool anchored = n > 0;
    // All points must land on bars or the figure is dropped. The repaint below happens either way,
    // as the band has to leave the window.
    for (int k = 0; k < n && anchored; ++k)
        anchored = PointToAnchor(points.p[k], &record.anchors[k], &record.xOffsets[k]);
    if (anchored) {
        if (dc) {
            // ToolMouse calls this with the context in XOR; the labels need plain drawing.
            const int oldRop = dc->SetROP2(R2_COPYPEN);
            DrawToolLabels(dc, record, points.p);
            dc->SetROP2(oldRop);
        }
        toolFigures.push_back(record);
    }
    // The XOR band leaves the window; the stored figure is painted from its anchors.
    bounds = position;
    if (page) page->InvalidateObject(this);
}

// The inverse of ValueToY: with a range of 1000 to 2000, bottom 300 and height 200, y 200 gives
// 1500. A y above the plot, or a plot without height, answers INT32_MIN.
std::int32_t CDrawIndicatorPane::YToValue(int y) const {
    const int height = plotRect.Height();
    if (plotRect.bottom - y > height || height <= 0) return std::int32_t(0x80000000);
    // The subtraction is done in 64 bits so a wide range cannot overflow. Adding 0.4 before
    // truncation lifts a positive value to the next integer from a fraction of about 0.6.
    const double v = double(std::int64_t(maxValue) - minValue) * double(plotRect.bottom - y) / double(height) +
                     double(minValue) + 0.4;
    return std::int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// Ties a point to a bar's time and a value instead of to pixels, so it survives scrolling, zooming
// and a shift of bar indexes. Fails when the point is not on an existing bar, such as in the free
// slots at the right.
bool CDrawIndicatorPane::PointToAnchor(Point p, DRAWTOOLANCHOR* anchor, std::int16_t* xOffset) const {
    if (!acceptsTools || !chartBars || !*chartBars || !anchor || !xOffset) return false;
    // Hit codes are one-based, hence the hit - 1 below. The cast is there because HitTest is not
    // const, though it changes nothing in the pane.
    const int hit = const_cast<CDrawIndicatorPane*>(this)->HitTest(p.x, p.y, nullptr, 1);
    if (hit <= 0 || hit > pointCount) return false;
    const int bar = hit - 1;
    const int slotX = GetBarX(bar);
    if (slotX < 0) return false;
    anchor->time = (*chartBars)[bar].time;
    anchor->value = YToValue(p.y);
    *xOffset = std::int16_t(p.x - slotX);
    return true;
}

// Finds the anchor's bar again by exact time among the visible bars, which must be in ascending
// time order for the early range test to hold. An anchor outside the visible bars or the current
// value range answers false.
bool CDrawIndicatorPane::AnchorToPoint(Point* p, const DRAWTOOLANCHOR& anchor, int xOffset, int spacing) const {
    if (!acceptsTools || !chartBars || !*chartBars || !p || pointCount <= 0 || spacing == 0) return false;
    const BARRECORD* barArray = *chartBars;
    const int first = firstVisible;
    const int last = firstVisible + std::min(pointCount - firstVisible, gridCount) - 1;
    if (last < first) return false;
    if (anchor.time < barArray[first].time || anchor.time > barArray[last].time) return false;
    if (anchor.value < minValue || anchor.value > maxValue) return false;
    for (int i = first; i <= last; ++i) {
        if (barArray[i].time != anchor.time) continue;
        // The offset scales with the zoom: 4 pixels stored at spacing 8 become 8 at spacing 16. A
        // stored spacing of 0 was refused above because of this division.
        p->x = GetBarX(i) + xOffset * barSpacing / spacing;
        p->y = ValueToY(anchor.value);
        return true;
    }
    return false;
}

// Both f and d must lie in rect, or the answer is 0. Vertical and horizontal lines are handled
// first since the slope formulas divide by dx and dy; they answer both ends whatever count says.
// Points beyond the number returned are not set.
int CDrawIndicatorPane::ExtendLine(Point f, Point d, Point t, Point* a, Point* b, const Rect& rect, int count) {
    if (!rect.Contains(f) || !rect.Contains(d)) return 0;
    if (f.x == d.x) {
        *a = Point{t.x, rect.top};
        *b = Point{t.x, rect.bottom};
        return 2;
    }
    if (f.y == d.y) {
        *a = Point{rect.left, t.y};
        *b = Point{rect.right, t.y};
        return 2;
    }
    const std::int64_t dx = d.x - f.x, dy = d.y - f.y;
    const auto yAt = [&](int x) { return int(dy * (x - t.x) / dx + t.y); };
    const auto xAt = [&](int y) { return int((y - t.y) * dx / dy + t.x); };
    const bool all = count >= 2;
    Point candidates[4];
    int tried = 0;
    // Edges are tried one pixel inside so that Contains accepts the hits. With rect 0..100, f
    // (10,10), d and t (30,20) and count 1, the right edge gives (99,54), which is taken, ending
    // the search before the bottom edge's (188,99).
    if (all || f.x >= d.x) candidates[tried++] = Point{rect.left + 1, yAt(rect.left + 1)};
    if (all || d.x >= f.x) candidates[tried++] = Point{rect.right - 1, yAt(rect.right - 1)};
    if (all || f.y >= d.y) candidates[tried++] = Point{xAt(rect.top + 1), rect.top + 1};
    if (all || d.y >= f.y) candidates[tried++] = Point{xAt(rect.bottom - 1), rect.bottom - 1};
    int found = 0;
    for (int k = 0; k < tried && found < count; ++k) {
        if (!rect.Contains(candidates[k])) continue;
        *(found == 0 ? a : b) = candidates[k];
        ++found;
    }
    return found;
}

// Drawn as four lines so the inside is not filled, and the corners may come in any order.
void CDrawIndicatorPane::DrawRectOutline(Dc* dc, int x1, int y1, int x2, int y2) {
    if (!dc) return;
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y1);
    dc->LineTo(x2, y2);
    dc->LineTo(x1, y2);
    dc->LineTo(x1, y1);
}

// The second point gives both the direction and the position, so a slanted ray runs on past it to
// the plot's edge. Nothing is drawn when either point is outside the plot.
void CDrawIndicatorPane::DrawRay(Dc* dc, Point from, Point through) {
    Point a, b;
    if (ExtendLine(from, through, through, &a, &b, plotRect, 1) < 1) return;
    dc->MoveTo(from.x, from.y);
    dc->LineTo(a.x, a.y);
}

// Selects a pen but leaves the drawing mode alone, so the same code serves the XOR band and the
// stored figures. States below 2 have no second point and draw nothing; pts[2] is read just for a
// parallel from state 3 on.
void CDrawIndicatorPane::DrawToolFigure(Dc* dc, const Point* pts, int tool, int state) {
    if (!dc || !pts || state < 2) return;
    PenScope pen(dc, PS_SOLID, 1, kToolPenColour);
    const Point p1 = pts[0], p2 = pts[1];
    switch (tool) {
        case drawtool::kLine:
            dc->MoveTo(p1.x, p1.y);
            dc->LineTo(p2.x, p2.y);
            break;
        case drawtool::kGolden: {
            for (int y : {p1.y, p2.y}) {
                dc->MoveTo(plotRect.left + kGoldenLabelRoom, y);
                dc->LineTo(plotRect.right, y);
            }
            // Measured from the upper point, whichever was placed first: ends at y 100 and 200 put
            // the inner lines at 138 and 161. The lines start kGoldenLabelRoom in, clear of the
            // labels DrawToolLabels writes at the left edge.
            const int top = std::min(p1.y, p2.y), h = std::abs(p1.y - p2.y);
            PenScope inner(dc, PS_SOLID, 1, kGoldenInnerColour);
            for (int y : {top + int(std::trunc(0.382 * h)), top + int(std::trunc(0.618 * h))}) {
                dc->MoveTo(plotRect.left + kGoldenLabelRoom, y);
                dc->LineTo(plotRect.right, y);
            }
            break;
        }
        case drawtool::kParallel: {
            dc->MoveTo(p1.x, p1.y);
            dc->LineTo(p2.x, p2.y);
            Point a, b;
            if (state >= 3 && ExtendLine(p1, p2, pts[2], &a, &b, plotRect, 2) == 2) {
                dc->MoveTo(a.x, a.y);
                dc->LineTo(b.x, b.y);
            }
            break;
        }
        case drawtool::kGann: {
            DrawRectOutline(dc, p1.x, p1.y, p2.x, p2.y);
            const int dx = p2.x - p1.x, dy = p2.y - p1.y;
            // Rays from the first corner through 1/8, 1/4, 1/3 and 1/2 of the two far sides, and
            // through the opposite corner. For dx 80 the points on the horizontal side lie 10, 20,
            // 26 and 40 from p1.
            const Point rays[9] = {{p1.x + dx / 8, p2.y}, {p1.x + dx / 4, p2.y}, {p1.x + dx / 3, p2.y},
                                   {p1.x + dx / 2, p2.y}, {p2.x, p1.y + dy / 8}, {p2.x, p1.y + dy / 4},
                                   {p2.x, p1.y + dy / 3}, {p2.x, p1.y + dy / 2}, p2};
            for (const Point& q : rays) DrawRay(dc, p1, q);
            break;
        }
        case drawtool::kRectangle:
            DrawRectOutline(dc, p1.x, p1.y, p2.x, p2.y);
            break;
        case drawtool::kSpeedResistance: {
            DrawRectOutline(dc, p1.x, p1.y, p2.x, p2.y);
            // The last ray uses p2 itself rather than three thirds, so the remainder is not lost:
            // a height of 100 gives 33, 66 and 100.
            const int third = (p2.y - p1.y) / 3;
            for (const Point& q : {Point{p2.x, p1.y + third}, Point{p2.x, p1.y + 2 * third}, p2}) DrawRay(dc, p1, q);
            break;
        }
        default:
            break;
    }
}

// Works the pixels out anew from the anchors at each paint, so figures follow scrolling and
// zooming. If one anchor is out of view the whole figure is skipped but stays stored.
void CDrawIndicatorPane::DrawToolLines(Dc* dc) {
    if (!dc) return;
    for (const DRAWTOOLRECORD& record : toolFigures) {
        const int n = GetToolPointCount(record.tool);
        Point points[3];
        bool shown = n > 0;
        for (int k = 0; k < n && shown; ++k)
            shown = AnchorToPoint(&points[k], record.anchors[k], record.xOffsets[k], record.spacing);
        if (!shown) continue;
        DrawToolFigure(dc, points, record.tool, drawtool::kStoredState);
        DrawToolLabels(dc, record, points);
    }
}

void CDrawIndicatorPane::DrawToolLabels(Dc* dc, const DRAWTOOLRECORD& record, const Point* pts) {
    if (!dc || !pts || record.tool != drawtool::kGolden) return;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(SysColor(82));
    Font* font = SysFont(21);
    Font* previous = font ? dc->SelectObject(font) : nullptr;
    // Widened to 64 bits so b - a cannot overflow. Fractions run from the first point to the
    // second: 1000 and 2005 give 1383 and 1621, and a figure drawn the other way gives a negative
    // difference that the same formula handles.
    const std::int64_t a = record.anchors[0].value, b = record.anchors[1].value;
    const int ya = pts[0].y, yb = pts[1].y;
    const struct {
        std::int64_t value;
        int y;
    } labels[4] = {{a, ya},
                   {b, yb},
                   {a + std::int64_t(std::trunc(0.382 * double(b - a))), ya + int(std::trunc(0.382 * (yb - ya)))},
                   {a + std::int64_t(std::trunc(0.618 * double(b - a))), ya + int(std::trunc(0.618 * (yb - ya)))}};
    for (const auto& label : labels) {
        // Keeps the two extreme 32-bit values out of the formatter; INT32_MIN is also what
        // YToValue answers for a y it cannot map.
        const std::int32_t v = std::int32_t(std::clamp<std::int64_t>(label.value, INT32_MIN + 1, INT32_MAX - 1));
        dc->TextOut(plotRect.left, label.y - 6, FormatPrice(v, v, divisor, decimals));
    }
    if (previous) dc->SelectObject(previous);
    dc->SetBkMode(oldMode);
}
