// The main frame's news operations: the set-up at creation, the title
// replies, the news menu commands and the store's end.
#include <fstream>
#include <sstream>

#include "frame/MainFrame.h"
#include "news/NewsDialogs.h"
#include "news/NewsPageView.h"
#include "news/NewsState.h"
#include "news/NewsText.h"
#include "news/NewsWindows.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "resource/ProfileHelpers.h"
#include "resource/ResourceIds.h"

using namespace platform;

namespace {

constexpr const char* kNewsStoreFile = "kmnews.dat";
constexpr const char* kNewsMenuFile = "KmNews.cfg";
constexpr std::size_t kNewsMenuIndex = 1;  // the second popup of the menu bar

}  // namespace

void CMainFrame::MapNewsCommands() {
    MapCommandRange(ID_NEWS_LIST, ID_NEWS_LAST, [this](UINT id) { OnNewsList(id); });
    MapCommand(ID_NEWS_FIND, [this] { OnNewsFind(); });
    MapCommand(ID_NEWS_SUPPLEMENT, [this] { OnNewsSupplement(); });
}

void CMainFrame::InitNews() {
    if (!news_) news_ = std::make_unique<CNewsState>();
    // The state must exist before this point, since the store, the windows, the image host and the
    // menu set below all live in it.
    NewsDisplayMessage();
    news_->Store().Open(kNewsStoreFile);
    news_->CreateWindows(this);
    std::string host;
    ReadProfileString("News", "ImageHost", host);
    news_->SetImageHost(NewsImageHost(host));

    std::ifstream in(NativePath(kNewsMenuFile), std::ios::binary);
    // A missing menu file ends the set-up here, but the store and windows are already in use. With
    // no code lists, only the command for every category passes the check in OnNewsList.
    if (!in) {
        MessageBox("KmNews.cfg is not found !", {}, MB_OK);
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    NewsMenuConfig config = ParseNewsMenu(text.str());
    // The items are appended before the move below, which leaves config without its contents.
    AppendMenuItems(kNewsMenuIndex, config.items);
    news_->SetMenu(std::move(config));
}

void CMainFrame::StoreNewsTitles(std::span<const std::uint8_t> payload) {
    // Titles are stored before the pages hear of them, because a page looks up a row's record in
    // the store when its story is requested.
    if (news_) news_->Store().StoreNewsTitles(payload);
    // Each page is told in turn; the payload stays the sender's throughout.
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 9; ++column)
            if (auto* page = dynamic_cast<CNewsPageView*>(PaneView(row, column)))
                page->SendMessage(CBasePageView::MwMessage(), WPARAM(payload.size()), LPARAM(payload.data()));
}

std::int32_t CMainFrame::FindNewsRecord(std::int32_t serial, std::int32_t& found, std::int32_t& next, NEWSTITLE* copy) {
    if (!news_) {
        // Without news state both outputs and the result are -1, and copy is left untouched.
        found = next = -1;
        return -1;
    }
    return news_->Store().FindNewsRecord(serial, found, next, copy);
}

void CMainFrame::DeleteNewsStore() {
    if (news_) news_->Store().Delete();
}

void CMainFrame::OnNewsList(UINT id) {
    const std::size_t configured = news_ ? news_->CodeLists().size() : 0;
    // The mapped range is wider than the configured commands. With 3 code lists, offsets 0 to 3
    // from ID_NEWS_LIST pass and the fourth is dropped; the offset becomes the page parameter,
    // where 0 is every category and k uses list k - 1.
    if (id < ID_NEWS_LIST || id > ID_NEWS_LIST + configured) return;
    currentParam_.kind = PageKind::kNews;
    currentParam_.param = std::int32_t(id - ID_NEWS_LIST);
    ShowPage();
}

void CMainFrame::OnNewsFind() {
    CNewsFindDlg dialog(this);
    if (dialog.DoModal() != IDOK) return;
    currentParam_.kind = PageKind::kNews;
    currentParam_.param = CNewsPageView::kFindResults;
    // The results page has to be shown before the scan, since each match is sent to whichever view
    // is active.
    ShowPage();
    if (!news_ || !news_->Store().IsOpen()) return;
    const std::string keyword = dialog.keyword;
    news_->Store().ScanBackward([&](const NEWSTITLE& title, std::int64_t) {
        if (NewsTextContains(NewsListText(title), keyword)) {
            // Each match is packed as a reply holding one title, so the page lists it through the
            // same path as a server reply. The scan runs from newest to oldest, so matches arrive
            // in the order the list keeps.
            const std::vector<std::uint8_t> reply = NewsSingleTitleReply(title);
            if (View* view = GetActiveView())
                view->SendMessage(CBasePageView::MwMessage(), WPARAM(reply.size()), LPARAM(reply.data()));
        }
        return CNewsStore::Scan::More;
    });
}

void CMainFrame::OnNewsSupplement() {
    std::vector<NewsCategoryChoice> choices;
    // A menu bar without the news popup leaves the choices empty, and the dialog opens with no
    // category to select.
    if (kNewsMenuIndex < MenuModel().items.size()) choices = NewsCategoryChoices(MenuModel().items[kNewsMenuIndex].items);
    CNewsSupplementDlg dialog(this, std::move(choices), news_ ? news_->Now() : std::time(nullptr));
    if (dialog.DoModal() != IDOK) return;
    const auto start = NewsSupplementTime(dialog.start, dialog.now);
    // The end is parsed only when the start was valid; one message serves for either failure.
    const auto end = start ? NewsSupplementTime(dialog.end, dialog.now) : std::nullopt;
    if (!start || !end) {
        MessageBox("时间输入有误!", {}, MB_OK);
        return;
    }
    // No category was selected, so nothing is sent. The times are checked first, so an invalid
    // time is reported even then.
    if (dialog.category < 0) return;
    auto request = NewsSupplementRequest(std::uint16_t(dialog.category), *start, *end);
    SendRequest(request, dynamic_cast<CBasePageView*>(GetActiveView()));
}
