#pragma once
// The base of every indicator a chart pane owns: name, integer parameters,
// one output line of 32-bit values per line name (one value per bar), the
// horizontal reference lines and the value range of the visible bars.
// Subclasses set their defaults in their constructors and override the
// computation, the range rule, the drawing and the parameter dialog; the
// computations themselves are pure functions over bar arrays.
//
// Parameters are stored in km.cfg per indicator and chart period: section =
// the indicator's name, key = the period title, value = "%d;" per parameter.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/BarRecord.h"
#include "analysis/IndicatorNames.h"
#include "platform/Object.h"
#include "platform/Types.h"

namespace platform {
class Archive;
class Dc;
}  // namespace platform
class CDrawIndicatorPane;

class CTechAnalysisObj : public platform::Object {
    DECLARE_DYNCREATE(CTechAnalysisObj)
public:
    // Pane-flag values read by the pane.
    static constexpr std::int32_t kNoAxisLabels = 0x20;
    static constexpr std::int32_t kMirroredAxis = 0x40;
    static constexpr std::int32_t kDrawsNothing = 0xFFFF;
    static constexpr std::int32_t kEmptyMax = INT32_MIN;
    static constexpr std::int32_t kEmptyMin = INT32_MAX;

    CTechAnalysisObj();
    ~CTechAnalysisObj() override;

    // Virtual operations in their slot order after GetRuntimeClass and the destructor.
    virtual void Serialize(platform::Archive& ar);
    virtual void LoadParams(const std::string& periodKey);
    virtual bool EditParams();
    virtual void DrawLegend(platform::Dc* dc, const platform::Rect& rect, int bar, int divisor, int decimals);
    virtual void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset);
    virtual int GetWarmup();
    virtual void Compute(const BARRECORD* bars, int first, int end);
    virtual void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count);

    // Frees everything, then sets up the name, zeroed parameters and
    // references, lineCount lines without buffers, the line colours, the
    // period key "日线" and the axis colour.
    void Create(std::string_view name, int parameterCount, int lineCount, int referenceCount);
    void FreeData();
    // Sizes every line buffer to n bars, keeping the values held; values
    // added start missing so an indicator that computes nothing draws nothing.
    void ResizeLines(int n);
    void GetMinMax(std::int32_t* minimum, std::int32_t* maximum) const;
    // The range holds a scale: not empty and not flat.
    bool HasScale() const { return rangeMax > rangeMin; }
    // The bar range [first, end) lies within the line buffers.
    bool ValidRange(int first, int end) const { return 0 <= first && first < end && end <= barCapacity; }
    // Empties the range, widens it by every line over [first, last) and
    // gives a flat range a scale (the base rule).
    void WidenByLines(int first, int last);
    void FlattenRule();
    // The colour of line i as Create gives it (38.., skipping 42..47).
    static platform::Color DefaultLineColor(int i);
    // The i-th ";"-separated line name, empty when there is none.
    std::string LineName(int i) const;

    std::int32_t paneFlags = 0;
    platform::Color axisColor = 0;
    std::int32_t gridRows = 5;
    std::uint8_t creationFlags = 0;
    std::string name;
    std::string periodKey;
    // The chart period the parameter dialog edits: the last key loaded,
    // whether or not anything was stored under it, so a period without an
    // entry of its own gets one instead of changing the period loaded before.
    std::string editKey;
    std::string lineNames;
    std::vector<std::int32_t> params;
    std::int32_t barCapacity = 0;
    std::vector<std::vector<std::int32_t>> lines;  // each barCapacity values
    std::vector<platform::Color> lineColors;
    std::vector<std::int32_t> references;
    std::int32_t rangeMax = kEmptyMax;
    std::int32_t rangeMin = kEmptyMin;

protected:
    // The bars [0, end) and the line buffers as the pure computations take them.
    static std::span<const BARRECORD> BarSpan(const BARRECORD* bars, int end) {
        return {bars, std::size_t(end > 0 ? end : 0)};
    }
    std::vector<std::span<std::int32_t>> LineSpans();
    // Runs the indicator's parameter dialog for its period; after OK the
    // stored values are loaded again and true tells the pane to recompute.
    bool RunParamDialog();
    // Values scaled by 10000 show on the pane as hundredths with 2 decimals.
    static void UseHundredths(CDrawIndicatorPane* pane);
    // Re-reads the line colours from the registry, so a colour-scheme change shows at the next paint.
    void RefreshLineColors();
    // The legend line of the base; `shown` maps a stored value to the one
    // displayed (none: as stored). Missing values leave a blank gap.
    void DrawLegendWith(platform::Dc* dc, const platform::Rect& rect, int bar, int divisor, int decimals,
                        std::int32_t (*shown)(std::int32_t));
    // Applies a stored list to an indicator whose averages follow the list (KLINE, VOL).
    void LoadAverageParams(const std::string& periodKey);
    // At most this many averages are taken from a stored list.
    static constexpr int kMaxAverages = 16;
};

// km.cfg storage for the parameter dialogs. Copies min(stored, maximum)
// values over the defaults and returns that count; 0 when nothing is stored.
int LoadIndicatorParams(const std::string& section, const std::string& key, std::int32_t* values, int maximum);
// Nothing is written when km.cfg does not exist; count 0 writes an empty value.
void SaveIndicatorParams(const std::string& section, const std::string& key, const std::int32_t* values, int count);
// Reads a stored list: false when nothing is stored, true with the values
// (possibly none, for a lone ";") otherwise.
bool ReadIndicatorList(const std::string& section, const std::string& key, std::vector<std::int32_t>& values);

// The factory. Index 1..20 are the selectable indicators in cycle order, 21
// the tick series, 22 the ratio/spread series; the classes come from one
// table of runtime-class names, so an indicator exists once its class is
// registered. Every created object belongs to the caller.
// The class names by factory index (index 0 unused).
extern const char* const kIndicatorClassNames[23];
CTechAnalysisObj* CreateIndicator(int index, std::uint8_t flags);
CTechAnalysisObj* CreateIndicatorByName(std::string_view name, std::uint8_t flags);
CTechAnalysisObj* CreateNextIndicator(int index);
CTechAnalysisObj* CreatePrevIndicator(int index);
CTechAnalysisObj* CreateNextIndicatorByName(std::string_view name);
CTechAnalysisObj* CreatePrevIndicatorByName(std::string_view name);
// The cycle positions the two functions above move to.
int NextIndicatorIndex(int index);
int PrevIndicatorIndex(int index);
