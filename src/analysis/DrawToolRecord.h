#pragma once
// One finished line figure of the price pane, held in memory only. Each
// point is anchored to a bar (its time) and a price, with its x distance
// from that bar's slot centre at the bar spacing it was drawn at, so the
// figure follows the bars through scrolling and zoom.

#include <cstdint>

struct DRAWTOOLANCHOR {
    std::int32_t time = 0;   // the `time` of the bar under the point
    std::int32_t value = 0;  // the price at the point's height
};

struct DRAWTOOLRECORD {
    std::int32_t tool = 0;
    DRAWTOOLANCHOR anchors[3];
    std::int16_t xOffsets[3] = {0, 0, 0};
    std::int16_t spacing = 8;  // the pane's bar spacing when the figure was made
};

// Tool numbers of the page's drawing-tool selection.
namespace drawtool {
inline constexpr int kLine = 1;
inline constexpr int kGolden = 2;
inline constexpr int kParallel = 5;
inline constexpr int kGann = 6;
inline constexpr int kRectangle = 7;
inline constexpr int kSpeedResistance = 8;
// The stored figures are painted with every part drawn.
inline constexpr int kStoredState = 10;
}  // namespace drawtool
