/*
 * Turns the program's font descriptions into fonts Qt can draw with. A Font only stores its
 * LogFont; nothing is looked up until ToQFont runs, which picks a family through MapFace and sets
 * pixel size, weight and style. RealisedFamily goes the same way to tell which family Qt settled
 * on.
 */
#include "platform/Font.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>

#include <cstdlib>
#include <map>

#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/ImageDc.h"

namespace platform {
namespace {

constexpr const char* kSong = "AR PL UMing CN";
constexpr const char* kKai = "AR PL UKai CN";
constexpr const char* kFallback = "WenQuanYi Micro Hei";
// Height 0 asks for the default size; the system font's cell height.
constexpr int kDefaultPixels = 16;

// The answer for a family is kept for the life of the process, so one installed after it was first
// asked for goes unnoticed.
bool HasFamily(const QString& family) {
    static std::map<QString, bool> known;
    auto it = known.find(family);
    if (it == known.end()) it = known.emplace(family, QFontDatabase::hasFamily(family)).first;
    return it->second;
}

// The faces the program asks for are those of a Chinese desktop; each gets
// the family of this machine that looks most like it.
QString MapFace(const std::string& face) {
    if (face == "宋体" || face == "新宋体") return kSong;
    if (face == "楷体_GB2312" || face == "楷体") return kKai;
    if (face.empty() || EqualsNoCase(face, "System") || EqualsNoCase(face, "MS Sans Serif")) return kFallback;
    QString family = QString::fromStdU16String(GbkToUtf16(face));
    return HasFamily(family) ? family : QString(kFallback);
}

}  // namespace

// The width and character set of the description play no part here. FW_DONTCARE becomes 400, and
// other weights are held to 1 to 1000, the range QFont accepts.
QFont ToQFont(const LogFont& description) {
    QFont font(MapFace(description.face));
    font.setPixelSize(description.height == 0 ? kDefaultPixels : std::abs(description.height));
    int weight = description.weight == FW_DONTCARE ? FW_NORMAL : std::clamp(description.weight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(description.italic);
    font.setUnderline(description.underline);
    return font;
}

std::unique_ptr<Font> Font::Create(std::string_view face, int height, int weight, bool italic, bool underline) {
    auto font = std::make_unique<Font>();
    font->CreateFontIndirect(LogFont{height, 0, weight, italic, underline, DEFAULT_CHARSET, std::string(face)});
    return font;
}

// Both fonts are statics shared by all callers, who must neither delete nor change them.
Font* Font::Stock(int index) {
    static Font system(LogFont{16, 8, FW_NORMAL, false, false, GB2312_CHARSET, "System"});
    static Font gui(LogFont{-12, 0, FW_NORMAL, false, false, GB2312_CHARSET, "宋体"});
    switch (index) {
        case SYSTEM_FONT: return &system;
        case DEFAULT_GUI_FONT: return &gui;
        default: return nullptr;
    }
}

bool Font::CreateFontIndirect(const LogFont& description) {
    description_ = description;
    return true;
}

bool Font::CreatePointFont(int pointSize10, std::string_view face, const Dc* dc) {
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point become pixels, rounded by adding half of 720: at 96 dpi, 110 gives (10560
    // + 360) / 720 = 15. Two points are converted because their difference cancels the origin of
    // the mapping; abs below cancels the direction of its y axis.
    Point size[2] = {{0, 0}, {0, (dpi * pointSize10 + 360) / 720}};
    if (dc) dc->DPtoLP(size, 2);
    return CreateFontIndirect(
        LogFont{-std::abs(size[1].y - size[0].y), 0, FW_NORMAL, false, false, DEFAULT_CHARSET, std::string(face)});
}

bool Font::GetLogFont(LogFont& out) const {
    if (!description_) return false;
    out = *description_;
    return true;
}

std::string Font::RealisedFamily() const {
    if (!description_) return {};
    return Utf16ToGbk(QFontInfo(ToQFont(*description_)).family().toStdU16String());
}

}  // namespace platform
