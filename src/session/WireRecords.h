#pragma once
// Records that cross the wire to the quote server or live in the session's
// cache files. They are byte-packed and little-endian, and both the terminal
// and the quote server include this header, so a wrong offset shows up in the
// asserts below rather than as a silent misunderstanding between the two.
// Payloads are never cast to these types: read them with ByteReader::Record.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the wire is little-endian and records are copied as they are");

#pragma pack(push, 1)

// In front of every payload, both directions.
struct PACKETHEAD {
    std::uint8_t magic = 't';
    std::uint8_t zero[2] = {0, 0};
    std::uint16_t lengthCheck = 0;  // ones' complement of the low 16 bits of length
    std::uint32_t length = 0;       // payload bytes behind this head
    std::uint8_t checkByte = 0;     // complement of payload byte 18; 0xFF on the login frame; never tested
};

// The first bytes of every request payload.
struct REQUESTHEAD {
    std::uint16_t type = 0;
    std::uint16_t sequence = 0;
    std::uint16_t count = 0;
    std::uint8_t paneRow = 0;
    std::uint8_t paneColumn = 0;
    std::uint32_t pageId = 0;  // only the terminal interprets it; the server echoes it
};

// A market byte and a 6-character blank-padded code.
struct CONTRACTKEY {
    std::uint8_t market = 0;
    char code[6] = {' ', ' ', ' ', ' ', ' ', ' '};
};

// The common request: a head and one contract key.
struct STANDARDREQUEST {
    REQUESTHEAD head;
    CONTRACTKEY key;
};

// The first bytes of every reply payload, written by the server.
struct REPLYHEAD {
    std::uint16_t type = 0;
    std::uint16_t sequence = 0;
    std::uint8_t perType[24] = {};  // the data mirror copies 4..15 and 16..27 as index totals
    std::int8_t paneRow = 0;
    std::int8_t paneColumn = 0;
    std::uint32_t pageId = 0;
};

// One contract in the terminal's contract and per-market tables.
struct CODEINFO {
    std::uint8_t market = 0;
    char code[6] = {};
    char name[8] = {};
    char pinyin[5] = {};
    char nameTail[3] = {};  // the end of the 16-byte contract name in the contract table
    std::uint8_t unused = 0;
    char abbreviation[5] = {};  // 4 characters, trailing blanks removed, zero-terminated
    std::int32_t referencePrice = 0;
    std::int32_t averageVolume = 0;
};

// One contract of the contract list (0x8100); the first 43 bytes are what
// kmcode.dat keeps of it.
struct CODERECORD {
    std::uint8_t market = 0;
    char code[6] = {};
    std::int8_t exchange = 0;  // index into the exchange records of the same reply
    char shortName[8] = {};
    char name[16] = {};  // bytes 8 to 12 of the name (record 24 to 28) are the pinyin abbreviation
    std::uint8_t flags = 0;
    std::uint8_t notRead33[3] = {};
    std::uint8_t decimals = 0;
    std::uint8_t notRead37[2] = {};
    char abbreviation[4] = {};
    std::int32_t referencePrice = 0;
};

inline constexpr std::size_t kKmCodeRecordSize = 43;  // CODERECORD without its reference price

// One exchange behind the contract list. Only the time offset is read by the
// terminal; the server also puts the exchange's market byte and short code in.
struct EXCHANGERECORD {
    std::uint8_t market = 0;
    char shortCode[2] = {};
    std::uint8_t notRead3[6] = {};
    std::int32_t timeOffset = 0;  // seconds added to bar times of this exchange's contracts
    std::uint8_t notRead13[5] = {};
};

// One board of a stock market group.
struct BOARDINFO {
    std::uint16_t codeCount = 0;
    std::uint16_t firstIndex = 0;
    std::uint16_t divisor = 0;
    std::uint16_t tradingMinutes = 0;  // minute points of a day less one
    std::uint16_t minutesReached = 0;  // 0 as received
    std::uint16_t session1Start = 0;   // minutes after midnight
    std::uint16_t session1End = 0;
    std::uint16_t session2Start = 0;
    std::uint16_t session2End = 0;
    std::uint16_t reserved = 0;
};

inline constexpr std::size_t kBoardCount = 4;
inline constexpr std::size_t kMarketInfoBoardsOffset = 134;

// One stock market group. The block is 212 bytes, so the four 20-byte boards
// do not fit whole: the reserved last field of board 3 lies past the block.
// Use GetBoard/SetBoard rather than the raw bytes.
struct MARKETINFO {
    std::int32_t tradeDate = 0;  // yyyymmdd
    std::uint8_t notRead[130] = {};
    std::uint8_t boards[78] = {};
};

// One record of the initial market data (0x0102): a contract of the stock groups.
struct MARKETCODERECORD {
    std::uint8_t notRead = 0;
    char name[8] = {};
    CONTRACTKEY key;
    std::int32_t referencePrice = 0;
    std::int32_t averageVolume = 0;
    char abbreviation[4] = {};
};

// One record of the server block (0x0F00): record k belongs to contract index
// kServerBlockFirstIndex + k.
struct SERVERBLOCKRECORD {
    char delivery[16] = {};  // zero-padded text
    char date[8] = {};       // zero-padded text
};

inline constexpr std::size_t kServerBlockBytes = 9600;
inline constexpr std::size_t kServerBlockFirstIndex = 3107;

// kmcode.dat starts with the two table counts, then n records of kKmCodeRecordSize bytes.
struct KMCODEHEAD {
    std::uint32_t codeCount = 0;
    std::uint32_t exchangeCount = 0;
};

// terms.dat: a head of kTermsHeadSize bytes, then up to kTermsRecordCount of these.
struct TERMSRECORD {
    std::uint8_t notInterpreted[24] = {};
    char field1[10] = {};  // blank-padded texts
    char field2[10] = {};
    char field3[10] = {};
    char field4[11] = {};
};

inline constexpr std::size_t kTermsHeadSize = 225;
inline constexpr std::size_t kTermsRecordCount = 379;

#pragma pack(pop)

inline constexpr std::size_t kReplyDataOffset = sizeof(REPLYHEAD);

// The boards of a market block, copied out and in because the last one is cut short.
inline BOARDINFO GetBoard(const MARKETINFO& info, std::size_t board) {
    BOARDINFO out{};
    if (board >= kBoardCount) return out;
    const std::size_t offset = board * sizeof(BOARDINFO);
    const std::size_t n = std::min(sizeof(BOARDINFO), sizeof(info.boards) - offset);
    std::memcpy(&out, info.boards + offset, n);
    return out;
}

inline void SetBoard(MARKETINFO& info, std::size_t board, const BOARDINFO& value) {
    if (board >= kBoardCount) return;
    const std::size_t offset = board * sizeof(BOARDINFO);
    const std::size_t n = std::min(sizeof(BOARDINFO), sizeof(info.boards) - offset);
    std::memcpy(info.boards + offset, &value, n);
}

static_assert(sizeof(PACKETHEAD) == 10);
static_assert(offsetof(PACKETHEAD, magic) == 0 && offsetof(PACKETHEAD, zero) == 1);
static_assert(offsetof(PACKETHEAD, lengthCheck) == 3 && offsetof(PACKETHEAD, length) == 5);
static_assert(offsetof(PACKETHEAD, checkByte) == 9);

static_assert(sizeof(REQUESTHEAD) == 12);
static_assert(offsetof(REQUESTHEAD, type) == 0 && offsetof(REQUESTHEAD, sequence) == 2);
static_assert(offsetof(REQUESTHEAD, count) == 4 && offsetof(REQUESTHEAD, paneRow) == 6);
static_assert(offsetof(REQUESTHEAD, paneColumn) == 7 && offsetof(REQUESTHEAD, pageId) == 8);

static_assert(sizeof(CONTRACTKEY) == 7 && offsetof(CONTRACTKEY, code) == 1);
static_assert(sizeof(STANDARDREQUEST) == 19 && offsetof(STANDARDREQUEST, key) == 12);

static_assert(sizeof(REPLYHEAD) == 34);
static_assert(offsetof(REPLYHEAD, type) == 0 && offsetof(REPLYHEAD, sequence) == 2);
static_assert(offsetof(REPLYHEAD, perType) == 4 && offsetof(REPLYHEAD, paneRow) == 28);
static_assert(offsetof(REPLYHEAD, paneColumn) == 29 && offsetof(REPLYHEAD, pageId) == 30);

static_assert(sizeof(CODEINFO) == 37);
static_assert(offsetof(CODEINFO, market) == 0 && offsetof(CODEINFO, code) == 1);
static_assert(offsetof(CODEINFO, name) == 7 && offsetof(CODEINFO, pinyin) == 15);
static_assert(offsetof(CODEINFO, nameTail) == 20 && offsetof(CODEINFO, abbreviation) == 24);
static_assert(offsetof(CODEINFO, referencePrice) == 29 && offsetof(CODEINFO, averageVolume) == 33);

static_assert(sizeof(CODERECORD) == 47);
static_assert(offsetof(CODERECORD, market) == 0 && offsetof(CODERECORD, code) == 1);
static_assert(offsetof(CODERECORD, exchange) == 7 && offsetof(CODERECORD, shortName) == 8);
static_assert(offsetof(CODERECORD, name) == 16 && offsetof(CODERECORD, flags) == 32);
static_assert(offsetof(CODERECORD, notRead33) == 33 && offsetof(CODERECORD, decimals) == 36);
static_assert(offsetof(CODERECORD, notRead37) == 37 && offsetof(CODERECORD, abbreviation) == 39);
static_assert(offsetof(CODERECORD, referencePrice) == 43 && kKmCodeRecordSize == 43);

static_assert(sizeof(EXCHANGERECORD) == 18 && offsetof(EXCHANGERECORD, timeOffset) == 9);

static_assert(sizeof(BOARDINFO) == 20);
static_assert(offsetof(BOARDINFO, codeCount) == 0 && offsetof(BOARDINFO, firstIndex) == 2);
static_assert(offsetof(BOARDINFO, divisor) == 4 && offsetof(BOARDINFO, tradingMinutes) == 6);
static_assert(offsetof(BOARDINFO, minutesReached) == 8 && offsetof(BOARDINFO, session1Start) == 10);
static_assert(offsetof(BOARDINFO, session1End) == 12 && offsetof(BOARDINFO, session2Start) == 14);
static_assert(offsetof(BOARDINFO, session2End) == 16 && offsetof(BOARDINFO, reserved) == 18);

static_assert(sizeof(MARKETINFO) == 212);
static_assert(offsetof(MARKETINFO, tradeDate) == 0 && offsetof(MARKETINFO, notRead) == 4);
static_assert(offsetof(MARKETINFO, boards) == kMarketInfoBoardsOffset);
static_assert(kMarketInfoBoardsOffset + kBoardCount * sizeof(BOARDINFO) - sizeof(MARKETINFO) == 2,
              "only the reserved field of board 3 lies past the block");

static_assert(sizeof(MARKETCODERECORD) == 28);
static_assert(offsetof(MARKETCODERECORD, name) == 1 && offsetof(MARKETCODERECORD, key) == 9);
static_assert(offsetof(MARKETCODERECORD, referencePrice) == 16);
static_assert(offsetof(MARKETCODERECORD, averageVolume) == 20 && offsetof(MARKETCODERECORD, abbreviation) == 24);

static_assert(sizeof(SERVERBLOCKRECORD) == 24 && offsetof(SERVERBLOCKRECORD, date) == 16);
static_assert(kServerBlockBytes % sizeof(SERVERBLOCKRECORD) == 0);

static_assert(sizeof(KMCODEHEAD) == 8 && offsetof(KMCODEHEAD, exchangeCount) == 4);

static_assert(sizeof(TERMSRECORD) == 65);
static_assert(offsetof(TERMSRECORD, field1) == 24 && offsetof(TERMSRECORD, field2) == 34);
static_assert(offsetof(TERMSRECORD, field3) == 44 && offsetof(TERMSRECORD, field4) == 54);
