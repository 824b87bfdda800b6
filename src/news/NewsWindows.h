#pragma once
// The two news windows made at start-up and kept for the run: the HTML
// window that shows a story, and the plain-text window, kept hidden.

#include <memory>
#include <string>

#include "news/HtmlCtrl.h"
#include "platform/Brush.h"
#include "platform/Dialog.h"
#include "platform/Font.h"

class CNewsPageView;

inline constexpr platform::UINT IDD_NEWS_TEXT = 233;
inline constexpr platform::UINT IDD_NEWS_SUPPLEMENT = 235;
inline constexpr platform::UINT IDD_NEWS_FIND = 248;
inline constexpr platform::UINT IDD_NEWS_HTML = 255;
inline constexpr platform::UINT IDC_NEWS_FIND_KEYWORD = 1022;
inline constexpr platform::UINT IDC_NEWS_EDIT = 1161;
inline constexpr platform::UINT IDC_NEWS_EDIT2 = 1162;
inline constexpr platform::UINT IDC_NEWS_CATEGORY = 1163;
inline constexpr platform::UINT IDC_NEWS_START = 1162;
inline constexpr platform::UINT IDC_NEWS_END = 1164;
inline constexpr platform::UINT IDC_NEWS_BROWSER = 1172;

// The dialog templates of the news windows and dialogs.
void RegisterNewsDialogTemplates();

// The registered message the news windows send their page: lParam the command.
platform::UINT NewsDisplayMessage();

class CNewsHtmlDlg : public platform::Dialog {
public:
    explicit CNewsHtmlDlg(platform::Wnd* parent);

    // Shows test.htm of the working folder under `caption`, for `owner`.
    void ShowNews(const std::string& caption, CNewsPageView* owner);
    CNewsPageView* Owner() const { return owner_; }
    // A page that goes is no owner any more.
    void ForgetOwner(const CNewsPageView* page);
    CMyHtmlCtrl& Browser() { return browser_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnClose() override;

private:
    CMyHtmlCtrl browser_;
    CNewsPageView* owner_ = nullptr;
};

class CNewsTextDlg : public platform::Dialog {
public:
    explicit CNewsTextDlg(platform::Wnd* parent);
    void ForgetOwner(const CNewsPageView* page);

protected:
    std::unique_ptr<platform::Control> CreateControl(const platform::DialogItem& item) override;
    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnSize(platform::UINT type, int cx, int cy) override;
    void OnKillFocus(platform::Wnd* newWnd) override;
    void OnClose() override;

private:
    void ReturnFocusToOwner();

    std::unique_ptr<platform::Font> font_;
    CNewsPageView* owner_ = nullptr;
};
