/*
 * Keeps text in prepared form per font, so that drawing or measuring it again skips the GBK
 * conversion and the shaping. TextsFor finds or makes the FontTexts of a font description, and its
 * Get finds or makes one text; Glyphs and Ink then fill in the costlier parts on first use. Both
 * levels pair a list in order of use with an index into it, and the two must change together. The
 * Registry is shared by the whole process and takes no lock. Its generation number tells holders
 * of a FontTexts reference that fonts have been dropped.
 */
#include "platform/TextCache.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include <functional>
#include <memory>

#include "platform/Codec.h"
#include "platform/ImageDc.h"
#include "platform/PreparedText.h"

namespace platform {
namespace {

// Equal descriptions must hash equal, so a field mixed in here must also count in LogFont's
// comparison. Multiplying before each mix makes position matter: height 12 with width 0 hashes
// differently from height 0 with width 12.
struct LogFontHash {
    std::size_t operator()(const LogFont& f) const {
        std::size_t h = std::hash<std::string>{}(f.face);
        for (int v : {f.height, f.width, f.weight, int(f.italic), int(f.underline), f.charSet})
            h = h * 1000003u ^ std::hash<int>{}(v);
        return h;
    }
};

struct Registry {
    using Order = std::list<std::pair<LogFont, std::unique_ptr<FontTexts>>>;
    // The index stores iterators into this list. Splicing a node to the front keeps them valid,
    // and the unique_ptr keeps a FontTexts at one address while it is cached.
    Order order;  // most recently used first
    std::unordered_map<LogFont, Order::iterator, LogFontHash> index;
    std::uint64_t generation = 1;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
};

// Prepared texts hold the toolkit's font engines, which go with the
// application; so do they. The registry itself outlives every static, since
// the application may be one whose destructor runs after ours would.
Registry& TheRegistry() {
    static Registry* registry = [] {
        qAddPostRoutine([] { TextCache::Clear(); });
        return new Registry;
    }();
    return *registry;
}

}  // namespace

FontTexts::FontTexts(const LogFont& description)
    : font_(ToQFont(description)), metrics_(font_), ascent_(metrics_.ascent()), height_(metrics_.height()) {}

// The returned reference points into a list node and lasts until that text is evicted or its font
// dropped, so don't keep it across later lookups.
PreparedText& FontTexts::Get(std::string_view gbk) {
    Registry& registry = TheRegistry();
    if (auto it = index_.find(gbk); it != index_.end()) {
        ++registry.hits;
        order_.splice(order_.begin(), order_, it->second);
        return it->second->second;
    }
    ++registry.misses;
    if (order_.size() >= TextCache::kTextsPerFont) {
        // The index key is a view of the string inside the node, so the entry must go before
        // pop_back frees that string.
        index_.erase(std::string_view(order_.back().first));
        order_.pop_back();
    }
    order_.emplace_front(std::string(gbk), PreparedText{});
    auto& [key, text] = order_.front();
    text.unicode = QString::fromStdU16String(GbkToUtf16(key));
    text.width = metrics_.horizontalAdvance(text.unicode);
    // The key views the node's own copy, not the caller's gbk, whose storage may end after the
    // call.
    index_.emplace(std::string_view(key), order_.begin());
    return text;
}

const QStaticText& FontTexts::Glyphs(PreparedText& text) const {
    if (!text.hasGlyphs) {
        text.glyphs = QStaticText(text.unicode);
        text.glyphs.setTextFormat(Qt::PlainText);
        // Laying out here with the identity transform and this font spares the first draw that
        // work.
        text.glyphs.prepare(QTransform(), font_);
        text.hasGlyphs = true;
    }
    return text.glyphs;
}

// Finds the pixels a text really touches, relative to its drawing origin, by drawing it once on a
// transparent probe. With width 60 and height 16 the probe is 92 by 48 and the text starts at (16,
// 16); ink over x 17 to 75 and y 19 to 29 gives corners (1, 3) and (59, 13).
const QRect& FontTexts::Ink(PreparedText& text) const {
    if (text.hasInk) return text.ink;
    // Glyphs reach beyond their line by less than its height on any side;
    // ink touching the probe's edge might reach further, and then every
    // clip counts.
    const int margin = std::max(height_, 1);
    QImage probe(text.width + 2 * margin, height_ + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setFont(font_);
        painter.setPen(Qt::white);
        painter.drawStaticText(QPoint(margin, margin), Glyphs(text));
    }
    // Starting inside out lets the first inked pixel set all four sides; right stays -1 when
    // nothing was drawn, as for blanks.
    int left = probe.width(), top = probe.height(), right = -1, bottom = -1;
    for (int y = 0; y < probe.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) text.ink = QRect();
    else if (left == 0 || top == 0 || right == probe.width() - 1 || bottom == probe.height() - 1)
        text.ink = QRect(-(1 << 20), -(1 << 20), 1 << 21, 1 << 21);
    else text.ink = QRect(QPoint(left - margin, top - margin), QPoint(right - margin, bottom - margin));
    text.hasInk = true;
    return text.ink;
}

// The reference holds until the generation changes, which happens when a font is evicted or Clear
// runs.
FontTexts& TextsFor(const LogFont& description) {
    Registry& registry = TheRegistry();
    if (auto it = registry.index.find(description); it != registry.index.end()) {
        registry.order.splice(registry.order.begin(), registry.order, it->second);
        return *it->second->second;
    }
    if (registry.order.size() >= TextCache::kFonts) {
        // Contexts holding the dropped font notice the new generation.
        registry.index.erase(registry.order.back().first);
        registry.order.pop_back();
        ++registry.generation;
    }
    registry.order.emplace_front(description, std::make_unique<FontTexts>(description));
    registry.index.emplace(description, registry.order.begin());
    return *registry.order.front().second;
}

std::uint64_t TextCacheGeneration() { return TheRegistry().generation; }

void TextCache::Clear() {
    Registry& registry = TheRegistry();
    registry.index.clear();
    registry.order.clear();
    registry.hits = registry.misses = 0;
    ++registry.generation;
}

TextCache::Stats TextCache::GetStats() {
    const Registry& registry = TheRegistry();
    Stats stats;
    stats.fonts = registry.order.size();
    for (const auto& [description, texts] : registry.order) stats.texts += texts->Size();
    stats.hits = registry.hits;
    stats.misses = registry.misses;
    return stats;
}

// Looks up without splicing, so asking does not alter which font is dropped next.
std::size_t TextCache::TextsOf(const LogFont& font) {
    const Registry& registry = TheRegistry();
    auto it = registry.index.find(font);
    return it == registry.index.end() ? 0 : it->second->second->Size();
}

}  // namespace platform
