/*
 * Loads a GBK text file when built with a position, measures it when a reply arrives, and paints
 * it line by line on a page or a printer. Nothing shows until OnData sets charactersShown, because
 * ShownEnd, which bounds layout, Draw and DrawPage alike, gives 0 before that. OnData also fixes
 * the lineHeight that later painting steps by. Lines are not stored: ShownLines finds them again
 * from the newline bytes for each paint, as ranges of the shared text buffer.
 */
#include "draw/DrawText.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "page/BasePageView.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/Print.h"
#include "platform/RecordingDc.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CDrawText, CDrawObj)

namespace {

constexpr int kFontHeightExtra = 4;    // line height before the first layout
constexpr int kLineHeightExtra = 8;    // line height after it
constexpr int kTightLineLess = 1;      // rows of a box: one pixel less than the characters
constexpr int kMaxPageExtent = 32767;  // coordinates of a page stay 16-bit
constexpr int kMaxPageLines = 32000;
constexpr std::string_view kBoxTop = "┌─";
constexpr std::string_view kBoxBottom = "└─";
constexpr Color kPrintColor = 0;

// The page may be absent or give no context; a tiny recording context then takes its place, so
// OnData can measure without a null check.
std::unique_ptr<Dc> MeasuringDc(CBasePageView* page) {
    if (page)
        if (auto dc = page->GetDC()) return dc;
    return std::make_unique<RecordingDc>(1, 1);
}

// Whether the line holds the two characters, compared character by
// character so a trail byte never starts a match.
bool Holds(std::string_view line, std::string_view pair) {
    for (std::size_t i = 0; i + pair.size() <= line.size();) {
        if (line.compare(i, pair.size(), pair) == 0) return true;
        i += IsLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
    }
    return false;
}

// The longest prefix of at most `limit` bytes that ends on a whole character.
std::size_t WholeCharacters(std::string_view text, std::size_t limit) {
    // A lead byte with no partner at the end of the text is left out too. With a limit of 255 and
    // a line of two-byte characters, i stops at 254, because the next step would reach 256.
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > limit || i + step > text.size()) break;
        i += step;
    }
    return i;
}

}  // namespace

CDrawText::CDrawText() = default;

CDrawText::CDrawText(const Rect& pos, Font* textFont, Color color) : CDrawObj(pos), font(textFont), textColor(color) {
    // Opening at the end lets tellg give the length. The line height is set before the file is
    // checked, so it holds even without a file; a failed open or read leaves hasText_ false, and
    // OnData and Draw then return at once.
    std::ifstream in(NativePath(kFileName), std::ios::binary | std::ios::ate);
    LogFont description;
    lineHeight = (font && font->GetLogFont(description) ? std::abs(description.height) : 0) + kFontHeightExtra;
    if (!in) return;
    const std::streamoff length = in.tellg();
    if (length < 0) return;
    fileLength_ = std::size_t(length);
    text.assign(fileLength_ + 2, '\0');
    in.seekg(0);
    if (!in.read(text.data(), std::streamsize(fileLength_))) {
        text.clear();
        fileLength_ = 0;
        return;
    }
    hasText_ = true;
    textWidth = std::int32_t(std::min<std::size_t>(fileLength_, kMaxTextWidth));
}

std::size_t CDrawText::ShownEnd() const {
    if (!hasText_ || charactersShown <= 0) return 0;
    const std::string_view all(text.data(), fileLength_);
    const std::size_t untilZero = std::min(all.find('\0'), all.size());
    return WholeCharacters(all.substr(0, untilZero), std::size_t(charactersShown));
}

std::vector<CDrawText::Line> CDrawText::ShownLines() const {
    std::vector<Line> lines;
    const std::size_t end = ShownEnd();
    std::size_t begin = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] != '\n') continue;
        lines.push_back(Line{begin, i});
        begin = i + 1;
    }
    // A last line without a newline still counts, but a newline at the very end adds no empty
    // line: "ab", newline, "cd" gives the ranges 0 to 2 and 3 to 5, with or without a final
    // newline.
    if (begin < end) lines.push_back(Line{begin, end});
    return lines;
}

std::string_view CDrawText::LineText(const Line& line) const {
    return std::string_view(text.data() + line.begin, line.end - line.begin);
}

int CDrawText::CharacterHeight(Dc& dc) const {
    Font* previous = font ? dc.SelectObject(font) : nullptr;
    const int height = dc.GetTextMetrics().height;
    if (previous) dc.SelectObject(previous);
    return height;
}

void CDrawText::OnData(ReplyBytes, CBasePageView* page) {
    if (!hasText_) return;
    charactersShown = kShownCharacters;
    auto dc = MeasuringDc(page);
    Font* previous = font ? dc->SelectObject(font) : nullptr;
    const std::size_t end = ShownEnd();
    std::int32_t lines = 1;
    int widest = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] != '\n') continue;
        // The carriage return is overwritten in place, not removed, so the byte offsets of later
        // lines stay valid.
        if (i > begin && text[i - 1] == '\r') text[i - 1] = ' ';
        widest = std::max(widest, dc->GetTextExtent(std::string_view(text.data() + begin, i - begin)).cx);
        begin = i + 1;
        if (lines > kMaxLineFeeds) {
            text[i] = '\0';
            break;
        }
        ++lines;
    }
    if (const std::size_t shown = ShownEnd(); begin < shown)
        widest = std::max(widest, dc->GetTextExtent(std::string_view(text.data() + begin, shown - begin)).cx);
    if (previous) dc->SelectObject(previous);
    textWidth = std::min(widest, kMaxTextWidth);
    lineHeight = CharacterHeight(*dc) + kLineHeightExtra;
    // The product is taken in 64 bits so it cannot overflow before the test. At a line height of
    // 24, 1366 lines would need 32784 pixels, so the count drops to 32000 / 24 = 1333 lines, 31992
    // pixels high.
    if (std::int64_t(lines) * lineHeight > kMaxPageExtent) lines = kMaxPageLines / lineHeight;
    const int height = lines * lineHeight;
    // lineCount must still hold the previous layout's count here. On the first reply it is 0, so
    // bounds then covers the whole text; later it starts below the rows counted before.
    const int oldBottom = position.top + lineCount * lineHeight;
    position = Rect{position.left, position.top, position.left + textWidth, position.top + height};
    bounds = Rect{position.left, oldBottom, position.right, position.bottom};
    lineCount = lines;
    if (page) {
        page->OnPageSize(textWidth, height, false);
        page->InvalidateObject(this);
    }
}

void CDrawText::Draw(Dc* dc, const Rect& clip) {
    if (!dc || !hasText_) return;
    Font* previousFont = font ? dc->SelectObject(font) : nullptr;
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const Color previousColor = dc->SetTextColor(textColor);
    const int characterHeight = dc->GetTextMetrics().height;
    const std::vector<Line> lines = ShownLines();
    int height = lineHeight;
    int y = position.top;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (y + height >= clip.top && y < clip.bottom) {
            const std::string_view line = LineText(lines[k]);
            dc->TextOut(position.left + 1, y, line.substr(0, WholeCharacters(line, kMaxLineBytes)));
        }
        if (k + 1 < lines.size()) {
            const std::string_view next = LineText(lines[k + 1]);
            // The step down from a line depends on the line after it and stays in force until
            // another box line changes it. With characters 16 high, it becomes 15 just above a box
            // top and 24 just above a box bottom.
            if (Holds(next, kBoxTop)) height = characterHeight - kTightLineLess;
            else if (Holds(next, kBoxBottom)) height = characterHeight + kLineHeightExtra;
        }
        y += height;
        if (y <= 0) break;
    }
    dc->SetTextColor(previousColor);
    dc->SetBkMode(previousMode);
    if (previousFont) dc->SelectObject(previousFont);
}

void CDrawText::DrawPage(Dc* dc, PrintInfo* info) {
    if (!dc || !info) return;
    const std::vector<Line> lines = ShownLines();
    if (!hasText_ || lines.empty() || lineHeight <= 0) {
        info->continuePrinting = false;
        return;
    }
    const int perPage = std::max(1, info->printRect.Height() / lineHeight);
    const std::size_t first = std::size_t(info->currentPage - 1) * std::size_t(perPage);
    const std::size_t last = first + std::size_t(perPage);
    Font* previousFont = font ? dc->SelectObject(font) : nullptr;
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const Color previousColor = dc->SetTextColor(kPrintColor);
    int y = info->printRect.top;
    for (std::size_t k = first; k < last && k < lines.size(); ++k, y += lineHeight) {
        const std::string_view line = LineText(lines[k]);
        dc->TextOut(info->printRect.left + 1, y, line.substr(0, WholeCharacters(line, kMaxLineBytes)));
    }
    if (last >= lines.size()) info->continuePrinting = false;
    dc->SetTextColor(previousColor);
    dc->SetBkMode(previousMode);
    if (previousFont) dc->SelectObject(previousFont);
}
