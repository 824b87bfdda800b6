// The frame opens the list editors with their commands, and rebuilds its
// layout tabs when the layout editor tells it of a save or a deletion.
#include <gtest/gtest.h>

#include <fstream>

#include "frame/MainFrame.h"
#include "platform/Automation.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "resource/DialogTemplates.h"
#include "resource/ResourceIds.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"
#include "tables/HeadingFields.h"
#include "tables/LayoutSetDlg.h"

using namespace platform;

namespace {

std::vector<std::string> Tabs(CMainFrame& frame) {
    std::vector<std::string> names;
    for (int i = 0; i < frame.TabBar().GetItemCount(); ++i) names.push_back(frame.TabBar().GetItemText(i));
    return names;
}

TEST(ListDialogCommandsTest, TheLayoutEditorsMessageReloadsTheTabsAndTheCommandsOpenTheEditors) {
    TempFolder folder;
    folder.CopyData("default.clr");
    TempFolder::Put(".\\km.cfg", "[交易所]\r\n伦敦石油=IP 01 0\r\n[自定版面]\r\n甲=AA 0\r\n乙=BB 0\r\n[AA]\r\n0=0\r\n");
    auto* frame = OpenTestFrame<CMainFrame>("t");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Tabs(*frame), (std::vector<std::string>{"甲", "乙"}));

    // A key written behind the frame's back shows once the message comes.
    ASSERT_TRUE(WritePrivateProfileString("自定版面", "丙", "CC", ".\\km.cfg"));
    EXPECT_EQ(Tabs(*frame), (std::vector<std::string>{"甲", "乙"}));
    frame->SendMessage(kLayoutsChangedMessage, 0, 0);
    EXPECT_EQ(Tabs(*frame), (std::vector<std::string>{"甲", "乙", "丙"}));

    // Deleting a layout in the editor takes its tab away.
    Automation::OnMessageBox([](const MessageBoxCall&) { return IDYES; });
    Automation::OnDialog(IDD_LAYOUT_SET, [](Dialog& d) {
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_DELETE));
        d.PressEscape();
    });
    EXPECT_TRUE(frame->ExecuteCommand(ID_LAYOUT_SETTINGS));
    EXPECT_EQ(Tabs(*frame), (std::vector<std::string>{"乙", "丙"}));

    int opened = 0;
    for (UINT id : {IDD_MY_STOCK, IDD_BLOCK_STOCK})
        Automation::OnDialog(id, [&opened](Dialog& d) {
            ++opened;
            d.PressEscape();
        });
    EXPECT_TRUE(frame->ExecuteCommand(ID_SET_OWN_LIST));
    EXPECT_TRUE(frame->ExecuteCommand(ID_SET_BLOCKS));
    EXPECT_EQ(opened, 2);
    CloseTestFrame(frame);
    HeadingSets() = HeadingSetList{};
}

}  // namespace
