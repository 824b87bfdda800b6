/*
 * Feeds byte streams to the receiver in pieces of different sizes and compares what comes out.
 * Frames and single keep-alive bytes are joined into one stream, and a log collects the deliveries
 * in order. The same stream must give the same log however it is cut, also after junk that the
 * receiver has to skip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/Framing.h"
#include "session/Receiver.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Frame(const std::string& payload) { return FrameMessage({reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}, 0); }

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What a receiver delivered: payloads as texts and keep-alives as "x".
struct Log {
    std::vector<std::string> events;
    std::vector<std::size_t> progress;
    // The callbacks hold a pointer to this log, so it must outlive the sink and stay in place.
    // Payloads are copied into strings, since the span is only a view of the receiver's bytes.
    CReceiver::Sink Sink() {
        return {[this] { events.push_back("x"); },
                [this](std::span<const std::uint8_t> p) { events.emplace_back(p.begin(), p.end()); },
                [this](std::size_t held, std::size_t) { progress.push_back(held); }};
    }
};

std::vector<std::string> FeedInChunks(const Bytes& stream, std::size_t chunk) {
    CReceiver receiver;
    Log log;
    const auto sink = log.Sink();
    for (std::size_t at = 0; at < stream.size(); at += chunk)
        receiver.Feed({stream.data() + at, std::min(chunk, stream.size() - at)}, sink);
    return log.events;
}

TEST(Receiver, KeepAliveBeforeAHeadIsCountedOnceAndShiftsNothing) {
    EXPECT_EQ(FeedInChunks(Join({{'x'}, Frame("abc"), {'x', 'x'}}), 1024),
              (std::vector<std::string>{"x", "abc", "x", "x"}));
}

TEST(Receiver, AnyChunkingDeliversTheSameMessagesInOrder) {
    const Bytes stream = Join({Frame("first"), {'x'}, Frame("second message"), Frame(std::string(3000, 'q'))});
    const std::vector<std::string> expected{"first", "x", "second message", std::string(3000, 'q')};
    // A head has 10 bytes: 4 and 6 split it, 10 ends a piece exactly behind the first one, and 11
    // adds one byte of the body.
    for (std::size_t chunk : {1, 4, 6, 10, 11, 1024, 100000}) EXPECT_EQ(FeedInChunks(stream, chunk), expected) << chunk;
}

TEST(Receiver, HeadSplitFourThenSix) {
    const Bytes stream = Frame("hello");
    CReceiver receiver;
    Log log;
    receiver.Feed({stream.data(), 4}, log.Sink());
    EXPECT_EQ(receiver.HeaderHeld(), 4u);
    receiver.Feed({stream.data() + 4, stream.size() - 4}, log.Sink());
    EXPECT_EQ(log.events, std::vector<std::string>{"hello"});
}

TEST(Receiver, ResynchronisesPastBytesThatAreNoHead) {
    // No 't' in the lost body: one there could start a head of its own.
    Bytes badCheck = Frame("gone");
    badCheck[3] ^= 0x01;  // the length check no longer holds
    Bytes hugeHead = Frame("");
    // The head is built the regular way around an enormous length, so it is the cap that has to
    // refuse it.
    const PACKETHEAD huge = BuildPacketHead(0x7FFFFFF0u, 0);
    std::memcpy(hugeHead.data(), &huge, sizeof huge);
    // A keep-alive before the junk still counts; inside it, an 'x' is junk.
    const std::vector<std::string> kept{"kept", "too"};
    const std::vector<std::string> keepAliveKept{"x", "kept", "too"};
    const struct {
        const char* name;
        Bytes junk;
        std::vector<std::string> events;
    } cases[] = {
        {"garbage", {'g', 't', 0, 'z', 'x', 1, 2, 3}, kept},
        {"keep-alive, then garbage", {'x', 'g', 't', 0, 'x', 1}, keepAliveKept},
        {"failed length check", badCheck, kept},
        {"length beyond the cap", hugeHead, kept},
        {"zero-length head", Frame(""), kept},
    };
    for (const auto& c : cases) {
        // Small pieces make the search for the next head go on across several Feed calls.
        for (std::size_t chunk : {1, 3, 1024}) {
            EXPECT_EQ(FeedInChunks(Join({c.junk, Frame("kept"), Frame("too")}), chunk), c.events)
                << c.name << ", chunks of " << chunk;
        }
    }
}

TEST(Receiver, AnXInsideAHeadOrABodyIsData) {
    // 'x' as the body and as a length byte (120 bytes of payload).
    const std::string longBody(120, 'x');
    EXPECT_EQ(FeedInChunks(Join({Frame("x"), Frame(longBody)}), 1), (std::vector<std::string>{"x", longBody}));
}

TEST(Receiver, ReportsProgressOfAnIncompleteBodyAndResetForgetsIt) {
    const Bytes stream = Frame(std::string(100, 'b'));
    CReceiver receiver;
    Log log;
    receiver.Feed({stream.data(), 60}, log.Sink());
    // Of the 60 bytes 10 are the head, which leaves 50 of the 100 in the body.
    EXPECT_EQ(log.progress, std::vector<std::size_t>{50});
    EXPECT_TRUE(receiver.InBody());
    // Without the reset the next frame would be taken for the missing 50 bytes of this body.
    receiver.Reset();
    EXPECT_FALSE(receiver.InBody());
    const Bytes next = Frame("fresh");
    receiver.Feed(next, log.Sink());
    EXPECT_EQ(log.events, std::vector<std::string>{"fresh"});
}

}  // namespace
