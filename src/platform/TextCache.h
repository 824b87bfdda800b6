#pragma once
// The texts device contexts have drawn or measured, kept per font as
// prepared (converted from GBK and shaped once) with their extents, so
// repainting a board of unchanged quotes costs no conversion and no shaping.
// Each font keeps the texts it used last, up to a bound; fonts used least
// recently are dropped beyond a bound of their own. Painting runs on the GUI
// thread only, and so does the cache.

#include <cstddef>
#include <cstdint>

namespace platform {

struct LogFont;

class TextCache {
public:
    // A few screens of quote boards in one font, with room for their churn.
    static constexpr std::size_t kTextsPerFont = 4096;
    static constexpr std::size_t kFonts = 64;

    struct Stats {
        std::size_t fonts = 0;
        std::size_t texts = 0;       // over every font
        std::uint64_t hits = 0;      // since the last Clear
        std::uint64_t misses = 0;
    };

    // Forgets every font and text, as when the fonts are rebuilt.
    static void Clear();
    static Stats GetStats();
    // The texts kept for one font description (0 when it has none).
    static std::size_t TextsOf(const LogFont& font);
};

}  // namespace platform
