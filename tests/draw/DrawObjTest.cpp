/*
 * Checks the behaviour that every drawable object on a page builds on: moving and resizing within
 * minimum sizes, handles and hit tests, the selection tracker, picking, storage, and the matching
 * of replies to requests. Most tests work on a bare object with a null page or a page that logs
 * repaints. An object has two rectangles, position and bounds; the page repaints by bounds, and
 * several tests pin down when the two agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "draw/DrawObj.h"
#include "page/BasePageView.h"
#include "platform/Archive.h"
#include "platform/DrawRecord.h"
#include "platform/RecordingDc.h"
#include "session/WireRecords.h"

using namespace platform;

namespace {

// A page that counts the repaints its objects ask for.
class CountingPage : public CBasePageView {
public:
    // The rectangle is copied at the time of the call, because a move asks for the same object
    // twice with different bounds.
    void InvalidateObject(CDrawObj* object) override {
        repaints.push_back(object->bounds);
        CBasePageView::InvalidateObject(object);
    }
    std::vector<Rect> repaints;
};

// An object of 100 by 60 whose minimum is 20 by 10, so the tests can go just below either limit.
CDrawObj MakeObject() {
    CDrawObj object(Rect{10, 20, 110, 80});
    object.minWidth = 20;
    object.minHeight = 10;
    return object;
}

}  // namespace

TEST(DrawObjTest, MoveToRefusesTheSameOrTooSmallRectangle) {
    CountingPage page;
    // The first is the current place; the others are 19 wide and 9 high, each one pixel under its
    // minimum.
    for (const Rect r : {Rect{10, 20, 110, 80}, Rect{0, 0, 19, 50}, Rect{0, 0, 50, 9}}) {
        CDrawObj object = MakeObject();
        EXPECT_FALSE(object.MoveTo(r, &page));
        EXPECT_EQ(object.position, (Rect{10, 20, 110, 80}));
    }
    EXPECT_TRUE(page.repaints.empty());
}

TEST(DrawObjTest, MoveToWithAPageRepaintsOldAndNewPlaces) {
    CountingPage page;
    CDrawObj object = MakeObject();
    ASSERT_TRUE(object.MoveTo(Rect{0, 0, 50, 50}, &page));
    // The old place is repainted while bounds still hold it, then the new one. In the other order
    // the old picture would stay on the screen.
    ASSERT_EQ(page.repaints.size(), 2u);
    EXPECT_EQ(page.repaints[0], (Rect{10, 20, 110, 80}));
    EXPECT_EQ(page.repaints[1], (Rect{0, 0, 50, 50}));
    EXPECT_EQ(object.bounds, object.position);
}

TEST(DrawObjTest, MoveToWithoutAPageKeepsTheBounds) {
    CDrawObj object = MakeObject();
    ASSERT_TRUE(object.MoveTo(Rect{0, 0, 50, 50}, nullptr));
    EXPECT_EQ(object.position, (Rect{0, 0, 50, 50}));
    // With no page to repaint, bounds keep the old place, so after such a move they must not be
    // read as the position.
    EXPECT_EQ(object.bounds, (Rect{10, 20, 110, 80}));
}

TEST(DrawObjTest, HandlesAndHitTest) {
    CountingPage page;
    CDrawObj object(Rect{0, 0, 101, 51});
    EXPECT_EQ(object.GetHandle(2), (Point{50, 0}));
    EXPECT_EQ(object.GetHandle(8), (Point{0, 25}));
    // A number that is no handle gives the top left corner.
    EXPECT_EQ(object.GetHandle(42), (Point{0, 0}));
    // The last argument 1 asks for a handle number, where 5 is the bottom right corner; 0 asks
    // whether the point is in the object at all.
    EXPECT_EQ(object.HitTest(103, 53, &page, 1), 5) << "2 pixels right of and below the corner";
    EXPECT_EQ(object.HitTest(104, 51, &page, 1), 0) << "3 pixels right";
    EXPECT_EQ(object.HitTest(100, 50, &page, 0), 1);
    // The right edge is outside: 101 wide means x runs from 0 to 100.
    EXPECT_EQ(object.HitTest(101, 50, &page, 0), 0);
    EXPECT_EQ(object.GetHandleCursor(3), Cursor::SizeNESW);
    EXPECT_EQ(object.GetHandleCursor(9), Cursor::None);
}

TEST(DrawObjTest, MoveHandleToMovesOnlyThatHandlesEdges) {
    struct Case {
        int handle;
        Rect expected;
    };
    // Handle 4 moves the right edge, 6 the bottom and 1 both top and left. Numbers that are no
    // handle, here 0 and 12, act as handle 1.
    const Case cases[] = {
        {4, Rect{10, 20, 200, 80}},
        {6, Rect{10, 20, 110, 200}},
        {1, Rect{5, 5, 110, 80}},
        {0, Rect{5, 5, 110, 80}},
        {12, Rect{5, 5, 110, 80}},
    };
    for (const Case& c : cases) {
        CDrawObj object = MakeObject();
        // The other coordinate stays at 5, so an edge that wrongly followed it would show up in
        // the result.
        const int x = c.handle == 4 ? 200 : 5;
        const int y = c.handle == 6 ? 200 : 5;
        EXPECT_TRUE(object.MoveHandleTo(c.handle, x, y, nullptr));
        EXPECT_EQ(object.position, c.expected) << c.handle;
    }
}

TEST(DrawObjTest, TrackerNeedsItsStyleBitAndStateOneOrTwo) {
    struct Case {
        std::uint16_t style;
        int state;
        std::size_t inversions;
    };
    // Eight inversions, one for each handle. Inverting the same pixels again restores them, which
    // is how a tracker can be removed.
    for (const Case c : {Case{CDrawObj::kShowHandles, 1, 8}, Case{CDrawObj::kShowHandles, 2, 8},
                         Case{CDrawObj::kShowHandles, 0, 0}, Case{CDrawObj::kShowHandles, 3, 0}, Case{0, 1, 0}}) {
        CDrawObj object(Rect{10, 10, 60, 60});
        object.style = c.style;
        RecordingDc dc(100, 100);
        object.DrawTracker(&dc, c.state, Rect{0, 0, 100, 100});
        EXPECT_EQ(dc.RecordsOf(DrawRecord::Invert).size(), c.inversions) << c.state;
    }
}

TEST(DrawObjTest, UnpickableObjectNeverIntersects) {
    CDrawObj object(Rect{0, 0, 50, 50});
    // The corners are given in reverse; as they stand, right is less than left and nothing would
    // overlap.
    EXPECT_TRUE(object.Intersects(Rect{40, 40, 10, 10})) << "rectangles are normalised";
    object.style = CDrawObj::kNotPickable;
    EXPECT_FALSE(object.Intersects(Rect{10, 10, 11, 11}));
    CountingPage page;
    auto* added = new CDrawObj(Rect{0, 0, 50, 50});
    added->style = CDrawObj::kNotPickable;
    // The object covers the point asked for, so only the style bit can make the page pass it over.
    page.AddObject(added);
    EXPECT_EQ(page.ObjectAt(Point{10, 10}), nullptr);
}

TEST(DrawObjTest, SerializeRoundTripIs26Bytes) {
    CDrawObj stored = MakeObject();
    stored.style = 0x0107;
    Archive out;
    stored.Serialize(out);
    // The size is part of the stored format; a change here would make older archives unreadable.
    ASSERT_EQ(out.Bytes().size(), 26u);
    Document document;
    Archive in(out.Bytes(), &document);
    CDrawObj loaded;
    loaded.Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(loaded.position, stored.position);
    // Loading sets bounds along with position, so the object can be repainted without a move
    // first.
    EXPECT_EQ(loaded.bounds, stored.position);
    EXPECT_EQ(loaded.minWidth, 20);
    EXPECT_EQ(loaded.style, 0x0107);
    EXPECT_EQ(loaded.document, &document);
    // Ten of the 26 bytes: reading past the end must mark the archive as failed.
    Archive truncated(std::vector<std::uint8_t>(out.Bytes().begin(), out.Bytes().begin() + 10), nullptr);
    CDrawObj partial;
    partial.Serialize(truncated);
    EXPECT_TRUE(truncated.Failed());
}

TEST(DrawObjTest, AcceptsReplyComparesSequenceAndMaskedType) {
    CountingPage page;
    page.SetLastRequest(77);
    // Builds a reply head with type and sequence as little-endian words in the first four bytes
    // and zeros after them.
    auto reply = [](std::uint16_t type, std::uint16_t sequence) {
        std::vector<std::uint8_t> bytes(sizeof(REPLYHEAD), 0);
        bytes[0] = std::uint8_t(type);
        bytes[1] = std::uint8_t(type >> 8);
        bytes[2] = std::uint8_t(sequence);
        bytes[3] = std::uint8_t(sequence >> 8);
        return bytes;
    };
    // The mask is applied to the type first: 0x0305 & 0xFF00 = 0x0300. The sequence must equal the
    // page's last request, 77.
    EXPECT_TRUE(CDrawObj::AcceptsReply(reply(0x0305, 77), &page, 0x0300, 0xFF00));
    EXPECT_FALSE(CDrawObj::AcceptsReply(reply(0x0305, 76), &page, 0x0300, 0xFF00)) << "stale sequence";
    EXPECT_FALSE(CDrawObj::AcceptsReply(reply(0x0305, 77), &page, 0x0300)) << "whole type compared";
    auto shortReply = reply(0x0300, 77);
    // The first eight bytes still hold the right type and sequence, so the reply is refused for
    // its length alone.
    shortReply.resize(8);
    EXPECT_FALSE(CDrawObj::AcceptsReply(shortReply, &page, 0x0300, 0xFF00));
}
