/*
 * Builds one column of label and value rows at setup and later overwrites just the value cells as
 * the cursor moves from point to point. AddRows picks the rows by chart type and by the kind byte,
 * so both must be in place when it runs. SetValues sends a point to one of three fillers, which
 * address cells by fixed row numbers: a row added or moved in AddRows means new numbers there too.
 * Afterwards the column is widened where needed and the box is drawn at once or left to the page.
 */
#include "draw/DrawInfoBox.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/DcScopes.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

struct RowDef {
    const char* label;  // null: a further value row of the label before
    std::uint16_t flags;
    int colorIndex;
};

constexpr std::uint16_t kLabelFlags = CTableHeading::kEqualShare;
constexpr std::uint16_t kPrice = 0x4a00;
constexpr std::uint16_t kPlain = 0x0a00;
constexpr std::uint16_t kChange = 0x6a00;
constexpr std::uint16_t kSigned = 0xca00;
constexpr std::uint16_t kSide = 0x1a00;

// The value of point[i]; a point shorter than its owner promised reads 0.
std::int32_t At(std::span<const std::int32_t> point, std::size_t i) { return i < point.size() ? point[i] : 0; }

std::string Plain(std::int32_t value) { return FormatPrice(value, 0, 1, 0); }

// price - reference, kept inside 32 bits whatever the server sent.
std::int32_t Difference(std::int32_t price, std::int32_t reference) {
    // The subtraction runs in 64 bits because signed 32-bit overflow is undefined: price
    // 2147483647 with reference -1 gives 2147483648, which is clamped to 2147483647.
    const std::int64_t d = std::int64_t(price) - reference;
    return std::int32_t(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX));
}

}  // namespace

CDrawInfoBox::CDrawInfoBox(const Rect& rect) : CDrawTable(rect) { style |= kInfoBoxStyle; }

// With a label on each entry the values fall on the odd rows: the index minute chart has four
// entries, so eight rows with values in 1, 3, 5 and 7.
void CDrawInfoBox::AddRows(CColumnArray& rows) const {
    std::vector<RowDef> defs;
    const bool wide = UsesLargeFont();
    defs.push_back({wide ? "时　　间  " : "时　　间", kPlain, 65});
    switch (chartType) {
        case kIndexMinute:
            defs.insert(defs.end(), {{"指　　数", kPrice, -1}, {"涨　　跌", kChange, -1}, {"成 交 量", kPlain, 64}});
            break;
        case kContractMinute:
            defs.insert(defs.end(), {{"最 新 价", kPrice, -1}, {"涨　　跌", kChange, -1}, {"均　　价", kPrice, -1},
                                       {"成 交 量", kPlain, 64}});
            break;
        case kKLine:
            defs.insert(defs.end(), {{"开　　盘", kPrice, -1}, {"最　　高", kPrice, -1}, {"最　　低", kPrice, -1},
                                       {"收　　盘", kPrice, -1}, {"成 交 量", kPlain, 64}});
            if (HasOpenInterest()) defs.push_back({"持 仓 量", kPrice, 57});
            break;
        case kTick:
            // SetTickValues makes the same tests on kind, so the two must change together.
            if (kind == '@' || kind == 'B') {
                defs.insert(defs.end(), {{"叫 卖 价", kPrice, 39}, {"叫 买 价", kPrice, 38}});
            } else if (kind == 'A') {
                defs.insert(defs.end(), {{"叫 卖 价", kPrice, 39}, {"中 间 价", kPrice, 40}, {"叫 买 价", kPrice, 38}});
            } else {
                defs.push_back({"最 新 价", kPrice, 38});
                if (kind == '1') defs.insert(defs.end(), {{"增    仓", kSigned, -1}, {"单笔增仓", kSigned, -1}});
                defs.insert(defs.end(), {{"总 成 交", kPrice, 64}, {"成 交 量", kSide, 64}});
                if (kind == '1') defs.push_back({"持 仓 量", kPrice, 57});
            }
            break;
        case kRatio:
            // Two series are shown, so two value rows follow each label and the pattern repeats
            // every three rows: label 2, values 3 and 4, label 5, values 6 and 7.
            for (const char* label : {"开　　盘", "最　　高", "最　　低", "收　　盘"})
                defs.insert(defs.end(), {{label, kPrice, 83}, {nullptr, kPrice, 83}});
            defs.insert(defs.end(), {{"成 交 量", kPlain, 83}, {nullptr, kPlain, 83}});
            break;
        default: break;
    }
    for (const RowDef& def : defs) {
        CTableHeading row;
        if (def.label) {
            row.Set(0, def.label, kLabelFlags, DT_RIGHT, 0, -1);
            rows.Add(row);
        }
        row.Set(0, "", def.flags, DT_RIGHT, 0, def.colorIndex);
        rows.Add(row);
    }
}

bool CDrawInfoBox::Setup(CBasePageView* page, int type) {
    striped = 0;
    // Set before AddRows and UsesLargeFont, which both read it.
    chartType = type;
    CColumnArray columns;
    CTableHeading column;
    column.Set(0, "", CTableHeading::kFill, DT_CENTER, 0, -1);
    columns.Add(column);
    CColumnArray rows;
    AddRows(rows);
    filledRows = rows.GetSize();
    TABLESETUP s;
    s.columns = 1;
    s.rowsPerPage = rows.GetSize();
    s.groups = 1;
    s.font = SysFont(UsesLargeFont() ? 23 : 17);
    s.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(68)};
    s.columnHeadings = &columns;
    s.rowHeadings = &rows;
    s.page = page;
    return CDrawTable::Setup(s);
}

int CDrawInfoBox::ContractDivisor(int& decimals) { return FirstRowContractDivisor(decimals); }

// Without a contract the cells keep their old text, since the reference price is read from the
// first one.
void CDrawInfoBox::SetValues(std::span<const std::int32_t> point, CBasePageView* page, Dc* dc) {
    if (rowContracts.empty()) return;
    // A K-line point brings its own reference in point[5].
    int reference = chartType == kKLine ? At(point, 5) : rowContracts[0].referencePrice;
    int decimals = 0;
    // The ratio chart scales with divisor1 and divisor2 instead, so no contract is looked up and
    // these two values go unused there.
    const int divisor = chartType == kRatio ? 1 : ContractDivisor(decimals);
    SetCellText(0, 1, FormatPrice(At(point, 0), 0, 1, -8), dc);
    if (chartType == kTick) SetTickValues(point, reference, divisor, decimals, dc);
    else if (chartType == kRatio) SetRatioValues(point, dc);
    else SetPriceValues(point, reference, divisor, decimals, dc);
    const bool grown = FitToValues();
    bounds = position;
    // A box that grew is painted with what lies under its new edge.
    if (dc && !grown) Draw(dc, position);
    else if (page) page->InvalidateObject(this);
}

// The box is placed as a point and sizes itself when filled: its value
// column is as wide as the widest value it has shown, so no value is cut
// and the box does not twitch as the cursor moves.
bool CDrawInfoBox::FitToValues() {
    CTableHeading* column = columnHeadings.GetAt(0);
    if (!column) return false;
    RecordingDc measuring(1, 1);
    FontScope scope(measuring, font);
    int widest = 0;
    // Cell text begins with a sign character, which is measured only if the heading keeps it; a
    // text of one character or none is skipped.
    for (int row = 0; row < rowHeadings.GetSize(); ++row) {
        const CTableHeading* heading = rowHeadings.GetAt(row);
        std::string text;
        GetCellText(0, row, text);
        if (!heading || !heading->Has(CTableHeading::kShown) || text.size() < 2) continue;
        const std::string_view shown = heading->Has(CTableHeading::kKeepSign) ? std::string_view(text)
                                                                               : std::string_view(text).substr(1);
        widest = std::max(widest, measuring.GetTextExtent(shown).cx + kValueMargin);
    }
    // The width never shrinks: with a minimum of 50, a value 46 wide plus the margin of 4 changes
    // nothing, while one of 47 widens the column to 51.
    if (widest <= column->minWidth) return false;
    column->minWidth = widest;
    FitToContent(position);
    return true;
}

void CDrawInfoBox::SetTickValues(std::span<const std::int32_t> point, int reference, int divisor, int decimals,
                                 Dc* dc) {
    if (kind == '@' || kind == 'B' || kind == 'A') {
        SetCellText(0, 3, FormatPrice(At(point, 2), 0, divisor, decimals), dc);
        SetCellText(0, 5, FormatPrice(At(point, 1), 0, divisor, decimals), dc);
        if (kind == 'A') SetCellText(0, 7, FormatPrice(At(point, 3), 0, divisor, decimals), dc);
        return;
    }
    SetCellText(0, 3, FormatPrice(At(point, 1), reference, divisor, decimals), dc);
    // e is the row of the last value written. Kind '1' has two more pairs, so its total, volume
    // and open interest go to rows 9, 11 and 13, where the other kinds have total and volume in
    // rows 5 and 7.
    int e = 3;
    if (kind == '1') {
        SetCellText(0, 5, Plain(At(point, 3)), dc);
        SetCellText(0, 7, Plain(At(point, 4)), dc);
        e = 7;
    }
    SetCellText(0, e + 2, Plain(At(point, 6)), dc);
    // The first character of the volume carries the deal's side for the arrow.
    std::string volume = Plain(At(point, 2));
    // Just the low byte of point[5] counts: 0x142 gives 0x42, the letter B, and so a minus; S
    // gives a plus, other values a blank.
    const char side = static_cast<char>(At(point, 5) & 0xFF);
    volume[0] = side == 'B' ? '-' : side == 'S' ? '+' : ' ';
    SetCellText(0, e + 4, volume, dc);
    if (kind == '1') SetCellText(0, e + 6, Plain(At(point, 7)), dc);
}

// The point holds the series in pairs from point[1] on: for k = 3, the close, rows 12 and 13 take
// point[7] and point[8]. The two volumes follow under one label in rows 15 and 16.
void CDrawInfoBox::SetRatioValues(std::span<const std::int32_t> point, Dc* dc) {
    for (int k = 0; k < 4; ++k) {
        SetCellText(0, 3 + 3 * k, FormatPrice(At(point, 1 + 2 * k), 0, divisor1, decimals1), dc);
        SetCellText(0, 4 + 3 * k, FormatPrice(At(point, 2 + 2 * k), 0, divisor2, decimals2), dc);
    }
    SetCellText(0, 15, Plain(At(point, 9)), dc);
    SetCellText(0, 16, Plain(At(point, 10)), dc);
}

// Serves the minute charts and the K-line. e ends as the row of the last price value, so the
// volume lands two rows on: row 7 for the index minute chart, 9 for the contract one and 11 for
// the K-line.
void CDrawInfoBox::SetPriceValues(std::span<const std::int32_t> point, int reference, int divisor, int decimals,
                                  Dc* dc) {
    SetCellText(0, 3, FormatPrice(At(point, 1), reference, divisor, decimals), dc);
    int e = 5;
    if (chartType == kKLine) {
        for (int k = 0; k < 3; ++k) SetCellText(0, 5 + 2 * k, FormatPrice(At(point, 2 + k), reference, divisor, decimals), dc);
        e = 9;
    } else {
        const std::int32_t price = At(point, 1);
        // A price of 0 or less means there is no change to show; dashes stand there instead of a
        // fall by the whole reference.
        SetCellText(0, 5, price > 0 ? FormatPrice(Difference(price, reference), 0, divisor, decimals) : " --", dc);
        if (chartType == kContractMinute) {
            SetCellText(0, 7, FormatPrice(At(point, 2), reference, divisor, decimals), dc);
            e = 7;
        }
    }
    SetCellText(0, e + 2, Plain(At(point, 6)), dc);
    if (chartType == kKLine && HasOpenInterest()) SetCellText(0, e + 4, Plain(At(point, 7)), dc);
}

// SetValues does not look at the flag, so a hidden box goes on taking values.
void CDrawInfoBox::Show(bool show, CBasePageView* page) {
    visible = show ? 1 : 0;
    RepaintAfterData(page);
}

void CDrawInfoBox::Draw(Dc* dc, const Rect& clip) {
    if (visible) CDrawTable::Draw(dc, clip);
}
