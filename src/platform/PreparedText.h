#pragma once
// Platform-internal: the prepared texts of one font as device contexts use
// them. Only code of src/platform/ includes this header.

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/Font.h"

namespace platform {

// One text of one font: converted and measured when first met, shaped when
// first drawn.
struct PreparedText {
    QString unicode;      // the GBK bytes as the screen takes them
    int width = 0;        // the advance, as the uncached path measures it
    QStaticText glyphs;   // laid out by the first drawing
    bool hasGlyphs = false;
    QRect ink;            // the pixels the glyphs touch, the line's top-left at (0, 0)
    bool hasInk = false;
};

class FontTexts {
public:
    explicit FontTexts(const LogFont& description);
    FontTexts(const FontTexts&) = delete;
    FontTexts& operator=(const FontTexts&) = delete;

    const QFont& Font() const { return font_; }
    const QFontMetrics& Metrics() const { return metrics_; }
    int Ascent() const { return ascent_; }
    int Height() const { return height_; }
    // Prepared glyphs draw the pixels the string would, except for the
    // underline and strike-out, which the toolkit places differently there.
    bool DrawsPrepared() const { return !font_.underline() && !font_.strikeOut(); }

    // The text, measured; the least recently used beyond the bound goes.
    PreparedText& Get(std::string_view gbk);
    // The text's glyphs, laid out for this font once.
    const QStaticText& Glyphs(PreparedText& text) const;
    // Where the glyphs put pixels, found once by drawing them: a clip that
    // holds all of them changes nothing, and changing the clip is costly.
    const QRect& Ink(PreparedText& text) const;
    std::size_t Size() const { return order_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Order = std::list<std::pair<std::string, PreparedText>>;

    QFont font_;
    QFontMetrics metrics_;
    int ascent_ = 0;
    int height_ = 0;
    Order order_;  // most recently used first
    // Keys view the strings of order_'s nodes, which never move.
    std::unordered_map<std::string_view, Order::iterator, Hash, std::equal_to<>> index_;
};

// The texts of a font description; the reference holds until the cache's
// generation changes (Clear, or a font dropped beyond the bound).
FontTexts& TextsFor(const LogFont& description);
std::uint64_t TextCacheGeneration();

}  // namespace platform
