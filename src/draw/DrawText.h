#pragma once
// A multi-line text file shown on a page: "ring.txt" from the working
// folder, read whole as its GBK bytes. The first 2,000 bytes are laid out
// whenever a reply reaches the page; box-drawn tables are drawn with their
// rows tight so the frame's strokes join; printing splits the lines into
// pages of the printer's height.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "draw/DrawObj.h"

namespace platform {
class Font;
struct PrintInfo;
}  // namespace platform

class CDrawText : public CDrawObj {
    DECLARE_DYNCREATE(CDrawText)
public:
    static constexpr std::int32_t kShownCharacters = 2000;
    static constexpr std::int32_t kMaxTextWidth = 10000;
    static constexpr std::int32_t kMaxLineFeeds = 3200;  // the next one cuts the text
    static constexpr std::size_t kMaxLineBytes = 255;    // drawn of one line on screen
    static constexpr const char* kFileName = "ring.txt";

    CDrawText();
    CDrawText(const platform::Rect& position, platform::Font* font, platform::Color color);

    // Any reply lays the text out again; the reply itself is not read.
    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    // Draws the lines of the print job's current page; clears the continue
    // flag on the page that holds the last shown line.
    void DrawPage(platform::Dc* dc, platform::PrintInfo* info);

    bool HasText() const { return hasText_; }
    // The lines of the shown part as byte ranges of the text.
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<Line> ShownLines() const;

    // Fields in the order of the object's record.
    platform::Font* font = nullptr;
    platform::Color textColor = 0;
    std::vector<char> text;  // the file and two zero bytes; empty without a file
    std::int32_t lineCount = 0;
    std::int32_t charactersShown = 0;
    std::int32_t reserved = -1;
    std::int32_t lineHeight = 0;
    std::int32_t textWidth = 0;

private:
    // How far the shown part reaches: at most the file's bytes, ending on a
    // whole character.
    std::size_t ShownEnd() const;
    int CharacterHeight(platform::Dc& dc) const;
    std::string_view LineText(const Line& line) const;

    bool hasText_ = false;
    std::size_t fileLength_ = 0;
};
