/*
 * Keeps colours and fonts under small identifiers and draws split-font numbers and triangle
 * markers. A reset empties both lists, then refills the colours from a file and the fonts from a
 * constant table; until then lookups find nothing. Colour edits go through a separate working
 * array, matched to the registry by position, and reach lookups only when applied. Font pointers
 * handed out stay owned here, so a reset or clear ends those from the table, while the decimal
 * font is one object that is redefined in place.
 */
#include "resource/SysControl.h"

#include <cstdio>
#include <cstring>

#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/TextCache.h"
#include "resource/ColorFile.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CSysControl, Object)

namespace {

// The identifiers have gaps (9 is followed by 16, 25 by 32), so a row's place in the table is not
// its identifier. Adding or removing a row also means changing the count asserted below.
constexpr CSysControl::ColorName kColorNames[] = {
    {1, "背景"},          {2, "名称"},          {3, "代码"},          {4, "抬头"},
    {5, "价格上涨"},      {6, "价格下跌"},      {7, "闪烁"},          {8, "上升K线"},
    {9, "下跌K线"},       {16, "坐标横轴"},     {17, "坐标纵轴"},     {18, "价格持平"},
    {19, "状态条背景"},   {20, "新闻列表背景"}, {21, "新闻列表前景"}, {22, "新闻内容背景"},
    {23, "新闻内容前景"}, {24, "报价表奇数行背景"}, {25, "报价表偶数行背景"}, {32, "报价表时间"},
    {33, "报价表成交量"}, {34, "报价表结算价"}, {35, "报价表持仓量"}, {36, "报价表买卖量"},
    {37, "报价表开平仓"}, {38, "指标线1"},      {39, "指标线2"},      {40, "指标线3"},
    {41, "指标线4"},      {48, "指标线5"},      {49, "指标线6"},      {50, "价格上升线"},
    {51, "价格下跌线"},   {52, "美国线"},       {53, "消息抬头"},     {54, "消息内容"},
    {55, "图表背景"},     {56, "图表框文本及刻度"}, {57, "图表持仓开平仓"}, {64, "图表成交量"},
    {65, "图表信息框时间"},
};
static_assert(std::size(kColorNames) == 41);

struct FontSpec {
    int id;
    const char* face;  // empty: the default font
    int size;
    int style;
    int method;
};

// Rows with an empty face take the fallback face and size of CreateFontByName, so their zeros are
// not used as sizes. Row 6 has size 0 because method 1 ignores the size.
constexpr FontSpec kFontTable[] = {
    {1, "宋体", 16, 0, 0},         {2, "楷体_GB2312", 24, 1, 0}, {3, "", 0, 0, 0},
    {4, "", 0, 0, 0},              {5, "楷体_GB2312", 22, 1, 0}, {6, "宋体", 0, 0, 1},
    {7, "楷体_GB2312", 18, 1, 0},  {8, "宋体", 18, 0, 0},        {9, "", 0, 0, 0},
    {16, "", 0, 0, 0},             {17, "", 0, 0, 0},            {18, "System", 8, 0, 0},
    {19, "", 0, 0, 0},             {20, "System", 16, 0, 0},     {21, "System", 12, 0, 0},
    {22, "System", 12, 0, 0},      {23, "宋体", 13, 0, 0},
};

}  // namespace

Color CSysControl::SysColor(int id) const {
    for (const ColorEntry& entry : colors_)
        if (entry.id == id) return entry.color;
    return kNoColor;
}

// The first match wins. The registry keeps ownership, so the pointer must be fetched again after
// ResetSysResources or Clear.
Font* CSysControl::SysFont(int id) const {
    for (const FontEntry& entry : fonts_)
        if (entry.id == id) return entry.font.get();
    return nullptr;
}

// Redefining the one object (rather than replacing it) keeps a pointer a
// caller still holds valid.
Font* CSysControl::GetDecimalFont(Font* font) {
    LogFont description;
    if (!font || !font->GetLogFont(description)) return nullptr;
    // Height 0 means "default height" and cannot be reduced by 2, so the whole description of the
    // stock system font is taken instead, face included.
    if (description.height == 0) Font::Stock(SYSTEM_FONT)->GetLogFont(description);
    if (description.face.empty() || EqualsNoCase(description.face, "System")) {
        description.face = "宋体";
        // Width 0 lets the system choose the width that suits the new face; the old face's width
        // would distort it.
        description.width = 0;
        description.charSet = DEFAULT_CHARSET;
        description.height = -description.height;
    }
    // The sign of a height tells character height (negative) from cell height (positive), so both
    // move towards zero: -16 becomes -14 and 16 becomes 14. Passing the returned font back in
    // shrinks it again.
    description.height += description.height > 0 ? -2 : 2;
    description.underline = true;
    decimalFont_.CreateFontIndirect(description);
    return &decimalFont_;
}

// The cast gives null for a null handle or another kind of object, and GetDecimalFont answers null
// with null.
Font* CSysControl::GetDecimalFontFromHandle(GdiObject* handle) { return GetDecimalFont(dynamic_cast<Font*>(handle)); }

std::unique_ptr<Font> CSysControl::CreateFontByName(std::string_view face, int size, int style, int method) {
    if (face.empty()) {
        face = "宋体";
        size = 15;
        style = 0;
    }
    if (face.size() >= kFaceBytes) return nullptr;
    auto font = std::make_unique<Font>();
    bool made = true;
    if (method == 0) {
        // The negative height asks for character height, without the internal leading.
        made = font->CreateFontIndirect(LogFont{-size, 0, (style & 1) ? FW_BOLD : FW_NORMAL, (style & 2) != 0,
                                                (style & 4) != 0, DEFAULT_CHARSET, std::string(face)});
    } else if (method == 1) {
        // The height is in tenths of a point, hence 120 for 12 points.
        made = font->CreatePointFont(120, face);
    }
    if (!made) return nullptr;
    return font;
}

// The order matters: both lists must be empty first, since CreateFontTable appends and a failed
// colour read leaves the list as it is. In that case SysColor gives kNoColor for every identifier.
void CSysControl::ResetSysResources() {
    colors_.clear();
    fonts_.clear();
    TextCache::Clear();  // texts prepared for the fonts just deleted
    LoadDefaultColors();
    CreateFontTable();
}

void CSysControl::LoadDefaultColors() {
    std::vector<ColorEntry> records;
    if (!ReadColorFile("default.clr", SIZE_MAX, records)) return;
    colors_ = records;
    // The registry may hold more than the 64 working places; colours beyond them cannot be edited
    // through the working copy.
    for (std::size_t k = 0; k < records.size() && k < working_.size(); ++k) working_[k] = records[k];
}

// A font that cannot be made is left out, so SysFont returns null for its identifier.
void CSysControl::CreateFontTable() {
    for (const FontSpec& spec : kFontTable)
        if (auto font = CreateFontByName(spec.face, spec.size, spec.style, spec.method))
            fonts_.push_back({spec.id, std::move(font)});
}

int CSysControl::LoadColorFile(const std::string& path) {
    std::vector<ColorEntry> records;
    if (!ReadColorFile(path, working_.size(), records)) return -1;
    // Relies on at most 64 records coming back, the limit passed above. A shorter file replaces
    // only the first places; the later ones keep their working colours, and those are applied too.
    std::copy(records.begin(), records.end(), working_.begin());
    ApplyWorkingColors();
    return 0;
}

// Written whole beside the old file and renamed over it, so a crash never
// leaves an empty or half scheme; an older, longer file keeps its tail.
bool CSysControl::SaveColorFile(const std::string& path) const { return WriteColorFile(path, colors_); }

void CSysControl::ApplyWorkingColors() {
    // Only the colour is copied, so registry identifiers never change here. With an empty registry
    // nothing happens.
    for (std::size_t k = 0; k < colors_.size() && k < working_.size(); ++k) colors_[k].color = working_[k].color;
}

CSysControl::ColorEntry CSysControl::WorkingColor(int position) const {
    if (position < 0 || position >= kWorkingColors) return {};
    return working_[std::size_t(position)];
}

void CSysControl::SetWorkingColor(int position, Color color) {
    if (position >= 0 && position < kWorkingColors) working_[std::size_t(position)].color = color;
}

std::span<const CSysControl::ColorName> CSysControl::ColorNames() { return kColorNames; }

void CSysControl::Clear() {
    colors_.clear();
    fonts_.clear();
    working_ = {};
    decimalFont_.DeleteObject();
}

int CSysControl::DrawNumberText(Dc& dc, std::string_view text, int length, const Rect& rect, UINT format,
                                Font* decimalFont) {
    // A negative length cuts at the first zero byte or, without one, keeps the whole view; a
    // length beyond the view is clamped by substr.
    text = length < 0 ? text.substr(0, text.find('\0')) : text.substr(0, std::size_t(length));
    std::size_t point = text.find('.');
    if (point == std::string_view::npos || !decimalFont || !(format & DT_SINGLELINE)) {
        Rect area = rect;
        return dc.DrawText(text, area, format);
    }
    std::string_view integer = text.substr(0, point);
    std::string_view decimals = text.substr(point + 1);
    Size integerSize = dc.GetTextExtent(integer);
    Font* previous = dc.SelectObject(decimalFont);
    Size decimalSize = dc.GetTextExtent(decimals);
    // The integer part must be drawn in the caller's font, so that font goes back before any
    // drawing.
    if (previous) dc.SelectObject(previous);

    // Both parts are placed as one block. With a right edge of 100, an integer part 30 wide and
    // decimals 12 wide, DT_RIGHT starts the integer at 58 and the decimals at 88. A block too
    // large for the rectangle starts at its top or left edge.
    int top = rect.top;
    if (format & DT_BOTTOM) top = rect.bottom - integerSize.cy;
    else if (format & DT_VCENTER) top += (rect.bottom - integerSize.cy - top) / 2;
    top = std::max(top, rect.top);
    int left = rect.left;
    if (format & DT_RIGHT) left = rect.right - decimalSize.cx - integerSize.cx;
    else if (format & DT_CENTER) left += (rect.right - decimalSize.cx - integerSize.cx - left) / 2;
    left = std::max(left, rect.left);
    // The position is already worked out; leaving these flags would make DrawText align each part
    // again by itself.
    format &= ~(DT_BOTTOM | DT_VCENTER | DT_RIGHT | DT_CENTER);

    Rect integerArea{left, top, rect.right, rect.bottom};
    dc.DrawText(integer, integerArea, format);
    previous = dc.SelectObject(decimalFont);
    Rect decimalArea{left + integerSize.cx, top, rect.right, rect.bottom};
    dc.DrawText(decimals, decimalArea, format);
    if (previous) dc.SelectObject(previous);
    return integerSize.cx + decimalSize.cx;
}

// The point (x, y) lies inside, two thirds of the height from the apex. Size 10 pointing up gives
// the apex at y - 10 and the base at y + 5, from x - 8 to x + 8, nearly equilateral.
void CSysControl::DrawTriangle(Dc& dc, int x, int y, int size, bool up) {
    const int t = int(size * 0.866);
    const int apex = up ? y - size : y + size;
    const int base = up ? y + (size + 1) / 2 : y - (size + 1) / 2;
    const Point corners[] = {{x, apex}, {x + t, base}, {x - t, base}};
    dc.Polygon(corners);
}

// Built on the first call, so code running during start-up can use it regardless of initialisation
// order.
CSysControl& TheSysControl() {
    static CSysControl registry;
    return registry;
}
