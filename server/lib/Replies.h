#pragma once
// The server's session replies as payloads (without the frame head). Pure
// functions of the request and the market, so tests read them byte by byte.

#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

#include "PriceModel.h"
#include "Universe.h"
#include "session/WireRecords.h"

namespace qs {

using Payload = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kServerBlock = 0x0F00;
inline constexpr std::uint16_t kInitialData = 0x0101;
inline constexpr std::uint16_t kInitialDataSameDay = 0x0111;
inline constexpr std::uint16_t kInitialDataReply = 0x0102;
inline constexpr std::uint16_t kContractList = 0x8101;
inline constexpr std::uint16_t kContractListReply = 0x8100;
inline constexpr std::uint16_t kServerNotice = 0x0C00;
inline constexpr std::uint16_t kStopPushes = 0x5000;
inline constexpr std::size_t kNoticeTextMax = 998;  // the reply's length field counts the zero too, up to 999

// A reply head that echoes the request's sequence, pane and page.
REPLYHEAD EchoHead(std::uint16_t type, const REQUESTHEAD& request);

Payload LoginAccepted();
// A refusal or condition: the terminal shows the text from byte 1. Its type
// word must read above 0x9000, so texts begin with a GBK character.
Payload StatusNotice(std::string_view text);

// The 24-byte records of the contracts from index 3107 on, at most 9,600 bytes.
Payload ServerBlockReply(const REQUESTHEAD& request, const Universe& universe);
// Server time, the market blocks of group 0x20 and 0x10 and the stock
// records, group 0x20 first and numbered from 0 as the terminal expects.
Payload InitialDataReply(const REQUESTHEAD& request, const Universe& universe, std::time_t now);
// The whole contract list when the terminal's stamp is not this list's,
// otherwise no contracts; the exchange records always. The list goes whole or
// not at all because the terminal addresses contracts by their position in it.
// A stamp of a later day than the list's counts as newer and gets no list.
// With the prices, a futures contract below market 0x11 carries its previous
// settlement as its reference: what its quote tables compare with.
Payload ContractListReply(const REQUESTHEAD& request, const Universe& universe, std::uint32_t stamp,
                          const PriceModel* prices = nullptr);
// The stamp that reply carries: a time of the trade day, as many seconds
// after its midnight as a hash of the contract records sent says, so a list
// rebuilt with other records the same day gets another stamp and one with
// the same records the same stamp (the terminal keeps its cached copy).
std::uint32_t ContractListStamp(const Universe& universe, const PriceModel* prices = nullptr);
// A server notice text (cut to kNoticeTextMax bytes).
Payload ServerNoticeReply(const REQUESTHEAD& request, std::string_view text);

// Whether a payload opens with a reply head the terminal routes by: not the
// login answer, a status notice or a server notice text.
bool HasReplyHead(const Payload& payload);
// Head bytes 4-15 and 16-27 of a data reply or push: the main index of group
// 0x20 (Shenzhen) and of group 0x10 (Shanghai), each as value, volume and
// amount. The index tables and the data mirror read the market's totals
// there whatever the reply is about.
void PutHeadTotals(Payload& payload, const Universe& universe, const PriceModel& prices);
inline constexpr std::size_t kShenzhenTotalsOffset = 4;
inline constexpr std::size_t kShanghaiTotalsOffset = 16;

MARKETINFO MarketInfo(const Universe& universe, std::uint8_t group, std::int32_t tradeDate, std::size_t numberFrom);

}  // namespace qs
