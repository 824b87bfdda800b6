#include "app/MWClientApp.h"

#include <cstdio>

#include "download/UpdateCheck.h"
#include "frame/MainFrame.h"
#include "platform/AtomicFile.h"
#include "platform/Automation.h"
#include "platform/Codec.h"
#include "platform/Dialog.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/Script.h"
#include "resource/AppResources.h"
#include "resource/DialogTemplates.h"
#include "resource/ProfileHelpers.h"
#include "resource/ResourceIds.h"

using namespace platform;

unsigned char g_decimalUnderline = 0;
unsigned char g_windowLinkage = 0;
unsigned char g_indexBar = 0;
const UINT g_mwMessage = RegisterWindowMessage("MW Message");
std::string g_startFolder;

namespace {

// A switch of [Setup] as one byte, 0 when missing.
unsigned char ReadSwitch(const char* key) {
    int value = 0;
    ReadProfileInt("Setup", key, value);
    return static_cast<unsigned char>(value);
}

}  // namespace

CMWClientApp::CMWClientApp() {
    MapCommand(ID_APP_EXIT, [this] {
        if (GetMainWnd()) GetMainWnd()->PostMessage(WM_CLOSE);
    });
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
}

CMWClientApp::~CMWClientApp() = default;

bool CMWClientApp::InitATL() {
    // The registration switches of a COM server have nothing to register here:
    // they end the run without a window, as they always did.
    const auto& args = Arguments();
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) continue;
        const std::string token = arg.substr(1);
        if (EqualsNoCase(token, "UnregServer") || EqualsNoCase(token, "RegServer")) return false;
    }
    return true;
}

void CMWClientApp::OnFileNew() {
    if (frame_) frame_->PageDocument()->OnNewDocument();
}

void CMWClientApp::OnFileOpen() {
    if (!frame_) return;
    FileDialogOptions options;
    options.filter = "所有文件 (*.*)|*.*||";
    const auto path = GetOpenFileName(options, frame_);
    if (!path) return;
    if (!frame_->PageDocument()->OnOpenDocument(*path)) MessageBox("打开文档失败。", "", MB_OK | MB_ICONEXCLAMATION, frame_);
}

void CMWClientApp::EnsureSettingsFile() {
    if (FileExists(".\\km.cfg")) return;
    if (FILE* f = std::fopen(NativePath(".\\km.cfg").c_str(), "wb")) std::fclose(f);
}

void CMWClientApp::RemoveLeftoverTemporaries() { platform::RemoveLeftoverTemporaries("."); }

bool CMWClientApp::CheckForUpdate() {
    if (!RunUpdateCheck(ReadUpdateHosts())) return false;
    if (CopyProfileToSystemFolder()) LoadStdProfileSettings(4);
    return true;
}

void CMWClientApp::LoadStdProfileSettings(int count) {
    recentFiles_.clear();
    for (int i = 1; i <= count; ++i) {
        std::string name = GetProfileString("Recent File List", "File" + std::to_string(i), "");
        if (!name.empty()) recentFiles_.push_back(std::move(name));
    }
}

void CMWClientApp::ReadSetupSwitches() {
    g_decimalUnderline = ReadSwitch("小数划线");
    g_windowLinkage = ReadSwitch("窗口联动");
    g_indexBar = ReadSwitch("指数条");
}

bool CMWClientApp::InitInstance() {
    if (!InitATL()) return false;
    RegisterAppResources();
    LoadString(IDS_APP_TITLE, title_);
    RemoveLeftoverTemporaries();
    EnsureSettingsFile();
    ReadSetupSwitches();

    frame_ = new CMainFrame;
    // The script runs from before the frame is made, so a message the frame
    // shows while it is made is answered by the script like any other.
    const auto& args = Arguments();
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] != "--script") continue;
        std::string error;
        if (!StartScript(args[i + 1], frame_, error)) {
            std::fprintf(stderr, "%s\n", GbkToUtf8(error).c_str());
            delete frame_;
            frame_ = nullptr;
            exitCode_ = 2;
            return false;
        }
        // A scripted run logs in with the stored credentials.
        Automation::OnDialog(IDD_LOGIN, [](Dialog& login) { login.ClickButton(IDC_LOGIN_CONNECT); });
    }
    // After the script has started, so a scripted run answers the prompts
    // like any other message box.
    if (!CheckForUpdate()) {
        delete frame_;
        frame_ = nullptr;
        exitCode_ = 0;
        return false;
    }
    if (!frame_->Create(title_)) {
        delete frame_;
        frame_ = nullptr;
        return false;
    }
    SetMainWnd(frame_);
    frame_->ShowWindow(SW_SHOWMAXIMIZED);
    frame_->SetWindowText(title_);
    g_startFolder = CutGbk(WorkingFolder(), 128);

    return true;
}

int CMWClientApp::ExitInstance() {
    delete frame_;
    frame_ = nullptr;
    return exitCode_;
}
