/*
 * Sorts a complete payload by its size and leading type field, then extracts notice text or the
 * reply's destination. Callers classify first, because the text and route functions do not check
 * the type themselves.
 */
#include "session/SessionMessages.h"

#include <algorithm>

#include "session/ByteReader.h"
#include "session/WireRecords.h"

namespace {

constexpr std::size_t kLoginAnswerSize = 3;
constexpr std::size_t kNoticeLengthOffset = 34;
constexpr std::size_t kNoticeTextOffset = 38;
constexpr std::uint32_t kNoticeLengthLimit = 1000;
constexpr int kPaneLimit = 9;

// The limits are exclusive: 0x00FF and 0x9001 are status notices, while 0x0100 and 0x9000 are
// data.
bool IsStatusNoticeType(std::uint16_t type) {
    // The bars of a pair's second contract (0xC9xx) are data, however high.
    if (type == kTransferType || (type & 0xFF00) == 0xC900) return false;
    return type < 0x100 || type > 0x9000;
}

}  // namespace

MessageKind ClassifyMessage(std::span<const std::uint8_t> payload) {
    // Size is tested before type, since three zero bytes would otherwise read as type 0 and pass
    // for a status notice.
    if (payload.size() == kLoginAnswerSize) {
        const bool zeros = std::all_of(payload.begin(), payload.end(), [](std::uint8_t b) { return b == 0; });
        return zeros ? MessageKind::LoginAccepted : MessageKind::Ignored;
    }
    const auto type = ByteReader(payload).U16(0);
    if (!type) return MessageKind::Ignored;
    switch (*type) {
        case kNewsTitlesType: return MessageKind::NewsTitles;
        case kTransferType: return MessageKind::Transfer;
        case kServerNoticeType: return MessageKind::ServerNotice;
        default: return IsStatusNoticeType(*type) ? MessageKind::StatusNotice : MessageKind::Data;
    }
}

std::optional<std::string> ServerNoticeText(std::span<const std::uint8_t> payload) {
    const ByteReader reader(payload);
    const auto length = reader.U32(kNoticeLengthOffset);
    if (!length || *length < 1 || *length >= kNoticeLengthLimit) return std::nullopt;
    // The length counts the terminating zero.
    return reader.Text(kNoticeTextOffset, *length - 1);
}

std::string StatusNoticeText(std::span<const std::uint8_t> payload) {
    // Byte 1 is also the high byte of the little-endian type, so text and type overlap.
    return ByteReader(payload).Text(1, payload.size());
}

std::optional<ReplyRoute> RouteOf(std::span<const std::uint8_t> payload) {
    const auto head = ByteReader(payload).Record<REPLYHEAD>(0);
    if (!head || head->pageId == 0) return std::nullopt;
    // The pane fields are signed, so a byte of 0xFF arrives as -1 and is refused; valid values are
    // 0 to 8.
    if (head->paneRow < 0 || head->paneRow >= kPaneLimit || head->paneColumn < 0 || head->paneColumn >= kPaneLimit)
        return std::nullopt;
    return ReplyRoute{head->paneRow, head->paneColumn, head->pageId};
}
