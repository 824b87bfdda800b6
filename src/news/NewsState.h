#pragma once
// The news state of a run, owned by the main frame: the title store, the
// news command table from KmNews.cfg, the two news windows and the clock
// the supplement reads.

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "news/NewsMenu.h"
#include "news/NewsStore.h"

class CNewsHtmlDlg;
class CNewsTextDlg;
class CNewsPageView;
namespace platform {
class Wnd;
}

class CNewsState {
public:
    CNewsState();
    ~CNewsState();

    CNewsStore& Store() { return store_; }
    const std::vector<std::vector<std::uint16_t>>& CodeLists() const { return config_.codeLists; }
    void SetMenu(NewsMenuConfig config) { config_ = std::move(config); }
    const NewsMenuConfig& Menu() const { return config_; }

    // The two windows, made hidden for the run.
    void CreateWindows(platform::Wnd* parent);
    CNewsHtmlDlg* HtmlWindow() const { return html_.get(); }
    CNewsTextDlg* TextWindow() const { return text_.get(); }
    // A page that goes is forgotten by both windows.
    void ForgetPage(const CNewsPageView* page);

    // The host of the story's image line: km.cfg [News] ImageHost.
    const std::string& ImageHost() const { return imageHost_; }
    void SetImageHost(std::string host) { imageHost_ = std::move(host); }

    // "Now" for the supplement; tests set their own.
    std::time_t Now() const { return clock_ ? clock_() : std::time(nullptr); }
    void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

private:
    CNewsStore store_;
    NewsMenuConfig config_;
    std::unique_ptr<CNewsHtmlDlg> html_;
    std::unique_ptr<CNewsTextDlg> text_;
    std::string imageHost_;
    std::function<std::time_t()> clock_;
};
