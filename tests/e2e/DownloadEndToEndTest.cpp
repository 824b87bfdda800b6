// The after-hours download end to end: the settings dialog's request bytes,
// the transfer from the in-process server into the external tree, the
// pending request after a login, a dropped connection, and packages that lie.
#include <filesystem>

#include "SessionFixture.h"
#include "download/DownloadPanels.h"
#include "download/DownloadRecords.h"
#include "download/DownloadSetDlg.h"
#include "download/DownloadTemplates.h"
#include "download/DownloadTransfer.h"
#include "download/ExternalRecords.h"
#include "download/ExternalTree.h"
#include "download/TransferProgressDlg.h"
#include "platform/HtmlView.h"
#include "session/ByteWriter.h"
#include "support/Keys.h"
#include "support/UserFolders.h"

using namespace platform;

namespace {

// Tests here share one layout: the tree lies under the test folder's tree/, where Exists looks,
// and the saved packages in phtemp beside it. Some tests go through the settings dialog and a
// running server. Others hand payloads straight to the frame and need no server at all.
class DownloadEndToEnd : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The tree root has to be in the profile before a test body starts a download. The
        // trailing slash belongs to the value.
        WriteProfileString("System", "DizeVazuPath", folder.Path() + "/tree/");
    }
    void TearDown() override {
        // Handlers installed by the tests capture locals of the test body by reference, and those
        // are gone by now. Dropping the handlers first keeps a dialog raised during the base
        // teardown from reaching them.
        Automation::Reset();
        SessionTest::TearDown();
    }
    // Answers the settings dialog: `choose` sets the panels, then OK.
    void Choose(std::function<void(CDownloadSetDlg&)> choose) {
        // The handler only runs later, when OnDownloadData opens the dialog, so `choose` is
        // captured by value and outlives this call.
        Automation::OnDialog(IDD_DOWNLOAD_SET, [choose](Dialog& d) {
            auto& dialog = dynamic_cast<CDownloadSetDlg&>(d);
            choose(dialog);
            dialog.ClickButton(IDOK);
        });
    }
    // Picks the download requests out of `recorded` by their first two bytes, FF DF, since a test
    // may record other types as well. Returning copies made under the lock lets callers compare
    // them without holding it.
    std::vector<Bytes> DownloadRequests() {
        std::lock_guard lock(recordedMutex);
        std::vector<Bytes> out;
        for (const Bytes& r : recorded)
            if (r.size() >= 2 && r[0] == 0xFF && r[1] == 0xDF) out.push_back(r);
        return out;
    }
    bool Exists(const std::string& relative) { return std::filesystem::exists(folder.Path() + "/tree/" + relative); }

    UserFolders user;
};

// Turns two hex digits at a time into a byte, so "ffdf 0040" gives FF DF 00 40. Spaces may stand
// between bytes but not inside one, and a single digit left at the end is dropped.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

struct ChoiceCase {
    const char* name;
    std::function<void(CDownloadSetDlg&)> choose;
    std::string expected;  // hex; empty: no request
};

// Runs each choice through the real dialog and compares the whole first request with the expected
// bytes. After FF DF, 00 40 and four zeros comes a two-byte part count. Each part then holds its
// kind, a from and a to date, a key count and keys of seven bytes. Numbers are little-endian: 51
// 29 35 01 is 0x01352951, or 20261201.
TEST_F(DownloadEndToEnd, RequestBytesForPanelChoices) {
    StartServer();
    RecordRequests({kDownloadType});
    ASSERT_TRUE(LogIn());
    const std::vector<ChoiceCase> cases = {
        {"nothing", [](CDownloadSetDlg&) {}, ""},
        {"only broker 1", [](CDownloadSetDlg& d) { d.DayPanel().ClickButton(IDC_BROKER1); },
         "ffdf 0040 00000000 0100  0403 00000000 00000000 0100 00000000000000"},
        {"day bars and both news",
         [](CDownloadSetDlg& d) {
             // This choice makes three parts, hence the count 03 00. The day bars carry the two
             // dates and eight market keys, while each news part has zero dates and a single
             // all-zero key.
             d.DayPanel().ClickButton(IDC_DAY_BARS);
             d.DayPanel().SetDates("2026/12/01", "2026/12/18");
             d.DayPanel().ClickButton(IDC_SH_NEWS);
             d.DayPanel().ClickButton(IDC_SZ_NEWS);
         },
         "ffdf 0040 00000000 0300"
         " 1001 51293501 62293501 0800 10000000000000 11000000000000 12000000000000 13000000000000"
         " 20000000000000 21000000000000 22000000000000 23000000000000"
         " 0103 00000000 00000000 0100 00000000000000"
         " 0203 00000000 00000000 0100 00000000000000"},
        {"five-minute Shanghai A and a listed contract",
         [](CDownloadSetDlg& d) {
             d.ShowPanel(IDC_TAB_FIVE_MINUTE);
             CDownloadKindDlg& kind = d.KindPanel(0);
             // The same day at both ends is a valid range and appears twice in the request as 62
             // 29 35 01, which is 20261218.
             kind.SetDates("2026/12/18", "2026/12/18");
             // The market button gives the first key, 11 followed by six zeros. The next button,
             // 1032, switches on the listed contracts, whose keys come after it.
             kind.ClickButton(1036);
             kind.ClickButton(1032);
             // An entry is the code, a tab and the name. Only a key is sent: 11 36 30 30 30 30 31
             // is market 0x11 and "600001", and the name stays out of the request.
             kind.AddEntry("600001\t名字");
         },
         "ffdf 0040 00000000 0100 3001 62293501 62293501 0200 11000000000000 11363030303031"},
        {"listed check with an empty list", [](CDownloadSetDlg& d) { d.KindPanel(1).ClickButton(1032); }, ""},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(recordedMutex);
            // The previous case's request would otherwise satisfy the wait below at once and be
            // compared with the wrong bytes.
            recorded.clear();
        }
        // OK saves the choices, so without removing both sections the next dialog would open with
        // the last case's switches set, and a click would turn a set one off.
        WritePrivateProfileString("下载设置", std::nullopt, std::nullopt, ".\\km.cfg");
        WritePrivateProfileString("五分钟设置", std::nullopt, std::nullopt, ".\\km.cfg");
        Choose(c.choose);
        frame->OnDownloadData();
        if (c.expected.empty()) {
            // There is no event to wait for when nothing should be sent. The predicate never
            // holds, so the loop simply runs for 0.3 seconds and gives an unwanted request time to
            // reach the server.
            PumpUntil([] { return false; }, 0.3);
            EXPECT_TRUE(DownloadRequests().empty());
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !DownloadRequests().empty(); }));
            EXPECT_EQ(DownloadRequests().front(), Hex(c.expected));
        }
        // Let the transfer the server sends run out before the next case.
        PumpUntil([&] { return !frame->Download()->Busy(); }, 20);
    }
}

// Follows the switches through the settings file: OK writes them as comma-separated fields, one
// key for each panel, and a second dialog must show the same text before anything is clicked.
TEST_F(DownloadEndToEnd, TheSettingsComeBackWhenTheDialogOpensAgain) {
    StartServer();
    ASSERT_TRUE(LogIn());
    Choose([](CDownloadSetDlg& d) {
        // Three clicks on a panel with nothing saved leave three ones among the nine fields of
        // page4.
        for (UINT id : {1025u, 1030u, 1032u}) d.KindPanel(2).ClickButton(id);
        d.DayPanel().ClickButton(IDC_BROKER2);
    });
    frame->OnDownloadData();
    EXPECT_EQ(GetPrivateProfileString("下载设置", "page4", "", ".\\km.cfg"), "0,1,0,0,0,0,0,1,1");
    EXPECT_EQ(GetPrivateProfileString("下载设置", "page1", "", ".\\km.cfg"), "0,0,0,0,1");
    // The download command is off while a transfer is busy, so the first one has to end before the
    // dialog is opened again.
    PumpUntil([&] { return !frame->Download()->Busy(); }, 20);
    std::string page4;
    Automation::OnDialog(IDD_DOWNLOAD_SET, [&](Dialog& d) {
        // The switches are read as the dialog opens, and Cancel then closes it without starting a
        // second transfer.
        page4 = dynamic_cast<CDownloadSetDlg&>(d).KindPanel(2).SwitchesText();
        d.ClickButton(IDCANCEL);
    });
    frame->OnDownloadData();
    EXPECT_EQ(page4, "0,1,0,0,0,0,0,1,1");
}

// Takes five kinds of data through one transfer, from the dialog to the converted files, and
// checks what is left behind: no packages in phtemp and, with AutoCut on, no session.
TEST_F(DownloadEndToEnd, TransferWritesTheTreeAndAutoCutDisconnects) {
    WritePrivateProfileString("System", "AutoCut", "1", ".\\mwClient.ini");
    StartServer();
    ASSERT_TRUE(LogIn());
    // Half an hour of trading, so today's minutes have bars and history.
    for (int i = 0; i < 30; ++i) {
        // Thirty steps of 60 seconds make the half hour. Pumping briefly after each step lets the
        // client handle what the server sends for that minute.
        server->GetClock().Advance(60);
        PumpUntil([] { return false; }, 0.02);
    }
    Choose([](CDownloadSetDlg& d) {
        d.DayPanel().ClickButton(IDC_SH_NEWS);
        d.DayPanel().ClickButton(IDC_BROKER2);
        CDownloadKindDlg& five = d.KindPanel(0);
        five.SetDates("2026/12/18", "2026/12/18");
        five.ClickButton(1032);
        five.AddEntry("600001\t名字");
        // The code is padded to six characters in the entry, but the file it ends up in is named
        // without the padding, 0001.nmn.
        five.AddEntry("0001  \t深名");
        CDownloadKindDlg& tend = d.KindPanel(1);
        tend.SetDates("2026/12/18", "2026/12/18");
        tend.ClickButton(1032);
        tend.AddEntry("600002\t名字");
        CDownloadKindDlg& info = d.KindPanel(2);
        info.ClickButton(1032);
        info.AddEntry("600003\t名字");
    });
    // The day bars of two contracts, asked for by key as the server allows.
    frame->OnDownloadData();
    EXPECT_TRUE(frame->Download()->PackageFolder().ends_with("/phtemp/"));
    // Five parts were chosen, so at least five packages must be saved. The count also keeps the
    // wait from ending before the transfer has begun, when the frame may not be busy yet.
    ASSERT_TRUE(PumpUntil([&] { return frame->Download()->SavedPackages() >= 5 && !frame->Download()->Busy(); }, 30));
    EXPECT_TRUE(Exists("dat/shnews.txt"));
    EXPECT_TRUE(Exists("data/qsinfo/qsxx2.txt"));
    EXPECT_TRUE(Exists("data/shase/base/600003.txt"));
    EXPECT_TRUE(Exists("data/shase/min/600001.nmn"));
    EXPECT_TRUE(Exists("data/sznse/min/0001.nmn"));
    EXPECT_TRUE(Exists("data/shase/tend/600002.ten"));
    // The file is a plain run of EXTBAR records without a header, so its size must divide evenly.
    EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/tree/data/shase/min/600001.nmn") % sizeof(EXTBAR), 0u);
    EXPECT_NE(TempFolder::Contents(folder.Path() + "/tree/dat/shnews.txt").find("上海证券交易所"), std::string::npos);
    // Packages are only an intermediate stage: conversion removes each one from the folder once it
    // is done with it.
    EXPECT_TRUE(ListDirectory(".\\phtemp\\*.*").empty());
    EXPECT_FALSE(frame->LoggedIn());
}

// Builds the request with DownloadParts instead of the dialog, using one key for a whole market,
// and reads the first and last record of one resulting day file.
TEST_F(DownloadEndToEnd, DayBarsOfAWholeMarketReachTheTree) {
    StartServer();
    ASSERT_TRUE(LogIn());
    DownloadParts parts;
    parts.AddKeys(kDayBarKind, 20261201, 20261218, {MarketKey(0x10)});
    // The dialog is not involved here, so the package folder has to be made ready by hand before
    // the request goes out.
    frame->Download()->PreparePackageFolder();
    frame->StartDownload(parts.Request());
    ASSERT_TRUE(PumpUntil([&] { return frame->Download()->SavedPackages() > 0 && !frame->Download()->Busy(); }, 60));
    const auto bytes = TempFolder::Contents(folder.Path() + "/tree/data/shase/day/000001.day");
    // An empty file would pass the size check below, and the offset of the last record would then
    // wrap around. This assertion has to come first.
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(bytes.size() % sizeof(EXTBAR), 0u);
    EXTBAR first, last;
    // The bytes come from a string, so they are copied into real EXTBAR objects rather than read
    // through a cast pointer.
    std::memcpy(&first, bytes.data(), sizeof first);
    std::memcpy(&last, bytes.data() + bytes.size() - sizeof last, sizeof last);
    EXPECT_EQ(first.date, 20261201);
    // The range may end on a day without a bar, so the last date is only bounded, while the first
    // must be exactly the day asked for.
    EXPECT_LE(last.date, 20261218);
    EXPECT_GT(first.close, 0);
}

// LogIn is not called: the command itself has to bring the login about, hold the request meanwhile
// and send it once the session's opening requests are out.
TEST_F(DownloadEndToEnd, APendingRequestGoesAfterTheSessionData) {
    StartServer();
    // The same-day form of the initial data request is recorded too, so it would show up in the
    // order below if the client chose it.
    RecordRequests({qs::kServerBlock, qs::kInitialData, qs::kInitialDataSameDay, qs::kContractList, kDownloadType});
    Choose([](CDownloadSetDlg& d) { d.DayPanel().ClickButton(IDC_BROKER1); });
    frame->OnDownloadData();
    ASSERT_TRUE(PumpUntil([&] { return DownloadRequests().size() == 1; }));
    const std::vector<std::uint16_t> types = RecordedTypes();
    EXPECT_EQ(types, (std::vector<std::uint16_t>{qs::kServerBlock, qs::kInitialData, qs::kContractList, kDownloadType}));
    // A request left pending after it was sent could go out again with a later login.
    EXPECT_TRUE(frame->PendingRequest().empty());
    // Sent as built: bytes 6 to 11 keep the part count and the first kind.
    EXPECT_EQ(DownloadRequests().front(), Hex("ffdf 0040 00000000 0100 0403 00000000 00000000 0100 00000000000000"));
}

// Builds a 12-byte header: type at 0, kind at 2, zeros at 4 and a 32-bit value at 8, which is the
// total size in a 0x8B00 packet. The tail starts at byte 12.
Bytes Packet(std::uint16_t kind, std::initializer_list<std::uint8_t> tail = {}, std::uint32_t at8 = 0) {
    ByteWriter w;
    w.U16(kDownloadType).U16(kind).Zeros(4).U32(at8);
    Bytes out = w.Take();
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Opens a transfer by hand, saves one package and then loses the server before the closing 0x8A00
// arrives. The saved package must not be converted, and the next download must not find it.
TEST_F(DownloadEndToEnd, ADroppedConnectionConvertsNothingAndTheNextDownloadStartsClean) {
    StartServer();
    ASSERT_TRUE(LogIn());
    frame->Download()->PreparePackageFolder();
    frame->DispatchPayload(Packet(0x8900));
    frame->DispatchPayload(Packet(0x8B00, {}, 100));
    ByteWriter text;
    // One text item: market 0x10 with an empty code, six zero bytes, a length of 2 and the text
    // "ab". Kind 0x8301 answers request kind 0x0301, the Shanghai news, so converting it would
    // create dat/shnews.txt.
    text.U16(kDownloadType).U16(0x8301).Zeros(4).U16(1).U8(0x10).Zeros(6).Zeros(6).U32(2).Bytes("ab", 2);
    frame->DispatchPayload(text.Data());
    ASSERT_EQ(frame->Download()->SavedPackages(), 1);
    // Destroying the in-process server is what drops the connection. The client only notices while
    // events are pumped, hence the wait that follows.
    server.reset();
    ASSERT_TRUE(PumpUntil([&] { return !frame->LoggedIn(); }));
    EXPECT_EQ(frame->Download()->Progress(), nullptr);
    // Called directly, as if the conversion had still been due, to show that the leftover package
    // is ignored after the drop.
    frame->OnConvertTmpFiles();
    EXPECT_FALSE(Exists("dat/shnews.txt"));
    frame->Download()->PreparePackageFolder();
    EXPECT_TRUE(ListDirectory(".\\phtemp\\*.*").empty());
}

TEST_F(DownloadEndToEnd, LyingPackagesWriteNothingOutsideTheirFolders) {
    // Taken before any package arrives, so the check at the end compares the whole settings file
    // and not just its presence.
    const std::string settings = TempFolder::Contents("km.cfg");
    frame->Download()->PreparePackageFolder();
    frame->DispatchPayload(Packet(0x8900));
    // A bar package claiming 50 items of which one is there, codes that are
    // paths, a text whose length runs past the end, a program named
    // "../km.cfg" and one whose name has no terminator.
    ByteWriter bars;
    // The count says 50, but three items follow. Reading must stop at the end of the data, and of
    // the three codes only 600000 may become a file name.
    bars.U16(kDownloadType).U16(0x8110).Zeros(4).U16(50);
    for (const char* code : {"../x  ", "a/b   ", "600000"}) {
        EXTBAR bar;
        bar.date = 20261218;
        bar.close = 1;
        bars.U8(0x11).Bytes(code, 6).U16(1).Record(bar);
    }
    frame->DispatchPayload(bars.Data());
    ByteWriter text;
    // The length says 1000 and one byte follows, so no text file may be written for 600000.
    text.U16(kDownloadType).U16(0x8305).Zeros(4).U16(1).U8(0x11).Bytes("600000", 6).Zeros(6).U32(1000).Bytes("x", 1);
    frame->DispatchPayload(text.Data());
    for (const std::string& name : {std::string("../km.cfg"), std::string(32, 'a')}) {
        ByteWriter program;
        program.U16(kDownloadType).U16(0x8800).Zeros(4).Text("ok", 128, '\0');
        // The name field is 32 bytes wide. The short name is filled up with zeros, while the 32
        // letters fill it completely and leave no terminator.
        program.Bytes(name.data(), std::min<std::size_t>(name.size(), 32)).Zeros(32 - std::min<std::size_t>(name.size(), 32));
        program.U32(4).Bytes("evil", 4);
        frame->DispatchPayload(program.Data());
    }
    std::vector<std::string> shown;
    Automation::OnMessageBox([&](const MessageBoxCall& call) {
        shown.push_back(call.text);
        return IDOK;
    });
    // This packet ends the transfer and sets off the conversion, so the message box handler has to
    // be in place by now.
    frame->DispatchPayload(Packet(0x8A00));
    ASSERT_TRUE(PumpUntil([&] { return !frame->Download()->Busy(); }));
    EXPECT_EQ(TempFolder::Contents("km.cfg"), settings);
    // Depending on the folder it is resolved from, "../km.cfg" could mean the test's own settings
    // file or one beside the test folder. Both places are checked.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/../km.cfg"));
    EXPECT_FALSE(Exists("data/shase/day/x.day"));
    EXPECT_FALSE(Exists("data/shase/base/600000.txt"));
    EXPECT_TRUE(Exists("data/shase/day/600000.day"));
    // One message for each of the two refused programs; the bad bar and text packages raise none.
    EXPECT_EQ(shown, (std::vector<std::string>{"更新失败!", "更新失败!"}));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path() + "/tree"))
        if (entry.is_regular_file()) ++files;
    // Counting every file in the tree also catches a stray one under a name the checks above do
    // not think of. Only 600000.day may exist.
    EXPECT_EQ(files, 1u);
}

TEST_F(DownloadEndToEnd, TheDownloadCommandIsOffDuringATransfer) {
    frame->Download()->PreparePackageFolder();
    frame->DispatchPayload(Packet(0x8900));
    EXPECT_TRUE(frame->Download()->Busy());
    CTransferProgressDlg* window = frame->Download()->Progress();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDlgItemText(IDC_TRANSFER_KIND), "等候接收盘后数据");
    frame->DispatchPayload(Packet(0x8B00, {}, 1234567));
    EXPECT_EQ(window->Mode(), CTransferProgressDlg::kDownload);
    EXPECT_EQ(window->GetWindowText(), "盘后数据下载");
    EXPECT_EQ(window->GetDlgItemText(IDC_TRANSFER_TOTAL), "1,234,567");
    // A package still arriving moves the package bar; it is not saved yet.
    Bytes partial = Packet(0x8110, {1, 0});
    // The packet so far is 14 bytes, the 12-byte header and a two-byte tail, out of an announced
    // 5000. The kind shown is already known from the header.
    frame->OnTransferPacket(partial, 5000);
    EXPECT_EQ(window->Status().size, 5000);
    EXPECT_EQ(window->Status().done, std::int32_t(partial.size()));
    EXPECT_EQ(window->GetDlgItemText(IDC_TRANSFER_KIND), "日线数据...");
    EXPECT_EQ(frame->Download()->SavedPackages(), 0);
    Automation::OnDialog(IDD_DOWNLOAD_SET, [](Dialog&) { ADD_FAILURE() << "the dialog opened during a transfer"; });
    // Sent as a command, the way the menu sends it. If the dialog did open, the handler above
    // would record the failure.
    frame->SendMessage(WM_COMMAND, ID_DOWNLOAD_DATA, 0);
    // The first click stops the transfer but leaves the window open with its button now reading
    // 关闭. The second click closes it, after which the frame is no longer busy.
    frame->Download()->Progress()->ClickButton(IDCANCEL);
    EXPECT_EQ(frame->Download()->Progress()->GetDlgItemText(IDCANCEL), "关闭");
    frame->Download()->Progress()->ClickButton(IDCANCEL);
    EXPECT_FALSE(frame->Download()->Busy());
}

}  // namespace

namespace {

TEST_F(DownloadEndToEnd, TheMakerCommandOpensTheMakersSite) {
    // The list of opened addresses is shared by the whole process, so it is emptied both before
    // and after this test.
    ClearOpenedUrlsForTests();
    frame->SendMessage(WM_COMMAND, ID_OPEN_MAKER_SITE, 0);
    EXPECT_TRUE(OpenedUrlsForTests().empty());  // no site set: nothing opens
    WritePrivateProfileString("Update", "MakerSite", "127.0.0.9:8080", ".\\km.cfg");
    frame->SendMessage(WM_COMMAND, ID_OPEN_MAKER_SITE, 0);
    EXPECT_EQ(OpenedUrlsForTests(), (std::vector<std::string>{"http://127.0.0.9:8080/"}));
    EXPECT_TRUE(frame->IsWindow());
    ClearOpenedUrlsForTests();
}

}  // namespace

namespace {

TEST_F(DownloadEndToEnd, EnterInTheDialogSendsTheRequestAndTheDayPanelShows) {
    StartServer();
    RecordRequests({kDownloadType});
    ASSERT_TRUE(LogIn());
    // The fourth field is the switch of broker 1, so the dialog opens with a choice already made
    // and Enter alone has to send it.
    WritePrivateProfileString("下载设置", "page1", "0,0,0,1,0", ".\\km.cfg");
    bool dayShown = false, othersHidden = true;
    Automation::OnDialog(IDD_DOWNLOAD_SET, [&](Dialog& d) {
        auto& dialog = dynamic_cast<CDownloadSetDlg&>(d);
        // Before the dialog shows, "visible" is what shows with it.
        dayShown = !dialog.DayPanel().Widget()->isHidden() && dialog.ShownPanel() == &dialog.DayPanel();
        othersHidden = dialog.ProgramPanel().Widget()->isHidden() && dialog.KindPanel(0).Widget()->isHidden();
        PressKey(FocusedWidget(d), Qt::Key_Return);
        // If Enter failed to end the dialog, Cancel keeps it from staying open, and the missing
        // request then fails the test below.
        if (!d.Ended()) d.ClickButton(IDCANCEL);
    });
    frame->OnDownloadData();
    EXPECT_TRUE(dayShown);
    EXPECT_TRUE(othersHidden);
    ASSERT_TRUE(PumpUntil([&] { return !DownloadRequests().empty(); }));
    EXPECT_EQ(DownloadRequests().front(), Hex("ffdf 0040 00000000 0100 0403 00000000 00000000 0100 00000000000000"));
}

}  // namespace

namespace {

TEST_F(DownloadEndToEnd, APackageThatCannotBeSavedIsDroppedAndTheWindowSaysSo) {
    frame->Download()->PreparePackageFolder();
    frame->DispatchPayload(Packet(0x8900));
    // The folder is gone and a file stands in its place: no package can be saved.
    std::filesystem::remove_all(folder.Path() + "/phtemp");
    // With a plain file of that name in the way, the folder cannot simply be created again. Its
    // content is checked later to show that it was not overwritten.
    TempFolder::Put("phtemp", "x");
    frame->DispatchPayload(Packet(0x8110, {1, 0}));
    EXPECT_EQ(frame->Download()->SavedPackages(), 0);
    EXPECT_EQ(frame->Download()->Progress()->GetDlgItemText(IDC_TRANSFER_STATUS), "数据包保存失败");
    EXPECT_EQ(TempFolder::Contents("phtemp"), "x");
    // No closing packet will come, so the open transfer is ended by hand.
    frame->Download()->Stop();
}

// Drives the search edit with Enter alone: typing a code selects it in the stock list, the first
// Enter adds it, and a second for the same code only brings up a message.
TEST_F(DownloadEndToEnd, SearchAndAddInTheSettingsDialog) {
    StartServer();
    ASSERT_TRUE(LogIn());
    std::vector<std::string> messages;
    Automation::OnMessageBox([&](const MessageBoxCall& call) {
        messages.push_back(call.text);
        return IDOK;
    });
    std::vector<std::string> listed;
    Automation::OnDialog(IDD_DOWNLOAD_SET, [&](Dialog& d) {
        auto& dialog = dynamic_cast<CDownloadSetDlg&>(d);
        dialog.ShowPanel(IDC_TAB_MINUTE);
        dialog.ClickButton(IDC_BY_CODE);
        // The search edit takes the focus (the dialog is not on the screen
        // yet, so the edit's notice is sent as the edit would send it).
        dialog.Item<Edit>(IDC_DOWNLOAD_SEARCH)->SetFocus();
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DOWNLOAD_SEARCH, EN_SETFOCUS), 0);
        // While the search edit has the focus, Enter must add a stock instead of pressing OK and
        // starting the download.
        EXPECT_EQ(dialog.GetDefID(), IDC_ADD_STOCK);
        dialog.SetDlgItemText(IDC_DOWNLOAD_SEARCH, "600002");
        ListBox* stocks = dialog.Item<ListBox>(IDC_DOWNLOAD_STOCKS);
        ASSERT_GE(stocks->GetCurSel(), 0);
        EXPECT_EQ(stocks->GetText(stocks->GetCurSel()).substr(0, 6), "600002");
        PressKey(FocusedWidget(d), Qt::Key_Return);  // Enter in the search adds
        dialog.SetDlgItemText(IDC_DOWNLOAD_SEARCH, "600002");
        PressKey(FocusedWidget(d), Qt::Key_Return);  // a second time: already listed
        // The minute tab is KindPanel(1). Its list is read before Cancel ends the dialog.
        listed = dialog.KindPanel(1).Entries();
        dialog.ClickButton(IDCANCEL);
    });
    frame->OnDownloadData();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].substr(0, 7), "600002\t");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("已在用户自选股列表中"), std::string::npos);
}

}  // namespace

namespace {

// A day bar package with two contracts of market 0x11, each with one bar. Two items are the least
// that can show a conversion stopping inside a package.
Bytes TwoItemBars(const char* first, const char* second) {
    ByteWriter w;
    w.U16(kDownloadType).U16(0x8110).Zeros(4).U16(2);
    for (const char* code : {first, second}) {
        EXTBAR bar;
        bar.date = 20261218;
        w.U8(0x11).Bytes(code, 6).U16(1).Record(bar);
    }
    return w.Take();
}

// Leaves two packages of two contracts waiting and lets a close arrive in mid-conversion. The
// conversion has to unwind before the exit question is asked, because asking it inside the loop
// would leave the frame closing under running code.
TEST_F(DownloadEndToEnd, ClosingTheFrameStopsTheConversionFirst) {
    frame->Download()->PreparePackageFolder();
    frame->DispatchPayload(Packet(0x8900));
    frame->DispatchPayload(TwoItemBars("600001", "600002"));
    frame->DispatchPayload(TwoItemBars("600003", "600004"));
    int prompts = 0;
    Automation::OnMessageBox([&](const MessageBoxCall& call) {
        if (call.text == " 退出系统？") ++prompts;
        // Answering No keeps the frame alive, so it can still be examined after the question.
        return IDNO;
    });
    // The close arrives while the conversion pumps the event loop.
    frame->PostMessage(WM_CLOSE, 0, 0);
    frame->OnConvertTmpFiles();
    EXPECT_EQ(prompts, 0);
    EXPECT_FALSE(frame->Download()->Busy());
    EXPECT_TRUE(Exists("data/shase/day/600001.day"));
    EXPECT_FALSE(Exists("data/shase/day/600002.day"));  // stopped after its first item
    EXPECT_TRUE(Exists("data/shase/day/600003.day"));   // the next package still starts
    EXPECT_FALSE(Exists("data/shase/day/600004.day"));
    // The packages are removed even though only half of each was converted, so nothing is picked
    // up again later.
    EXPECT_TRUE(ListDirectory(".\\phtemp\\*.*").empty());
    // Once it has unwound, the close asks as always.
    ASSERT_TRUE(PumpUntil([&] { return prompts == 1; }, 5));
    EXPECT_TRUE(frame->IsWindow());
}

}  // namespace
