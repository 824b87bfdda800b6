/*
 * Converts text between GBK bytes and UTF-8 or UTF-16 with iconv. The public functions return
 * early for pure ASCII where the source is bytes, and otherwise call Convert, which asks
 * ConverterFor for the thread's cached converter and collects the output in chunks of up to 256
 * bytes. CutGbk and EqualsNoCase need no converter; they walk the bytes and treat a double-byte
 * character as one unit.
 */
#include "platform/Codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// One converter per direction and thread: opening iconv costs far more than
// converting the short texts a paint draws.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    // A copy would close the same iconv handle twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t Get() {
        if (cd_ != iconv_t(-1)) iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return cd_;
    }

private:
    iconv_t cd_;
};

iconv_t ConverterFor(const char* to, const char* from) {
    thread_local Converter toUtf8("UTF-8", "GB18030");
    thread_local Converter toUtf16("UTF-16LE", "GB18030");
    thread_local Converter fromUtf8("GBK", "UTF-8");
    thread_local Converter fromUtf16("GBK", "UTF-16LE");
    const bool toGbk = std::strcmp(to, "GBK") == 0;
    // A source other than UTF-8 is taken as UTF-16LE, so a new pair of encodings needs its own
    // converter here.
    if (toGbk) return std::strcmp(from, "UTF-8") == 0 ? fromUtf8.Get() : fromUtf16.Get();
    return std::strcmp(to, "UTF-8") == 0 ? toUtf8.Get() : toUtf16.Get();
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Converts with iconv; on an invalid sequence the replacement is appended and
// one input byte is skipped, so bad input never stops the conversion.
std::string Convert(const char* to, const char* from, const char* input, std::size_t size,
                    std::string_view replacement, std::size_t unit) {
    iconv_t cd = ConverterFor(to, from);
    // Without a converter the text comes out empty.
    if (cd == iconv_t(-1)) return {};
    std::string out;
    std::vector<char> buffer(256);
    char* in = const_cast<char*>(input);
    std::size_t left = size;
    while (left > 0) {
        char* dst = buffer.data();
        std::size_t room = buffer.size();
        std::size_t rc = iconv(cd, &in, &left, &dst, &room);
        out.append(buffer.data(), std::size_t(dst - buffer.data()));
        if (rc == std::size_t(-1)) {
            // The output buffer is full: iconv has moved in and left past what it converted, so
            // the next round goes on from there.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip one unit of input.
            out.append(replacement);
            // Two bytes for UTF-16 input keep the reader aligned to code units; min stops left
            // from wrapping below zero.
            std::size_t skip = std::min(unit, left);
            in += skip;
            left -= skip;
        }
    }
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    return Convert("UTF-8", "GB18030", gbk.data(), gbk.size(), "\xEF\xBF\xBD", 1);
}

std::u16string GbkToUtf16(std::string_view gbk) {
    if (IsAscii(gbk)) return std::u16string(gbk.begin(), gbk.end());
    // The replacement must already be in the target encoding: FD FF is U+FFFD with the low byte
    // first.
    std::string bytes = Convert("UTF-16LE", "GB18030", gbk.data(), gbk.size(), std::string("\xFD\xFF", 2), 1);
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    return Convert("GBK", "UTF-8", utf8.data(), utf8.size(), "?", 1);
}

std::string Utf16ToGbk(std::u16string_view utf16) {
    return Convert("GBK", "UTF-16LE", reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2, "?", 2);
}

std::string CutGbk(std::string_view text, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        // A lead byte that ends the text has no partner and counts as one byte.
        std::size_t step = (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        // For the bytes 61 B0 A1 and a limit of 2, the pair would reach 3, so only 61 is kept.
        if (i + step > maxBytes) break;
        i += step;
    }
    return std::string(text.substr(0, i));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (IsLeadByte(x) && i + 1 < a.size()) {
            // A double-byte character: its trail byte may look like a letter.
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace platform
