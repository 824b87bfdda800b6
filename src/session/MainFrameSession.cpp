// The main frame's server session: login, connect, the socket's events, the
// reassembly of messages and their dispatch, and the session data the frame
// keeps (server block, market data, contract list).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/MWClientApp.h"
#include "download/ExtDataMirror.h"
#include "frame/MainFrame.h"
#include "frame/PaneTable.h"
#include "page/BasePageView.h"
#include "platform/DataProtection.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "resource/ProfileHelpers.h"
#include "resource/ResourceIds.h"
#include "download/DownloadTransfer.h"
#include "session/ByteReader.h"
#include "session/Framing.h"
#include "session/LoginDlg.h"
#include "session/MasterMsgDlg.h"
#include "session/NoticeInputDlg.h"
#include "session/OnlineStatusDlg.h"
#include "session/RequestSequence.h"
#include "session/SessionMessages.h"
#include "tables/HeadingFields.h"

using namespace platform;

namespace {

constexpr std::size_t kReadChunk = 1024;
constexpr UINT kRerequestMs = 500;
constexpr UINT kAsyncEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;  // 0x3B
constexpr int kPaneLimit = 9;
const char* const kKmCodeFile = ".\\kmcode.dat";
const char* const kTermsFile = ".\\terms.dat";
const char* const kDuplicateLogin = "重复登陆";

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string ReadStoredPassword() {
    std::string stored;
    ReadProfileString("Users", "PWD", stored);
    // A password stored before protection was used is still taken in clear.
    return StoredSecret(stored);
}

ExchangeSettings ReadExchangeSettings() {
    ExchangeSettings s;
    GetProfileSectionKeys("交易所", s.exchangeKeys);
    GetProfileSectionValues("交易所", s.exchangeValues);
    GetProfileSectionKeys("自定版面", s.layoutKeys);
    GetProfileSectionValues("自定版面", s.layoutValues);
    return s;
}

}  // namespace

void CMainFrame::MapSessionCommands() {
    MapCommand(ID_LOGIN_SERVER, [this] { OnLoginServer(); });
    MapCommand(ID_DISCONNECT_SERVER, [this] { OnDisconnect(); });
    MapCommand(ID_SEND_NOTICE, [this] { OnSendNotice(); });
    MapUpdate(ID_LOGIN_SERVER, [this](CmdUI& ui) { ui.Enable(needsLogin_); });
    MapUpdate(ID_DISCONNECT_SERVER, [this](CmdUI& ui) { ui.Enable(!needsLogin_); });
    // The exchange list is read once as the frame is made, and again with
    // every new contract table; the heading sets are read with it.
    tables_.readExchangeSettings = [] {
        ReloadHeadingSets();
        return ReadExchangeSettings();
    };
    LoadExchangeList();
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case kSocketMessage: OnSocketEvent(wParam, lParam); return 0;
        case kConnectMessage: OnConnectServer(); return 0;
        case kConvertPackagesMessage: OnConvertTmpFiles(); return 0;
        default:
            if (OnQuotePageMessage(msg, wParam, lParam)) return 0;
            return FrameWnd::WindowProc(msg, wParam, lParam);
    }
}

// ---- sending ----

int CMainFrame::SendRequest(std::uint8_t* payload, std::size_t length, CBasePageView* requester) {
    if (!payload || length < sizeof(REQUESTHEAD) || length > 0xFFFF) return SOCKET_ERROR;
    const std::uint8_t row = requester ? std::uint8_t(requester->PaneRow()) : 0;
    const std::uint8_t column = requester ? std::uint8_t(requester->PaneColumn()) : 0;
    const std::uint32_t page = requester ? requester->PageId() : 0;
    payload[offsetof(REQUESTHEAD, paneRow)] = row;
    payload[offsetof(REQUESTHEAD, paneColumn)] = column;
    std::memcpy(payload + offsetof(REQUESTHEAD, pageId), &page, sizeof page);
    if (!socket_.IsOpen()) return SOCKET_ERROR;
    mirror_->TakeRequestCopy({payload, length});
    const std::vector<std::uint8_t> frame = FrameRequest({payload, length});
    return socket_.Send(frame.data(), frame.size());
}

int CMainFrame::SendUnstamped(std::span<const std::uint8_t> payload) {
    if (payload.size() < sizeof(REQUESTHEAD) || payload.size() > 0xFFFF || !socket_.IsOpen()) return SOCKET_ERROR;
    const std::vector<std::uint8_t> frame = FrameRequest(payload);
    return socket_.Send(frame.data(), frame.size());
}

void CMainFrame::SendSessionRequest(std::uint16_t type, std::uint32_t stamp) {
    std::vector<std::uint8_t> request = BuildStandardRequest(type, CurrentRequestSequence(), 0);
    std::memcpy(request.data() + sizeof(REQUESTHEAD), &stamp, sizeof stamp);
    SendRequest(request, ActivePage());
}

CBasePageView* CMainFrame::ActivePage() const { return dynamic_cast<CBasePageView*>(GetActiveView()); }

// ---- login and connect ----

void CMainFrame::OnLogin() { OnLoginServer(); }

void CMainFrame::OnLoginServer() {
    ShowConnectionState("断开");
    std::string user;
    ReadProfileString("Users", "UID", user);
    CLoginDlg dialog(user, ReadStoredPassword(), this);
    loginDialogOpen_ = true;
    const int result = dialog.DoModal();
    loginDialogOpen_ = false;
    // The dialog refuses names and passwords beyond the login frame's 99 bytes.
    if (result != IDOK) return;
    if (!userName_.empty()) serverChanged_ = dialog.serverListChanged != 0;
    userName_ = dialog.userName;
    password_ = dialog.password;
    WriteProfileString("Users", "UID", userName_);
    // Without a protection key the password is not kept at all, never in clear.
    WriteProfileString("Users", "PWD", ProtectForUser(password_).value_or(""));
    DestroyOnlineStatus();
}

void CMainFrame::OnConnectServer() { ConnectToServer(); }

bool CMainFrame::Connect() {
    if (loginDialogOpen_ || userName_.empty()) return false;
    return ConnectToServer();
}

std::string CMainFrame::CurrentServerAddress() const {
    int current = 0;
    ReadProfileInt("Servers", "CurServer", current);
    char key[16];
    std::snprintf(key, sizeof key, "Addr%02d", current);
    std::string entry;
    ReadProfileString("Servers", key, entry);
    const auto blank = entry.find(' ');
    return Trim(blank == std::string::npos ? entry : entry.substr(blank + 1));
}

bool CMainFrame::ConnectToServer() {
    DestroyOnlineStatus();
    onlineStatus_ = new COnlineStatusDlg(1, &onlineStatus_, this);
    onlineStatus_->SetText("在线状况");
    const std::string host = CurrentServerAddress();
    CloseConnection();
    receiver_.Reset();
    loggedIn_ = false;
    if (!socket_.Create()) {
        DestroyOnlineStatus();
        MessageBox("fail to create socket", "", MB_OK, this);
        return false;
    }
    // A name that does not resolve fails like a refused connect: retried later.
    const auto address = ResolveIPv4(host);
    if (!address || !socket_.SetNoLinger() || !socket_.Connect(*address, kServerPort)) {
        FailConnect();
        return false;
    }
    socket_.AsyncSelect(this, kSocketMessage, kAsyncEvents);
    const auto login = BuildLoginFrame(userName_, password_);
    if (login) socket_.Send(login->data(), login->size());
    return true;
}

void CMainFrame::FailConnect() {
    socket_.Close();
    ShowConnectionState("连接失败");
    SetTimer(kReconnectTimer, kReconnectMs);
    DestroyOnlineStatus();
}

void CMainFrame::CloseConnection() { socket_.Close(); }

bool CMainFrame::HasConnection() const { return socket_.IsOpen(); }

void CMainFrame::OnDisconnect() {
    needsLogin_ = true;
    contractTableStamp_ = 0;
    CloseConnection();
    loggedIn_ = false;
    ShowConnectionState("断开");
}

void CMainFrame::OnSendNotice() {
    CNoticeInputDlg dialog(this);
    if (dialog.DoModal() != IDOK || dialog.text.empty()) return;
    const std::string& text = dialog.text;
    // Sized to the text: a notice may be far longer than any other request.
    REQUESTHEAD head;
    head.type = kServerNoticeType;
    head.count = std::uint16_t(std::min<std::size_t>(text.size(), 0xFFFF));
    std::vector<std::uint8_t> request = ByteWriter(text.size() + 13).Record(head).ZText(text).Take();
    SendRequest(request, ActivePage());
}

// ---- receiving ----

void CMainFrame::OnSocketEvent(WPARAM socket, LPARAM event) {
    // An event queued for a socket closed since then belongs to nobody.
    if (!socket_.IsOpen() || socket != socket_.Id()) return;
    switch (LOWORD(event)) {
        case FD_READ: ReadSocket(); break;
        case FD_CLOSE: OnServerClosed(); break;
        case FD_WRITE:
        case FD_ACCEPT:
        case FD_CONNECT: break;
        default: MessageBox("error", "", MB_OK, this); break;
    }
}

void CMainFrame::ReadSocket() {
    std::uint8_t buffer[kReadChunk];
    const int n = socket_.Recv(buffer, sizeof buffer);
    if (n > 0) FeedReceiver({buffer, std::size_t(n)});
}

void CMainFrame::FeedReceiver(std::span<const std::uint8_t> bytes) {
    const CReceiver::Sink sink{
        [this] { CountReceived(); },
        [this](std::span<const std::uint8_t> payload) { DispatchPayload(payload); },
        [this](std::size_t held, std::size_t length) { OnReceiveProgress(held, length); },
    };
    receiver_.Feed(bytes, sink);
}

void CMainFrame::OnReceiveProgress(std::size_t held, std::size_t length) {
    // A large package still arriving moves the transfer window's bar.
    const std::span<const std::uint8_t> partial = receiver_.PartialBody();
    if (partial.size() >= 4 && ByteReader(partial).U16(0) == kTransferType) OnTransferPacket(partial, length);
    if (!onlineStatus_ || length == 0) return;
    onlineStatus_->SetProgress(float(double(held) / double(length)));
    onlineStatus_->RepaintProgress();
}

void CMainFrame::OnServerClosed() {
    // What the server sent before it closed still counts.
    std::uint8_t buffer[kReadChunk];
    for (int n = 0; socket_.IsOpen() && (n = socket_.Recv(buffer, sizeof buffer)) > 0;)
        FeedReceiver({buffer, std::size_t(n)});
    needsLogin_ = true;
    contractTableStamp_ = 0;
    CloseConnection();
    loggedIn_ = false;
    if (statusBar_.GetPaneText(statusBar_.CommandToIndex(ID_INDICATOR_CONNECTION)) != kDuplicateLogin)
        ShowConnectionState("断开");
    SetTimer(kReconnectTimer, kReconnectMs);
    if (StockMode()) mirror_->SaveInfoHeaders();
    DestroyServerNotice();
    DestroyOnlineStatus();
    askForContractList_ = true;
    if (download_) download_->OnConnectionClosed();
}

// ---- dispatch ----

void CMainFrame::DispatchPayload(std::span<const std::uint8_t> payload) {
    // Every complete message is traffic: a long download of transfer packets
    // keeps the watchdog quiet as data replies do.
    CountReceived();
    const MessageKind kind = ClassifyMessage(payload);
    if (kind == MessageKind::Ignored) return;
    if (kind == MessageKind::LoginAccepted) {
        OnLoginAccepted();
        return;
    }
    needsLogin_ = false;
    switch (kind) {
        case MessageKind::ServerNotice: OnServerNotice(payload); break;
        case MessageKind::StatusNotice: OnStatusNotice(payload); break;
        case MessageKind::Data: OnDataReply(payload); break;
        case MessageKind::NewsTitles: StoreNewsTitles(payload); break;
        case MessageKind::Transfer: OnTransferPacket(payload, payload.size()); break;
        default: break;
    }
}

bool CMainFrame::IsLoginServerBlock(std::span<const std::uint8_t> payload) const {
    const auto head = ByteReader(payload).Record<REPLYHEAD>(0);
    return awaitingServerBlock_ && head && head->type == kServerBlockType &&
           head->sequence == serverBlockRequest_.sequence &&
           std::uint8_t(head->paneRow) == serverBlockRequest_.paneRow &&
           std::uint8_t(head->paneColumn) == serverBlockRequest_.paneColumn &&
           head->pageId == serverBlockRequest_.pageId;
}

void CMainFrame::OnServerNotice(std::span<const std::uint8_t> payload) {
    const auto text = ServerNoticeText(payload);
    if (!text) return;
    DestroyServerNotice();
    serverNotice_ = new CMasterMsgDlg(*text, this);
    // Whoever ends the window, the window ends the object.
    serverNotice_->SetDeleteOnDestroy(true);
}

void CMainFrame::OnStatusNotice(std::span<const std::uint8_t> payload) {
    ShowConnectionState(StatusNoticeText(payload));
    needsLogin_ = true;
    DestroyOnlineStatus();
}

void CMainFrame::OnDataReply(std::span<const std::uint8_t> payload) {
    // Only the answer to the login's own 0x0F00 is the server block; the
    // one-day bars of a chart come with the same type.
    if (IsLoginServerBlock(payload)) {
        awaitingServerBlock_ = false;
        tables_.StoreServerBlock(payload);
        DestroyOnlineStatus();
        // Its sequence number is a page's: the mirror takes only its head's index totals.
        if (StockMode()) mirror_->OnSessionBlock(payload);
        RouteReply(payload);
        return;
    }
    if (onlineStatus_) {
        DestroyOnlineStatus();
        closedByData_ = true;
    }
    ProcessSessionReply(payload);
    if (StockMode()) mirror_->OnPacket(payload);
    RouteReply(payload);
}

void CMainFrame::ProcessSessionReply(std::span<const std::uint8_t> payload) {
    // The code lists hold some 13,000 lines together: each is made again
    // only with the table it shows, never for the quote replies in between.
    const auto type = ByteReader(payload).U16(0);
    if (type == kInitialDataReplyType) {
        if (tables_.LoadInitialData(payload)) {
            codeList1_.SetStrings(tables_.FirstCodeList());
            // The tree is laid out from these blocks, never from an older session's.
            mirror_->OnInitialData();
        }
    } else if (type == kContractListReplyType) {
        const auto result = tables_.LoadContractList(payload);
        // A new list goes to kmcode.dat with the server's stamp, so the next
        // start asks only for what is newer.
        if (result == CContractTables::ListResult::Replaced) {
            if (!tables_.SaveKmCode(NativePath(kKmCodeFile))) SetMessageText("代码表保存失败!");
            contractTableStamp_ = tables_.Stamp();
            codeList2_.SetStrings(tables_.SecondCodeList());
        } else if (result == CContractTables::ListResult::Kept && tables_.HasContractTable()) {
            contractTableStamp_ = tables_.Stamp();
        }
    }
}

void CMainFrame::RouteReply(std::span<const std::uint8_t> payload) {
    const auto route = RouteOf(payload);
    if (!route) return;
    CBasePageView* page = FindPagePane(route->row, route->column);
    if (!page || page->PageId() != route->pageId) return;
    page->SendMessage(g_mwMessage, WPARAM(payload.size()), LPARAM(payload.data()));
}

CBasePageView* CMainFrame::FindPagePane(int row, int column) const {
    if (row < 0 || row >= kPaneLimit || column < 0 || column >= kPaneLimit) return nullptr;
    if (CBasePageView* view = ThePaneGrid().Slot(row, column).view) return view;
    // Until the pane grid places pages, the first view is the one pane.
    return row == 0 && column == 0 ? firstView_ : nullptr;
}

// ---- the login answer ----

void CMainFrame::OnLoginAccepted() {
    if (needsLogin_ && loggedInOnce_) {
        ThePaneGrid().cycleRow = 0;
        ThePaneGrid().cycleColumn = 0;
        SetTimer(kRerequestTimer, kRerequestMs);
        needsLogin_ = false;
    }
    loggedInOnce_ = true;
    loggedIn_ = true;
    ShowConnectionState("连接");
    mirror_->MarkForInit();
    if (closedByData_) needsLogin_ = false;

    serverBlockRequest_ = REQUESTHEAD{};
    serverBlockRequest_.sequence = CurrentRequestSequence();
    if (CBasePageView* page = ActivePage()) {
        serverBlockRequest_.paneRow = std::uint8_t(page->PaneRow());
        serverBlockRequest_.paneColumn = std::uint8_t(page->PaneColumn());
        serverBlockRequest_.pageId = page->PageId();
    }
    awaitingServerBlock_ = true;
    SendSessionRequest(kServerBlockType);
    LoadCodeTables();

    if (!serverChanged_ && tables_.MarketBlocksAreCurrent()) {
        SendSessionRequest(kInitialDataSameDayType);
        DestroyOnlineStatus();
    } else {
        if (onlineStatus_) {
            onlineStatus_->SetText("正在传输初始化数据...");
            onlineStatus_->SetMode(2);
        }
        SendSessionRequest(kInitialDataType);
    }
    if (askForContractList_) {
        SendSessionRequest(kContractListType, std::uint32_t(contractTableStamp_));
        askForContractList_ = false;
    }
    // A download waiting for this login goes after the session's own data,
    // which the terminal needs whatever the download brings.
    if (!pendingRequest_.empty()) {
        SendUnstamped(pendingRequest_);
        pendingRequest_.clear();
    }
}

void CMainFrame::OnPageDestroyed(std::uint32_t pageId) { mirror_->DropPage(pageId); }

// ---- tables ----

void CMainFrame::LoadCodeTables() {
    const bool loaded = tables_.LoadKmCode(NativePath(kKmCodeFile));
    tables_.LoadTerms(NativePath(kTermsFile));
    if (!loaded) return;
    contractTableStamp_ = tables_.Stamp();
    codeList2_.SetStrings(tables_.SecondCodeList());
}

void CMainFrame::LoadExchangeList() {
    tables_.LoadExchangeList(ReadExchangeSettings());
    // The heading sets are kept with the heading fields; the loader refreshes them too.
    ReloadHeadingSets();
    RefreshCodeLists();
}

// ---- modeless windows ----

void CMainFrame::DestroyOnlineStatus() {
    if (onlineStatus_) onlineStatus_->DestroyWindow();
    onlineStatus_ = nullptr;
}

void CMainFrame::DestroyServerNotice() {
    if (serverNotice_) serverNotice_->DestroyWindow();
    serverNotice_ = nullptr;
}
