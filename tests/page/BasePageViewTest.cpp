/*
 * Checks how a page hands replies, keys and points to the objects placed on it. A small drawing
 * object records each reply it is given and can claim one key. Replies go to the objects in the
 * order they were added, and each object decides by type and request number whether a reply is its
 * own. The objects are created with new and handed over through AddObject; the tests never delete
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/DrawObj.h"
#include "page/BasePageView.h"
#include "platform/Messages.h"
#include "session/WireRecords.h"

using namespace platform;

namespace {

// Takes quote rows (0x03xx) for the page's last request.
class QuoteRowsObj : public CDrawObj {
public:
    explicit QuoteRowsObj(std::vector<int>* log, int id) : CDrawObj(Rect{0, 0, 10, 10}), log_(log), id_(id) {}
    void OnData(ReplyBytes reply, CBasePageView* page) override {
        log_->push_back(id_);
        // The log entry comes first, so it also shows replies the object then refuses. The mask
        // compares only the high byte of the type: 0x0301 counts as 0x0300, 0x0500 does not. The
        // sequence must be that of the page's last request.
        if (AcceptsReply(reply, page, 0x0300, 0xFF00)) ++taken;
    }
    bool OnKeyDown(UINT vk, UINT, UINT, CBasePageView*) override { return vk == handledKey; }
    int taken = 0;
    UINT handledKey = 0;

private:
    std::vector<int>* log_;
    int id_;
};

std::vector<std::uint8_t> Reply(std::uint16_t type, std::uint16_t sequence) {
    REPLYHEAD head;
    head.type = type;
    head.sequence = sequence;
    std::vector<std::uint8_t> bytes(sizeof head);
    std::memcpy(bytes.data(), &head, sizeof head);
    return bytes;
}

}  // namespace

TEST(BasePageViewTest, RepliesReachEveryObjectInOrderAndStaleOnesAreIgnored) {
    CBasePageView page;
    std::vector<int> order;
    auto* first = new QuoteRowsObj(&order, 1);
    auto* second = new QuoteRowsObj(&order, 2);
    page.AddObject(first);
    page.AddObject(second);
    page.SetLastRequest(9);
    auto current = Reply(0x0301, 9);
    // The message carries the size and a pointer to the bytes. SendMessage returns only after the
    // page has handled them, so a local buffer is enough.
    EXPECT_EQ(page.SendMessage(CBasePageView::MwMessage(), current.size(), LPARAM(current.data())), 0);
    auto stale = Reply(0x0301, 8);
    page.SendMessage(CBasePageView::MwMessage(), stale.size(), LPARAM(stale.data()));
    auto otherType = Reply(0x0500, 9);
    page.DeliverReply(otherType);
    // Three replies reach both objects, hence six entries, but only the first has both the right
    // type and the number 9.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(first->taken, 1);
    EXPECT_EQ(second->taken, 1);
}

TEST(BasePageViewTest, KeysGoToSelectedObjectsFirstThenTheList) {
    CBasePageView page;
    std::vector<int> unused;
    auto* a = new QuoteRowsObj(&unused, 1);
    auto* b = new QuoteRowsObj(&unused, 2);
    page.AddObject(a);
    page.AddObject(b);
    EXPECT_FALSE(page.OnKeyCommand(VK_UP, 1, 0));
    b->handledKey = VK_UP;
    // Nothing is selected yet; a declines the key and b still gets it.
    EXPECT_TRUE(page.OnKeyCommand(VK_UP, 1, 0));
    page.Select(b);
    EXPECT_TRUE(page.IsSelected(b));
    // With true the object joins the selection; without it, as for b above, it is selected alone.
    // Null clears the selection.
    page.Select(a, true);
    EXPECT_EQ(page.Selection().size(), 2u);
    page.Select(nullptr);
    EXPECT_TRUE(page.Selection().empty());
}

TEST(BasePageViewTest, ObjectAtFindsTheTopmost) {
    CBasePageView page;
    auto* below = new CDrawObj(Rect{0, 0, 100, 100});
    auto* above = new CDrawObj(Rect{50, 50, 150, 150});
    page.AddObject(below);
    page.AddObject(above);
    // The point lies in both rectangles, and the object added later counts as the upper one.
    EXPECT_EQ(page.ObjectAt(Point{60, 60}), above);
    EXPECT_EQ(page.ObjectAt(Point{10, 10}), below);
    EXPECT_EQ(page.ObjectAt(Point{200, 10}), nullptr);
}

TEST(BasePageViewTest, NewPageHasTheNoneDescriptor) {
    CBasePageView page;
    const int kind = page.PageParam().kind;
    EXPECT_EQ(kind, PageKind::kNone);
    PAGEPARAM param;
    param.kind = 99;
    param.extra[1] = 7;
    page.SetPageParam(&param);
    EXPECT_EQ(page.PageParam(), param);
}
