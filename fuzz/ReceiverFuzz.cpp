// The receive path from raw socket bytes to the session's tables: the first
// input byte picks the read size, the rest is the stream. Every complete
// payload is classified and handled as the frame handles it, short of windows.
#include <cstddef>
#include <cstdint>
#include <span>

#include "session/ContractTables.h"
#include "session/Receiver.h"
#include "session/SessionMessages.h"

namespace {

// The results are thrown away, since the calls are made for what they do with the bytes. The
// tables change only through the three typed calls under Data.
void Handle(CContractTables& tables, std::span<const std::uint8_t> payload) {
    switch (ClassifyMessage(payload)) {
        case MessageKind::ServerNotice: (void)ServerNoticeText(payload); break;
        case MessageKind::StatusNotice: (void)StatusNoticeText(payload); break;
        case MessageKind::Data: {
            (void)RouteOf(payload);
            // The type is the payload's first two bytes, low byte first: 0x00 0x85 reads as
            // 0x8500.
            const std::uint16_t type = std::uint16_t(payload[0] | payload[1] << 8);
            if (type == kServerBlockType) tables.StoreServerBlock(payload);
            if (type == kInitialDataReplyType) tables.LoadInitialData(payload);
            if (type == kContractListReplyType) tables.LoadContractList(payload);
            break;
        }
        default: break;
    }
}

// Lookups over whatever the stream built.
void Probe(const CContractTables& tables) {
    for (std::uint8_t market : {0x10, 0x11, 0x14, 0x20, 0x23, 0x30}) {
        (void)tables.FindCode("000001", market, 1, false);
        (void)tables.FindCode("ab", market, 3, false);
        (void)tables.NextCodeRecord("000001", market, 1);
        (void)tables.PrevCodeRecord("", market, 1);
        (void)tables.ClockToMinuteIndex(market, 700);
        (void)tables.MinuteIndexToClock(market, 130);
        (void)tables.GetMarketIndexRecord(market);
    }
    for (int kind = 15; kind <= 35; ++kind) (void)tables.FindIndexRecord(kind);
    (void)tables.PageKindForCode("000001", false, 0);
    (void)tables.FindCode("CL", 0, 1, true);
    (void)tables.FindCodeByPrefix("\x32" "CL", nullptr);
    int decimals = 0, flags = 0;
    (void)tables.GetContractDivisor(CONTRACTKEY{}, &decimals, &flags);
    (void)tables.GetDivisorByIndex(0, &decimals);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Adding one keeps the read size between 1 and 256, so the loop below moves on even when the
    // first byte is 0.
    const std::size_t chunk = std::size_t(data[0]) + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    // Receiver and tables are made anew for each input, so nothing held in them carries over to
    // the next.
    CReceiver receiver;
    CContractTables tables;
    // Only the middle handler is given. It holds the tables by reference, so they must outlive the
    // feeding.
    const CReceiver::Sink sink{{}, [&](std::span<const std::uint8_t> payload) { Handle(tables, payload); }, {}};
    // The last read takes what is left: a first byte of 3 and ten bytes of stream give reads of 4,
    // 4 and 2 bytes.
    for (std::size_t at = 0; at < stream.size(); at += chunk)
        receiver.Feed(stream.subspan(at, std::min(chunk, stream.size() - at)), sink);
    // The lookups also run when the stream completed no payload, so they meet empty tables too.
    Probe(tables);
    return 0;
}
