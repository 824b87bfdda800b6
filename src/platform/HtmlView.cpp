/*
 * Shows GBK HTML pages in a text browser and fetches their web images in the background. Navigate
 * reads a page and ShowHtml sets it; while laying it out, the browser asks loadResource for each
 * image, which answers from the view's state or starts one Fetch. A finished image is stored and
 * the page laid out again. Clicks and keys go to the view's overridable handlers. The browser
 * widget may outlive the view, so it checks its view pointer before each use.
 */
#include "platform/HtmlView.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/Automation.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/WndWidget.h"

namespace platform {

struct HtmlViewState {
    QNetworkAccessManager* network = nullptr;  // child of the widget
    std::map<QString, QImage> images;          // fetched, by address
    std::set<QString> pending;                 // being fetched or failed: never asked twice
};

class HtmlBrowser : public QTextBrowser {
public:
    HtmlBrowser(HtmlView* view, QWidget* parent) : QTextBrowser(parent), view_(view) {
        // With its own navigation off, a click only raises anchorClicked and the page stays.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setUndoRedoEnabled(false);
        setReadOnly(true);
        // Links work; selecting, dragging and copying do not.
        setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        setContextMenuPolicy(Qt::NoContextMenu);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (view_) view_->LinkClicked(FromQString(url.toString()));
        });
    }
    // After this, late keys, clicks, resource requests and replies no longer reach the view.
    void Detach() { view_ = nullptr; }

    // Only http and https images are served; style sheets and other schemes get an empty answer.
    // An image not yet here also gets one, and appears when Fetch sets the page again.
    QVariant loadResource(int type, const QUrl& url) override {
        if (!view_ || type != QTextDocument::ImageResource) return {};
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
        HtmlViewState& state = *view_->state_;
        const QString key = url.toString();
        if (auto found = state.images.find(key); found != state.images.end()) return found->second;
        // insert reports true only the first time, and addresses are never taken out, so a failed
        // image is not tried again while the view lives.
        if (state.pending.insert(key).second) Fetch(url);
        return {};
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (view_ && view_->OnViewKey(WndEvents::VirtualKey(event))) return;
        QTextBrowser::keyPressEvent(event);
    }

private:
    void Fetch(const QUrl& url) {
        HtmlViewState& state = *view_->state_;
        if (!state.network) state.network = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        request.setTransferTimeout(HtmlView::kImageTimeoutMs);
        // Redirects are not followed; only the address named in the page is asked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = state.network->get(request);
        // An image larger than any banner is given up, whatever the server sends.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            // abort finishes the reply with an error, so the handler below drops it.
            if (received > HtmlView::kImageMaxBytes) reply->abort();
        });
        QPointer<HtmlBrowser> self(this);
        connect(reply, &QNetworkReply::finished, this, [self, reply, url] {
            // The reply is still sending its signal here and must not be deleted at once.
            reply->deleteLater();
            if (!self || !self->view_ || reply->error() != QNetworkReply::NoError) return;
            QImage image;
            if (!image.loadFromData(reply->read(HtmlView::kImageMaxBytes))) return;
            // Stored under the address that was asked for, the same key loadResource looks up, so
            // later layouts need no second fetch.
            self->view_->state_->images[url.toString()] = image;
            self->document()->addResource(QTextDocument::ImageResource, url, image);
            // Lay the page out again so the image takes its place.
            const QString html = self->toHtml();
            self->setHtml(html);
        });
    }

    HtmlView* view_;
};

HtmlView::HtmlView() : state_(std::make_unique<HtmlViewState>()) {}

HtmlView::~HtmlView() {
    // Runs before state_ is destroyed, while the browser could still reach it.
    if (auto* browser = dynamic_cast<HtmlBrowser*>(Widget())) browser->Detach();
}

QWidget* HtmlView::CreateWidget(QWidget* parent) { return new HtmlBrowser(this, parent); }

// Binary mode passes the GBK bytes on unchanged. A file that cannot be opened leaves the current
// page in place. OnDocumentComplete means that the text is set; images may still be on their way.
bool HtmlView::Navigate(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ShowHtml(bytes.str());
    OnDocumentComplete(path);
    return true;
}

// Does nothing until the widget has been created.
void HtmlView::ShowHtml(const std::string& gbkHtml) {
    auto* browser = dynamic_cast<HtmlBrowser*>(Widget());
    if (!browser) return;
    browser->setHtml(ToQString(gbkHtml));
}

std::string HtmlView::PlainTextForTests() const {
    auto* browser = dynamic_cast<HtmlBrowser*>(Widget());
    return browser ? FromQString(browser->toPlainText()) : std::string();
}

int HtmlView::LoadedImagesForTests() const { return int(state_->images.size()); }

void HtmlView::LinkClicked(const std::string& url) {
    bool cancel = false;
    // The page stays; what a link leads to is for the subclass to do.
    OnBeforeNavigate(url, cancel);
}

void HtmlView::OnBeforeNavigate(const std::string&, bool&) {}
void HtmlView::OnDocumentComplete(const std::string&) {}
// A subclass returns true to keep a key from the browser's own handling, such as scrolling.
bool HtmlView::OnViewKey(UINT) { return false; }

namespace {
std::vector<std::string>& OpenedUrls() {
    static std::vector<std::string> urls;
    return urls;
}
}  // namespace

// Under automation the address is only recorded and reported as opened; otherwise the desktop's
// handler gets it.
bool OpenUrl(const std::string& url) {
    if (Automation::Enabled()) {
        OpenedUrls().push_back(url);
        return true;
    }
    return QDesktopServices::openUrl(QUrl(ToQString(url)));
}

const std::vector<std::string>& OpenedUrlsForTests() { return OpenedUrls(); }
void ClearOpenedUrlsForTests() { OpenedUrls().clear(); }

}  // namespace platform
