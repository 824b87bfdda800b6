#pragma once
// The one registry of the colours and fonts everything draws with, looked up
// by small identifiers; colours come from colour-scheme files (".clr"), fonts
// from a fixed table. Also two drawing helpers many tables and charts share.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Object.h"
#include "platform/Types.h"
#include "resource/ColorFile.h"

class CSysControl : public platform::Object {
    DECLARE_DYNCREATE(CSysControl)

public:
    using ColorEntry = ColorRecord;
    struct FontEntry {
        int id = 0;
        std::unique_ptr<platform::Font> font;
    };
    // One line of the colour dialog: the identifier and its name (GBK).
    struct ColorName {
        int id = 0;
        const char* name = "";
    };
    static constexpr int kWorkingColors = 64;

    CSysControl() = default;

    // kNoColor (0xFFFFFFFF) when the identifier is not registered.
    platform::Color SysColor(int id) const;
    // Null when the identifier is not registered.
    platform::Font* SysFont(int id) const;
    // The font's decimal-digit companion: 2 pixels smaller and underlined.
    // One shared object, redefined by every call; null when `font` has no
    // description.
    platform::Font* GetDecimalFont(platform::Font* font);
    // The same from the handle of a selected object (what a device context
    // hands back as its previous object); null when it is not a font.
    platform::Font* GetDecimalFontFromHandle(platform::GdiObject* handle);
    // Style bits: 1 bold, 2 italic, 4 underline. Method 0: pixel height
    // `size`; method 1: a 12-point font of the face; other methods give an
    // empty font. An empty face means "宋体" 15 without style. Null when the
    // font cannot be made, as for a face longer than a font description
    // holds (kFaceBytes with its terminating zero).
    static std::unique_ptr<platform::Font> CreateFontByName(std::string_view face, int size, int style, int method);
    static constexpr std::size_t kFaceBytes = 32;

    // Rebuilds the colours from "default.clr" of the working folder and the fonts.
    void ResetSysResources();
    // 0, or -1 without any change when the file cannot be opened.
    int LoadColorFile(const std::string& path);
    // False when the file cannot be written.
    bool SaveColorFile(const std::string& path) const;
    void ApplyWorkingColors();

    // The colour dialog's copy of the colours, by registry position.
    ColorEntry WorkingColor(int position) const;
    void SetWorkingColor(int position, platform::Color color);
    static std::span<const ColorName> ColorNames();

    const std::vector<ColorEntry>& Colors() const { return colors_; }
    const std::vector<FontEntry>& Fonts() const { return fonts_; }
    // Empties the registry and the working copy, as at start-up.
    void Clear();

    // Draws a number with its decimal digits in `decimalFont` (the point
    // itself is not drawn) when the format is single-line; otherwise one
    // DrawText. `length` -1 takes the text up to its terminating zero.
    // Returns the width drawn (or DrawText's result).
    int DrawNumberText(platform::Dc& dc, std::string_view text, int length, const platform::Rect& rect,
                       platform::UINT format, platform::Font* decimalFont);
    // The up or down marker beside prices, with the current pen and brush.
    static void DrawTriangle(platform::Dc& dc, int x, int y, int size, bool up);

private:
    void LoadDefaultColors();
    void CreateFontTable();

    platform::Font decimalFont_;
    std::vector<ColorEntry> colors_;
    std::vector<FontEntry> fonts_;
    std::array<ColorEntry, kWorkingColors> working_{};
};

// The registry of the run.
CSysControl& TheSysControl();
// Shorthands for the registry of the run.
inline platform::Color SysColor(int id) { return TheSysControl().SysColor(id); }
inline platform::Font* SysFont(int id) { return TheSysControl().SysFont(id); }
inline void ResetSysResources() { TheSysControl().ResetSysResources(); }
inline int LoadColorFile(const std::string& path) { return TheSysControl().LoadColorFile(path); }
inline bool SaveColorFile(const std::string& path) { return TheSysControl().SaveColorFile(path); }
inline void ApplyWorkingColors() { TheSysControl().ApplyWorkingColors(); }
