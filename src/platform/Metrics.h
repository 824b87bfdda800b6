#pragma once
// Sizes of the window furniture that page layouts make room for: the
// current-item marker icon and the view scroll bars.

namespace platform {

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// The size in pixels; 0 for a metric we do not have.
int GetSystemMetrics(int index);

}  // namespace platform
