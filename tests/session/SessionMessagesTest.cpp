/*
 * Checks how a received payload is sorted into a message kind and how notice texts and the target
 * pane are then read from it. The payloads are built by hand, either as zero bytes with a type in
 * front or through ByteWriter with a REPLYHEAD. Most of the cases sit on a limit, where a length,
 * type or grid position just passes or just fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/ByteWriter.h"
#include "session/SessionMessages.h"
#include "session/WireRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The type goes into the first two bytes, low byte first: 0x0A01 becomes 01 0A. The rest stays
// zero.
Bytes Typed(std::uint16_t type, std::size_t size = 40) {
    Bytes b(size, 0);
    b[0] = std::uint8_t(type);
    b[1] = std::uint8_t(type >> 8);
    return b;
}

TEST(SessionMessages, ClassifiesByLengthAndType) {
    const struct {
        Bytes payload;
        MessageKind kind;
    } cases[] = {
        {{0, 0, 0}, MessageKind::LoginAccepted},  {{0, 1, 0}, MessageKind::Ignored},
        {{7}, MessageKind::Ignored},              {Typed(0x0A01), MessageKind::NewsTitles},
        {Typed(0xDFFF), MessageKind::Transfer},   {Typed(0x0C00), MessageKind::ServerNotice},
        {Typed(0x00FF), MessageKind::StatusNotice}, {Typed(0x9001), MessageKind::StatusNotice},
        {Typed(0x9000), MessageKind::Data},       {Typed(0x0100), MessageKind::Data},
        {Typed(0xC901), MessageKind::Data},       {Typed(0xC9FF), MessageKind::Data},
        {Typed(0xCA00), MessageKind::StatusNotice}, {Typed(0x8100), MessageKind::Data},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyMessage(c.payload), c.kind) << int(c.payload[0]);
}

TEST(SessionMessages, NoticeTextsStayInsideThePayload) {
    // The length field is passed apart from the text, so that it can disagree with the bytes that
    // follow.
    const auto notice = [](std::uint32_t length, const std::string& text) {
        ByteWriter out;
        out.Record(REPLYHEAD{0x0C00}).U32(length).Bytes(text.data(), text.size());
        return out.Take();
    };
    EXPECT_EQ(ServerNoticeText(notice(6, std::string("hello\0", 6))), "hello");
    EXPECT_EQ(ServerNoticeText(notice(999, "short")), "short");  // a lying length ends at the payload
    // The text starts at byte 38, after the 34-byte head and the 4-byte length. Length 3 puts the
    // end at byte 40, the 'c', which is dropped.
    EXPECT_EQ(ServerNoticeText(notice(3, "abcdef")), "ab");      // the byte at 37 + length is the end
    EXPECT_EQ(ServerNoticeText(notice(0, "x")), std::nullopt);
    EXPECT_EQ(ServerNoticeText(notice(1000, "x")), std::nullopt);
    EXPECT_EQ(ServerNoticeText(Bytes(36, 0)), std::nullopt);
    // The literal is split because "\xB6ab" would be read as one long hex escape.
    const std::string status = std::string("\xB6") + "ab";  // type byte 0 skipped, no terminator
    EXPECT_EQ(StatusNoticeText({reinterpret_cast<const std::uint8_t*>(status.data()), status.size()}), "ab");
}

TEST(SessionMessages, RouteComesFromTheHeadAndStaysInTheGrid) {
    REPLYHEAD head;
    head.type = 0x0300;
    head.paneRow = 2;
    head.paneColumn = 8;
    head.pageId = 77;
    ByteWriter ok;
    ok.Record(head);
    const auto route = RouteOf(ok.Data());
    ASSERT_TRUE(route);
    EXPECT_EQ(route->row, 2);
    EXPECT_EQ(route->column, 8);
    EXPECT_EQ(route->pageId, 77u);
    // The plus turns each lambda into a plain function pointer, giving the list a single element
    // type. Each change spoils one field of a valid head.
    for (auto change : {+[](REPLYHEAD& h) { h.pageId = 0; }, +[](REPLYHEAD& h) { h.paneColumn = 9; },
                        +[](REPLYHEAD& h) { h.paneRow = -1; }}) {
        REPLYHEAD bad = head;
        change(bad);
        ByteWriter out;
        out.Record(bad);
        EXPECT_FALSE(RouteOf(out.Data()));
    }
    // One byte short of a head; the ones keep the fields nonzero, so only the length can be the
    // reason for refusal.
    EXPECT_FALSE(RouteOf(Bytes(33, 1)));
}

}  // namespace
