/*
 * Brings the main window up, keeps its session alive through timers, and takes it down. The
 * constructor binds the commands, then OnCreate builds the client area, the bars, the news store
 * and the code lists in turn. After that OnTimer drives the work: login leads to a wait for the
 * contract tables, and their stamp, once non-zero, lets pages be created. CountReceived and
 * CheckReceiveWatchdog share a counter that shows whether the server still sends. When it falls
 * silent, the session flags are reset and a reconnect is scheduled.
 */
#include "frame/MainFrame.h"

#include "download/DownloadTransfer.h"
#include "download/ExtDataMirror.h"
#include "news/NewsState.h"
#include "page/BlankView.h"
#include "platform/Application.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

// Order matters: CreateStatusBar addresses the panes by these positions, 0 for messages, 1
// received count, 2 connection state, 3 clock.
const UINT kIndicators[] = {0, ID_INDICATOR_RECEIVE, ID_INDICATOR_CONNECTION, ID_INDICATOR_CLOCK};

struct SchemeCommand {
    UINT id;
    const char* file;
};

const SchemeCommand kSchemes[] = {
    {ID_SCHEME_DEFAULT, "default.clr"},
    {ID_SCHEME_1, "black.clr"},
    {ID_SCHEME_2, "white.clr"},
    {ID_SCHEME_3, "INTALNATION.clr"},
};

}  // namespace

// The mirror may take tables_ here because the header declares tables_ before mirror_, so it is
// already constructed. A missing Stock_Code reads as 0, which leaves stock mode off.
CMainFrame::CMainFrame() : mirror_(std::make_unique<CExtDataMirror>(tables_, this)) {
    entry_.SetStockMode(GetPrivateProfileInt("System", "Stock_Code", 0, ".\\mwClient.ini") != 0);
    MapCommands();
}

// Defined here, where the mirror and download classes are complete, because the header only
// forward-declares what its unique_ptr members delete.
CMainFrame::~CMainFrame() { DeleteNewsStore(); }

void CMainFrame::MapCommands() {
    for (const SchemeCommand& scheme : kSchemes) {
        const std::string file = scheme.file;
        // The name is captured by value, since the local string is gone by the time the command
        // runs.
        MapCommand(scheme.id, [this, file] { ApplyColorScheme(file); });
    }
    MapCommand(ID_COLOR_SAVE, [this] { OnColorSave(); });
    MapDialogCommands();
    MapHeadingCommands();
    MapListDialogCommands();
    MapQuoteCommands();
    MapSessionCommands();
    MapPaneCommands();
    MapKeyCommands();
    MapPageSelectionCommands();
    MapNewsCommands();
    MapAnalysisCommands();
    MapDownloadCommands();
}

bool CMainFrame::Create(const std::string& title) { return LoadFrame(IDR_MAINFRAME, title); }

// The first failing step returns -1 and the later ones are not run.
int CMainFrame::OnCreate() {
    if (!OnCreateClient()) return -1;
    ResetSysResources();
    if (!CreateStatusBar()) return -1;
    BuildColumnTable();
    if (!CreateToolBar(IDR_TOOLBAR)) return -1;
    InitNews();
    if (!CreateCodeListsAndTabBar()) return -1;
    return 0;
}

bool CMainFrame::CreateStatusBar() {
    if (!statusBar_.Create(this)) return false;
    if (!statusBar_.SetIndicators(kIndicators, int(std::size(kIndicators)))) return false;
    UINT id = 0, style = 0;
    int width = 0;
    // Each pane's id and style are read back first so that SetPaneInfo changes only the width and
    // adds the fill style.
    statusBar_.GetPaneInfo(0, id, style, width);
    statusBar_.SetPaneInfo(0, id, style | SBPS_FILLBACK, width - 200);
    statusBar_.GetPaneInfo(1, id, style, width);
    statusBar_.SetPaneInfo(1, id, style | SBPS_FILLBACK, 128);
    statusBar_.GetPaneInfo(2, id, style, width);
    statusBar_.SetPaneInfo(2, id, style | SBPS_FILLBACK, width + 32);
    statusBar_.GetPaneInfo(3, id, style, width);
    statusBar_.SetPaneInfo(3, id, style | SBPS_FILLBACK, width);
    for (int i = 1; i <= 3; ++i) statusBar_.SetPaneText(i, " ");
    std::string idle;
    if (LoadString(kIdleMessageId, idle)) statusBar_.SetPaneText(0, idle);
    AddControlBar(&statusBar_);
    return true;
}

void CMainFrame::ShowConnectionState(const std::string& text) {
    statusBar_.SetPaneText(statusBar_.CommandToIndex(ID_INDICATOR_CONNECTION), text);
}

void CMainFrame::SetMessageText(const std::string& text) { statusBar_.SetPaneText(0, text); }

void CMainFrame::CountReceived() {
    ++receiveCounter_;
    char text[32];
    std::snprintf(text, sizeof text, "接收: %ld", long(receiveCounter_));
    statusBar_.SetPaneText(statusBar_.CommandToIndex(ID_INDICATOR_RECEIVE), text);
}

void CMainFrame::OnTimer(UINT id) {
    switch (id) {
        case kPaneCreationTimer:
            // Until the tables arrive the tick does nothing and the timer keeps running, so
            // creation starts by itself later.
            if (contractTableStamp_ != 0) CreateNextPaneView();
            break;
        case kRerequestTimer:
            RequestNextPaneData();
            break;
        case kLoginTimer:
            // Timers repeat, so this one is stopped to make the login happen once.
            KillTimer(kLoginTimer);
            OnLogin();
            SetTimer(kScreenLoadTimer, kScreenLoadMs);
            break;
        case kScreenLoadTimer:
            if (contractTableStamp_ != 0) {
                KillTimer(kScreenLoadTimer);
                LoadDefaultScreen();
            }
            break;
        case kReconnectTimer:
            KillTimer(kReconnectTimer);
            // The flag is tested again because it may have been cleared during the ten-second
            // wait.
            if (needsLogin_) Connect();
            break;
        case kWatchdogTimer:
            CheckReceiveWatchdog();
            break;
        default:
            break;
    }
}

// Only a change since the last tick counts: 57 then 60 is alive, 60 then 60 is silent. With a tick
// every 120 s, silence is noticed 120 to 240 s after the last message.
void CMainFrame::CheckReceiveWatchdog() {
    if (receiveCounter_ != watchdogCounter_) {
        watchdogCounter_ = receiveCounter_;
        return;
    }
    // Without this flag the reconnect timer would fire and do nothing.
    needsLogin_ = true;
    loggedIn_ = false;
    // A zero stamp holds back pane creation and the default screen until a new stamp is set.
    contractTableStamp_ = 0;
    if (HasConnection()) CloseConnection();
    KillTimer(kReconnectTimer);
    ShowConnectionState("断开");
    SetTimer(kReconnectTimer, kReconnectMs);
}

void CMainFrame::OnClose() {
    // A conversion runs inside the event loop this close came through: stop
    // it first and ask again once it has unwound.
    if (download_ && download_->Converting()) {
        closeAfterConversion_ = true;
        download_->Stop();
        return;
    }
    needsLogin_ = true;
    if (MessageBox(" 退出系统？", "警告", MB_YESNO | MB_ICONQUESTION, this) != IDYES) return;
    DestroyWindow();
}

void CMainFrame::OnDestroy() {
    // The views go with the window; the frame must not point at them afterwards.
    firstView_ = nullptr;
    FrameWnd::OnDestroy();
}

void CMainFrame::OnGetMinMaxInfo(MinMaxInfo& info) {
    const Size screen = Application::ScreenSize();
    info.maxSize = screen;
    info.maxPosition = {0, 0};
    info.maxTrackSize = screen;
}

void CMainFrame::ApplyColorScheme(const std::string& file) {
    LoadColorFile(file);
    RedrawWindowTree();
}

void CMainFrame::OnColorSave() {
    FileDialogOptions options;
    options.filter = "颜色文件 (*.clr)|*.clr||";
    options.defaultExt = "clr";
    options.overwritePrompt = true;
    // A cancelled dialog yields no path and stays silent; the message appears only when a chosen
    // file could not be written.
    if (auto path = GetSaveFileName(options, this); path && !SaveColorFile(*path)) SetMessageText("颜色文件保存失败!");
}
