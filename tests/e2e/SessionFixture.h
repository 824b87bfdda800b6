#pragma once
// The terminal's main frame in a fresh working folder, logging in to a quote
// server on a loopback address of the test's own (derived from its name, so
// tests CTest runs in parallel never share a port). The server is either the
// in-process quote server on a thread, with a manual clock, or a FakePeer
// the test speaks to byte by byte.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Replies.h"
#include "ServerThread.h"
#include "UserStore.h"
#include "app/MWClientApp.h"
#include "frame/MainFrame.h"
#include "frame/PaneTable.h"
#include "page/BasePageView.h"
#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resource/AppResources.h"
#include "resource/DialogTemplates.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "session/Framing.h"
#include "support/Loopback.h"
#include "session/RequestSequence.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"

// Last: Qt's keyword macros (slots, signals) would clash with the headers above.

using Bytes = std::vector<std::uint8_t>;


// Runs the event loop until `done` holds or `seconds` pass.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        platform::Application::PumpEvents(0.01);
    }
    return true;
}

// A listening socket the test answers by hand.
class FakePeer {
public:
    explicit FakePeer(const std::string& host) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(CMainFrame::kServerPort);
        ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
        listening_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener_, 4) == 0;
    }
    ~FakePeer() {
        CloseClient();
        ::close(listener_);
    }
    bool Listening() const { return listening_; }
    bool Accept() {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        client_ = ::accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }
    // Exactly n bytes, pumping the terminal's events while waiting.
    Bytes Read(std::size_t n) {
        Bytes out;
        PumpUntil([&] {
            pollfd p{client_, POLLIN, 0};
            while (out.size() < n && ::poll(&p, 1, 0) > 0) {
                std::uint8_t b[4096];
                const ssize_t got = ::recv(client_, b, std::min(sizeof b, n - out.size()), 0);
                if (got <= 0) return true;
                out.insert(out.end(), b, b + got);
            }
            return out.size() >= n;
        });
        return out;
    }
    // One framed message: its head and payload.
    Bytes ReadMessage() {
        Bytes head = Read(sizeof(PACKETHEAD));
        if (head.size() != sizeof(PACKETHEAD)) return head;
        PACKETHEAD h;
        std::memcpy(&h, head.data(), sizeof h);
        Bytes body = Read(h.length);
        head.insert(head.end(), body.begin(), body.end());
        return head;
    }
    void Write(const Bytes& bytes) { ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void CloseClient() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    bool listening_ = false;
};

// The frame with its timers reachable, as the tests drive them by hand.
class SessionFrame : public CMainFrame {
public:
    using CMainFrame::HasConnection;
    using CMainFrame::OnTimer;
};

// A page that records the replies routed to it.
class RecordingPage : public CBasePageView {
public:
    std::vector<Bytes> replies;

protected:
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
        if (msg == g_mwMessage) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(lParam);
            replies.emplace_back(data, data + wParam);
            return 0;
        }
        return CBasePageView::WindowProc(msg, wParam, lParam);
    }
};

class SessionTest : public ::testing::Test {
protected:
    static constexpr const char* kUser = "trader";
    static constexpr const char* kPassword = "s3cret-pw";

    void SetUp() override {
        host = LoopbackForTest("e2e.");
        for (const char* f : {"default.clr", "mwClient.ini", "KmNews.cfg"}) folder.CopyData(f);
        WriteSettings(kUser, kPassword);
        qs::UserStore users;
        ASSERT_TRUE(users.Add(kUser, kPassword, qs::UserStore::Limits::Minimum));
        ASSERT_TRUE(users.Save(folder.Path() + "/users.txt"));
        options.host = host;
        options.usersFile = folder.Path() + "/users.txt";
        options.manualClock = true;
        options.clockStart = *qs::ParseClock("2026-12-18T10:30:00");
        ResetRequestSequence();
        RegisterAppResources();
        platform::Automation::SetEnabled(true);
        // The login dialog comes up preset from km.cfg; "登录" connects.
        platform::Automation::OnDialog(IDD_LOGIN, [this](platform::Dialog& d) {
            ++loginDialogs;
            d.OnCmdMsg(IDC_LOGIN_CONNECT, nullptr);
        });
        frame = new SessionFrame;
        ASSERT_TRUE(frame->Create("e2e"));
        // The tests run the login themselves.
        frame->KillTimer(CMainFrame::kLoginTimer);
    }

    void TearDown() override {
        CloseTestFrame(frame);
        server.reset();
    }

    void WriteSettings(const std::string& user, const std::string& password) {
        const std::string cfg = ".\\km.cfg";
        platform::WritePrivateProfileString("Users", "UID", user, cfg);
        platform::WritePrivateProfileString("Users", "PWD", password, cfg);
        platform::WritePrivateProfileString("Servers", "NUM", "1", cfg);
        platform::WritePrivateProfileString("Servers", "Addr00", "本地 " + host, cfg);
        platform::WritePrivateProfileString("Servers", "CurServer", "0", cfg);
    }

    void StartServer() {
        server = std::make_unique<qs::ServerThread>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }

    // Login through the login dialog, up to the session data loaded.
    bool LogIn() {
        frame->OnLoginServer();
        return PumpUntil([&] { return SessionLoaded(); });
    }
    bool SessionLoaded() const {
        return frame->LoggedIn() && frame->Tables().HasMarketTable() && frame->ContractTableStamp() != 0;
    }

    std::string ConnectionText() {
        CInfoStatusBar& bar = frame->StatusBar();
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_CONNECTION));
    }
    std::string ReceiveText() {
        CInfoStatusBar& bar = frame->StatusBar();
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_RECEIVE));
    }

    // Records the request payloads of `types` on the server's thread and
    // answers them as the server would.
    void RecordRequests(std::initializer_list<std::uint16_t> types) {
        server->Call([this, types](qs::Server& s) {
            for (std::uint16_t type : types) {
                s.Register(type, [this](qs::Server& s, qs::Connection& c, const REQUESTHEAD& head, const ByteReader& p) {
                    {
                        std::lock_guard lock(recordedMutex);
                        recorded.emplace_back(p.Span().begin(), p.Span().end());
                    }
                    Answer(s, c, head, p);
                });
            }
        });
    }
    static void Answer(qs::Server& s, qs::Connection& c, const REQUESTHEAD& head, const ByteReader& p) {
        switch (head.type) {
            case qs::kServerBlock: s.Reply(c, qs::ServerBlockReply(head, s.GetUniverse())); break;
            case qs::kInitialData:
            case qs::kInitialDataSameDay:
                s.Reply(c, qs::InitialDataReply(head, s.GetUniverse(), s.GetClock().Now()));
                break;
            case qs::kContractList:
                s.Reply(c, qs::ContractListReply(head, s.GetUniverse(), p.U32(sizeof(REQUESTHEAD)).value_or(0),
                                                 &s.Prices()));
                break;
            default: break;
        }
    }
    std::vector<std::uint16_t> RecordedTypes() {
        std::lock_guard lock(recordedMutex);
        std::vector<std::uint16_t> types;
        for (const Bytes& r : recorded) types.push_back(std::uint16_t(r[0] | r[1] << 8));
        return types;
    }

    TempFolder folder;
    std::string host;
    qs::Options options;
    std::unique_ptr<qs::ServerThread> server;
    SessionFrame* frame = nullptr;
    int loginDialogs = 0;
    std::mutex recordedMutex;
    std::vector<Bytes> recorded;
};
