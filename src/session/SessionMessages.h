#pragma once
// What the session makes of one complete payload from the server, as pure
// functions over its bytes: which kind of message it is, the texts of the two
// kinds of notice, and where a data reply is to go.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class MessageKind {
    Ignored,        // too short to have a type, or a three-byte payload that is no login answer
    LoginAccepted,  // three zero bytes
    NewsTitles,     // 0x0A01
    Transfer,       // 0xDFFF download packets
    ServerNotice,   // 0x0C00
    StatusNotice,   // types below 0x100 or above 0x9000, bar the two above and 0xC9xx
    Data,           // every other reply, session data (0x0F00, 0x0102, 0x8100) included
};

inline constexpr std::uint16_t kServerBlockType = 0x0F00;
inline constexpr std::uint16_t kInitialDataType = 0x0101;
inline constexpr std::uint16_t kInitialDataSameDayType = 0x0111;
inline constexpr std::uint16_t kInitialDataReplyType = 0x0102;
inline constexpr std::uint16_t kContractListType = 0x8101;
inline constexpr std::uint16_t kContractListReplyType = 0x8100;
inline constexpr std::uint16_t kServerNoticeType = 0x0C00;
inline constexpr std::uint16_t kNewsTitlesType = 0x0A01;
inline constexpr std::uint16_t kTransferType = 0xDFFF;

MessageKind ClassifyMessage(std::span<const std::uint8_t> payload);
// The text of a server notice (0x0C00); nothing when its length field is not
// 1 to 999. The text never runs past the payload.
std::optional<std::string> ServerNoticeText(std::span<const std::uint8_t> payload);
// The text of a status notice: from byte 1 to the first zero or the end.
std::string StatusNoticeText(std::span<const std::uint8_t> payload);

// The pane and page a data reply echoes.
struct ReplyRoute {
    int row = 0;
    int column = 0;
    std::uint32_t pageId = 0;
};
// Nothing for a reply too short for its head, for page 0 and for a pane
// outside the nine-by-nine grid.
std::optional<ReplyRoute> RouteOf(std::span<const std::uint8_t> payload);
