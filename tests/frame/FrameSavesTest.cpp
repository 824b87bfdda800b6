// The frame's own saves (screens, colour schemes, the cached contract list)
// survive a kill at any step, and a save that fails is told.
#include <gtest/gtest.h>

#include <fstream>

#include "frame/MainFrame.h"
#include "frame/PaneTable.h"
#include "frame/ScreenFile.h"
#include "page/BasePageView.h"
#include "platform/AtomicFile.h"
#include "platform/Automation.h"
#include "platform/Profile.h"
#include "resource/ResourceIds.h"
#include "session/ByteWriter.h"
#include "session/WireRecords.h"
#include "support/FrameTestSupport.h"
#include "support/KilledSave.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// Makes the timer handler callable, so a test can create panes at once instead of waiting for real
// timer messages.
class SaveFrame : public CMainFrame {
public:
    using CMainFrame::OnTimer;
};

// Passes a record's field by value: the EXPECT macros take their arguments by reference, and this
// gives them a plain int instead of a reference into the record.
int Field(int value) { return value; }

// Binary mode keeps line ends exactly as written, which the byte comparisons need. The stream is a
// temporary, so the file is closed before the function returns.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class FrameSavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"default.clr", "km.cfg", "mwClient.ini"}) folder.CopyData(f);
        frame = OpenTestFrame<SaveFrame>("test");
        ASSERT_NE(frame, nullptr);
        // A fixed size gives the size limits tested below a known frame to work against.
        frame->MoveWindow(Rect{0, 0, 900, 700});
    }
    void TearDown() override { CloseTestFrame(frame); }
    // Writes under the temporary folder's full path but loads by a relative one, so it needs that
    // folder to be the current directory.
    bool Load(const std::string& text) {
        WriteFile(folder.Path() + "/in.scr", text);
        return frame->LoadScreenFile(".\\in.scr");
    }

    TempFolder folder;
    SaveFrame* frame = nullptr;
};

TEST_F(FrameSavesTest, AKilledSaveLeavesTheOldScreenOrTheNewOne) {
    ASSERT_TRUE(Load("[Pane]\nrow=2\ncol= 2 1\ncy= 200 150\ncx0= 300 200\nv00=72 0 0 0 0\nv01=63 4 1 34333231 3635\n"));
    frame->SetContractTableStamp(1);
    // The timer handler is called by hand three times, as many as the panes in the layout: two in
    // the first row and one in the second.
    for (int i = 0; i < 3; ++i) frame->OnTimer(CMainFrame::kPaneCreationTimer);
    // The old file has a foreign section and a different layout, so a save that loses the section
    // or mixes the two layouts shows up in the comparison.
    const std::string old = "[Mine]\r\nnote=kept\r\n[Pane]\r\nrow=1\r\ncol= 1\r\ncy= 100\r\nv00=90 0 0 0 0\r\n";
    WriteFile(folder.Path() + "/saved.scr", old);
    ASSERT_TRUE(frame->SaveScreenFile(".\\saved.scr"));
    const std::string saved = TempFolder::Contents("saved.scr");
    // Searching backwards from position 0 is a prefix test. The foreign section must survive and
    // the pane section be replaced; the prefix ends at cy= and leaves the heights unchecked.
    ASSERT_EQ(saved.rfind("[Mine]\r\nnote=kept\r\n[Pane]\r\nrow=2\r\ncol= 2 1\r\ncy=", 0), 0u) << saved;

    for (const auto& c : killed_save::kSteps) {
        SCOPED_TRACE(int(c.step));
        // Each step starts from the old file again; otherwise new content left by one step could
        // hide a loss in the next.
        WriteFile(folder.Path() + "/saved.scr", old);
        ASSERT_EQ(killed_save::Run(c.step, [this] { return frame->SaveScreenFile(".\\saved.scr"); }),
                  killed_save::End::Killed);
        // After a kill the file is wholly old or wholly new, as the step table says, compared with
        // the uninterrupted save made above.
        EXPECT_EQ(TempFolder::Contents("saved.scr"), c.newContent ? saved : old);
        EXPECT_EQ(killed_save::Temporaries(folder.Path()).size(), c.leftover ? 1u : 0u);
        // Temporaries are made to look old before the cleanup runs, which must then leave none
        // behind.
        killed_save::AgeTemporaries(folder.Path());
        RemoveLeftoverTemporaries(".");
        EXPECT_TRUE(killed_save::Temporaries(folder.Path()).empty());
    }
}

TEST_F(FrameSavesTest, AFailedSaveIsReported) {
    std::vector<std::string> shown;
    Automation::OnMessageBox([&](const MessageBoxCall& call) {
        shown.push_back(call.text);
        return IDOK;
    });
    // The folder does not exist, so the save returns false and shows exactly one message box.
    EXPECT_FALSE(frame->SaveScreenFile(".\\missing\\saved.scr"));
    EXPECT_EQ(shown, std::vector<std::string>{"屏幕文 件生成失败!"});
}

TEST_F(FrameSavesTest, AFailedColourSaveShowsOnTheMessagePane) {
    frame->StatusBar().SetPaneText(0, "");
    Automation::OnFileDialog([](const FileDialogCall&) -> std::optional<std::string> { return "missing/mine.clr"; });
    // The command counts as handled even when the save fails; the failure shows in the text of
    // pane 0.
    ASSERT_TRUE(frame->ExecuteCommand(ID_COLOR_SAVE));
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "颜色文件保存失败!");
    // Emptied again so that the earlier failure text cannot be taken for the result of the second,
    // successful save.
    frame->StatusBar().SetPaneText(0, "");
    Automation::OnFileDialog([](const FileDialogCall&) -> std::optional<std::string> { return "mine.clr"; });
    ASSERT_TRUE(frame->ExecuteCommand(ID_COLOR_SAVE));
    EXPECT_TRUE(FileExists("mine.clr"));
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "");
}

TEST_F(FrameSavesTest, AContractListThatCannotBeCachedShowsOnTheMessagePane) {
    ByteWriter list;
    CODERECORD record;
    std::memcpy(record.code, "CL0701", 6);
    // The first 16-bit number is the record count and has to match the single record appended
    // after it.
    list.Record(REPLYHEAD{0x8100}).I32(4321).I16(1).I16(0).Record(record);
    const std::vector<std::uint8_t> payload = list.Take();
    // A folder in the file's place: the rename over it fails.
    ASSERT_TRUE(MakeFolders("kmcode.dat"));
    frame->StatusBar().SetPaneText(0, "");
    frame->DispatchPayload(payload);
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "代码表保存失败!");
    EXPECT_TRUE(FolderExists("kmcode.dat"));
    // The failed rename must leave the folder in place and also remove the temporary file it was
    // to move there.
    EXPECT_TRUE(killed_save::Temporaries(folder.Path()).empty());
}

TEST_F(FrameSavesTest, SizesAreKeptWithinTheFrame) {
    const Rect client = frame->GetClientRect();
    ASSERT_GT(client.Height(), 0);
    // Each size is far beyond a frame 900 wide and 700 high, so the panes and the splitters' own
    // row and column values must both be cut down.
    ASSERT_TRUE(Load("[Pane]\nrow=2\ncol= 2 1\ncy= 900000 1000000\ncx0= 1000000 40000\n"));
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}}) {
        SCOPED_TRACE(r * 10 + c);
        CBasePageView* pane = frame->PaneView(r, c);
        ASSERT_NE(pane, nullptr);
        const Rect rect = pane->GetWindowRect();
        EXPECT_LE(rect.Width(), client.Width());
        EXPECT_LE(rect.Height(), client.Height());
    }
    int current = 0, minimum = 0;
    frame->OuterSplitter()->GetRowInfo(0, current, minimum);
    EXPECT_LE(current, client.Height());
    frame->RowSplitter(0)->GetColumnInfo(0, current, minimum);
    EXPECT_LE(current, client.Width());
}

TEST_F(FrameSavesTest, PaneValuesOutOfRangeAreRefused) {
    PAGEPARAM before;
    before.kind = 0x72;
    before.market = 7;
    // The cells are static, so they are given recognisable values first; a refused pane line must
    // leave them as they were.
    CMainFrame::ScreenCell(0, 0) = before;
    CMainFrame::ScreenCell(0, 1) = before;
    // The file as a whole still loads. Market 100 is hexadecimal, 256, one more than a byte holds;
    // the code tail 10000 is 65536, one more than 16 bits hold.
    ASSERT_TRUE(Load("[Pane]\nrow=1\ncol= 2\ncy= 100\ncx0= 100 100\nv00=63 0 100 0 0\nv01=63 0 1 31 10000\n"));
    EXPECT_EQ(Field(CMainFrame::ScreenCell(0, 0).kind), 0x72);
    EXPECT_EQ(Field(CMainFrame::ScreenCell(0, 0).market), 7);
    EXPECT_EQ(Field(CMainFrame::ScreenCell(0, 1).kind), 0x72);
    // Static cells outlive the frame, so they are emptied for the tests that follow.
    CMainFrame::ScreenCell(0, 0) = CMainFrame::ScreenCell(0, 1) = PAGEPARAM{};
}

TEST(ScreenPaneText, ParsesFiveHexNumbersThatFitTheirFields) {
    struct Case {
        const char* text;
        bool taken;
    } cases[] = {
        {"63 4 1 34333231 3635", true},
        {"ffffffff ffffffff ff ffffffff ffff", true},
        {"  63\t4 1 0 0  ", true},
        {"63 4 100 0 0", false},         // market beyond a byte
        {"63 4 1 0 10000", false},       // code tail beyond 16 bits
        {"100000000 0 0 0 0", false},    // kind beyond 32 bits
        {"63 4 1 0", false},
        {"63 4 1 0 0 0", false},
        {"-1 4 1 0 0", false},
        {"0x63 4 1 0 0", false},
        {"63 4 1 0 0x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseScreenPane(c.text).has_value(), c.taken) << c.text;
    // The last two numbers hold the code with its low byte first: 34333231 gives 31 32 33 34,
    // "1234", and 3635 gives 35 36, "56".
    const auto page = ParseScreenPane("63 4 1 34333231 3635");
    ASSERT_TRUE(page);
    EXPECT_EQ(Field(page->kind), 0x63);
    EXPECT_EQ(Field(page->param), 4);
    EXPECT_EQ(Field(page->market), 1);
    EXPECT_EQ(std::string(page->code, 6), "123456");
    const auto all = ParseScreenPane("ffffffff 80000000 ff 0 0");
    ASSERT_TRUE(all);
    // Kind and param take all 32 bits and are then read as signed, so ffffffff becomes -1 and
    // 80000000 the smallest integer.
    EXPECT_EQ(Field(all->kind), -1);
    EXPECT_EQ(Field(all->param), INT32_MIN);
}

}  // namespace
