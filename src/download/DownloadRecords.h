#pragma once
// The wire records of the after-hours download: the request the terminal
// sends (type 0xDFFF) and the transfer packets the server answers with.

#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t kDownloadType = 0xDFFF;
inline constexpr std::uint16_t kDownloadRequestFlag = 0x4000;
// A transfer packet's kind word carries this bit; without it the packet is
// not one of ours.
inline constexpr std::uint16_t kPackageFlag = 0x8000;

// Download kinds (what a request part asks for, what a package holds).
inline constexpr std::uint16_t kDayBarKind = 0x0110;
inline constexpr std::uint16_t kFiveMinuteKind = 0x0130;
inline constexpr std::uint16_t kMinuteHistoryKind = 0x0200;
inline constexpr std::uint16_t kShanghaiNewsKind = 0x0301;
inline constexpr std::uint16_t kShenzhenNewsKind = 0x0302;
inline constexpr std::uint16_t kBroker2Kind = 0x0303;
inline constexpr std::uint16_t kBroker1Kind = 0x0304;
inline constexpr std::uint16_t kStockInfoKind = 0x0305;
inline constexpr std::uint16_t kProgramKind = 0x0800;
// Control packets (without the flag).
inline constexpr std::uint16_t kTransferStart = 0x0900;
inline constexpr std::uint16_t kTransferEnd = 0x0A00;
inline constexpr std::uint16_t kTransferTotal = 0x0B00;

#pragma pack(push, 1)
// The head of a download request; the parts follow it back to back.
struct DOWNLOADREQUEST {
    std::uint16_t type = kDownloadType;
    std::uint16_t flag = kDownloadRequestFlag;
    std::uint32_t zero = 0;
    std::uint16_t parts = 0;
};

// The head of one request part; `keys` 7-byte contract keys follow it.
struct DOWNLOADITEM {
    std::uint16_t kind = 0;
    std::int32_t firstDate = 0;  // yyyymmdd; 0 for texts and the program
    std::int32_t lastDate = 0;
    std::uint16_t keys = 0;
};

// The head of every transfer packet.
struct DOWNLOADPACKAGE {
    std::uint16_t type = kDownloadType;
    std::uint16_t kind = 0;  // with kPackageFlag
    std::uint32_t unused = 0;
    std::uint16_t items = 0;  // data packages; the total packet holds a 32-bit size at 8
};

// The progress record sent to the transfer window.
struct TRANSFERSTATUS {
    std::uint8_t unused[64] = {};
    char text[32] = {};  // GBK, zero-terminated
    std::int32_t size = 0;
    std::int32_t done = 0;
};
#pragma pack(pop)

static_assert(sizeof(DOWNLOADREQUEST) == 10);
static_assert(offsetof(DOWNLOADREQUEST, flag) == 2);
static_assert(offsetof(DOWNLOADREQUEST, zero) == 4);
static_assert(offsetof(DOWNLOADREQUEST, parts) == 8);
static_assert(sizeof(DOWNLOADITEM) == 12);
static_assert(offsetof(DOWNLOADITEM, firstDate) == 2);
static_assert(offsetof(DOWNLOADITEM, lastDate) == 6);
static_assert(offsetof(DOWNLOADITEM, keys) == 10);
static_assert(sizeof(DOWNLOADPACKAGE) == 10);
static_assert(offsetof(DOWNLOADPACKAGE, kind) == 2);
static_assert(offsetof(DOWNLOADPACKAGE, items) == 8);
static_assert(sizeof(TRANSFERSTATUS) == 104);
static_assert(offsetof(TRANSFERSTATUS, text) == 64);
static_assert(offsetof(TRANSFERSTATUS, size) == 96);
static_assert(offsetof(TRANSFERSTATUS, done) == 100);

// Item layouts inside a data package.
inline constexpr std::size_t kItemCodeOffset = 1;    // market byte at 0, 6-byte code at 1
inline constexpr std::size_t kItemCountOffset = 7;   // bars and minute history: a 16-bit count
inline constexpr std::size_t kItemRecordsOffset = 9;
inline constexpr std::size_t kTextLengthOffset = 13;  // texts: a 32-bit length, the text from 17
inline constexpr std::size_t kTextOffset = 17;
// The program file package.
inline constexpr std::size_t kProgramMessageOffset = 8;
inline constexpr std::size_t kProgramMessageBytes = 128;
inline constexpr std::size_t kProgramNameOffset = 136;
inline constexpr std::size_t kProgramNameBytes = 32;
inline constexpr std::size_t kProgramLengthOffset = 168;
inline constexpr std::size_t kProgramBytesOffset = 172;
