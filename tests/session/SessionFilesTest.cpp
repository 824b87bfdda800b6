// The files the session writes whole (the server list of km.cfg, a notice's
// text file, the cached contract list) survive a kill at any step of the
// write, and a write that fails is told, never taken for done.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "platform/FrameWnd.h"
#include "platform/Profile.h"
#include "resource/DialogTemplates.h"
#include "session/ByteWriter.h"
#include "session/ContractTables.h"
#include "session/NoticeInputDlg.h"
#include "session/ServerAddrDlg.h"
#include "support/KilledSave.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// Keeps what the dialogs put on the message pane.
class MessageFrame : public FrameWnd {
public:
    std::vector<std::string> messages;
    void SetMessageText(const std::string& text) override { messages.push_back(text); }
};

// Runs the dialogs without a user: each message box is recorded and answered with OK, so none
// waits for a click. The tests reach the same folder both as "." and as folder_.
class SessionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Automation::SetEnabled(true);
        Automation::OnMessageBox([this](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return IDOK;
        });
    }
    void TearDown() override {
        // The handler set in SetUp captures this, so it has to go while the fixture still exists.
        Automation::Reset();
        Automation::SetEnabled(false);
    }
    // Adds an entry and confirms the list with Enter.
    static void ConfirmServers() {
        // The handler stays registered, so one call serves several dialogs in a row, as the loop
        // over the killed saves needs.
        Automation::OnDialog(IDD_SERVER_ADDRESS, [](Dialog& d) {
            d.SetDlgItemText(IDC_SERVER_NAME, "丙站");
            d.SetDlgItemText(IDC_SERVER_ADDRESS, "3.3.3.3");
            d.ClickButton(IDC_SERVER_ADD);
            d.PressEnter();
        });
    }

    std::vector<std::string> boxes;
    // Must stay declared before folder_, which is initialised from it; members are built in
    // declaration order.
    TempFolder temp_;
    const std::string folder_ = temp_.Path();
};

// The sections around [Servers] are there to show that saving the list carries them over
// unchanged.
const std::string kOldSettings =
    "[Users]\r\nUID=demo\r\n[Servers]\r\nNum=2\r\nAddr00=甲站 1.1.1.1\r\nAddr01=乙站 2.2.2.2\r\nCurServer=1\r\n"
    "[Setup]\r\nk=1\r\n";
// The added entry goes to the front, so the old ones move down by one and CurServer goes from 1 to
// 2, still pointing at 乙站. The comparison is byte for byte, so the spelling NUM counts too.
const std::string kNewSettings =
    "[Users]\r\nUID=demo\r\n[Servers]\r\nNUM=3\r\nAddr00=丙站 3.3.3.3\r\nAddr01=甲站 1.1.1.1\r\nAddr02=乙站 2.2.2.2\r\n"
    "CurServer=2\r\n[Setup]\r\nk=1\r\n";

TEST_F(SessionFilesTest, AKilledServerListSaveLeavesTheOldListOrTheNewOne) {
    TempFolder::Put("km.cfg", kOldSettings);
    ConfirmServers();
    {
        // An undisturbed save first proves that kNewSettings is what a completed write yields; the
        // loop below relies on that.
        CServerAddrDlg servers(nullptr);
        ASSERT_EQ(servers.DoModal(), IDOK);
    }
    ASSERT_EQ(TempFolder::Contents("km.cfg"), kNewSettings);
    for (const auto& c : killed_save::kSteps) {
        SCOPED_TRACE(int(c.step));
        // An earlier step may have left the new list in place, so each round starts from the old
        // one again.
        TempFolder::Put("km.cfg", kOldSettings);
        const auto end = killed_save::Run(c.step, [] {
            CServerAddrDlg servers(nullptr);
            return servers.DoModal() == IDOK;
        });
        // Had the run ended in another way, the contents below would say nothing about a kill, so
        // the test stops here.
        ASSERT_EQ(end, killed_save::End::Killed);
        EXPECT_EQ(TempFolder::Contents("km.cfg"), c.newContent ? kNewSettings : kOldSettings);
        EXPECT_EQ(killed_save::Temporaries(folder_).size(), c.leftover ? 1u : 0u);
        // The leftover is aged before the sweep, and the sweep must report just what this step
        // left. With the temporaries gone, the next round counts from zero.
        killed_save::AgeTemporaries(folder_);
        EXPECT_EQ(RemoveLeftoverTemporaries("."), c.leftover ? 1 : 0);
    }
}

TEST_F(SessionFilesTest, TheServerListReadsOnlyTheEntriesThatExist) {
    // Num is the largest signed 32-bit value while only two entries exist, so the list has to end
    // at the first missing entry and not at the stored count.
    TempFolder::Put("km.cfg", "[Servers]\r\nNum=2147483647\r\nAddr00=a 1\r\nAddr01=b 2\r\nCurServer=1\r\n");
    std::vector<std::string> shown;
    Automation::OnDialog(IDD_SERVER_ADDRESS, [&](Dialog& d) {
        auto* list = d.Item<ListBox>(IDC_SERVER_LIST);
        for (int i = 0; i < list->GetCount(); ++i) shown.push_back(list->GetText(i));
        d.PressEscape();
    });
    CServerAddrDlg servers(nullptr);
    EXPECT_EQ(servers.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"a 1", "b 2"}));
}

TEST_F(SessionFilesTest, AServerListThatCannotBeWrittenIsToldOnTheMessagePane) {
    // A km.cfg that exists but cannot be read is never replaced.
    ASSERT_TRUE(MakeFolders("km.cfg"));
    MessageFrame frame;
    ASSERT_TRUE(frame.LoadFrame(0, "test"));
    ConfirmServers();
    CServerAddrDlg servers(&frame);
    // The dialog still closes with IDOK; the failure shows only in the text sent to the parent
    // frame, not in the result.
    EXPECT_EQ(servers.DoModal(), IDOK);
    EXPECT_EQ(frame.messages, std::vector<std::string>{"服务器地址保存失败!"});
    EXPECT_TRUE(FolderExists("km.cfg"));
    frame.DestroyWindow();
}

TEST_F(SessionFilesTest, ANoticeFileIsReplacedWholeOrToldItCouldNotBe) {
    // The old text is far longer than the new one, so writing over it without cutting the file
    // would leave a tail of o's.
    TempFolder::Put("notice.txt", std::string(300, 'o'));
    // The first save gets an existing file, the second a path whose folder does not exist. A third
    // file dialog would make at() throw.
    std::vector<std::string> answers = {folder_ + "/notice.txt", folder_ + "/no/such/notice.txt"};
    std::size_t next = 0;
    Automation::OnFileDialog([&](const FileDialogCall&) { return std::optional<std::string>(answers.at(next++)); });
    Automation::OnDialog(IDD_NOTICE_INPUT, [](Dialog& d) {
        d.SetDlgItemText(IDC_NOTICE_TEXT, "通知");
        d.ClickButton(IDC_NOTICE_SAVE);
        d.ClickButton(IDC_NOTICE_SAVE);
        d.PressEscape();
    });
    // Taken before the save, since a new file put in place of the old one could bring permissions
    // of its own.
    const auto mode = std::filesystem::status(folder_ + "/notice.txt").permissions();
    CNoticeInputDlg notice(nullptr);
    notice.DoModal();
    EXPECT_EQ(TempFolder::Contents("notice.txt"), "通知");
    EXPECT_EQ(std::filesystem::status(folder_ + "/notice.txt").permissions(), mode);
    EXPECT_EQ(boxes, std::vector<std::string>{" 文 件 不 能 打 开 !"});

    for (const auto& c : killed_save::kSteps) {
        SCOPED_TRACE(int(c.step));
        TempFolder::Put("notice.txt", std::string(300, 'o'));
        next = 0;
        const auto end = killed_save::Run(c.step, [] {
            CNoticeInputDlg dialog(nullptr);
            dialog.DoModal();
            return true;
        });
        ASSERT_EQ(end, killed_save::End::Killed);
        EXPECT_EQ(TempFolder::Contents("notice.txt"), c.newContent ? "通知" : std::string(300, 'o'));
        EXPECT_EQ(killed_save::Temporaries(folder_).size(), c.leftover ? 1u : 0u);
        killed_save::AgeTemporaries(folder_);
        RemoveLeftoverTemporaries(".");
    }
}

// Text fields are padded with spaces, not ended by a zero. The code may have at most six
// characters, because the copy takes its length from the argument.
CODERECORD Contract(const char* code) {
    CODERECORD r;
    r.market = 0x31;
    std::memset(r.code, ' ', 6);
    std::memcpy(r.code, code, std::strlen(code));
    std::memset(r.shortName, ' ', 8);
    std::memset(r.name, ' ', 16);
    std::memcpy(r.abbreviation, "CL  ", 4);
    return r;
}

// Builds a contract list message: the head, the stamp, a 16-bit record count, a zero 16-bit field,
// then the records. The count limits a list to 32767 records.
std::vector<std::uint8_t> ContractList(std::int32_t stamp, const std::vector<CODERECORD>& records) {
    ByteWriter out;
    out.Record(REPLYHEAD{0x8100}).I32(stamp).I16(std::int16_t(records.size())).I16(0);
    for (const auto& r : records) out.Record(r);
    return out.Take();
}

TEST_F(SessionFilesTest, AKilledContractListSaveLeavesTheOldListOrTheNewOne) {
    const std::string path = folder_ + "/kmcode.dat";
    CContractTables old;
    // Three old records against one new record make the two files differ in length as well as in
    // content.
    ASSERT_EQ(old.LoadContractList(ContractList(111, {Contract("CL0612"), Contract("CL0701"), Contract("HO0701")})),
              CContractTables::ListResult::Replaced);
    ASSERT_TRUE(old.SaveKmCode(path));
    const std::string oldBytes = TempFolder::Contents("kmcode.dat");
    CContractTables tables;
    ASSERT_EQ(tables.LoadContractList(ContractList(222, {Contract("XX0101")})), CContractTables::ListResult::Replaced);
    ASSERT_TRUE(tables.SaveKmCode(path));
    const std::string newBytes = TempFolder::Contents("kmcode.dat");
    // Head, one record, the stamp 222, the record's reference price.
    ASSERT_EQ(newBytes.size(), 8 + kKmCodeRecordSize + 4 + 4);
    // The record count 1, low byte first. The length 4 is given because the string would otherwise
    // end at the first zero byte.
    ASSERT_EQ(newBytes.substr(0, 4), std::string("\1\0\0\0", 4));
    ASSERT_EQ(newBytes.substr(8 + kKmCodeRecordSize, 4), std::string("\xDE\0\0\0", 4));

    for (const auto& c : killed_save::kSteps) {
        SCOPED_TRACE(int(c.step));
        TempFolder::Put("kmcode.dat", oldBytes);
        ASSERT_EQ(killed_save::Run(c.step, [&] { return tables.SaveKmCode(path); }), killed_save::End::Killed);
        EXPECT_EQ(TempFolder::Contents("kmcode.dat"), c.newContent ? newBytes : oldBytes);
        const auto leftovers = killed_save::Temporaries(folder_);
        ASSERT_EQ(leftovers.size(), c.leftover ? 1u : 0u);
        // Each write has a temporary of its own, never a fixed name another
        // terminal in this folder could be writing at the same time.
        if (c.leftover) {
            EXPECT_NE(leftovers[0], "kmcode.dat.tmp");
        }
        killed_save::AgeTemporaries(folder_);
        EXPECT_EQ(RemoveLeftoverTemporaries("."), c.leftover ? 1 : 0);
    }
    EXPECT_FALSE(FileExists("kmcode.dat.tmp"));
}

}  // namespace
