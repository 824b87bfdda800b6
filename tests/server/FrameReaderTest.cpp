// The server's reassembly of what clients send.
#include <gtest/gtest.h>

#include "FrameReader.h"
#include "session/Framing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds the stream in consecutive pieces, the last one possibly shorter, and collects the messages
// in the order they are delivered. One reader must take the whole stream, because a frame cut by a
// piece is completed by later calls. The piece size must not be 0, or the loop would never
// advance.
std::vector<Bytes> FeedInPieces(qs::FrameReader& reader, const Bytes& stream, std::size_t piece) {
    std::vector<Bytes> out;
    for (std::size_t i = 0; i < stream.size(); i += piece) {
        const std::size_t n = std::min(piece, stream.size() - i);
        reader.Feed({stream.data() + i, n}, [&](Bytes&& p) { out.push_back(std::move(p)); });
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(FrameReader, ReassemblesInAnySplit) {
    const Bytes a = BuildStandardRequest(0x0101, 1, 0), b = BuildStandardRequest(0x8101, 2, 0);
    const Bytes stream = Concat({FrameRequest(a), FrameRequest(b)});
    // Pieces of one byte cut through heads and payloads alike, while the whole stream in one call
    // must deliver two messages at once. A new reader for each size keeps leftovers of one run out
    // of the next.
    for (std::size_t piece : {std::size_t{1}, std::size_t{4}, std::size_t{10}, stream.size()}) {
        qs::FrameReader reader;
        EXPECT_EQ(FeedInPieces(reader, stream, piece), (std::vector<Bytes>{a, b})) << piece;
    }
}

TEST(FrameReader, GarbageAndBadHeadsCostBytesNotMessages) {
    const Bytes a = BuildStandardRequest(0x0F00, 5, 0);
    Bytes badCheck = FrameRequest(a);
    // Flipping all bits of the byte guarantees a different value, whatever it was before.
    badCheck[3] ^= 0xFF;
    Bytes tooLong = FrameRequest(a);
    // A head announcing 2^30 bytes must be refused at once; waiting for that much data would
    // swallow the good frame behind it.
    const PACKETHEAD huge = BuildPacketHead(1u << 30, 0);
    std::memcpy(tooLong.data(), &huge, sizeof huge);
    const Bytes stream = Concat({{0x01, 't', 0x02}, badCheck, tooLong, FrameRequest(a)});
    qs::FrameReader reader;
    const auto messages = FeedInPieces(reader, stream, 7);
    EXPECT_EQ(messages, (std::vector<Bytes>{a}));
    EXPECT_GT(reader.SkippedBytes(), 0u);
}

TEST(FrameReader, KeepAliveCountsOnlyWhereAHeadWouldBegin) {
    Bytes payload = BuildStandardRequest(0x0C00, 0, 0);
    payload[12] = 'x';  // data, not a keep-alive
    // Three keep-alives lie outside the frame, one before it and two after. The 'x' at payload
    // byte 12 must come back as data and stay out of the count.
    const Bytes stream = Concat({{'x'}, FrameRequest(payload), {'x', 'x'}});
    qs::FrameReader reader;
    EXPECT_EQ(FeedInPieces(reader, stream, 3), (std::vector<Bytes>{payload}));
    EXPECT_EQ(reader.KeepAlives(), 3u);
}

TEST(FrameReader, EmptyMessageDoesNotStall) {
    const Bytes a = BuildStandardRequest(0x0101, 1, 0);
    // The empty frame delivers no message, but the reader must still step past its head to reach
    // the request that follows.
    const Bytes stream = Concat({FrameMessage({}, 0), FrameRequest(a)});
    qs::FrameReader reader;
    EXPECT_EQ(FeedInPieces(reader, stream, 64), (std::vector<Bytes>{a}));
}
