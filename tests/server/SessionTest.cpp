// A client against a running server: login, session requests, notices,
// keep-alives and the fault switches.
#include "ServerFixture.h"
#include "Replies.h"
#include "session/ByteReader.h"

namespace {

// The text begins at byte 1, so the word that TypeOf reads at offset 0 also takes in the first
// byte of the text.
std::string NoticeText(const std::vector<std::uint8_t>& payload) { return ByteReader(payload).Text(1, 1000); }

// A payload too short to hold a word counts as type 0, so comparing it with a real reply type
// fails the check.
std::uint16_t TypeOf(const std::vector<std::uint8_t>& payload) { return ByteReader(payload).U16(0).value_or(0); }

}  // namespace

TEST_F(ServerFixture, AcceptedLoginAnswersThreeZeroBytes) {
    StartServer();
    auto client = Connect();
    // The frame is sent by hand because Login would reduce the answer to true or false, and here
    // the payload itself is compared.
    ASSERT_TRUE(client->SendFramed(*BuildLoginFrame(kUser, kPassword)));
    EXPECT_EQ(client->ReadPayload(), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST_F(ServerFixture, RefusedLoginIsAStatusNoticeAndTheConnectionStaysOpen) {
    StartServer();
    struct Case {
        const char* name;
        const char* password;
    };
    // A wrong password, an unknown name and an empty pair must all give the same text, so the
    // answer does not tell which part was wrong.
    for (const Case& c : {Case{kUser, "wrong"}, Case{"nobody", kPassword}, Case{"", ""}}) {
        auto client = Connect();
        ASSERT_TRUE(client->SendFramed(*BuildLoginFrame(c.name, c.password)));
        const auto answer = client->ReadPayload();
        ASSERT_TRUE(answer) << c.name;
        // A status notice: its type word reads above 0x9000 and its text starts at byte 1.
        EXPECT_GT(TypeOf(*answer), 0x9000) << c.name;
        EXPECT_NE(TypeOf(*answer), 0xDFFF);
        EXPECT_EQ(NoticeText(*answer), "用户名或密码错误");
        EXPECT_TRUE(client->Login(kUser, kPassword)) << "a refused connection may try again";
        // Each round ends logged in as kUser. Closing the socket and letting the server settle
        // ends that session; if it were still alive, the next round's login as kUser would meet
        // the duplicate-name refusal instead of being accepted.
        client.reset();
        SettleServer();
    }
}

// Unlike a wrong password, a duplicate name costs the newcomer its connection, while the first
// session keeps the name. `first` therefore has to stay connected until the refusal and the close
// have been checked, and is released afterwards to show that the name comes free.
TEST_F(ServerFixture, SecondLoginUnderTheSameNameIsRefusedAndClosed) {
    StartServer();
    auto first = LoggedIn();
    auto second = Connect();
    ASSERT_TRUE(second->SendFramed(*BuildLoginFrame(kUser, kPassword)));
    const auto answer = second->ReadPayload();
    ASSERT_TRUE(answer);
    EXPECT_EQ(NoticeText(*answer), "重复登陆");
    EXPECT_TRUE(second->WaitClosed());
    auto other = LoggedIn(kSecondUser);  // another name is fine meanwhile
    first.reset();
    SettleServer();
    EXPECT_TRUE(LoggedIn()) << "the name is free again once its session ended";
}

// The request and a valid login go out back to back, and only the first answer is read. That
// answer belongs to the request, which is judged as a login attempt and refused, so it must not be
// the three zero bytes.
TEST_F(ServerFixture, RequestsBeforeLoginAreIgnored) {
    StartServer();
    auto client = Connect();
    ASSERT_TRUE(client->SendRequest(BuildStandardRequest(qs::kInitialData, 1, 0)));
    ASSERT_TRUE(client->SendFramed(*BuildLoginFrame(kUser, kPassword)));
    const auto answer = client->ReadPayload();
    ASSERT_TRUE(answer);
    EXPECT_NE(*answer, (std::vector<std::uint8_t>{0, 0, 0})) << "the request was taken as a failed login";
    EXPECT_EQ(NoticeText(*answer), "用户名或密码错误");
}

TEST_F(ServerFixture, SessionRequestsAreAnsweredWithTheirEcho) {
    StartServer();
    auto client = LoggedIn();
    struct Case {
        std::uint16_t request, reply;
    };
    // Request and reply types need not match: both initial-data requests are answered with the
    // same reply type, while the server block answers under its own.
    for (const Case c : {Case{qs::kServerBlock, qs::kServerBlock}, Case{qs::kInitialData, qs::kInitialDataReply},
                         Case{qs::kInitialDataSameDay, qs::kInitialDataReply},
                         Case{qs::kContractList, qs::kContractListReply}}) {
        auto request = BuildStandardRequest(c.request, 0x1234, 0);
        // Request bytes 6 and 7 come back at reply offsets 28 and 29, and the four bytes at 8 come
        // back at 30. The values differ from one another (3, 2, 0xCAFE0001, and 0x1234 for the
        // sequence), so a swapped or shifted field shows up.
        request[6] = 3;
        request[7] = 2;
        const std::uint32_t page = 0xCAFE0001;
        std::memcpy(request.data() + 8, &page, 4);
        ASSERT_TRUE(client->SendRequest(request));
        const auto reply = client->ReadPayload();
        ASSERT_TRUE(reply);
        const ByteReader r(*reply);
        EXPECT_EQ(r.U16(0), c.reply);
        EXPECT_EQ(r.U16(2), 0x1234);
        EXPECT_EQ(r.I8(28), 3);
        EXPECT_EQ(r.I8(29), 2);
        EXPECT_EQ(r.U32(30), page);
    }
}

// What a terminal does at each start: it asks for the list with the stamp of
// the copy it keeps, and keeps that copy when no contracts come back.
TEST_F(ServerFixture, ARebuiltServerSendsTheContractListAgainOnlyWhenTheListChanged) {
    // The -1 stands for "no usable reply". It must differ from 0, which is the valid answer
    // "nothing to send, your copy is current".
    struct Answer {
        std::uint32_t stamp = 0;
        std::int16_t contracts = -1;
    };
    // Each call is a terminal start of its own: it logs in on a new connection, sends the stamp at
    // request byte 12, reads the new stamp at reply byte 34 and the contract count at 38, and
    // disconnects on return.
    const auto ask = [&](std::uint32_t stamp) {
        auto client = LoggedIn();
        auto request = BuildStandardRequest(qs::kContractList, 1, 0);
        std::memcpy(request.data() + 12, &stamp, sizeof stamp);
        Answer answer;
        if (!client->SendRequest(request)) return answer;
        const auto reply = client->ReadPayload();
        if (!reply || TypeOf(*reply) != qs::kContractListReply) return answer;
        answer.stamp = ByteReader(*reply).U32(34).value_or(0);
        answer.contracts = ByteReader(*reply).I16(38).value_or(-1);
        return answer;
    };
    StartServer();
    const Answer first = ask(0);
    // A full list has to come back first; if this count were 0 already, the zeros expected below
    // would prove nothing.
    ASSERT_GT(first.contracts, 3107);
    EXPECT_EQ(ask(first.stamp).contracts, 0) << "the copy is current";

    // The same build started again later the same day keeps the copy current.
    server.reset();
    // The changed option goes in between dropping the old server and starting the new one. The
    // stamp must come out equal although the start time was set anew, so it cannot depend on that
    // time.
    options.clockStart = *qs::ParseClock("2026-12-18T13:45:00");
    StartServer();
    const Answer restarted = ask(first.stamp);
    EXPECT_EQ(restarted.contracts, 0);
    EXPECT_EQ(restarted.stamp, first.stamp);

    // A server whose list changed the same day sends it to the copy of the old one.
    server.reset();
    options.seed += 1;
    StartServer();
    const Answer changed = ask(first.stamp);
    // The count stays equal while the stamp changes, so a terminal could not notice the new list
    // by its length alone.
    EXPECT_EQ(changed.contracts, first.contracts);
    EXPECT_NE(changed.stamp, first.stamp);
    EXPECT_EQ(ask(changed.stamp).contracts, 0);
}

TEST_F(ServerFixture, NoticeFromOneClientReachesEveryLoggedInClient) {
    StartServer();
    auto sender = LoggedIn();
    auto listener = LoggedIn(kSecondUser);
    const std::string text = "收盘提醒";
    ByteWriter request;
    // Three words and six zeros make a 12-byte head, and the text follows at byte 12. The third
    // word holds the text's length in bytes; the reply's length field at offset 34 is one larger.
    request.U16(qs::kServerNotice).U16(0).U16(static_cast<std::uint16_t>(text.size())).Zeros(6).ZText(text);
    ASSERT_TRUE(sender->SendRequest(request.Data()));
    // The sender is in the loop too: it gets its own notice back in the same form as the other
    // client.
    for (TestClient* client : {sender.get(), listener.get()}) {
        const auto reply = client->ReadPayload();
        ASSERT_TRUE(reply);
        const ByteReader r(*reply);
        EXPECT_EQ(r.U16(0), qs::kServerNotice);
        EXPECT_EQ(r.U32(34), text.size() + 1);
        EXPECT_EQ(r.Text(38, 1000), text);
    }
}

TEST_F(ServerFixture, KeepAliveWhenIdle) {
    options.keepAliveSeconds = 15;
    StartServer();
    auto client = LoggedIn();
    SettleServer();
    EXPECT_FALSE(client->HasPending()) << "nothing is due before the interval";
    // The interval runs on the server's own clock, which the test moves, so 15 seconds pass
    // without a real wait.
    server->GetClock().Advance(15);
    // Read is needed here, since ReadPayload drops keep-alives and would run into its timeout.
    const auto message = client->Read();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->keepAlive);
}

TEST_F(ServerFixture, NoKeepAliveFaultKeepsTheLineSilent) {
    options.faults.noKeepAlive = true;
    StartServer();
    auto client = LoggedIn();
    server->GetClock().Advance(120);
    // Settling first makes an empty line mean that nothing was sent, not that something is still
    // on its way.
    SettleServer();
    EXPECT_FALSE(client->HasPending());
}

TEST_F(ServerFixture, SplitWritesAndGarbageStillDeliverWholeMessages) {
    options.faults.splitWrites = true;
    options.faults.garbageBetween = true;
    StartServer();
    auto client = LoggedIn();
    ASSERT_TRUE(client->SendRequest(BuildStandardRequest(qs::kServerBlock, 7, 0)));
    const auto reply = client->ReadPayload();
    ASSERT_TRUE(reply);
    // The exact size shows that no garbage ended up inside the payload, and the skipped count
    // below shows that there was garbage to step over.
    EXPECT_EQ(reply->size(), sizeof(REPLYHEAD) + kServerBlockBytes);
    EXPECT_GT(client->SkippedBytes(), 0u);
}

TEST_F(ServerFixture, CloseAfterMessagesFault) {
    options.faults.closeAfterMessages = 2;
    StartServer();
    auto client = LoggedIn();  // message 1
    ASSERT_TRUE(client->SendRequest(BuildStandardRequest(qs::kServerBlock, 1, 0)));
    EXPECT_TRUE(client->ReadPayload());  // message 2
    EXPECT_TRUE(client->WaitClosed());
}

TEST_F(ServerFixture, HugeLengthFaultFollowsTheLoginAnswer) {
    options.faults.hugeLength = true;
    StartServer();
    auto client = LoggedIn();
    // The announced length is beyond what the client accepts, so Read hands over the bare head as
    // the payload. That is why its size is compared with PACKETHEAD and its length field is read
    // at byte 5.
    const auto head = client->ReadPayload();
    ASSERT_TRUE(head);
    ASSERT_EQ(head->size(), sizeof(PACKETHEAD));
    EXPECT_TRUE(IsPacketHead(*head));
    EXPECT_GT(ByteReader(*head).U32(5).value_or(0), 0x10000000u);
}

TEST_F(ServerFixture, DelayedRepliesWaitForTheClock) {
    options.faults.delayMs = 3000;
    StartServer();
    auto client = Connect();
    // Login would block here, because the answer is held back until the test moves the clock.
    ASSERT_TRUE(client->SendFramed(*BuildLoginFrame(kUser, kPassword)));
    WaitForChecks();  // the answer is queued once the password is checked
    SettleServer();
    EXPECT_FALSE(client->HasPending());
    // The clock advances in seconds and the fault is set in milliseconds: 3 matches delayMs =
    // 3000.
    server->GetClock().Advance(3);
    EXPECT_EQ(client->ReadPayload(), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST_F(ServerFixture, StopPushesKeepsTheSessionServing) {
    StartServer();
    auto client = LoggedIn();
    ASSERT_TRUE(client->SendRequest(BuildStandardRequest(qs::kStopPushes, 0xFFFF, 0)));
    // The two requests carry different sequences, 0xFFFF and 9, so the echoed sequence tells which
    // of them the next reply belongs to.
    ASSERT_TRUE(client->SendRequest(BuildStandardRequest(qs::kServerBlock, 9, 0)));
    const auto reply = client->ReadPayload();
    ASSERT_TRUE(reply);
    EXPECT_EQ(ByteReader(*reply).U16(2), 9) << "0x5000 has no answer; the next reply is the server block's";
}
