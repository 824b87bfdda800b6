#pragma once
// The login dialog: user name, password and login mode, with the server list
// and the disclaimer one button away. "登录" also asks the main window to
// connect; any other way of ending with OK only keeps the fields.

#include <string>

#include "platform/Dialog.h"

// Posted to the main window by "登录": connect now.
constexpr platform::UINT WM_CONNECT_SERVER = 0x7EB;

class CLoginDlg : public platform::Dialog {
public:
    CLoginDlg(std::string user, std::string password, platform::Wnd* parent);

    bool OnInitDialog() override;

    std::string userName;
    std::string password;
    std::string loginMode = "正式用户";
    int serverListChanged = 0;  // 1 when the server list was changed with OK from here

    // The most bytes a name or password may have: the login frame counts them in two digits.
    static constexpr int kMaxFieldBytes = 99;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    void OnConnect();
    void OnServerList();
    void OnDisclaimer();
    void PaintPicture(platform::Dc& dc, const platform::Rect& rect);
};
