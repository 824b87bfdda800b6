/*
 * Shows the leading contracts of one ranking category in three columns: name, price and ranking
 * value. A ranking reply for the table's own category replaces contracts and cells through
 * FillFromReply. Pushes then go through UpdateFromPush, which uses key to find the table's rows in
 * the push's numbering and recomputes the value from the quote. Names and row order change only
 * with the next ranking reply.
 */
#include "tables/RankTable.h"

#include <algorithm>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Messages.h"
#include "resource/SysControl.h"
#include "tables/QuoteRecords.h"
#include "tables/RankingRows.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CRankTable, CDrawTable)

namespace {

constexpr std::uint16_t kTopSixType = 0x080A;
constexpr std::uint16_t kPushHighByte = 0x0500;
constexpr std::uint16_t kTypeHighByte = 0xFF00;
constexpr int kTableFont = 18;
constexpr int kGridColor = 68;
constexpr int kTextColor = 38;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

bool IsFiveMinute(std::uint32_t category) { return category == 4 || category == 8; }

// The name is read by field length, since it may fill the field without a terminator; it is then
// cut at the first NUL and stripped of trailing blanks.
std::string TrimmedName(const CODEINFO& info) {
    std::string name(info.name, sizeof info.name);
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

CRankTable::CRankTable() { style = kRankStyle; }

CRankTable::CRankTable(std::uint32_t categoryBit) : category(categoryBit) {
    style = kRankStyle;
    // Gives each single-bit category its own block of kRows push rows: bit 8 has position 3, so
    // its table owns rows 3 * kRows up to 4 * kRows - 1.
    key = kRows * BitPosition(categoryBit);
}

// Counts the shifts down to 1, so 1 gives 0 and 256 gives 8. An argument of 0 also gives 0, and
// with several bits set the highest one counts.
int CRankTable::BitPosition(std::uint32_t categoryBit) {
    int position = 0;
    while (categoryBit > 1) {
        categoryBit >>= 1;
        ++position;
    }
    return position;
}

void CRankTable::BuildColumns(CBasePageView* page) {
    // Bits 1 to 64 are the categories ValueText shows as percentages; 128 and 256 are plain
    // numbers and get other flags and a fixed colour index.
    const bool signedValue = category >= 1 && category <= 64;
    CTableHeading headings[3];
    headings[0].Set(0, "", 0x8300, DT_CENTER, SysColor(kTextColor), 2);
    headings[1].Set(0, "", 0x4614, DT_RIGHT, SysColor(kTextColor), -1);
    headings[2].Set(0, "", signedValue ? 0x8628 : 0x628, DT_RIGHT, SysColor(kTextColor), signedValue ? -1 : 71);
    CColumnArray columnList;
    for (const CTableHeading& h : headings) columnList.Add(h);
    CTableHeading rowHeading;
    rowHeading.Set(0, "", CTableHeading::kPercent, DT_RIGHT, SysColor(kTextColor), -1);
    CColumnArray rowList;
    rowList.Add(rowHeading);
    TABLESETUP setup;
    setup.columns = 3;
    setup.rowsPerPage = kRows;
    setup.groups = 1;
    setup.font = SysFont(kTableFont);
    setup.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(kGridColor)};
    setup.columnHeadings = &columnList;
    setup.rowHeadings = &rowList;
    setup.page = page;
    Setup(setup);
    rowsPerPage = kRows;
    ResizeCells();
}

// The pointer leads into rowContracts, so it is good only until the next ranking reply refills
// that vector.
const CODEINFO* CRankTable::GetSelectedRecord() const {
    if (cursorRow < 0 || cursorRow >= filledRows || cursorRow >= int(rowContracts.size())) return nullptr;
    return &rowContracts[std::size_t(cursorRow)];
}

void CRankTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (AcceptsReply(reply, page, kTopSixType)) FillFromReply(reply, page);
    else if (AcceptsReply(reply, page, kPushHighByte, kTypeHighByte)) UpdateFromPush(reply, page);
}

std::string CRankTable::PriceText(int row, std::int32_t price) const {
    if (row < 0 || row >= int(rowContracts.size())) return std::string();
    const CODEINFO& info = rowContracts[std::size_t(row)];
    const CMainFrame* frame = Frame();
    const int divisor = frame ? frame->GetBoardDivisor(info.market) : 1;
    return FormatPrice(price, info.referencePrice, divisor, CContractTables::GetStockDecimals(info));
}

// The wire value is scaled by category: 523 stands for 5.23% in a percentage category and for a
// ratio of 5.23 in category 128.
std::string CRankTable::ValueText(std::int32_t value) const {
    if (category == 256) return FormatPrice(value, 0, 10000, 2);
    if (category == 128) return FormatPrice(value, 0, 100, 2);
    return FormatPrice(value, 0, 100, 2) + "%";
}

void CRankTable::FillFromReply(ReplyBytes reply, CBasePageView* page) {
    const std::optional<TopSixRanking> ranking = ReadTopSixRanking(reply);
    // A reply for another category is ignored, so tables of different categories can be offered
    // the same reply.
    if (!ranking || ranking->category != category) return;
    const CMainFrame* frame = Frame();
    const int n = std::min(int(ranking->rows.size()), kRows);
    rowContracts.clear();
    // Blanking the whole grid keeps old text out of the rows below n when the new ranking is
    // shorter.
    cells.assign(std::size_t(kRows * columns), std::string());
    for (int r = 0; r < n; ++r) {
        const RANKENTRY& entry = ranking->rows[std::size_t(r)];
        CODEINFO info = RankingRowContract(frame, entry.market, entry.code);
        // A five-minute change is measured from the price five minutes ago,
        // which the value gives back: pushes then show the same change.
        if (IsFiveMinute(category) && std::int64_t(entry.value) + 10000 > 0) {
            // With a last price of 1050 and a value of 500 (5.00%), the base is 1050 * 10000 /
            // 10500 = 1000. The 64-bit product is needed because last * 10000 leaves the int32
            // range above 214748, and the condition above rules out a divisor of 0 at a value of
            // -10000.
            const std::int64_t base = std::int64_t(entry.last) * 10000 / (std::int64_t(entry.value) + 10000);
            // Otherwise, for instance with a last price of 0, the reference price from
            // RankingRowContract stays.
            if (base > 0 && base <= INT32_MAX) info.referencePrice = std::int32_t(base);
        }
        rowContracts.push_back(info);
    }
    filledRows = n;
    // A second pass, because PriceText looks the contract up in rowContracts and returns an empty
    // text for a row not yet there.
    for (int r = 0; r < n; ++r) {
        const RANKENTRY& entry = ranking->rows[std::size_t(r)];
        SetCellText(0, r, TrimmedName(rowContracts[std::size_t(r)]), nullptr);
        SetCellText(1, r, PriceText(r, entry.last), nullptr);
        SetCellText(2, r, ValueText(entry.value), nullptr);
    }
    Repaint(page);
}

// The row must already be checked against rowContracts, as UpdateFromPush does. Units and percent
// signs have to match ValueText, or a cell would change its form on the first push.
std::string CRankTable::PushedValueText(int row, const QUOTEPUSH& entry) const {
    const CODEINFO& info = rowContracts[std::size_t(row)];
    switch (category) {
        case 1:
        case 2:
        case 4:
        case 8: return GainText(entry.last, info.referencePrice) + "%";
        case 16:
        case 32:
            return OrderRatioText(std::int64_t(entry.bidVol1) + entry.bidVol2 + entry.bidVol3,
                                  std::int64_t(entry.askVol1) + entry.askVol2 + entry.askVol3) +
                   "%";
        case 64: return AmplitudeText(entry.high, entry.low, info.referencePrice) + "%";
        case 128:
            return VolumeRatioText(entry.volume, AverageVolumeOf(Frame(), info.market, info.code), entry.minute);
        case 256: return FormatPrice(entry.amount, 0, 10000, 2);
        default: return std::string();
    }
}

void CRankTable::UpdateFromPush(ReplyBytes reply, CBasePageView* page) {
    bool changed = false;
    for (const QUOTEPUSH& entry : ReadQuotePush(reply)) {
        // With a key of 3 * kRows, entry row 3 * kRows + 2 becomes row 2 here; entries of other
        // tables fall below 0 or past the filled rows and are skipped.
        const int row = entry.row - key;
        if (row < 0 || row >= filledRows || row >= int(rowContracts.size())) continue;
        // The volume ratio needs the minute it divides by.
        if (category == 128 && entry.minute < 0) continue;
        const std::string texts[2] = {PriceText(row, entry.last), PushedValueText(row, entry)};
        for (int c = 1; c <= 2; ++c) {
            std::string old;
            GetCellText(c, row, old);
            // Comparing the finished texts means a push that alters nothing visible causes no
            // repaint.
            if (old == texts[c - 1]) continue;
            SetCellText(c, row, texts[c - 1], nullptr);
            changed = true;
        }
    }
    if (changed) Repaint(page);
}

void CRankTable::Repaint(CBasePageView* page) {
    // A table that has no area yet is not moved, but RepaintAfterData is still called.
    if (!area.IsEmpty()) MoveTo(area, page);
    RepaintAfterData(page);
}
