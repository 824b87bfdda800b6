#pragma once
// The one main window of the terminal: it owns the session, the contract
// tables, the pane grid, the bars and the code lists, and drives the
// periodic work of the terminal with its timers.

#include <memory>
#include <string>

#include "app/MWClientDoc.h"
#include "frame/CodeListBox.h"
#include "frame/InfoStatusBar.h"
#include "frame/KeyboardEntry.h"
#include "frame/PageTabCtrl.h"
#include "frame/MwSplitWnd.h"
#include "frame/PageRecords.h"
#include "frame/PaneTable.h"
#include "platform/FrameWnd.h"
#include "platform/Socket.h"
#include "session/ContractTables.h"
#include "session/Receiver.h"

class CBasePageView;
class CExtDataMirror;
class CNewsState;
struct NEWSTITLE;
class COnlineStatusDlg;
class CMasterMsgDlg;

class CDownloadTransfer;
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
    bool StockMode() const { return entry_.StockMode(); }
    int ListKind() const { return entry_.ListKind(); }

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
public:
    // Window messages of the session.
    static constexpr platform::UINT kSocketMessage = 0x7EA;   // (socket id, event)
    static constexpr platform::UINT kConnectMessage = 0x7EB;  // posted by the login dialog
    static constexpr std::uint16_t kServerPort = 8001;

    // Sends one request: writes the requester's pane row, column and identity
    // into bytes 6 to 11 (0 without a requester), frames it and hands the
    // whole frame to the socket, which never waits for the peer. The frame's
    // size, or SOCKET_ERROR (no connection, one given up because the server
    // stopped taking requests, a payload shorter than a request head or too
    // long for the 16-bit length).
    int SendRequest(std::uint8_t* payload, std::size_t length, CBasePageView* requester);
    int SendRequest(std::vector<std::uint8_t>& payload, CBasePageView* requester) {
        return SendRequest(payload.data(), payload.size(), requester);
    }
    // The page that now holds pane (row, column), or null.
    CBasePageView* FindPagePane(int row, int column) const;
    // One complete payload from the server.
    void DispatchPayload(std::span<const std::uint8_t> payload);
    // A request the download leaves for the next login answer.
    void SetPendingRequest(std::vector<std::uint8_t> request) { pendingRequest_ = std::move(request); }

    void OnLoginServer();
    void OnConnectServer();
    void OnSocketEvent(platform::WPARAM socket, platform::LPARAM event);
    void OnDisconnect();
    void OnSendNotice();
    void ProcessSessionReply(std::span<const std::uint8_t> payload);
    void LoadCodeTables();
    // Reads [交易所], [自定版面] and [抬头] into the exchange list.
    void LoadExchangeList();

    // The data mirror of the external tree, fed while stock mode is on.
    CExtDataMirror& DataMirror() { return *mirror_; }
    // A page leaves its pane: the mirror forgets its requests.
    void OnPageDestroyed(std::uint32_t pageId);

    const std::string& UserName() const { return userName_; }
    COnlineStatusDlg* OnlineStatusWindow() const { return onlineStatus_; }
    CMasterMsgDlg* ServerNoticeWindow() const { return serverNotice_; }

    // The contract tables and their lookups.
    CContractTables& Tables() { return tables_; }
    const CContractTables& Tables() const { return tables_; }
    int FindCode(std::string_view text, std::uint8_t market, int mode, bool whole) const {
        return tables_.FindCode(text, market, mode, whole);
    }
    const CODEINFO* FindCodeRecord(std::string_view text, std::uint8_t market, int mode) const {
        return tables_.FindCodeRecord(text, market, mode);
    }
    const CODEINFO* FindCodeByPrefix(std::string_view key, int* index) const { return tables_.FindCodeByPrefix(key, index); }
    const CODEINFO* NextCodeRecord(std::string_view text, std::uint8_t market, int mode) const {
        return tables_.NextCodeRecord(text, market, mode);
    }
    const CODEINFO* PrevCodeRecord(std::string_view text, std::uint8_t market, int mode) const {
        return tables_.PrevCodeRecord(text, market, mode);
    }
    const CODEINFO* FindIndexRecord(int pageKind) const { return tables_.FindIndexRecord(pageKind); }
    const MARKETINFO& GetMarketInfo(std::uint8_t market) const { return tables_.GetMarketInfo(market); }
    int GetBoardCodeCount(std::uint8_t market) const { return tables_.GetBoardCodeCount(market); }
    int GetBoardFirstIndex(std::uint8_t market) const { return tables_.GetBoardFirstIndex(market); }
    int GetBoardDivisor(std::uint8_t market) const { return tables_.GetBoardDivisor(market); }
    int GetTradingMinutes(std::uint8_t market) const { return tables_.GetTradingMinutes(market); }
    const CODEINFO* GetMarketIndexRecord(std::uint8_t market) const { return tables_.GetMarketIndexRecord(market); }
    int ClockToMinuteIndex(std::uint8_t market, int minute) const { return tables_.ClockToMinuteIndex(market, minute); }
    int MinuteIndexToClock(std::uint8_t market, int index) const { return tables_.MinuteIndexToClock(market, index); }
    int GetContractDivisor(const CONTRACTKEY& key, int* decimals, int* flags) const {
        return tables_.GetContractDivisor(key, decimals, flags);
    }
    int GetDivisorByIndex(int index, int* decimals) const { return tables_.GetDivisorByIndex(index, decimals); }

protected:
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void MapSessionCommands();
    virtual void OnLogin();
    // The reconnect timer's connect: only with credentials and no login dialog open.
    virtual bool Connect();
    virtual void CloseConnection();
    virtual bool HasConnection() const;

private:
    bool ConnectToServer();
    std::string CurrentServerAddress() const;
    void FailConnect();
    void ReadSocket();
    void FeedReceiver(std::span<const std::uint8_t> bytes);
    void OnServerClosed();
    void OnLoginAccepted();
    void SendSessionRequest(std::uint16_t type, std::uint32_t stamp = 0);
    void OnServerNotice(std::span<const std::uint8_t> payload);
    void OnStatusNotice(std::span<const std::uint8_t> payload);
    void OnDataReply(std::span<const std::uint8_t> payload);
    bool IsLoginServerBlock(std::span<const std::uint8_t> payload) const;
    void RouteReply(std::span<const std::uint8_t> payload);
    void OnReceiveProgress(std::size_t held, std::size_t length);
    void DestroyOnlineStatus();
    void DestroyServerNotice();
    CBasePageView* ActivePage() const;

protected:
    // ---- end of session ----

    // ---- pane grid: pages, splitters, screens ----
    // (defined in src/frame/MainFramePanes.cpp and src/frame/ScreenFiles.cpp)
public:
    // The page class of a descriptor's kind, or null for a kind without
    // pages. Kinds whose page is not built into this program give the blank
    // page. Looking up the futures tick kind sets the current param to 3.
    const platform::RuntimeClass* GetPageClass(const PAGEPARAM& param);
    static bool IsLinkableKind(const PAGEPARAM& param);
    // Shows a page in the active pane (or its linked pane); null shows the
    // current descriptor. False when nothing changed.
    bool ShowPage(const PAGEPARAM* param = nullptr);
    PAGEPARAM& CurrentPageParam() { return currentParam_; }
    CBasePageView* ReplacePaneView(CBasePageView* oldView, const PAGEPARAM& param, const platform::RuntimeClass* cls);
    bool CreatePaneView(int row, int column, int width, int height, const platform::RuntimeClass* cls);
    void PushHistory(CBasePageView* view);
    const PAGEPARAM* PopHistory(PANESLOT& slot);
    // The back command: the newest descriptor of the active pane's history.
    void GoBack();
    // Stages a grid (row count and each row's pane count) for the next rebuild.
    void StageGrid(int rows, const int* columns);
    bool RebuildPaneGrid();
    // Asks the server to stop every push of the connection.
    void StopPushes();
    void OnZoomPane();
    void RestoreZoom();
    bool IsPaneZoomed() const;
    bool GetActivePaneRect(platform::Rect& rect, const CMwSplitWnd* splitter) const;
    void RedrawAllSplitBars();
    // The page in pane (row, column), or null.
    CBasePageView* PaneView(int row, int column) const;
    CMwSplitWnd* OuterSplitter() const { return outerSplitter_.get(); }
    CMwSplitWnd* RowSplitter(int row) const;
    CMWClientDoc* PageDocument() { return &document_; }

    // Screens.
    bool LoadScreenFile(const std::string& path);
    bool SaveScreenFile(const std::string& path);
    void OnLoadScreen();
    void OnSaveScreen();
    void OnScreenSplit();
    // Re-divides the grid into blank panes: rows are the leading non-zero
    // counts (the first row has at least one pane).
    bool ApplyScreenSplit(const int counts[9]);
    static PAGEPARAM& ScreenCell(int row, int column);
    // The pages being built are those of a screen file, whose descriptors
    // say what they show.
    bool BuildingScreenPages() const { return buildingScreenPages_; }

protected:
    void MapPaneCommands();
    virtual void LoadDefaultScreen();
    virtual void CreateNextPaneView();
    virtual void RequestNextPaneData();

private:
    // A screen read from a file, checked whole before the grid is touched.
    struct ScreenLayout {
        int rows = 0;
        int columns[10] = {};
        std::vector<int> heights;
        std::vector<int> widths[10];
    };
    bool BuildGrid(const ScreenLayout* screen);
    bool DestroyPaneViews();
    void CreateSplitters();
    CBasePageView* CreateSinglePane(const platform::RuntimeClass* cls);
    void AfterGridBuilt();
    void InitialUpdatePanes();
    void StorePaneView(int row, int column, CBasePageView* view);
    void RestoreFirstRow(CBasePageView* view, const PAGEPARAM& param);
    static bool ReadScreenFile(const std::string& path, ScreenLayout& screen);
    void ApplyScreenSizes(const ScreenLayout& screen);

protected:
    // ---- end of pane grid ----

    // ---- dialogs, tab bar and code lists (defined in src/frame/ and src/session/) ----
public:
    // The code list of a list kind: 1 the first (stocks), else the second
    // (futures, exchanges and layouts).
    CCodeListBox& CodeList(int listKind) { return listKind == 1 ? codeList1_ : codeList2_; }
    // Shows the list 140 x 200 pixels standing on the status bar at its right end, or hides it.
    void ShowCodeList(int listKind, bool show);
    // Fills both code lists from the contract tables' lines.
    void RefreshCodeLists();
    CPageTabCtrl& TabBar() { return tabBar_; }
    // One tab per key of [自定版面], in the section's order.
    void ReloadLayoutTabs();

protected:
    void MapDialogCommands();
    bool CreateCodeListsAndTabBar();
    void OnServerAddress();
    void OnColorSettings();
    // The quote-field table and the heading dialog (defined in src/tables/).
    void BuildColumnTable();
    void MapHeadingCommands();
    // The layout, own-list and block editors.
    void MapListDialogCommands();
    // ---- end of dialogs ----

    // ---- quote pages: the crude-oil layouts, futures boards, own list, table entries ----
    // (defined in src/tables/MainFrameQuoteCommands.cpp)
public:
    // Custom layout n (the n-th key of [自定版面]) as a futures quote page.
    bool ShowCustomLayout(int n);
    // The keyboard entry as a quote table prepares it for Enter: mode 0 typed,
    // 1 a code, 2 a contract index (4 bytes, then code bytes 5 and 6), 3 a
    // contract index and a list kind. Texts are cut to 6 bytes, trailing
    // blanks removed.
    void SetEntryText(const std::string& text, int mode = 0);
    const std::string& EntryText() const { return entry_.Text(); }
    int EntryMode() const { return entry_.Mode(); }
    // "添加到自选" for the active page.
    void OnAddToSelect();
    // The tab bar's messages (a tab clicked, reload the tabs); false for others.
    bool OnQuotePageMessage(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    // Marks the tab of the custom layout the active pane shows, or no tab.
    void MarkLayoutTab();
    // Another pane made active marks its layout's tab.
    void SetActiveView(platform::View* view, bool notify = true) override;

protected:
    void MapQuoteCommands();

private:
    void ShowFuturesBoard(std::uint8_t market);
    void OnPickLayout();
    void OnPickExchange();
    // ---- end of quote pages ----

    // ---- news: title store, news menu, find and supplement ----
    // (defined in src/news/MainFrameNews.cpp)
public:
    // The store opened, the news windows made hidden, KmNews.cfg read into the news menu.
    void InitNews();
    // A title reply: stored, then handed to every news page.
    void StoreNewsTitles(std::span<const std::uint8_t> payload);
    std::int32_t FindNewsRecord(std::int32_t serial, std::int32_t& found, std::int32_t& next, NEWSTITLE* copy = nullptr);
    // Closes the store and deletes its file.
    void DeleteNewsStore();
    void OnNewsList(platform::UINT id);
    void OnNewsFind();
    void OnNewsSupplement();
    CNewsState* NewsState() const { return news_.get(); }

protected:
    void MapNewsCommands();

public:
    // The ratio and spread chart's set-up dialog; on OK the current pane shows the chart.
    void OnArbitrageChart();

protected:
    void MapAnalysisCommands();

private:
    std::unique_ptr<CNewsState> news_;
    // ---- end of news ----

    // ---- after-hours download and maker links ----
    // (defined in src/download/MainFrameDownload.cpp)
public:
    // Command 32915: the maker's home page in the desktop browser.
    void OnOpenMakerSite();
    // Command 32897: the download settings, then the request.
    void OnDownloadData();
    // Sends (or, logged out, keeps pending) a download request.
    void StartDownload(std::vector<std::uint8_t> request);
    // A transfer packet, whole or (declared > received) still arriving.
    void OnTransferPacket(std::span<const std::uint8_t> payload, std::size_t declared);
    void OnConvertTmpFiles();
    CDownloadTransfer* Download() const { return download_.get(); }
    const std::vector<std::uint8_t>& PendingRequest() const { return pendingRequest_; }

protected:
    void MapDownloadCommands();

private:
    // Frames and sends a request as it stands: a download request's bytes 6
    // to 11 are its own (part count, first kind), not the pane's.
    int SendUnstamped(std::span<const std::uint8_t> payload);
    std::unique_ptr<CDownloadTransfer> download_;
    bool closeAfterConversion_ = false;
    // ---- end of download ----

    // ---- keyboard entry and page-selection commands ----
    // (defined in src/frame/MainFrameKeys.cpp and src/frame/MainFrameCommands.cpp)
public:
    CKeyboardEntry& Entry() { return entry_; }
    const CKeyboardEntry& Entry() const { return entry_; }
    // Empties the entry and shows it (the list goes with an empty entry).
    void ClearEntry();
    // The entry in the connection pane; with `withList` and a non-empty typed
    // entry the code list of the list kind selects the first line beginning
    // with it and shows, otherwise both lists hide.
    void ShowEntry(bool withList);
    // Command 101 from a code list: the chosen line becomes the entry, then Enter.
    void OnCodeListSelect();
    // The terminal's analysis period (0 tick .. 10 monthly) and the indicator
    // new K-line pages start with.
    int AnalysisPeriod() const { return entry_.Period(); }
    void SetAnalysisPeriod(int period) { entry_.SetPeriod(period); }
    int IndicatorNumber() const { return entry_.IndicatorNumber(); }
    void OnStockMode();
    // Runs a frame key as its key-down does; true when a page was shown.
    bool RunKeyCommand(platform::UINT vk);

protected:
    void OnChar(platform::UINT ch, platform::UINT repeat, platform::UINT flags) override;
    void OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void OnSysKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void MapKeyCommands();
    void MapPageSelectionCommands();
    void OnSize(platform::UINT type, int cx, int cy) override;

private:
    EntryContext MakeEntryContext() const;
    bool CarryOut(const EntryOutcome& outcome);
    bool ShowDescriptor(std::int32_t kind, std::int32_t param, std::uint8_t market);
    bool PickMarketAndShow(std::int32_t kind, std::int32_t param);
    bool ShowChooser(std::int32_t param);
    bool ShowIndexPage(std::int32_t kind);
    void ToggleSetupSwitch(unsigned char& value, const char* key);
    void OnSelectIndicator();
    void OnToggleIndexBar();
    platform::UINT sizeType_ = 0;  // the last size type the frame saw
    // ---- end of keyboard entry ----

private:
    void MapCommands();
    bool CreateStatusBar();
    void OnColorSave();

    CInfoStatusBar statusBar_;
    CBasePageView* firstView_ = nullptr;
    bool clientCreated_ = false;

    // Paging state (the zoom flag lives with the pane grid, the entry with keyboard entry).
    int functionKeyState_ = 0;
    bool goingBack_ = false;

    // ---- session state ----
    bool needsLogin_ = true;
    bool serverChanged_ = true;
    bool loggedInOnce_ = false;
    bool loggedIn_ = false;
    bool askForContractList_ = true;
    int receiveCounter_ = 0;
    int watchdogCounter_ = 0;     // the receive counter at the watchdog's last tick
    int contractTableStamp_ = 0;
    platform::Socket socket_;
    CReceiver receiver_;
    CContractTables tables_;
    std::unique_ptr<CExtDataMirror> mirror_;  // after the tables it names contracts by
    std::string userName_;
    std::string password_;
    bool closedByData_ = false;
    bool loginDialogOpen_ = false;     // no automatic reconnect meanwhile
    std::vector<std::uint8_t> pendingRequest_;
    COnlineStatusDlg* onlineStatus_ = nullptr;  // cleared by the window when it goes
    CMasterMsgDlg* serverNotice_ = nullptr;
    // The login's 0x0F00: only its answer is the server block.
    bool awaitingServerBlock_ = false;
    REQUESTHEAD serverBlockRequest_;
    // ---- end of session state ----

    // ---- pane grid state ----
    CMWClientDoc document_;                              // the pages' document; holds nothing
    PAGEPARAM currentParam_;                             // filled by the page-selection commands
    std::unique_ptr<CMwSplitWnd> outerSplitter_;         // R > 1: one row per grid row
    std::unique_ptr<CMwSplitWnd> rowSplitters_[9];       // rows with several panes
    const platform::RuntimeClass* paneClass_ = nullptr;  // the class of the first pane, reused by rebuilds
    bool buildingScreenPages_ = false;
    int stagedRows_ = 1;
    int stagedColumns_[10] = {1};
    // ---- end of pane grid state ----

    // ---- dialogs state ----
    CCodeListBox codeList1_;  // stock codes
    CCodeListBox codeList2_;  // futures codes, exchanges and custom layouts
    CPageTabCtrl tabBar_;
    // ---- end of dialogs state ----

    // ---- keyboard entry state ----
    CKeyboardEntry entry_;  // the entry, its mode, list kind, stock mode, period, indicator
    // ---- end of keyboard entry state ----
};
