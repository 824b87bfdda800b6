#pragma once
// A child window that shows an HTML page: a file of the working folder read
// as GBK, or a text. No script runs and nothing can be selected, copied or
// read out of it; it has no context menu. A link click is offered to
// OnBeforeNavigate first, which may cancel it. Images on http(s) servers are
// fetched in the background within a bounded time and shown when they come;
// no other resource is loaded, local files included.

#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"

namespace platform {

struct HtmlViewState;

class HtmlView : public Control {
public:
    static constexpr int kImageTimeoutMs = 5000;
    static constexpr int kImageMaxBytes = 4 * 1024 * 1024;

    HtmlView();
    ~HtmlView() override;

    // Shows a file (a program path); false when it cannot be read.
    bool Navigate(const std::string& path);
    // Shows an HTML text (GBK).
    void ShowHtml(const std::string& gbkHtml);
    // The text the page shows, for tests only.
    std::string PlainTextForTests() const;
    // How many images are shown, for tests only.
    int LoadedImagesForTests() const;
    // A click on a link to `url`, for tests only.
    void ClickLinkForTests(const std::string& url) { LinkClicked(url); }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // A link's target; set cancel to keep the page as it is.
    virtual void OnBeforeNavigate(const std::string& url, bool& cancel);
    // The page has been laid out.
    virtual void OnDocumentComplete(const std::string& url);
    // A key pressed in the page; true when taken.
    virtual bool OnViewKey(UINT vk);

private:
    friend class HtmlBrowser;
    void LinkClicked(const std::string& url);
    std::unique_ptr<HtmlViewState> state_;
};

// Opens a web address in the user's desktop browser, without a shell. Under
// automation nothing opens; the address is recorded instead.
bool OpenUrl(const std::string& url);
const std::vector<std::string>& OpenedUrlsForTests();
void ClearOpenedUrlsForTests();

}  // namespace platform
