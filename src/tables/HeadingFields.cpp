/*
 * Builds the table of quote fields from a constant list and keeps the user's named heading sets in
 * memory. The frame calls BuildColumnTable once its columns are needed, which fills the field
 * table and then reads the sets from the settings. Both stores are function-local statics, created
 * empty on first access and shared by all callers. Parse and format convert between a set's stored
 * text and its field numbers, while the write and delete functions touch only the settings file,
 * so the lists in memory change with the next ReloadHeadingSets.
 */
#include "tables/HeadingFields.h"

#include <cstdlib>

#include "frame/MainFrame.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "resource/ProfileHelpers.h"
#include "resource/SysControl.h"

namespace {

struct FieldDef {
    const char* title;
    int charWidth;
    std::uint16_t flags;
    std::uint16_t alignment;  // 1 centred, 2 right
    int colorIndex;           // -1: by sign
};

// The position in this array is the field's identifier, and stored heading sets refer to fields by
// that number. Moving an entry would change what saved sets show; a new field belongs at the end,
// with kHeadingFieldCount raised to match.
constexpr FieldDef kFields[kHeadingFieldCount] = {
    {"名称", 8, 0x8a80, 1, 2},        {" 开盘", 8, 0x4a80, 2, -1},     {" 成交", 9, 0x4a80, 2, -1},
    {" 涨跌", 6, 0x6a80, 2, -1},      {" 总手", 7, 0x0a80, 2, 33},     {" 现手", 7, 0x0a80, 2, 33},
    {" 最高", 8, 0x4a80, 2, -1},      {" 最低", 8, 0x4a80, 2, -1},     {" 叫买", 8, 0x4a80, 2, -1},
    {" 叫卖", 8, 0x4a80, 2, -1},      {" 涨幅%", 8, 0x8a80, 2, -1},    {" 昨结算", 8, 0x4a80, 2, 34},
    {" 今结算", 8, 0x4a80, 2, -1},    {" 持仓", 7, 0x0a80, 2, 35},     {" 增仓", 8, 0xca80, 2, -1},
    {" 新仓", 8, 0xca80, 2, -1},      {" 平仓", 8, 0x0a80, 2, 37},     {" 开仓", 8, 0x0a80, 2, 37},
    {" 时间", 8, 0x0a80, 2, 32},      {" 买量", 7, 0x0a80, 2, 36},     {" 卖量", 7, 0x0a80, 2, 36},
    {" 买价2", 8, 0x4a80, 2, -1},     {" 买量2", 7, 0x0a80, 2, 36},    {" 卖价2", 8, 0x4a80, 2, -1},
    {" 卖量2", 7, 0x0a80, 2, 36},     {" 买价3", 8, 0x4a80, 2, -1},    {" 买量3", 7, 0x0a80, 2, 36},
    {" 卖价3", 8, 0x4a80, 2, -1},     {" 卖量3", 7, 0x0a80, 2, 36},    {" 多开", 7, 0x0a80, 2, 37},
    {" 多平", 7, 0x0a80, 2, 37},      {" 空开", 7, 0x0a80, 2, 37},     {" 空平", 7, 0x0a80, 2, 37},
    {" 昨收", 8, 0x4a80, 2, 34},      {" 商品", 8, 0x8a80, 1, 2},      {" 出价人", 8, 0x4a80, 2, -1},
    {" 场外买", 10, 0x4a80, 2, -1},   {" 场外卖", 10, 0x4a80, 2, -1},  {" 场内买", 10, 0x4a80, 2, -1},
    {" 场内卖", 10, 0x4a80, 2, -1},   {" 升贴水买", 10, 0x4a80, 2, -1}, {" 升贴水卖", 10, 0x4a80, 2, -1},
    {"日期", 8, 0x8a80, 1, 2},        {"交割", 8, 0x8a80, 1, 2},       {"地点", 8, 0x8a80, 1, 2},
    {"交易单位", 8, 0x8a80, 1, 2},    {"条件1", 8, 0x8a80, 1, 2},      {"条件2", 8, 0x8a80, 1, 2},
};

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

CColumnArray& HeadingFieldTable() {
    static CColumnArray table;
    return table;
}

void FillHeadingFieldTable() {
    CColumnArray& table = HeadingFieldTable();
    // Emptying first keeps element i equal to field i when the table is filled a second time.
    table.RemoveAll();
    for (int id = 0; id < kHeadingFieldCount; ++id) {
        const FieldDef& f = kFields[id];
        CTableHeading heading;
        heading.SetField(id, f.charWidth, 0, f.title, f.flags, f.alignment, SysColor(4), f.colorIndex);
        table.Add(heading);
    }
}

// The heading sets are read with the field table, so the quote lists find
// both from the frame's creation on.
void CMainFrame::BuildColumnTable() {
    FillHeadingFieldTable();
    ReloadHeadingSets();
}

std::vector<int> ParseHeadingSet(std::string_view value) {
    std::vector<int> fields;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && IsSeparator(value[i])) ++i;
        const std::size_t start = i;
        while (i < value.size() && !IsSeparator(value[i])) ++i;
        // Reached when only separators were left: in "1, 2 ," the third round skips to the end and
        // finds no piece.
        if (i == start) break;
        const std::string piece(value.substr(start, i - start));
        const long id = std::strtol(piece.c_str(), nullptr, 10);
        // strtol gives 0 for a piece without a number, so the lower bound drops it: "5x,abc,48"
        // yields only 5. The range is tested on the long, before narrowing to int. Duplicates are
        // kept.
        if (id >= 1 && id < kHeadingFieldCount) fields.push_back(int(id));
    }
    return fields;
}

std::string FormatHeadingSet(const std::vector<int>& fields) {
    std::string value;
    for (int id : fields) value += ' ' + std::to_string(id);
    return value;
}

HeadingSetList& HeadingSets() {
    static HeadingSetList sets;
    return sets;
}

void ReloadHeadingSets() {
    HeadingSetList& sets = HeadingSets();
    sets.names.clear();
    sets.values.clear();
    GetProfileSectionKeys(kHeadingSection, sets.names);
    GetProfileSectionValues(kHeadingSection, sets.values);
    // Names and values come from two separate reads and are paired by index, so both lists must
    // have equal length; a name without a value gets an empty one.
    sets.values.resize(sets.names.size());
}

bool WriteHeadingSet(const std::string& name, const std::string& value) {
    return WriteProfileString(std::string(kHeadingSection), name, value) != 0;
}

bool DeleteHeadingSet(const std::string& name) {
    if (!platform::FileExists(kSettingsFile)) return false;
    return platform::WritePrivateProfileString(kHeadingSection, name, std::nullopt, kSettingsFile);
}
