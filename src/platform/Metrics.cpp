#include "platform/Metrics.h"

namespace platform {

namespace {

// Our icons are the toolbar's 16-pixel squares; the scroll bars are as wide
// as the ones the quote tables paint, so every page scrolls alike.
constexpr int kIconSize = 16;
constexpr int kScrollBarSize = 12;

}  // namespace

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXICON:
        case SM_CYICON: return kIconSize;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return kScrollBarSize;
        default: return 0;
    }
}

}  // namespace platform
