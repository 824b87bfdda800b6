// The tab bar follows the active pane through a screen load: the panes a
// screen file builds mark their layout's tab, and activating another pane
// marks its own, or none.
#include <gtest/gtest.h>

#include <fstream>

#include "frame/MainFrame.h"
#include "frame/PageTabCtrl.h"
#include "page/BasePageView.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

class PaneFrame : public CMainFrame {
public:
    using CMainFrame::OnTimer;
};

// One row of three panes: custom layouts 1 and 2 (kind 32882, param 0x8300,
// the layout number in the code field) and a blank page.
const char* const kLayoutScreen =
    "[Pane]\nrow=1\ncol= 3\ncy= 600\ncx0= 300 300 300\nv00=8072 8300 0 1 0\nv01=8072 8300 0 2 0\nv02=90 0 0 0 0\n";

}  // namespace

TEST(LayoutTabMarkTest, PanesOfAScreenLoadMarkTheirLayoutsTab) {
    TempFolder folder;
    for (const char* f : {"default.clr", "km.cfg", "mwClient.ini"}) folder.CopyData(f);
    PaneFrame* frame = OpenTestFrame<PaneFrame>("t");
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(Rect{0, 0, 900, 700});
    std::ofstream(folder.Path() + "/layouts.scr") << kLayoutScreen;
    ASSERT_TRUE(frame->LoadScreenFile(".\\layouts.scr"));
    frame->SetContractTableStamp(1);
    CPageTabCtrl& tabs = frame->TabBar();
    ASSERT_GE(tabs.GetItemCount(), 3);
    std::vector<int> marked;
    for (int i = 0; i < 3; ++i) {
        frame->OnTimer(CMainFrame::kPaneCreationTimer);
        marked.push_back(tabs.GetCurSel());
    }
    EXPECT_EQ(marked, (std::vector<int>{1, 2, -1})) << "each pane marks its tab as it is built";
    frame->SetActiveView(frame->PaneView(0, 0));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    frame->SetActiveView(frame->PaneView(0, 2));
    EXPECT_EQ(tabs.GetCurSel(), -1);
    CloseTestFrame(frame);
}
