#pragma once
// The after-hours download: the request's parts (from byte 10; bytes 6 to 11
// of a download request are its own, not a pane's) and the packages that
// answer them: bars and minute history of whole markets or chosen contracts,
// the exchanges' and brokers' texts, a profile per stock and a small
// program file. A transfer is a start packet, the total size, the packages
// (each at most 1 MiB) and an end packet; no packet is 3 bytes long, which
// the terminal would take for a login answer.

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "Replies.h"
#include "session/ByteReader.h"

namespace qs {

class Server;

inline constexpr std::size_t kMaxPackageBytes = 1u << 20;
inline constexpr const char* kProgramFileName = "kmoil29.dat";

struct DownloadPart {
    std::uint16_t kind = 0;
    std::int32_t first = 0, last = 0;
    std::vector<std::array<char, 7>> keys;
};

// The parts of a request, or nothing when the part count or sizes do not
// add up to the payload.
std::optional<std::vector<DownloadPart>> ParseDownloadRequest(const ByteReader& payload);

// The data packages of the parts, in part order.
std::vector<Payload> BuildDownloadPackages(Server& server, const std::vector<DownloadPart>& parts);

// The whole transfer: start, total, the packages, end.
std::vector<Payload> TransferPackets(std::vector<Payload> packages);

// The seeded texts.
std::string ExchangeNotice(bool shanghai, std::int32_t date);
std::string BrokerLetter(int which, std::int32_t date);
std::string StockProfile(const std::string& code, const std::string& name);

}  // namespace qs
