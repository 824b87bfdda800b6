/*
 * Holds what technical indicators have in common: parameters, one value per bar for each line, the
 * value range, and the drawing of lines and legend. Create sets the counts, LoadParams or
 * LoadAverageParams fills in stored parameters, and ResizeLines gives the lines room for the bars.
 * CalcMinMax must then find a range before Draw shows anything. The base Compute does nothing, so
 * the values come from derived classes. The functions at the end create indicators by number or
 * name and step through them in a ring.
 */
#include "analysis/TechAnalysisObj.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "analysis/DrawIndicatorPane.h"
#include "analysis/IndicatorParamDlg.h"
#include "analysis/PriceIndicators.h"
#include "platform/Dc.h"
#include "resource/ProfileHelpers.h"
#include "resource/SysControl.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CTechAnalysisObj, Object)

namespace {

// Comparing sizes first keeps "VOL" from matching a longer name that begins with it, and the
// bounded compare is needed because a string_view need not end in a zero byte.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

CTechAnalysisObj::CTechAnalysisObj() : periodKey("日线") {}

CTechAnalysisObj::~CTechAnalysisObj() { FreeData(); }

void CTechAnalysisObj::Serialize(Archive&) {}

Color CTechAnalysisObj::DefaultLineColor(int i) { return SysColor(i < 4 ? 38 + i : 48 + (i - 4)); }

// Negative counts become zero. The lines start empty and get room for bars only through
// ResizeLines; periodKey returns to daily, while editKey and lineNames stay as they were.
void CTechAnalysisObj::Create(std::string_view newName, int parameterCount, int lineCount, int referenceCount) {
    FreeData();
    name.assign(newName);
    params.assign(std::size_t(std::max(0, parameterCount)), 0);
    references.assign(std::size_t(std::max(0, referenceCount)), 0);
    lines.assign(std::size_t(std::max(0, lineCount)), {});
    lineColors.resize(lines.size());
    for (std::size_t i = 0; i < lineColors.size(); ++i) lineColors[i] = DefaultLineColor(int(i));
    periodKey = "日线";
    axisColor = SysColor(56);
}

// Resets the range to its empty values along with the data, so no old scale outlives the lines.
// The name and the keys are kept.
void CTechAnalysisObj::FreeData() {
    params.clear();
    lineColors.clear();
    references.clear();
    lines.clear();
    barCapacity = 0;
    rangeMax = kEmptyMax;
    rangeMin = kEmptyMin;
}

// Growing from 100 to 150 bars keeps values 0 to 99 and marks 100 to 149 as missing; shrinking
// cuts the end. Zero or less releases the lines' values but keeps the lines themselves.
void CTechAnalysisObj::ResizeLines(int n) {
    if (n <= 0) {
        for (auto& line : lines) line = {};
        barCapacity = 0;
        return;
    }
    if (n == barCapacity) return;
    for (auto& line : lines) {
        line.resize(std::size_t(std::min(barCapacity, int(line.size()))));
        line.resize(std::size_t(n), kMissingBarValue);
    }
    barCapacity = n;
}

void CTechAnalysisObj::GetMinMax(std::int32_t* minimum, std::int32_t* maximum) const {
    if (minimum) *minimum = rangeMin;
    if (maximum) *maximum = rangeMax;
}

// Skips i semicolons and returns the text up to the next one. In "5PMA;10PMA;" index 1 gives
// "10PMA", while index 2 falls behind the last semicolon and gives an empty string, as does an
// index beyond that.
std::string CTechAnalysisObj::LineName(int i) const {
    std::size_t start = 0;
    for (int k = 0; k < i; ++k) {
        const std::size_t next = lineNames.find(';', start);
        if (next == std::string::npos) return {};
        start = next + 1;
    }
    const std::size_t end = lineNames.find(';', start);
    return lineNames.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool ReadIndicatorList(const std::string& section, const std::string& key, std::vector<std::int32_t>& values) {
    std::vector<int> read;
    if (!ReadProfileIntList(section, key, read)) return false;
    values.assign(read.begin(), read.end());
    return true;
}

// Returns how many values were replaced; the rest keep what the caller put there. Three stored
// values with room for five overwrite the first three and return 3.
int LoadIndicatorParams(const std::string& section, const std::string& key, std::int32_t* values, int maximum) {
    std::vector<std::int32_t> stored;
    if (!values || maximum <= 0 || !ReadIndicatorList(section, key, stored)) return 0;
    const int n = std::min(int(stored.size()), maximum);
    std::copy_n(stored.begin(), n, values);
    return n;
}

// A null pointer or a count of zero or less writes an empty list under the key.
void SaveIndicatorParams(const std::string& section, const std::string& key, const std::int32_t* values,
                         int count) {
    std::vector<int> list;
    if (values && count > 0) list.assign(values, values + count);
    WriteProfileIntList(section, key, list);
}

// editKey records the period asked for even when nothing is stored, periodKey only the one whose
// values were really loaded. Parameters beyond the stored list keep their present values.
void CTechAnalysisObj::LoadParams(const std::string& key) {
    editKey = key;
    std::vector<std::int32_t> stored;
    if (!ReadIndicatorList(name, key, stored)) return;
    const std::size_t n = std::min(stored.size(), params.size());
    std::copy_n(stored.begin(), n, params.begin());
    periodKey = key;
}

// Here the stored list also decides how many lines there are: 5, 10, 20 gives three parameters,
// three lines and the names "5PMA;10PMA;20PMA;". With no stored list everything but editKey stays
// as it is.
void CTechAnalysisObj::LoadAverageParams(const std::string& key) {
    editKey = key;
    std::vector<std::int32_t> stored;
    if (!ReadIndicatorList(name, key, stored)) return;
    // A list longer than any dialog writes is garbage past its sixteenth entry.
    if (stored.size() > std::size_t(kMaxAverages)) stored.resize(std::size_t(kMaxAverages));
    const int n = int(stored.size());
    lineNames.clear();
    if (n <= int(params.size())) {
        params.resize(std::size_t(n));
        lines.resize(std::size_t(n));
        lineColors.resize(std::size_t(n));
    } else {
        // Create clears the bar capacity, so it is saved here and the new lines are sized to it
        // afterwards. The name is copied because Create assigns to the very string it would be
        // reading.
        const int capacity = barCapacity;
        const std::string keptName = name;
        Create(keptName, n, n, 0);
        ResizeLines(capacity);
    }
    std::copy(stored.begin(), stored.end(), params.begin());
    for (int v : stored) lineNames += std::to_string(v) + "PMA;";
    periodKey = key;
}

bool CTechAnalysisObj::EditParams() { return false; }

bool CTechAnalysisObj::RunParamDialog() {
    // The dialog reads and writes this indicator's own section under the
    // period it was loaded for, so every other period keeps its values.
    const std::string key = editKey.empty() ? periodKey : editKey;
    if (!RunIndicatorParamDlg(name, key)) return false;
    LoadParams(key);
    return true;
}

// The spans point into the lines' own storage and become invalid once ResizeLines, Create or
// FreeData changes it.
std::vector<std::span<std::int32_t>> CTechAnalysisObj::LineSpans() {
    std::vector<std::span<std::int32_t>> spans;
    spans.reserve(lines.size());
    for (auto& line : lines) spans.emplace_back(line.data(), line.size());
    return spans;
}

// For values kept as whole hundredths: 1234 is shown as 12.34.
void CTechAnalysisObj::UseHundredths(CDrawIndicatorPane* pane) {
    if (!pane) return;
    pane->divisor = 100;
    pane->decimals = 2;
}

// Draw and the legend call this each time, so a changed system colour shows at the next paint; a
// colour set by hand in lineColors would be overwritten.
void CTechAnalysisObj::RefreshLineColors() {
    for (std::size_t i = 0; i < lineColors.size(); ++i) lineColors[i] = DefaultLineColor(int(i));
}

// Takes the longest parameter as the number of bars needed beforehand: 5, 10, 20 gives 20, and no
// parameters give 0.
int CTechAnalysisObj::GetWarmup() {
    int warmup = 0;
    for (std::int32_t p : params) warmup = std::max(warmup, int(p));
    return warmup;
}

void CTechAnalysisObj::Compute(const BARRECORD*, int, int) {}

// Gives a flat line some height to be drawn in: a range of 100 to 100 becomes 50 to 100, and -100
// to -100 becomes -150 to -100. The 64-bit product keeps a large negative value from overflowing
// before it is limited.
void CTechAnalysisObj::FlattenRule() {
    if (rangeMax != rangeMin) return;
    // Half a negative maximum lies above it and would turn the axis over.
    rangeMin = rangeMax >= 0 ? rangeMax / 2 : std::int32_t(std::max<std::int64_t>(INT32_MIN + 1, rangeMax * 3LL / 2));
}

// The range found so far is passed into each search, so it builds up over the lines. A line
// shorter than last is skipped, as the search would read past its end.
void CTechAnalysisObj::WidenByLines(int first, int last) {
    for (const auto& line : lines) {
        if (int(line.size()) < last) continue;
        rangeMax = CDrawMinuteBase::FindMaxMin(line.data(), first, last, rangeMax, &rangeMin);
    }
}

// Without bars the range becomes empty; an invalid stretch leaves it untouched. With reset false
// the new values widen the existing range, which lets a caller combine several stretches.
void CTechAnalysisObj::CalcMinMax(CDrawIndicatorPane*, int first, int last, bool reset) {
    if (barCapacity == 0) {
        rangeMax = kEmptyMax;
        rangeMin = kEmptyMin;
        return;
    }
    if (!ValidRange(first, last)) return;
    if (reset) {
        rangeMax = kEmptyMax;
        rangeMin = kEmptyMin;
    }
    WidenByLines(first, last);
    FlattenRule();
}

// Needs a range from CalcMinMax, or it draws nothing. The reference lines go first so that the
// indicator's lines lie on top of them. Each line takes its colour by position, so lineColors must
// be as long as lines.
void CTechAnalysisObj::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    if (!dc || !pane || count <= 0 || !ValidRange(first, first + count) || !HasScale()) return;
    RefreshLineColors();
    if (!references.empty()) pane->DrawRefLines(dc, clip, references.data(), int(references.size()), SysColor(52));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (int(lines[i].size()) < first + count) continue;
        pane->DrawLine(dc, clip, 1, lineColors[i], lines[i].data() + first, count);
    }
}

void CTechAnalysisObj::DrawLegend(Dc* dc, const Rect& rect, int bar, int divisor, int decimals) {
    DrawLegendWith(dc, rect, bar, divisor, decimals, nullptr);
}

// Writes each name and its value at the given bar from left to right. The format is built from
// decimals, so 1234 with divisor 100 and two decimals reads 12.34; a zero divisor shows the value
// undivided.
void CTechAnalysisObj::DrawLegendWith(Dc* dc, const Rect& rect, int bar, int divisor, int decimals,
                                      std::int32_t (*shown)(std::int32_t)) {
    if (!dc || bar < 0 || bar >= barCapacity) return;
    RefreshLineColors();
    char format[16];
    std::snprintf(format, sizeof format, "%%.%dlf", std::clamp(decimals, 0, 9));
    int x = rect.left;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string label = LineName(int(i));
        // A line without a name gets no legend entry and takes no space.
        if (label.empty()) continue;
        dc->SetTextColor(i < lineColors.size() ? lineColors[i] : DefaultLineColor(int(i)));
        Rect box{x, rect.top, rect.right, rect.bottom};
        dc->DrawText(label, box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        x += dc->GetTextExtent(label).cx + 10;
        const std::int32_t v = int(lines[i].size()) > bar ? lines[i][std::size_t(bar)] : kMissingBarValue;
        // The conversion is not applied to a missing value, which is a marker and not a number to
        // convert.
        const std::int32_t value = v != kMissingBarValue && shown ? shown(v) : v;
        char text[64];
        std::snprintf(text, sizeof text, format, divisor != 0 ? double(value) / divisor : double(value));
        if (v != kMissingBarValue) {
            Rect valueBox{x, rect.top, rect.right, rect.bottom};
            dc->DrawText(text, valueBox, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        }
        x += dc->GetTextExtent(text).cx + 10;
    }
}

// ---- factory ----

const char* const kIndicatorClassNames[23] = {
    "",
    "CTechAnalysisMACD", "CTechAnalysisDMI", "CTechAnalysisDMA", "CTechAnalysisEXPMA", "CTechAnalysisTRIX",
    "CTechAnalysisBRAR", "CTechAnalysisCR", "CTechAnalysisVR", "CTechAnalysisOBV", "CTechAnalysisASI",
    "CTechAnalysisEMV", "CTechAnalysisWVAD", "CTechAnalysisRSI", "CTechAnalysisWR", "CTechAnalysisSAR",
    "CTechAnalysisKDJ", "CTechAnalysisCCI", "CTechAnalysisROC", "CTechAnalysisMIKE", "CTechAnalysisBOLL",
    "CTechAnalysisTICK", "CTechAnalysisCOMP",
};

namespace {

// The base-class test makes the static_cast valid; a name that is not registered or belongs to
// another kind of class gives null.
CTechAnalysisObj* CreateFromClass(const char* className) {
    const RuntimeClass* cls = RuntimeClass::FromName(className);
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CTechAnalysisObj))) return nullptr;
    return static_cast<CTechAnalysisObj*>(cls->CreateObject());
}

}  // namespace

// Entry 0 of the name table is empty, so valid numbers run from 1 to 22. The object is new and not
// kept here, so the caller takes it over.
CTechAnalysisObj* CreateIndicator(int index, std::uint8_t flags) {
    if (index < 1 || index > 22) return nullptr;
    CTechAnalysisObj* created = CreateFromClass(kIndicatorClassNames[index]);
    if (!created) return nullptr;
    created->creationFlags = flags;
    // The name is also the profile section LoadParams reads, so a spread finds its parameters
    // under its own section, provided it is renamed before loading.
    if (flags == 2) created->name = "Spread";
    return created;
}

// KLINE and VOL have no entry in the class table and are therefore made directly. For VOL the top
// bit of flags turns the averages off and the other seven go to Init: 0x82 calls Init with 2 and
// true. KLINE keeps the whole byte.
CTechAnalysisObj* CreateIndicatorByName(std::string_view indicatorName, std::uint8_t flags) {
    if (EqualsNoCase(indicatorName, "KLINE")) {
        auto* kline = new CTechAnalysisKLine;
        kline->creationFlags = flags;
        return kline;
    }
    if (EqualsNoCase(indicatorName, "VOL")) {
        auto* volume = new CTechAnalysisVolume;
        const bool noAverages = (flags & 0x80) != 0;
        volume->Init(std::uint8_t(flags & 0x7F), noAverages);
        return volume;
    }
    return CreateIndicator(GetIndicatorIndex(indicatorName), flags);
}

// The ring covers 1 to 20, so stepping never reaches 21 or 22; 20 leads back to 1, as does an
// index outside the ring.
int NextIndicatorIndex(int index) { return index >= 1 && index <= 19 ? index + 1 : 1; }

int PrevIndicatorIndex(int index) {
    if (index >= 2 && index <= 20) return index - 1;
    return index == 1 ? 20 : 19;
}

// Stepping passes flags 0, so the indicator it creates keeps its own name and is not turned into a
// spread.
CTechAnalysisObj* CreateNextIndicator(int index) { return CreateIndicator(NextIndicatorIndex(index), 0); }
CTechAnalysisObj* CreatePrevIndicator(int index) { return CreateIndicator(PrevIndicatorIndex(index), 0); }
CTechAnalysisObj* CreateNextIndicatorByName(std::string_view n) { return CreateNextIndicator(GetIndicatorIndex(n)); }
CTechAnalysisObj* CreatePrevIndicatorByName(std::string_view n) { return CreatePrevIndicator(GetIndicatorIndex(n)); }
