#pragma once
// What the bar chart and the tick chart do alike over their stacked panes:
// measuring the title strip, spacing, feeding and pointing the panes at a
// bar, the XOR cursor line, moving the cursor with the arrow keys and the
// mouse, keeping the info box where the user put it, and drawing the title
// text and the time axis marks. Each chart keeps its own pane set and bars.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "analysis/BarRecord.h"
#include "platform/Pen.h"
#include "platform/Types.h"

class CBasePageView;
class CDrawIndicatorPane;
class CDrawInfoBox;
struct CODEINFO;
namespace platform {
class Dc;
class Font;
}

namespace panes {

using PaneList = std::initializer_list<CDrawIndicatorPane*>;

// The title strip's height in the page's title font.
int TitleHeight(CBasePageView* page, platform::Font* font);
// A prepared context of the page for immediate drawing, or none.
std::unique_ptr<platform::Dc> PageDc(CBasePageView* page);
// The cursor follows the mouse and keys only where the page shows a cross hair.
bool CursorAllowed(CBasePageView* page);
// The contract's price divisor from the frame, 1 without one.
int ContractDivisor(const CODEINFO& contract, int& decimals, int& flags);

// Each returns the most bars any pane needs.
int SetBarSpacing(PaneList list, int spacing, CBasePageView* page);
int BarsNeeded(PaneList list);
void SetBars(PaneList list, const BARSET& set, CBasePageView* page);
// After bars came in front: a cursor not yet placed goes to the last bar,
// a placed one keeps its bar.
void FollowCursor(PaneList list, int cursorBar, bool placed, CBasePageView* page);
void SetCursorBar(PaneList list, int bar, CBasePageView* page, platform::Dc* dc);

// Shows the cursor and its info box for a bar, hides both for none.
void ShowCursor(int bar, int& cursorShown, CDrawInfoBox* infoBox, CBasePageView* page);
void DrawCursorLine(platform::Dc* dc, int x, int top, int bottom);
// The bar the left or right arrow moves the cursor to; none when the key
// belongs to the page (the first bar is already at the left edge).
std::optional<int> ArrowTarget(platform::UINT vk, int cursor, bool shown, int count,
                               const CDrawIndicatorPane* pricePane);
// Moves a chart's cursor to the bar a pane's hit result (bar + 1) names,
// unless the cursor is shown there already; answers the hit result.
template <class Chart>
int FollowHit(Chart& chart, int hit, CBasePageView* page) {
    if (hit > 0 && (hit - 1 != chart.cursorBar || !chart.cursorShown)) chart.SetCursor(hit - 1, page);
    return hit;
}

platform::Point InfoBoxOffset(const CDrawInfoBox* infoBox, const platform::Rect& position);
void PlaceInfoBox(CDrawInfoBox* infoBox, const platform::Rect& rect, platform::Point offset, CBasePageView* page);

// Fills the strip above the price pane and returns it.
platform::Rect FillTitleStrip(platform::Dc* dc, const platform::Rect& position, int priceTop);
void DrawTitleText(platform::Dc* dc, const std::string& text, const platform::Rect& strip,
                   const platform::Rect& position, int titleHeight, platform::Font* font,
                   platform::Color colour);

// The time axis's text and pen selected for its lifetime.
class AxisStyle {
public:
    explicit AxisStyle(platform::Dc* dc);
    ~AxisStyle();
    AxisStyle(const AxisStyle&) = delete;
    AxisStyle& operator=(const AxisStyle&) = delete;

private:
    platform::Dc* dc;
    int oldMode = 0;
    platform::Font* previousFont = nullptr;
    platform::Pen pen;
    platform::Pen* previousPen = nullptr;
};
// Bars between two labels, so that labels do not overlap.
int AxisLabelStep(platform::Dc* dc, const CDrawIndicatorPane& pricePane);
void DrawAxisMark(platform::Dc* dc, int x, int top, const std::string& label);

}  // namespace panes
