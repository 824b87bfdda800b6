#pragma once
// The one main window of the terminal: it owns the session, the contract
// tables, the pane grid, the bars and the code lists, and drives the
// periodic work of the terminal with its timers.

#include <memory>
#include <string>

#include "frame/InfoStatusBar.h"
#include "platform/FrameWnd.h"

class CBasePageView;

class CMainFrame : public platform::FrameWnd {
public:
    // Timers of the frame.
    static constexpr platform::UINT kPaneCreationTimer = 200;  // 50 ms: one pane's page per tick
    static constexpr platform::UINT kRerequestTimer = 208;     // 500 ms: one pane re-requests per tick
    static constexpr platform::UINT kLoginTimer = 218;         // 500 ms, once: the login command
    static constexpr platform::UINT kScreenLoadTimer = 228;    // 1 s: the default screen once contracts are there
    static constexpr platform::UINT kReconnectTimer = 238;     // 10 s, once: connect again
    static constexpr platform::UINT kWatchdogTimer = 999;      // 120 s: receive watchdog

    static constexpr int kPaneLoginMs = 500;
    static constexpr int kScreenLoadMs = 1000;
    static constexpr int kReconnectMs = 10000;
    static constexpr int kWatchdogMs = 120000;

    CMainFrame();
    ~CMainFrame() override;

    // Creates the frame window with menu, accelerators, bars and client.
    bool Create(const std::string& title);

    CInfoStatusBar& StatusBar() { return statusBar_; }
    // Shows a connection state ("连接", "断开", ...) in its status pane.
    void ShowConnectionState(const std::string& text);
    void SetMessageText(const std::string& text) override;

    // Session state read by the timers.
    bool NeedsLogin() const { return needsLogin_; }
    void SetNeedsLogin(bool on) { needsLogin_ = on; }
    bool LoggedIn() const { return loggedIn_; }
    int ReceiveCounter() const { return receiveCounter_; }
    // Counts a complete message or keep-alive byte for the watchdog and the status bar.
    void CountReceived();
    int ContractTableStamp() const { return contractTableStamp_; }
    void SetContractTableStamp(int stamp) { contractTableStamp_ = stamp; }
    bool StockMode() const { return stockMode_ != 0; }
    int ListKind() const { return listKind_; }

    // The receive watchdog: closes a connection that went silent for a whole period.
    void CheckReceiveWatchdog();

    // Colour scheme commands: load a scheme and repaint everything.
    void ApplyColorScheme(const std::string& file);

protected:
    int OnCreate() override;
    void OnClose() override;
    void OnTimer(platform::UINT id) override;
    void OnGetMinMaxInfo(platform::MinMaxInfo& info) override;
    void OnDestroy() override;

    // Builds the client area: the first pane; the first call also starts the
    // login and watchdog timers.
    virtual bool OnCreateClient();

    // ---- session: connection, login, receive dispatch, contract tables ----
    // (defined in src/session/)
    void MapSessionCommands() {}
    virtual void OnLogin() {}
    virtual bool Connect() { return false; }
    virtual void CloseConnection() {}
    virtual bool HasConnection() const { return false; }
    // ---- end of session ----

    // ---- pane grid: pages, splitters, screens ----
    // (defined in src/frame/)
    void MapPaneCommands() {}
    virtual void LoadDefaultScreen() {}
    virtual void CreateNextPaneView() {}
    virtual void RequestNextPaneData() {}
    // ---- end of pane grid ----

    // ---- dialogs, tab bar and code lists (defined in src/frame/ and src/session/) ----
    void MapDialogCommands() {}
    bool CreateCodeListsAndTabBar() { return true; }
    // ---- end of dialogs ----

private:
    void MapCommands();
    bool CreateStatusBar();
    void OnColorSave();

    CInfoStatusBar statusBar_;
    CBasePageView* firstView_ = nullptr;
    bool clientCreated_ = false;

    // Keyboard entry and paging state.
    std::string keyboardEntry_;   // up to 6 characters typed into the frame
    int functionKeyState_ = 0;
    bool goingBack_ = false;
    bool zoomed_ = false;
    int stockMode_ = 0;           // [System] "Stock_Code" of mwClient.ini
    int listKind_ = 2;            // 1 stocks, 2 futures and lists
    bool showListWhileTyping_ = true;

    // ---- session state ----
    bool needsLogin_ = true;
    bool serverChanged_ = true;
    bool loggedInOnce_ = false;
    bool loggedIn_ = false;
    bool askForContractList_ = true;
    int receiveCounter_ = 0;
    int watchdogCounter_ = 0;     // the receive counter at the watchdog's last tick
    int contractTableStamp_ = 0;
    // ---- end of session state ----

    // ---- pane grid state ----
    // ---- end of pane grid state ----
};
