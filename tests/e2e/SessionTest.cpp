// The terminal's session against a quote server on a loopback address:
// login, session data, notices, routing, closes, the watchdog and the
// server's fault switches.
#include "SessionFixture.h"

#include "session/MasterMsgDlg.h"
#include "session/NoticeInputDlg.h"

using namespace platform;

namespace {

Bytes Framed(const Bytes& payload, std::uint8_t check) { return FrameMessage(payload, check); }

Bytes SessionRequest(std::uint16_t type, std::uint32_t pageId, std::uint32_t stamp = 0) {
    Bytes r = BuildStandardRequest(type, 0, 0);
    std::memcpy(r.data() + 8, &pageId, 4);
    std::memcpy(r.data() + 12, &stamp, 4);
    return r;
}

}  // namespace

TEST_F(SessionTest, SessionStartsWithTheLoginFrameAndThreeRequestsByteForByte) {
    FakePeer peer(host);
    ASSERT_TRUE(peer.Listening());
    frame->OnLoginServer();
    ASSERT_TRUE(PumpUntil([&] { return loginDialogs == 1 && frame->HasConnection(); }));
    ASSERT_TRUE(peer.Accept());
    const Bytes expectedLogin = {'t', 0, 0, 0xE7, 0xFF, 0x18, 0, 0, 0, 0xFF, 0x0A, '0', '6', 't', 'r', 'a', 'd', 'e',
                                 'r', '0', '9', 's', '3', 'c', 'r', 'e', 't', '-', 'p', 'w', 0x1C, 0, 0, 0};
    EXPECT_EQ(peer.Read(expectedLogin.size()), expectedLogin);

    peer.Write(Framed({0, 0, 0}, 0));
    const std::uint32_t page = frame->FindPagePane(0, 0)->PageId();
    EXPECT_EQ(peer.ReadMessage(), Framed(SessionRequest(0x0F00, page), 0xFF));
    EXPECT_EQ(peer.ReadMessage(), Framed(SessionRequest(0x0101, page), 0xFF));
    EXPECT_EQ(peer.ReadMessage(), Framed(SessionRequest(0x8101, page), 0xFF));
    EXPECT_EQ(ConnectionText(), "连接");
    EXPECT_TRUE(frame->LoggedIn());
    // The password is kept protected, never in clear.
    const std::string stored = GetPrivateProfileString("Users", "PWD", "", ".\\km.cfg");
    EXPECT_NE(stored, kPassword);
    EXPECT_EQ(stored.rfind("MWP1:", 0), 0u);
}

TEST_F(SessionTest, LoginLoadsTheSessionDataAndCountsReplies) {
    StartServer();
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(ConnectionText(), "连接");
    EXPECT_FALSE(frame->NeedsLogin());
    EXPECT_GT(frame->ReceiveCounter(), 0);
    EXPECT_EQ(ReceiveText(), "接收: " + std::to_string(frame->ReceiveCounter()));
    EXPECT_GT(frame->Tables().Contracts().size(), 3108u);
    EXPECT_TRUE(PumpUntil([&] { return frame->Tables().ServerBlock()[0] != 0; }));
    // The contract list is cached with the server's stamp.
    CContractTables cached;
    ASSERT_TRUE(cached.LoadKmCode(NativePath(".\\kmcode.dat")));
    EXPECT_EQ(cached.Stamp(), frame->Tables().Stamp());
    EXPECT_EQ(cached.Contracts().size(), frame->Tables().Contracts().size());
    EXPECT_EQ(frame->OnlineStatusWindow(), nullptr);
    // Both code lists hold two lines per contract of their table.
    EXPECT_TRUE(PumpUntil([&] { return frame->CodeList(1).GetCount() > 0; }));
    EXPECT_GE(frame->CodeList(2).GetCount(), int(2 * frame->Tables().Contracts().size()));
}

TEST_F(SessionTest, ASameDayReloginAsksForTheSameDayDataAndOnlyWhatIsNewer) {
    StartServer();
    RecordRequests({0x0F00, 0x0101, 0x0111, 0x8101});
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(frame->ExecuteCommand(ID_DISCONNECT_SERVER));
    EXPECT_EQ(ConnectionText(), "断开");
    EXPECT_FALSE(frame->LoggedIn());
    {
        std::lock_guard lock(recordedMutex);
        recorded.clear();
    }
    ASSERT_TRUE(frame->ExecuteCommand(ID_LOGIN_SERVER));
    ASSERT_TRUE(PumpUntil([&] { return RecordedTypes().size() >= 2; }));
    PumpUntil([&] { return false; }, 0.3);
    // No close was reported by the server, so the contract list is not asked again.
    EXPECT_EQ(RecordedTypes(), (std::vector<std::uint16_t>{0x0F00, 0x0111}));
    EXPECT_FALSE(frame->ExecuteCommand(ID_LOGIN_SERVER));  // logged in: disabled
}

TEST_F(SessionTest, ARefusedLoginShowsTheServersTextAndStillNeedsALogin) {
    WriteSettings(kUser, "wrong");
    StartServer();
    frame->OnLoginServer();
    ASSERT_TRUE(PumpUntil([&] { return ConnectionText() == "用户名或密码错误"; }));
    EXPECT_TRUE(frame->NeedsLogin());
    EXPECT_FALSE(frame->ExecuteCommand(ID_DISCONNECT_SERVER));  // disabled while a login is needed
}

TEST_F(SessionTest, ADuplicateLoginKeepsItsTextThroughTheClose) {
    StartServer();
    // Another terminal already holds the name.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(CMainFrame::kServerPort);
    ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    ASSERT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const auto login = *BuildLoginFrame(kUser, kPassword);
    ASSERT_EQ(::send(other, login.data(), login.size(), 0), ssize_t(login.size()));
    ASSERT_TRUE(PumpUntil([&] {
        std::size_t n = 0;
        server->Call([&](qs::Server& s) { n = s.LoggedInCount(); });
        return n == 1;
    }));
    frame->OnLoginServer();
    ASSERT_TRUE(PumpUntil([&] { return !frame->HasConnection() && frame->HasTimer(CMainFrame::kReconnectTimer); }));
    EXPECT_EQ(ConnectionText(), "重复登陆");
    EXPECT_TRUE(frame->NeedsLogin());
    ::close(other);
}

TEST_F(SessionTest, RepliesReachOnlyThePageThatStillHoldsThePane) {
    StartServer();
    ASSERT_TRUE(LogIn());
    RecordingPage first, second;
    first.SetPane(0, 1);
    second.SetPane(0, 1);
    ThePaneGrid().Slot(0, 1).view = &first;
    Bytes request = BuildStandardRequest(0x0101, NextRequestSequence(), 0);
    ASSERT_GT(frame->SendRequest(request, &first), 0);
    ASSERT_TRUE(PumpUntil([&] { return !first.replies.empty(); }));
    const REPLYHEAD head = ByteReader(first.replies[0]).Record<REPLYHEAD>(0).value_or(REPLYHEAD{});
    EXPECT_EQ(int(head.type), 0x0102);
    EXPECT_EQ(int(head.paneColumn), 1);
    EXPECT_EQ(std::uint32_t(head.pageId), first.PageId());

    // The pane changes hands before the answer comes: nobody gets it.
    ASSERT_GT(frame->SendRequest(request, &first), 0);
    ThePaneGrid().Slot(0, 1).view = &second;
    const int before = frame->ReceiveCounter();
    ASSERT_TRUE(PumpUntil([&] { return frame->ReceiveCounter() > before; }));
    PumpUntil([&] { return false; }, 0.2);
    EXPECT_EQ(first.replies.size(), 1u);
    EXPECT_TRUE(second.replies.empty());
    EXPECT_NE(first.PageId(), second.PageId());
    ThePaneGrid().Slot(0, 1).view = nullptr;
}

TEST_F(SessionTest, AServerCloseShowsDisconnectedAndTheTimerReconnects) {
    StartServer();
    RecordRequests({0x0F00, 0x0101, 0x0111, 0x8101});
    ASSERT_TRUE(LogIn());
    const std::int32_t stamp = frame->Tables().Stamp();
    server.reset();
    ASSERT_TRUE(PumpUntil([&] { return !frame->HasConnection(); }));
    EXPECT_EQ(ConnectionText(), "断开");
    EXPECT_TRUE(frame->NeedsLogin());
    EXPECT_EQ(frame->ContractTableStamp(), 0);
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kReconnectTimer));

    // While the server is away the reconnect fails and is tried again.
    frame->OnTimer(CMainFrame::kReconnectTimer);
    EXPECT_EQ(ConnectionText(), "连接失败");
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kReconnectTimer));

    StartServer();
    {
        std::lock_guard lock(recordedMutex);
        recorded.clear();
    }
    RecordRequests({0x0F00, 0x0101, 0x0111, 0x8101});
    frame->OnTimer(CMainFrame::kReconnectTimer);
    ASSERT_TRUE(PumpUntil([&] { return SessionLoaded(); }));
    EXPECT_EQ(ConnectionText(), "连接");
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kRerequestTimer));  // a re-login asks every pane again
    // After a close the contract list is asked again, with the stamp of the cached table.
    ASSERT_TRUE(PumpUntil([&] { return RecordedTypes().size() >= 3; }));
    EXPECT_EQ(RecordedTypes(), (std::vector<std::uint16_t>{0x0F00, 0x0101, 0x8101}));
    std::lock_guard lock(recordedMutex);
    EXPECT_EQ(int(ByteReader(recorded.back()).I32(12).value_or(-1)), stamp);
}

TEST_F(SessionTest, TheWatchdogClosesASilentConnectionButNotOneWithKeepAlives) {
    StartServer();
    ASSERT_TRUE(LogIn());
    frame->CheckReceiveWatchdog();  // remembers the count
    const int count = frame->ReceiveCounter();
    server->GetClock().Advance(20);  // the server sends a keep-alive when idle
    ASSERT_TRUE(PumpUntil([&] { return frame->ReceiveCounter() > count; }));
    frame->CheckReceiveWatchdog();
    EXPECT_TRUE(frame->HasConnection());

    // Silence for a whole period: closed, and a reconnect is due.
    frame->CheckReceiveWatchdog();
    EXPECT_FALSE(frame->HasConnection());
    EXPECT_EQ(ConnectionText(), "断开");
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kReconnectTimer));
    frame->OnTimer(CMainFrame::kReconnectTimer);
    EXPECT_TRUE(PumpUntil([&] { return SessionLoaded(); }));
}

TEST_F(SessionTest, NoAutomaticReconnectWithoutCredentials) {
    StartServer();
    frame->OnTimer(CMainFrame::kReconnectTimer);
    EXPECT_FALSE(frame->HasConnection());
}

TEST_F(SessionTest, NoticesTravelBothWays) {
    StartServer();
    ASSERT_TRUE(LogIn());
    const std::string notice = std::string(3000, 'N') + "收盘";  // far beyond one kilobyte
    Automation::OnDialog(IDD_NOTICE_INPUT, [&](Dialog& d) {
        d.GetDlgItem(IDC_NOTICE_TEXT)->SetWindowText(notice);
        d.OnOK();
    });
    frame->OnSendNotice();
    ASSERT_TRUE(PumpUntil([&] { return frame->ServerNoticeWindow() != nullptr; }));
    // The server's notice is cut to what its length field allows.
    EXPECT_EQ(frame->ServerNoticeWindow()->text, notice.substr(0, qs::kNoticeTextMax));
}

TEST_F(SessionTest, ServerFaultsLoseNoLaterMessage) {
    const struct {
        const char* name;
        void (*set)(qs::Faults&);
    } cases[] = {
        {"1-byte writes", [](qs::Faults& f) { f.splitWrites = true; }},
        {"garbage between messages", [](qs::Faults& f) { f.garbageBetween = true; }},
        {"a huge length", [](qs::Faults& f) { f.hugeLength = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.faults = {};
        c.set(options.faults);
        RemoveFile(".\\kmcode.dat");
        StartServer();
        const int before = frame->ReceiveCounter();
        frame->OnLoginServer();
        // The login answer, the server block, the market data and the whole
        // contract list (written to kmcode.dat) all arrive.
        EXPECT_TRUE(PumpUntil([&] { return frame->ReceiveCounter() >= before + 4 && FileExists(".\\kmcode.dat"); }));
        EXPECT_EQ(ConnectionText(), "连接");
        server.reset();
        ASSERT_TRUE(PumpUntil([&] { return !frame->HasConnection(); }));
        frame->KillTimer(CMainFrame::kReconnectTimer);
    }
}

TEST_F(SessionTest, ACloseInTheMiddleOfAMessageDeliversWhatCameBefore) {
    FakePeer peer(host);
    frame->OnLoginServer();
    ASSERT_TRUE(PumpUntil([&] { return frame->HasConnection(); }));
    ASSERT_TRUE(peer.Accept());
    peer.Read(34);
    const Bytes notice = {0xB6, 0xCF, 'o', 'f', 'f', 0};  // a status notice, then half a message
    Bytes stream = Framed(notice, 0);
    const Bytes half = Framed(Bytes(100, 7), 0);
    stream.insert(stream.end(), half.begin(), half.begin() + 50);
    peer.Write(stream);
    peer.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return !frame->HasConnection(); }));
    EXPECT_EQ(ConnectionText(), "断开");
    EXPECT_EQ(frame->ReceiveCounter(), 1);
}

TEST_F(SessionTest, AnAddressThatDoesNotResolveCountsAsAFailedConnect) {
    WritePrivateProfileString("Servers", "Addr00", "本地 ", ".\\km.cfg");
    frame->OnLoginServer();
    ASSERT_TRUE(PumpUntil([&] { return ConnectionText() == "连接失败"; }));
    EXPECT_FALSE(frame->HasConnection());
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kReconnectTimer));
    EXPECT_EQ(frame->OnlineStatusWindow(), nullptr);
}
