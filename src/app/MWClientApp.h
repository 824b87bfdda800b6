#pragma once
// The application: answers the registration switches, clears what killed
// saves left behind, makes sure the settings file exists, reads the display
// switches and shows the main window maximised.

#include <string>
#include <vector>

#include "platform/WinApp.h"

class CMainFrame;

// The display switches of [Setup], read at start and changed by their toggles.
extern unsigned char g_decimalUnderline;  // "小数划线": decimals drawn underlined
extern unsigned char g_windowLinkage;     // "窗口联动": panes follow each other's contract
extern unsigned char g_indexBar;          // "指数条": index status bar
// The registered message by which the frame hands replies to pages.
extern const platform::UINT g_mwMessage;
// The working folder at start, at most 128 characters.
extern std::string g_startFolder;

class CMWClientApp : public platform::WinApp {
public:
    CMWClientApp();
    ~CMWClientApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    // False when a registration switch was handled (the run ends there).
    bool InitATL();
    // Reads the three [Setup] switches into their globals.
    static void ReadSetupSwitches();
    // Creates an empty ".\km.cfg" when there is none.
    static void EnsureSettingsFile();
    // Removes the temporary files that saves killed before their rename left
    // in the working folder (older than a minute: another terminal in the
    // folder may be saving right now).
    static void RemoveLeftoverTemporaries();
    // The start-up version check, then the profile copy and the profile's
    // standard settings. False when the program is to end instead (exit
    // code 0): the user took the new version or a forced update was refused.
    bool CheckForUpdate();
    // The recent-file list of the application profile, at most `count` names.
    void LoadStdProfileSettings(int count);
    const std::vector<std::string>& RecentFiles() const { return recentFiles_; }

    // The framework's file commands over the one document, which holds no
    // data: a new document, or one opened from a file chosen in the open
    // dialog. The pages are the frame's and stay as they are.
    void OnFileNew();
    void OnFileOpen();

    CMainFrame* MainFrame() const { return frame_; }
    const std::string& Title() const { return title_; }

private:
    CMainFrame* frame_ = nullptr;
    std::string title_;
    std::vector<std::string> recentFiles_;
};
