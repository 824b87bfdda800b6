#pragma once
// A font as the program describes it: face (GBK), height in pixels (negative:
// character height, positive: cell height; both are kept as the pixel size),
// weight and style. The screen font is realised from this description when a
// device context draws with it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/GdiObject.h"

namespace platform {

class Dc;

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int DEFAULT_CHARSET = 1;
constexpr int GB2312_CHARSET = 134;

struct LogFont {
    int height = 0;
    int width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    int charSet = DEFAULT_CHARSET;
    std::string face;  // GBK, as asked (not the realised family)
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

class Font : public GdiObject {
public:
    Font() = default;
    explicit Font(const LogFont& description) : description_(description) {}

    static std::unique_ptr<Font> Create(std::string_view face, int height, int weight = FW_NORMAL,
                                        bool italic = false, bool underline = false);
    // One of SYSTEM_FONT or DEFAULT_GUI_FONT; null for other numbers.
    static Font* Stock(int index);

    bool CreateFontIndirect(const LogFont& description);
    // pointSize10 is in tenths of a point; the height follows the dc's pixels
    // per inch and mapping (96 dpi screen pixels without a dc).
    bool CreatePointFont(int pointSize10, std::string_view face, const Dc* dc = nullptr);
    void DeleteObject() { description_.reset(); }

    // False for a font that was never created.
    bool GetLogFont(LogFont& out) const;
    bool IsEmpty() const { return !description_; }
    // The family the screen font resolved to on this machine (GBK).
    std::string RealisedFamily() const;

private:
    std::optional<LogFont> description_;
};

}  // namespace platform
