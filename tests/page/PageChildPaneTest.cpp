// A page's child window with the first-pane identifier (0xE900) fills the
// page whenever the page changes size; other children stay where they are.
#include <gtest/gtest.h>

#include "page/BasePageView.h"
#include "platform/Application.h"
#include "platform/Messages.h"

using namespace platform;

namespace {

constexpr UINT kFirstPaneId = 0xE900;

}  // namespace

// The second child, with identifier 7, is the control case: it must keep its rectangle while the
// pane follows the page.
TEST(PageChildPaneTest, TheFirstPaneChildFillsThePageOnEveryResize) {
    Wnd top;
    ASSERT_TRUE(top.Create(nullptr, Rect{0, 0, 800, 600}, WS_POPUP | WS_VISIBLE));
    auto* page = new CBasePageView;
    ASSERT_TRUE(page->Create(&top, Rect{0, 0, 300, 200}, WS_CHILD | WS_VISIBLE));
    page->OnInitialUpdate();
    Wnd pane, other;
    ASSERT_TRUE(pane.Create(page, Rect{5, 5, 20, 20}, WS_CHILD | WS_VISIBLE, kFirstPaneId));
    ASSERT_TRUE(other.Create(page, Rect{30, 30, 60, 50}, WS_CHILD | WS_VISIBLE, 7));
    // The second size is narrower but taller than the first, so the pane has to shrink as well as
    // grow.
    for (const Size size : {Size{420, 260}, Size{310, 380}}) {
        page->MoveWindow(Rect{0, 0, size.cx, size.cy});
        // Pending events are run before the rectangles are read, so a resize delivered through the
        // queue has taken effect.
        Application::ProcessPendingEvents();
        // Window rectangles are in screen coordinates, so they are converted in place to the
        // page's own before the comparison.
        Rect shown = pane.GetWindowRect();
        page->ScreenToClient(shown);
        EXPECT_EQ(shown, (Rect{0, 0, size.cx, size.cy}));
        Rect kept = other.GetWindowRect();
        page->ScreenToClient(kept);
        EXPECT_EQ(kept, (Rect{30, 30, 60, 50}));
    }
    pane.DestroyWindow();
    other.DestroyWindow();
    page->DestroyWindow();
}
