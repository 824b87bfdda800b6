/*
 * Opens a whole main frame on a minimal km.cfg and checks that this fills the global field table
 * and heading sets, and that the heading command brings up the dialog with the stored set's three
 * fields.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "frame/MainFrame.h"
#include "platform/Automation.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "resource/AppResources.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"
#include "tables/HeadingDlg.h"
#include "tables/HeadingFields.h"

using namespace platform;

namespace {

TEST(HeadingCommandTest, TheFrameBuildsTheFieldTableAndOpensTheHeadingDialog) {
    TempFolder folder;
    folder.CopyData("default.clr");
    std::ofstream(NativePath(".\\km.cfg"), std::ios::binary) << "[抬头]\r\n常用= 1 2 6\r\n";
    // Emptied first, so that the count below can come only from the frame's own setup.
    HeadingFieldTable().RemoveAll();
    auto* frame = OpenTestFrame<CMainFrame>("瀚鸥财讯原油版");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(HeadingFieldTable().GetSize(), kHeadingFieldCount);
    EXPECT_EQ(HeadingSets().names, std::vector<std::string>{"常用"});

    int opened = 0;
    Automation::OnDialog(CHeadingDlg::kTemplateId, [&](Dialog& d) {
        ++opened;
        EXPECT_EQ(d.Item<ListBox>(CHeadingDlg::kSetFields)->GetCount(), 3);
        d.PressEscape();
    });
    EXPECT_TRUE(frame->ExecuteCommand(ID_HEADING_SETTINGS));
    EXPECT_EQ(opened, 1);

    CloseTestFrame(frame);
    // The heading sets are global, so they are emptied here for the tests that follow.
    HeadingSets() = HeadingSetList{};
}

}  // namespace
