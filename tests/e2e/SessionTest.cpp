// The terminal's session against a quote server on a loopback address:
// login, session data, notices, routing, closes, the watchdog and the
// server's fault switches.
#include "SessionFixture.h"

#include "session/MasterMsgDlg.h"
#include "session/NoticeInputDlg.h"

using namespace platform;

namespace {

Bytes Framed(const Bytes& payload, std::uint8_t check) { return FrameMessage(payload, check); }

Bytes Le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A 19-byte session request of the frame, head and payload, as it must leave:
// 't', the complement of the length 19, the length, the complement of
// payload byte 18 (zero); then type, sequence 0, count 0, pane 0/0, the page,
// and the zero key (or the stamp at byte 12).
Bytes SessionRequestFrame(std::uint8_t typeLow, std::uint8_t typeHigh, std::uint32_t page) {
    return Join({{0x74, 0x00, 0x00, 0xEC, 0xFF, 0x13, 0x00, 0x00, 0x00, 0xFF},
                 {typeLow, typeHigh, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                 Le32(page),
                 {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}});
}

// A reply of `type` with its 34-byte head (sequence, pane, page) and data.
Bytes ReplyFrame(std::uint16_t type, std::uint16_t sequence, std::uint8_t row, std::uint8_t column, std::uint32_t page,
                 const Bytes& data) {
    Bytes payload(34, 0);
    payload[0] = std::uint8_t(type);
    payload[1] = std::uint8_t(type >> 8);
    payload[2] = std::uint8_t(sequence);
    payload[3] = std::uint8_t(sequence >> 8);
    payload[28] = row;
    payload[29] = column;
    std::memcpy(payload.data() + 30, &page, 4);
    payload.insert(payload.end(), data.begin(), data.end());
    return Framed(payload, 0);
}

}  // namespace

// The frame logged in to a fake peer, which has read the login frame and the
// three session requests.
class FakePeerSessionTest : public SessionTest {
protected:
    void LogInTo(FakePeer& peer) {
        ASSERT_TRUE(peer.Listening());
        frame->OnLoginServer();
        ASSERT_TRUE(PumpUntil([&] { return frame->HasConnection(); }));
        ASSERT_TRUE(peer.Accept());
        ASSERT_EQ(peer.Read(34).size(), 34u);
        peer.Write({0x74, 0x00, 0x00, 0xFC, 0xFF, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
        for (int i = 0; i < 3; ++i) ASSERT_EQ(peer.ReadMessage().size(), 29u);
        ASSERT_TRUE(frame->LoggedIn());
    }
    // A status notice the frame shows at once, each time another text: what
    // was written before it has been handled when it shows.
    void WriteSentinel(FakePeer& peer) {
        const std::uint8_t mark = std::uint8_t(0xB0 + sentinels++ % 8);
        peer.Write({0x74, 0x00, 0x00, 0xFB, 0xFF, 0x04, 0x00, 0x00, 0x00, 0x00, 0xB6, mark, 'o', 'k'});
        const std::string text{char(mark), 'o', 'k'};
        ASSERT_TRUE(PumpUntil([&] { return ConnectionText() == text; }));
    }
    int sentinels = 0;
};

TEST_F(SessionTest, SessionStartsWithTheLoginFrameAndThreeRequestsByteForByte) {
    FakePeer peer(host);
    ASSERT_TRUE(peer.Listening());
    frame->OnLoginServer();
    ASSERT_TRUE(PumpUntil([&] { return loginDialogs == 1 && frame->HasConnection(); }));
    ASSERT_TRUE(peer.Accept());
    const Bytes expectedLogin = {'t', 0, 0, 0xE7, 0xFF, 0x18, 0, 0, 0, 0xFF, 0x0A, '0', '6', 't', 'r', 'a', 'd', 'e',
                                 'r', '0', '9', 's', '3', 'c', 'r', 'e', 't', '-', 'p', 'w', 0x1C, 0, 0, 0};
    EXPECT_EQ(peer.Read(expectedLogin.size()), expectedLogin);

    peer.Write({0x74, 0x00, 0x00, 0xFC, 0xFF, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    const std::uint32_t page = frame->FindPagePane(0, 0)->PageId();
    EXPECT_EQ(peer.ReadMessage(), SessionRequestFrame(0x00, 0x0F, page));
    EXPECT_EQ(peer.ReadMessage(), SessionRequestFrame(0x01, 0x01, page));
    EXPECT_EQ(peer.ReadMessage(), SessionRequestFrame(0x01, 0x81, page));  // stamp 0: no table held
    EXPECT_EQ(ConnectionText(), "连接");
    EXPECT_TRUE(frame->LoggedIn());
    // The password is kept protected, never in clear.
    const std::string stored = GetPrivateProfileString("Users", "PWD", "", ".\\km.cfg");
    EXPECT_NE(stored, kPassword);
    EXPECT_EQ(stored.rfind("MWP1:", 0), 0u);
}

TEST_F(FakePeerSessionTest, ARequestCarriesItsPagesRowAndColumnAndTheReplyFindsThePage) {
    FakePeer peer(host);
    LogInTo(peer);
    RecordingPage page;
    page.SetPane(2, 1);
    ThePaneGrid().Slot(2, 1).view = &page;
    // Bytes 6 to 11 hold rubbish the send overwrites.
    Bytes request = {0x01, 0x03, 0x07, 0x00, 0x01, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                     0x14, '6', '0', '0', '0', '0', '1'};
    ASSERT_EQ(frame->SendRequest(request, &page), 29);
    const Bytes id = Le32(page.PageId());
    EXPECT_EQ(peer.ReadMessage(), Join({{0x74, 0x00, 0x00, 0xEC, 0xFF, 0x13, 0x00, 0x00, 0x00, 0xCE},
                                        {0x01, 0x03, 0x07, 0x00, 0x01, 0x00, 0x02, 0x01},
                                        id,
                                        {0x14, '6', '0', '0', '0', '0', '1'}}));
    EXPECT_EQ(Bytes(request.begin() + 6, request.begin() + 12), Join({{0x02, 0x01}, id}));

    peer.Write(ReplyFrame(0x0300, 7, 2, 1, page.PageId(), {0x01, 0x00}));
    ASSERT_TRUE(PumpUntil([&] { return !page.replies.empty(); }));
    EXPECT_EQ(page.replies[0].size(), 36u);
    ThePaneGrid().Slot(2, 1).view = nullptr;
}

TEST_F(FakePeerSessionTest, OnlyTheAnswerToTheLoginsRequestIsStoredAsTheServerBlock) {
    FakePeer peer(host);
    LogInTo(peer);
    const std::uint32_t page = frame->FindPagePane(0, 0)->PageId();
    const Bytes block = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    const Bytes bars = {0x99, 0x99, 0x99, 0x99, 0x99, 0x99};
    // One-day bars of a chart come with the same type: another sequence,
    // another pane or another page.
    const struct {
        const char* name;
        Bytes reply;
    } others[] = {
        {"another sequence", ReplyFrame(0x0F00, 5, 0, 0, page, bars)},
        {"another row", ReplyFrame(0x0F00, 0, 1, 0, page, bars)},
        {"another column", ReplyFrame(0x0F00, 0, 0, 1, page, bars)},
        {"another page", ReplyFrame(0x0F00, 0, 0, 0, page + 1, bars)},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        peer.Write(other.reply);
        WriteSentinel(peer);
        EXPECT_EQ(Bytes(frame->Tables().ServerBlock().begin(), frame->Tables().ServerBlock().begin() + 6), Bytes(6, 0));
    }
    peer.Write(ReplyFrame(0x0F00, 0, 0, 0, page, block));
    WriteSentinel(peer);
    EXPECT_EQ(Bytes(frame->Tables().ServerBlock().begin(), frame->Tables().ServerBlock().begin() + 6), block);
    // Once stored, later bars leave it alone.
    peer.Write(ReplyFrame(0x0F00, 0, 0, 0, page, bars));
    WriteSentinel(peer);
    EXPECT_EQ(Bytes(frame->Tables().ServerBlock().begin(), frame->Tables().ServerBlock().begin() + 6), block);
}

TEST_F(FakePeerSessionTest, TheReconnectTimerDoesNotConnectWhileTheLoginDialogIsOpen) {
    FakePeer peer(host);
    LogInTo(peer);
    frame->OnDisconnect();
    peer.CloseClient();
    bool connectedMeanwhile = true;
    Automation::OnDialog(IDD_LOGIN, [&](Dialog& d) {
        frame->OnTimer(CMainFrame::kReconnectTimer);
        connectedMeanwhile = frame->HasConnection();
        d.OnCancel();
    });
    frame->OnLoginServer();
    EXPECT_FALSE(connectedMeanwhile);
    // With the dialog gone the timer connects with the credentials held.
    frame->OnTimer(CMainFrame::kReconnectTimer);
    EXPECT_TRUE(frame->HasConnection());
}

TEST_F(FakePeerSessionTest, APeerThatStopsReadingNeverBlocksASendAndItsConnectionIsReplaced) {
    FakePeer peer(host);
    LogInTo(peer);
    // The peer reads nothing more; requests pile up until the terminal gives the connection up.
    int result = 0;
    int sends = 0;
    for (; sends < 2000 && result != SOCKET_ERROR; ++sends) {
        Bytes request(60000, std::uint8_t(sends));
        request[0] = 0x00;
        request[1] = 0x0D;
        const auto start = std::chrono::steady_clock::now();
        result = frame->SendRequest(request, nullptr);
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "send " << sends;
    }
    ASSERT_EQ(result, SOCKET_ERROR) << "the queue never gave up";
    ASSERT_TRUE(PumpUntil([&] { return !frame->HasConnection(); }));
    EXPECT_EQ(ConnectionText(), "断开");
    EXPECT_TRUE(frame->NeedsLogin());
    EXPECT_FALSE(frame->LoggedIn());
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kReconnectTimer));

    // The reconnect opens a fresh connection that starts with the login frame.
    peer.CloseClient();
    frame->OnTimer(CMainFrame::kReconnectTimer);
    ASSERT_TRUE(frame->HasConnection());
    ASSERT_TRUE(peer.Accept());
    const Bytes login = peer.Read(34);
    ASSERT_EQ(login.size(), 34u);
    EXPECT_EQ(Bytes(login.begin(), login.begin() + 11),
              (Bytes{0x74, 0x00, 0x00, 0xE7, 0xFF, 0x18, 0x00, 0x00, 0x00, 0xFF, 0x0A}));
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
