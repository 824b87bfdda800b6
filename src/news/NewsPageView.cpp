/*
 * Shows news titles in a list box whose item data are the record serials, and turns a chosen row
 * into a story request. Rows come from the local store first and then from title replies. A chosen
 * row's serial finds its record in the store, a content request goes out under a new sequence
 * number, and the reply bearing that number is written to a file and shown in the shared HTML
 * window. Rows must stay in descending serial order, because searching and inserting depend on it.
 */
#include "news/NewsPageView.h"

#include "frame/MainFrame.h"
#include "news/NewsState.h"
#include "news/NewsText.h"
#include "news/NewsWindows.h"
#include "platform/AtomicFile.h"
#include "platform/Font.h"
#include "platform/Messages.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"
#include "session/RequestSequence.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CNewsPageView, CBasePageView)

namespace {

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }
// Null without a main frame or before its news set-up, so each caller tests the result.
CNewsState* News() {
    CMainFrame* frame = Frame();
    return frame ? frame->NewsState() : nullptr;
}

}  // namespace

CNewsPageView::CNewsPageView() = default;

CNewsPageView::~CNewsPageView() {
    // OnDestroy does this too; the repeat covers a page deleted without its window having been
    // destroyed first.
    if (CNewsState* news = News()) news->ForgetPage(this);
}

void CNewsPageView::OnInitialUpdate() {
    if (!list_.Create(this, Rect{}, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, kListId)) {
        MessageBox("新闻窗口创建失败!");
        return;
    }
    // The owner is the target to which the list posts its keys and double clicks.
    list_.SetOwner(this);
    Font* font = SysFont(1);
    list_.UseFont(font ? *font : *Font::Stock(DEFAULT_GUI_FONT));
    list_.ApplyColors();
    LoadTitles(kLoadLimit);
    RequestData();
    list_.SetItemHeight(list_.GetItemHeight() + 6);
    const Rect client = GetClientRect();
    list_.MoveWindow(client);
    // The page may have been made active before its list existed.
    CMainFrame* frame = Frame();
    if (frame && frame->GetActiveView() == this) list_.SetFocus();
}

bool CNewsPageView::Accepts(std::uint16_t category) const {
    // Tested before the code lists, because -1 taken as 16 bits is 65535, an index beyond the
    // configured commands that would match nothing.
    if (Category() == kFindResults) return true;
    CNewsState* news = News();
    if (!news) return Category() == 0;
    return NewsCategoryMatch(news->CodeLists(), category, std::uint16_t(Category()));
}

void CNewsPageView::RequestData() {
    if (Category() == kFindResults) return;
    CMainFrame* frame = Frame();
    if (!frame) return;
    const std::uint16_t sequence = NextRequestSequence();
    SetLastRequest(sequence);
    auto request = NewsTitleRequest(sequence, std::uint16_t(Category()));
    frame->SendRequest(request, this);
}

int CNewsPageView::LoadTitles(int limit) {
    // Leaving before ResetContent keeps the found titles, which a reload by category could not
    // bring back.
    if (Category() == kFindResults) return -1;
    list_.ResetContent();
    CNewsState* news = News();
    if (!news || !news->Store().IsOpen()) return 0;
    int listed = 0;
    news->Store().ScanBackward([&](const NEWSTITLE& title, std::int64_t) {
        if (Accepts(title.category)) {
            const int index = list_.AddString(NewsListText(title));
            list_.SetItemData(index, LPARAM(title.serial));
            ++listed;
        }
        // The rest of the current chunk is still visited, so the count returned can exceed the
        // limit.
        return listed >= limit ? CNewsStore::Scan::StopAfterChunk : CNewsStore::Scan::More;
    });
    return listed;
}

// With rows 50, 40 and 30, serial 40 gives 1, its own row; 45 also gives 1, the place to insert
// it; 20 gives -1, meaning it belongs at the end. lastRead receives the serial of the last row
// examined and is untouched when the list is empty.
int CNewsPageView::FindListPos(std::int32_t serial, std::int32_t* lastRead) const {
    for (int i = 0; i < list_.GetCount(); ++i) {
        const auto data = std::int32_t(list_.GetItemData(i));
        if (lastRead) *lastRead = data;
        if (data <= serial) return i;
    }
    return -1;
}

LRESULT CNewsPageView::OnDataArrived(std::span<const std::uint8_t> payload) {
    const auto type = ByteReader(payload).U16(0);
    if (type == kNewsTitleReply) OnTitles(payload);
    else if (type == kNewsContentReply) OnContent(payload);
    return 0;
}

void CNewsPageView::OnTitles(std::span<const std::uint8_t> payload) {
    const std::vector<NEWSTITLE> titles = NewsTitlesOf(payload);
    if (titles.empty() || !list_.IsWindow()) return;
    const int count = list_.GetCount();
    // The reply is taken to be in rising order, so back() is its newest title. If even that is
    // older than the last row, everything goes to the end: below a last row of 40, a reply of 31
    // to 35 is added as 35 down to 31.
    const bool append = count == 0 || std::int32_t(list_.GetItemData(count - 1)) > titles.back().serial;
    const int selected = list_.GetCurSel();
    for (auto it = titles.rbegin(); it != titles.rend(); ++it) {
        const NEWSTITLE& title = *it;
        if (!Accepts(title.category)) continue;
        int index;
        if (append) {
            index = list_.AddString(NewsListText(title));
        } else {
            index = FindListPos(title.serial);
            if (index < 0) {
                index = list_.AddString(NewsListText(title));
            } else {
                // A title already listed is replaced at the same index, so repeated replies make
                // no duplicate rows.
                if (std::int32_t(list_.GetItemData(index)) == title.serial) list_.DeleteString(index);
                index = list_.InsertString(index, NewsListText(title));
            }
        }
        list_.SetItemData(index, LPARAM(title.serial));
    }
    CMainFrame* frame = Frame();
    const bool active = frame && frame->GetActiveView() == this;
    // The active page keeps the row number, not the title: with row 3 selected, one new title at
    // the top moves the selection to the former row 2. Other pages return to the top.
    list_.SetCurSel(active && selected >= 0 && selected < list_.GetCount() ? selected : 0);
}

void CNewsPageView::OnContent(std::span<const std::uint8_t> payload) {
    const auto head = ByteReader(payload).U16(2);
    // Drops a reply too short to hold a sequence number, and one for an earlier request when
    // another story has been chosen since. The caption in title_ thus belongs to the latest
    // request.
    if (!head || *head != contentSerial_) return;
    CNewsState* news = News();
    if (!news) return;
    const std::string file = NewsStoryFile(news->ImageHost(), NewsContentOf(payload));
    // The window is given only a caption and the page, so the story file has to be complete before
    // it is shown.
    if (!WriteFileAtomic("test.htm", file)) return;
    if (CNewsHtmlDlg* window = news->HtmlWindow()) window->ShowNews(NewsCaption(title_), this);
}

void CNewsPageView::RequestContent(int index) {
    CNewsState* news = News();
    CMainFrame* frame = Frame();
    if (!news || !frame || index < 0 || index >= list_.GetCount()) return;
    const auto serial = std::int32_t(list_.GetItemData(index));
    std::int32_t found = 0, next = 0;
    news->Store().FindNewsRecord(serial, found, next, &title_);
    // The store may lack the row's record. Without it there are no content positions to ask for,
    // so nothing is sent.
    if (found != serial) {
        MessageBox("Error: FindTitleRecs!");
        return;
    }
    // Kept before sending, because OnContent accepts only a reply with this number.
    contentSerial_ = NextRequestSequence();
    SetSecondRequest(contentSerial_);
    auto request = NewsContentRequest(contentSerial_, title_);
    frame->SendRequest(request, this);
}

void CNewsPageView::OnNewsDisplay(UINT command) {
    const int selected = list_.GetCurSel();
    if (selected < 0) return;
    int next;
    if (command == ID_NEWS_TEXT_PREVIOUS || command == ID_NEWS_HTML_PREVIOUS) next = selected - 1;
    else if (command == ID_NEWS_TEXT_NEXT || command == ID_NEWS_HTML_NEXT) next = selected + 1;
    else return;
    // Rows run from newest to oldest, so previous means the newer story. There is no wrapping:
    // previous on row 0 gives -1 and is ignored.
    if (next < 0 || next >= list_.GetCount()) return;
    list_.SetCurSel(next);
    RequestContent(next);
}

LRESULT CNewsPageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MwMessage()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(lParam);
        // The length is in wParam and the address in lParam. The bytes belong to the sender, so
        // they may be used only during this call.
        return bytes ? OnDataArrived({bytes, std::size_t(wParam)}) : 0;
    }
    if (msg == NewsDisplayMessage()) {
        OnNewsDisplay(UINT(lParam));
        return 0;
    }
    return CBasePageView::WindowProc(msg, wParam, lParam);
}

void CNewsPageView::OnSize(UINT type, int cx, int cy) {
    CBasePageView::OnSize(type, cx, cy);
    // A size message can arrive before OnInitialUpdate has created the list.
    if (!list_.IsWindow()) return;
    list_.MoveWindow(0, 0, cx, cy);
    list_.ShowWindow(SW_SHOW);
}

void CNewsPageView::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    // The list covers the page: a navigation key that reached the page
    // itself (its list not focused yet) is the list's.
    const bool navigation = vk == VK_RETURN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_UP || vk == VK_DOWN ||
                            vk == VK_LEFT || vk == VK_RIGHT;
    // Enter sent to the list comes back as a posted double click and so opens the story. Keys with
    // the forwarded flags go to the base class instead, navigation keys included.
    if (navigation && list_.IsWindow() && flags != UINT(kForwardedKeyFlags)) {
        list_.SendMessage(WM_KEYDOWN, vk, MAKELPARAM(repeat, 0));
        return;
    }
    CBasePageView::OnKeyDown(vk, repeat, flags);
}

void CNewsPageView::OnLButtonDblClk(UINT, Point) {
    // The point is ignored because Enter arrives here as well; the list's selection decides which
    // story is requested.
    const int selected = list_.GetCurSel();
    if (selected < 0) {
        MessageBox("Error: LB_ERR!");
        return;
    }
    RequestContent(selected);
}

void CNewsPageView::OnSetFocus(Wnd* oldWnd) {
    CBasePageView::OnSetFocus(oldWnd);
    if (list_.IsWindow()) list_.SetFocus();
}

void CNewsPageView::OnDestroy() {
    if (CNewsState* news = News()) {
        // The shared state drops its reference to this page before the page's windows go. The news
        // windows are only hidden, as they belong to that state and not to the page.
        news->ForgetPage(this);
        if (news->HtmlWindow() && news->HtmlWindow()->IsWindow()) news->HtmlWindow()->ShowWindow(SW_HIDE);
        if (news->TextWindow() && news->TextWindow()->IsWindow()) news->TextWindow()->ShowWindow(SW_HIDE);
    }
    if (list_.IsWindow()) list_.DestroyWindow();
    CBasePageView::OnDestroy();
}
