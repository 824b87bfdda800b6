#pragma once
// The news page (kind 144): the titles of one news category, newest first,
// in a list that fills the pane. Enter or a double click asks the server for
// the story, which shows in the HTML news window. Every title reply the
// terminal receives reaches every news page, which inserts its category's
// titles in serial order.

#include <span>

#include "news/ForwardListBox.h"
#include "news/NewsRecords.h"
#include "page/BasePageView.h"

class CNewsPageView : public CBasePageView {
    DECLARE_DYNCREATE(CNewsPageView)
public:
    static constexpr platform::UINT kListId = 61204;
    static constexpr int kLoadLimit = 2000;
    static constexpr std::int32_t kFindResults = -1;

    CNewsPageView();
    ~CNewsPageView() override;

    void OnInitialUpdate() override;
    void RequestData() override;
    void OnPrepareDC(platform::Dc&) override {}
    void OnDraw(platform::Dc&) override {}

    // Lists the store's titles of the page's category, newest first; stops
    // between chunks once `limit` are listed. -1 for the find-results page,
    // 0 without a store.
    int LoadTitles(int limit);
    // A title reply or a content reply.
    platform::LRESULT OnDataArrived(std::span<const std::uint8_t> payload);
    // The index of the first item whose serial is not above `serial`, or -1.
    int FindListPos(std::int32_t serial, std::int32_t* lastRead = nullptr) const;
    void RequestContent(int index);
    void OnNewsDisplay(platform::UINT command);

    CForwardListBox& List() { return list_; }
    std::uint16_t ContentSerial() const { return contentSerial_; }

protected:
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnSize(platform::UINT type, int cx, int cy) override;
    void OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void OnLButtonDblClk(platform::UINT flags, platform::Point p) override;
    void OnSetFocus(platform::Wnd* oldWnd) override;
    void OnDestroy() override;

private:
    std::int32_t Category() const { return pageParam_.param; }
    bool Accepts(std::uint16_t category) const;
    void OnTitles(std::span<const std::uint8_t> payload);
    void OnContent(std::span<const std::uint8_t> payload);

    CForwardListBox list_;
    NEWSTITLE title_;                 // of the last content request
    std::uint16_t contentSerial_ = 0;  // sequence of the last content request
};
