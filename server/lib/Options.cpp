/*
 * Turns the argument list into a CommandLine, with one table for switches that take a value and
 * another for those that stand alone. ParseCommandLine looks up each argument and lets the
 * matching entry write into the result; the value parsers answer with a bool, and a false becomes
 * the error text. Clock times are read and built as local time.
 */
#include "Options.h"

#include "HttpResponder.h"

#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>

namespace qs {

namespace {

// from_chars takes no leading blanks or plus sign and reports overflow through ec; the end check
// refuses leftovers, so 12x fails. out may already hold 12 by then, so callers must go by the
// result.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc{} && result.ptr == end;
}

bool ParseListen(const std::string& text, Options& options) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::uint16_t port = 0;
    if (!ParseNumber(text.substr(colon + 1), port) || port == 0) return false;
    options.host = text.substr(0, colon);
    options.port = port;
    return true;
}

bool ParseSpeed(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The number must fill the text: 2x leaves end at the x, and an empty text yields 0, which is
    // refused too.
    return end && *end == '\0' && out > 0;
}

using ValueOption = std::function<bool(CommandLine&, const std::string&)>;

// Each entry stores its value and returns whether it is acceptable. Several store before they
// check, so the options count only when no error is set.
const std::map<std::string, ValueOption>& ValueOptions() {
    static const std::map<std::string, ValueOption> table = {
        {"--listen", [](CommandLine& c, const std::string& v) { return ParseListen(v, c.options); }},
        {"--http", [](CommandLine& c, const std::string& v) {
             return ParseHttpAddress(v, c.options.httpHost, c.options.httpPort);
         }},
        {"--users", [](CommandLine& c, const std::string& v) { c.options.usersFile = v; return !v.empty(); }},
        {"--seed", [](CommandLine& c, const std::string& v) { return ParseNumber(v, c.options.seed); }},
        {"--speed", [](CommandLine& c, const std::string& v) { return ParseSpeed(v, c.options.speed); }},
        {"--add-user", [](CommandLine& c, const std::string& v) { c.addUser = v; return !v.empty(); }},
        {"--keep-alive", [](CommandLine& c, const std::string& v) {
             return ParseNumber(v, c.options.keepAliveSeconds) && c.options.keepAliveSeconds > 0;
         }},
        {"--clock", [](CommandLine& c, const std::string& v) {
             const auto t = ParseClock(v);
             if (t) c.options.clockStart = *t;
             return t.has_value();
         }},
        {"--fault-close-after", [](CommandLine& c, const std::string& v) {
             return ParseNumber(v, c.options.faults.closeAfterMessages) && c.options.faults.closeAfterMessages >= 0;
         }},
        {"--update-version", [](CommandLine& c, const std::string& v) {
             return ParseNumber(v, c.options.updateVersion) && c.options.updateVersion >= 0;
         }},
        {"--update-status", [](CommandLine& c, const std::string& v) {
             c.options.updateStatus = v;
             return v.find_first_of("\r\n") == std::string::npos;
         }},
        {"--fault-delay-ms", [](CommandLine& c, const std::string& v) {
             return ParseNumber(v, c.options.faults.delayMs) && c.options.faults.delayMs >= 0;
         }},
    };
    return table;
}

// Member pointers let one branch of the parser set whichever fault the switch names.
const std::map<std::string, bool Faults::*>& FlagOptions() {
    static const std::map<std::string, bool Faults::*> table = {
        {"--fault-split-writes", &Faults::splitWrites},
        {"--fault-garbage", &Faults::garbageBetween},
        {"--fault-no-keep-alive", &Faults::noKeepAlive},
        {"--fault-huge-length", &Faults::hugeLength},
    };
    return table;
}

}  // namespace

std::optional<std::time_t> ParseClock(const std::string& text) {
    std::tm tm{};
    char tail = 0;
    // The final %c catches extra text: a time followed by Z converts seven items instead of six
    // and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &tail) != 6)
        return std::nullopt;
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 60)
        return std::nullopt;
    // tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // -1 lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

std::time_t TodayAt1030() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Keeps today's local date; only the time of day is replaced below.
    localtime_r(&now, &tm);
    tm.tm_hour = 10;
    tm.tm_min = 30;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Stops at the first error, so the text names the earliest bad argument; --help does not end
    // the loop.
    for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--test-fast-hash") {
            line.options.fastHashing = true;
        } else if (const auto flag = FlagOptions().find(arg); flag != FlagOptions().end()) {
            line.options.faults.*(flag->second) = true;
        } else if (const auto option = ValueOptions().find(arg); option != ValueOptions().end()) {
            // The bounds test comes first, so a switch at the end of the line never reads past
            // args.
            if (i + 1 >= args.size() || !option->second(line, args[i + 1]))
                line.error = "bad or missing value for " + arg;
            // Steps over the value, which is consumed even if it looks like a switch.
            ++i;
        } else {
            line.error = "unknown argument " + arg;
        }
    }
    // 0 means no start time was given; the default is filled in even after an error or --help.
    if (line.options.clockStart == 0) line.options.clockStart = TodayAt1030();
    return line;
}

const char* Usage() {
    return "usage: quote-server [--listen ADDR:PORT] [--http 127.x.y.z:PORT] [--users FILE] [--seed N] [--clock YYYY-MM-DDTHH:MM:SS]\n"
           "                    [--speed X] [--keep-alive SECONDS]\n"
           "                    [--update-version N (default 28)] [--update-status S (1: forced)]\n"
           "                    [--fault-close-after N] [--fault-split-writes] [--fault-garbage]\n"
           "                    [--fault-no-keep-alive] [--fault-huge-length] [--fault-delay-ms MS]\n"
           "       quote-server --add-user NAME [--users FILE] [--test-fast-hash]\n"
           "                    (the password: one line on standard input; --test-fast-hash uses\n"
           "                    libsodium's minimum limits, for tests only)\n";
}

}  // namespace qs
