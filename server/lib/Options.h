#pragma once
// How a quote server is run: from the command line of the program, or filled
// in directly by tests that run the server in-process.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace qs {

// Misbehaviour on purpose, so the terminal's tests can meet a bad server.
struct Faults {
    int closeAfterMessages = 0;   // close a connection after this many messages (0: never)
    bool splitWrites = false;     // write every byte with its own send call
    bool garbageBetween = false;  // junk bytes in front of every message
    bool noKeepAlive = false;     // never send the keep-alive byte
    bool hugeLength = false;      // after the login answer, a head announcing a huge payload
    int delayMs = 0;              // hold every message this long (clock time)
};

struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8001;
    std::string usersFile = "quote-users.txt";
    std::uint32_t seed = 20261218;
    std::time_t clockStart = 0;  // 0: today at 10:30 local time
    double speed = 1.0;
    bool manualClock = false;  // tests step the clock with Advance
    bool fastHashing = false;  // libsodium's minimum limits, for tests only
    int keepAliveSeconds = 15;
    // A client's output queue: pushes wait while it holds more than this;
    // a client whose queue stays above it for overQueueMs (clock time), or
    // grows past twice it, is closed. Far above the largest reply (the
    // contract list, about 200 KB), so only a client that stopped reading meets it.
    std::size_t maxQueuedBytes = 4u << 20;
    int overQueueMs = 10000;
    // Threads that check login passwords (0: the default, never more than the cores).
    std::size_t verifyThreads = 0;
    std::string httpHost;        // --http ADDR:PORT; empty: no HTTP responder
    std::uint16_t httpPort = 0;
    int updateVersion = 28;          // --update-version: the version the update descriptor names
    std::string updateStatus = "0";  // --update-status: "1" forces the update
    Faults faults;
};

// "2026-12-18T10:30:00" as local time; nothing when it does not parse.
std::optional<std::time_t> ParseClock(const std::string& text);
std::time_t TodayAt1030();

struct CommandLine {
    Options options;
    std::optional<std::string> addUser;  // --add-user NAME
    bool help = false;
    std::string error;  // empty when the line parsed
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* Usage();

}  // namespace qs
