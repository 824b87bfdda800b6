/*
 * Collects typed GBK bytes and turns the finished text, or a function key, into an outcome naming
 * the page to show. Enter reads the text by its mode: as a packed contract index, as a stock
 * entry, or by the kind of list in use. The decisions fill copies of the descriptors in the
 * context: context.active tells which page the answer depends on, context.current is usually the
 * base of the new descriptor. Nothing is displayed from here; the caller carries out the outcome,
 * and an empty one means the input led nowhere.
 */
#include "frame/KeyboardEntry.h"

#include <algorithm>
#include <cstring>

#include "platform/Codec.h"
#include "platform/Messages.h"

using namespace platform;

namespace {

// Page kinds keyboard entry tells apart.
constexpr std::int32_t kNoPage = 1;
// Kinds 16 to 24 and 25 to 33 are the same pages for two exchanges, nine apart; 34 has no partner.
constexpr std::int32_t kIndexFirst = 16, kIndexLast = 34;
constexpr std::int32_t kLeadShanghai = 18, kLeadShenzhen = 27;
constexpr std::int32_t kBigKLine = 36;
constexpr std::int32_t kMinuteDeals = 37, kFiveMinuteDeals = 38, kBigKLineDeals = 39;
constexpr std::int32_t kTextPage = 80;
constexpr std::int32_t kIntraday = 96, kTickDeals = 97, kPriceDistribution = 98, kKLine = 99, kKLineDeals = 100;
constexpr std::int32_t kStockReport = 114;
constexpr std::int32_t kRanking = 272;
constexpr std::int32_t kChooser = 288;
constexpr std::int32_t kMultiStock = 256;
constexpr std::int32_t kFuturesTick = 32864, kFuturesKLine = 32867, kFuturesBoard = 32882;

// List kinds sit in bits 8 to 15 of a param, which is why they are compared after masking with
// 0xFF00. The low byte stays free for the period or the panel bits.
constexpr std::int32_t kAllOfMarket = 0x100;
constexpr std::int32_t kBoardByIndex = 0x8100, kBlockByIndex = 0x8200, kLayoutByIndex = 0x8300;
constexpr std::int32_t kOwnList = 0x300;
constexpr std::int32_t kAllContracts = 0x500;
constexpr std::int32_t kBlockList = 0x200;
constexpr std::int32_t kIndicatorList = 0x600;
constexpr std::int32_t kChooserContracts = 0x8000;  // the chooser lists contracts
constexpr std::int32_t kRankingParam = 320, kComprehensiveRanking = 330;
constexpr std::int32_t kTextPageFirst = 97;
constexpr std::int32_t kTextPageOfContract = 96;
constexpr std::int32_t kDayPeriod = 8;
constexpr std::int32_t kLowerPanels = 0x30;
constexpr std::int32_t kPeriodAndIndicator = 0x00FF00FF;  // param bytes 0 and 2

// The markets of the digit shortcuts 1..6 and of the rankings 61..66 and 81..86.
constexpr std::uint8_t kShortcutMarkets[] = {0x11, 0x12, 0x21, 0x22, 0x13, 0x23};
// Ranking sub-kinds End steps through; Home goes the other way.
constexpr std::uint8_t kRankingCycle[] = {0x40, 0x41, 0x42, 0x43, 0x48, 0x49, 0x4A};

bool IsIndexKind(std::int32_t kind) { return kind >= kIndexFirst && kind <= kIndexLast; }
// The index pages with a minute chart of their own: not the six-chart pages 24 and 33, not 34.
bool IsChartIndexKind(std::int32_t kind) { return (kind >= 16 && kind <= 23) || (kind >= 25 && kind <= 32); }

// Market and code name a contract only together, so they are copied as a pair. The code is a fixed
// field and is copied whole, with no terminator assumed.
void CopyKey(PAGEPARAM& to, const PAGEPARAM& from) {
    to.market = from.market;
    std::memcpy(to.code, from.code, sizeof to.code);
}

void SetKey(PAGEPARAM& to, const CODEINFO& info) {
    to.market = info.market;
    std::memcpy(to.code, info.code, sizeof to.code);
}

// A code of six characters fills the field without a terminator, so the length comes from the
// array. "600000" stays whole, while "AB" padded with spaces or zero bytes gives "AB".
std::string CodeText(const char (&code)[6]) {
    std::string text(code, sizeof code);
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

EntryOutcome Show(const PAGEPARAM& param) { return EntryOutcome{EntryOutcome::kShow, param, {}}; }

EntryOutcome Shown(PAGEPARAM param, std::int32_t kind, std::int32_t pageParam) {
    param.kind = kind;
    param.param = pageParam;
    return Show(param);
}

// The outcome's descriptor carries the contract key alone; kind and param keep their defaults.
EntryOutcome HandToPage(const CODEINFO& info) {
    EntryOutcome outcome{EntryOutcome::kHandToPage, {}, {}};
    SetKey(outcome.param, info);
    return outcome;
}

// The current descriptor as an index page of `kind` with that index's key;
// nothing when the per-market table has no such index.
EntryOutcome IndexPage(const EntryContext& context, const CContractTables& tables, std::int32_t kind) {
    const CODEINFO* index = tables.FindIndexRecord(kind);
    if (!index) return {};
    PAGEPARAM param = context.current;
    param.kind = kind;
    SetKey(param, *index);
    return Show(param);
}

// The first contract of the whole table the text names as a code, a
// pinyin abbreviation or a name, in that order.
const CODEINFO* LookUpContract(std::string_view text, const CContractTables& tables) {
    for (int mode : {1, 3, 2}) {
        // The first mode with a hit ends the search, so a text that is one contract's code and
        // another's name gives the first.
        const int i = tables.FindCode(text, 0, mode, true);
        if (i != CContractTables::kNotFound) return &tables.Contracts()[std::size_t(i)];
    }
    return nullptr;
}

// The contract a mode 2 or 3 entry holds by index, or null for an index
// outside the table (a stale entry must not read past it).
const CODEINFO* ContractAt(std::string_view entry, const CContractTables& tables) {
    std::int32_t index = -1;
    if (entry.size() < sizeof index) return nullptr;
    // The index is the raw bytes ChooseLine packed. They are copied out because a string's buffer
    // cannot simply be read as an integer.
    std::memcpy(&index, entry.data(), sizeof index);
    if (index < 0 || std::size_t(index) >= tables.Contracts().size()) return nullptr;
    return &tables.Contracts()[std::size_t(index)];
}

// Replaces the low byte of param by its neighbour in kRankingCycle and keeps the rest. 0x140 goes
// forward to 0x141 and back to 0x14A, which is kComprehensiveRanking. The table is needed because
// the values jump from 0x43 to 0x48. A low byte outside the table gives -1.
std::int32_t CycleRanking(std::int32_t param, bool forward) {
    const std::uint8_t sub = std::uint8_t(param & 0xFF);
    const auto* it = std::find(std::begin(kRankingCycle), std::end(kRankingCycle), sub);
    if (it == std::end(kRankingCycle)) return -1;
    const std::size_t n = std::size(kRankingCycle);
    const std::size_t i = std::size_t(it - std::begin(kRankingCycle));
    // n is added before 1 is taken off because the index is unsigned: from 0 the way back is (0 +
    // 7 - 1) % 7 = 6.
    const std::size_t next = forward ? (i + 1) % n : (i + n - 1) % n;
    return (param & ~0xFF) | kRankingCycle[next];
}

EntryOutcome HomeOrEnd(bool end, const EntryContext& context, const CContractTables& tables) {
    const std::int32_t kind = context.active.kind;
    if (IsIndexKind(kind)) {
        // The index pages form a ring: End on 34 leads to 16, Home on 16 to 34.
        std::int32_t next = kind + (end ? 1 : -1);
        if (next > kIndexLast) next = kIndexFirst;
        if (next < kIndexFirst) next = kIndexLast;
        return IndexPage(context, tables, next);
    }
    if (kind == kRanking) {
        const std::int32_t param = CycleRanking(context.active.param, end);
        if (param < 0) return {};
        // Starts from the active descriptor, so the ranking keeps its market and only the sub-kind
        // changes.
        PAGEPARAM ranking = context.active;
        ranking.param = param;
        return Show(ranking);
    }
    return {};
}

// F1 and F2: another page of the active page's contract.
EntryOutcome SameContract(const EntryContext& context, std::int32_t kind) {
    PAGEPARAM param = context.current;
    param.kind = kind;
    // The current descriptor may name another contract than the page the key was pressed on, so
    // the key comes from the active one.
    CopyKey(param, context.active);
    return Show(param);
}

EntryOutcome F1(const EntryContext& context) {
    const std::int32_t kind = context.active.kind;
    // The index pages without a minute chart, 24, 33 and 34, are left out here, while F2 accepts
    // them.
    if (IsChartIndexKind(kind) || kind == kFiveMinuteDeals) return SameContract(context, kMinuteDeals);
    if (kind == kIntraday || kind == kPriceDistribution) return SameContract(context, kTickDeals);
    if (kind == kBigKLine) return SameContract(context, kBigKLineDeals);
    if (kind == kKLine) return SameContract(context, kKLineDeals);
    return {};
}

EntryOutcome F2(const EntryContext& context) {
    const std::int32_t kind = context.active.kind;
    if (IsIndexKind(kind) || kind == kMinuteDeals) return SameContract(context, kFiveMinuteDeals);
    if (kind == kIntraday || kind == kTickDeals) return SameContract(context, kPriceDistribution);
    if (kind == kBigKLine) return SameContract(context, kBigKLineDeals);
    if (kind == kKLine) return SameContract(context, kKLineDeals);
    return {};
}

// F5: between the minute chart and the K-line of the same contract.
EntryOutcome F5(const EntryContext& context, const CContractTables& tables) {
    const PAGEPARAM& active = context.active;
    PAGEPARAM param = context.current;
    CopyKey(param, active);
    const std::int32_t kept = active.param & ~kPeriodAndIndicator;
    const std::int32_t toKLine = kept | kDayPeriod | (CKeyboardEntry::kMacdIndicator << 16);
    const std::int32_t toMinutes = kept | kLowerPanels;
    if (IsChartIndexKind(active.kind)) return Shown(param, kBigKLine, toKLine);
    switch (active.kind) {
        case kIntraday: return Shown(param, kKLine, toKLine);
        case kFuturesTick: return Shown(param, kFuturesKLine, toKLine);
        case kKLine: return Shown(param, kIntraday, toMinutes);
        case kFuturesKLine: return Shown(param, kFuturesTick, toMinutes);
        case kBigKLine: {
            // The big K-line is reached from several index pages, so the way back is looked up by
            // code; 0 means there is no page for it. The lower panel bits are not set on this way.
            const int kind = tables.PageKindForCode(CodeText(active.code), false, context.period);
            if (kind == 0) return {};
            return Shown(param, kind, kept);
        }
        default: return {};
    }
}

// F7: the same index page of the other exchange.
EntryOutcome F7(const EntryContext& context, const CContractTables& tables) {
    const std::int32_t kind = context.active.kind;
    // 18 becomes 27 and 27 becomes 18; 34 matches neither range.
    if (kind >= 16 && kind <= 24) return IndexPage(context, tables, kind + 9);
    if (kind >= 25 && kind <= 33) return IndexPage(context, tables, kind - 9);
    return {};
}

EntryOutcome F10(const EntryContext& context) {
    const std::int32_t kind = context.active.kind;
    // Covers 96 to 100, the intraday and K-line pages with their companions. Index, big K-line and
    // futures pages give an empty outcome.
    if (kind < kIntraday || kind > kKLineDeals) return {};
    PAGEPARAM param = context.current;
    CopyKey(param, context.active);
    return Shown(param, kTextPage, kTextPageOfContract);
}

bool StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// The futures list line "code<TAB>short name" names its contract by both:
// codes alone may repeat across exchanges, and a name alone may too.
int ContractOfLine(const std::string& first, const std::string& second, const CContractTables& tables) {
    if (first.empty()) return CContractTables::kNotFound;
    const auto& records = tables.ContractRecords();
    const auto& contracts = tables.Contracts();
    // Both tables are read at the same position, as two halves of one contract, so the shorter one
    // bounds the loop.
    const std::size_t n = std::min(records.size(), contracts.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The first column may hold the code or the abbreviation. A row that fits here but has
        // another short name is passed over and the search goes on.
        if (CodeText(contracts[i].code) != first && contracts[i].abbreviation != first) continue;
        std::string name(records[i].shortName, sizeof records[i].shortName);
        name = name.substr(0, name.find('\0'));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name == second) return int(i);
    }
    return CContractTables::kNotFound;
}

}  // namespace

// ---- the entry ----

bool CKeyboardEntry::Append(unsigned char c) {
    // The second byte of a two-byte character is taken without a length check, because its first
    // byte was accepted only with room for both.
    if (inCharacter_) {
        inCharacter_ = false;
        text_.push_back(char(c));
        return true;
    }
    // The second byte of a refused character has to go too. GBK second bytes can fall in the ASCII
    // range, so it would otherwise enter the text as a letter of its own.
    if (dropTrail_) {
        dropTrail_ = false;
        return false;
    }
    const std::size_t need = IsLeadByte(c) ? 2 : 1;
    // With one byte of room left a two-byte character is refused whole, while a single-byte one
    // still fits.
    if (text_.size() + need > kMaxBytes) {
        dropTrail_ = need == 2;
        return false;
    }
    text_.push_back(char(c));
    inCharacter_ = need == 2;
    return true;
}

bool CKeyboardEntry::DropLast() {
    if (text_.empty()) return false;
    // Relies on CutGbk ending at a whole character: two characters of two bytes each, cut to three
    // bytes, must leave two bytes and no lone first half. The flags are reset because a half-typed
    // character may have been the part removed.
    text_ = CutGbk(text_, text_.size() - 1);
    inCharacter_ = dropTrail_ = false;
    return true;
}

void CKeyboardEntry::Clear() {
    text_.clear();
    inCharacter_ = dropTrail_ = false;
}

void CKeyboardEntry::SetText(const std::string& text, int mode) {
    mode_ = mode;
    inCharacter_ = dropTrail_ = false;
    // From kModeIndex on the text is packed binary. Cutting it as GBK or trimming spaces could
    // change the index, so it is stored as it comes.
    if (mode >= kModeIndex) {
        text_ = text;
        return;
    }
    text_ = CutGbk(text, kMaxBytes);
    while (!text_.empty() && text_.back() == ' ') text_.pop_back();
}

void CKeyboardEntry::SetStockMode(bool on) {
    stockMode_ = on ? 1 : 0;
    // The list kind follows the mode, because Enter chooses between stock and futures reading by
    // listKind_ and not by stockMode_.
    listKind_ = on ? kListStocks : kListFutures;
}

void CKeyboardEntry::SetPeriod(int period) { period_ = std::clamp(period, 0, kMaxPeriod); }

// ---- decisions ----

int keyentry::LeadingNumber(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The length decides the reading: empty takes the chooser's selection, one character is a market
// shortcut, two are a page number, and only longer texts are looked up as contracts. A single
// Chinese character is two bytes in GBK and so is not looked up.
EntryOutcome keyentry::StockEntry(std::string_view entry, const EntryContext& context, const CContractTables& tables) {
    if (entry.empty()) return context.active.kind == kChooser ? ChooserChoice(context) : EntryOutcome{};
    PAGEPARAM param = context.current;
    if (entry.size() == 1) {
        const int n = entry[0] - '0';
        // A character that is no digit also falls outside 1 to 6 here. "3" takes the third market,
        // 0x21.
        if (n < 1 || n > 6) return {};
        param.market = kShortcutMarkets[n - 1];
        return Shown(param, kStockReport, kBoardByIndex);
    }
    if (entry.size() == 2) {
        const int n = LeadingNumber(entry);
        // The virtual key codes of the function keys are consecutive, so "05" acts as F5 and "10"
        // as F10. 08 and 09 have no meaning here.
        if ((n >= 1 && n <= 7) || n == 10) return CKeyboardEntry::Key(VK_F1 + UINT(n - 1), context, tables);
        if (n >= 51 && n <= 58) {
            param.market = std::uint8_t(n - 50);
            return Shown(param, kStockReport, kBlockByIndex);
        }
        if (n >= 61 && n <= 66) {
            // 63 gives index 2, market 0x21. 81 to 86 use the same markets with another ranking
            // param.
            param.market = kShortcutMarkets[n - 61];
            return Shown(param, kRanking, kRankingParam);
        }
        if (n >= 71 && n <= 76) return Shown(param, kTextPage, kTextPageFirst + (n - 71));
        if (n >= 81 && n <= 86) {
            param.market = kShortcutMarkets[n - 81];
            return Shown(param, kRanking, kComprehensiveRanking);
        }
        return {};
    }
    const CODEINFO* found = LookUpContract(entry, tables);
    if (!found) return {};
    // A market with its low four bits zero counts as an index: 0x10 would, 0x11 does not.
    const bool index = (found->market & 0x0F) == 0;
    const PAGEPARAM& active = context.active;
    SetKey(param, *found);
    // A contract that suits the active page is handed to it. Otherwise the two K-line kinds change
    // places, the big one for indexes and the other for the rest, and the active param goes along
    // so that period and indicator survive.
    switch (active.kind) {
        case kBigKLine:
            if (index) return HandToPage(*found);
            return Shown(param, kKLine, active.param);
        case kKLine:
            if (!index) return HandToPage(*found);
            return Shown(param, kBigKLine, active.param);
        case kIntraday:
            if (!index) return HandToPage(*found);
            // An index does not stay on the intraday page; it gets the page kind its code calls
            // for.
            [[fallthrough]];
        default: {
            const int kind = tables.PageKindForCode(CodeText(found->code), false, context.period);
            if (kind == 0) return {};
            return Shown(param, kind, kind == kIntraday ? kAllOfMarket + kLowerPanels : kAllOfMarket);
        }
    }
}

// Applies the chooser's selection to the page described by context.current. A K-line page may need
// several rounds: first the indicator, then perhaps a block, then the contract. Until a contract
// is known the outcome asks for the chooser again and carries the half-filled descriptor along.
EntryOutcome keyentry::ChooserChoice(const EntryContext& context) {
    PAGEPARAM chooser = context.active;
    chooser.market = context.chosen.market;
    std::memcpy(chooser.code, context.chosen.code, sizeof chooser.code);
    const std::int32_t listKind = chooser.param & 0xFF00;
    PAGEPARAM current = context.current;
    switch (current.kind) {
        case kBigKLine:
        case kKLine:
            // In the indicator list chosen.market holds the indicator number, which goes into byte
            // 2 of the param: 0x308 with number 5 becomes 0x50308.
            if (listKind == kIndicatorList) {
                // The indicator is chosen; the contract's list comes next.
                current.param = (current.param & 0x0000FFFF) | std::int32_t(std::uint32_t(context.chosen.market) << 16);
                std::int32_t next = current.param & 0xFFFF;
                const std::int32_t rows = current.param & 0xFF00;
                // For these two lists the next chooser shows contracts at once, so 0x308 becomes
                // 0x8308.
                if (rows == kOwnList || rows == kAllContracts) next |= kChooserContracts;
                EntryOutcome outcome{EntryOutcome::kShowChooser, current, {}};
                outcome.chooser.kind = kChooser;
                outcome.chooser.param = next;
                return outcome;
            }
            [[fallthrough]];
        case kIntraday: {
            // A block entry with market 0, or a choice without a code, is no contract yet. The
            // chooser opens again on what was chosen, now listing contracts.
            const bool noContract = listKind == kBlockList && context.chosen.market == 0;
            const bool noCode = context.chosen.code[0] == '\0';
            if (noContract || noCode) {
                chooser.param |= kChooserContracts;
                return EntryOutcome{EntryOutcome::kShowChooser, current, chooser};
            }
            CopyKey(current, chooser);
            return Show(current);
        }
        // These pages take the chosen key as it is, even with an empty code.
        case kStockReport:
        case kStockReport + 1:
        case kStockReport + 2:
        case kStockReport + 3:
        case kStockReport + 4:
        case kMultiStock:
        case kRanking:
            CopyKey(current, chooser);
            return Show(current);
        default: return {};
    }
}

EntryOutcome keyentry::FuturesEntry(std::string_view entry, const EntryContext& context, const CContractTables& tables) {
    if (entry.empty()) return context.active.kind == kChooser ? ChooserChoice(context) : EntryOutcome{};
    PAGEPARAM param = context.current;
    // Longer texts are looked up as contracts. One or two characters are tried as an exchange
    // first and then as a layout, so an exchange wins when both fit.
    if (entry.size() > 2) {
        const CODEINFO* found = LookUpContract(entry, tables);
        // Not a contract: the layout the current descriptor already names.
        if (!found) return Shown(param, kFuturesBoard, kLayoutByIndex);
        SetKey(param, *found);
        const std::int32_t kind = context.active.kind;
        if (kind == kFuturesKLine || kind == kFuturesTick) return Shown(param, kind, context.active.param);
        if (context.period != 0) return Shown(param, kFuturesKLine, kAllOfMarket & ~0xFF00);
        return Shown(param, kFuturesTick, kAllOfMarket + kLowerPanels);
    }
    for (const EXCHANGEINFO& exchange : tables.Exchanges()) {
        // The short code must match in full: "A" does not find an exchange whose code is "AB".
        const bool same = exchange.shortCode[0] == entry[0] &&
                          (entry.size() == 2 ? exchange.shortCode[1] == entry[1] : exchange.shortCode[1] == '\0');
        if (!same) continue;
        param.market = exchange.market;
        // The exchange's parameter goes into the top byte, so 2 gives 0x02008100. The shift is
        // done unsigned so that large values do not run into the sign bit.
        return Shown(param, kFuturesBoard, kBoardByIndex | std::int32_t(std::uint32_t(exchange.parameter) << 24));
    }
    const auto& layouts = tables.LayoutValues();
    for (std::size_t n = 0; n < layouts.size(); ++n) {
        // The beginning is enough here, so the first layout that starts with the entry is taken.
        if (layouts[n].compare(0, entry.size(), entry) != 0) continue;
        const std::int32_t layout = std::int32_t(n);
        // For kLayoutByIndex the code field holds the layout's position as a binary integer in its
        // first four bytes, not text.
        std::memcpy(param.code, &layout, sizeof layout);
        return Shown(param, kFuturesBoard, kLayoutByIndex);
    }
    return {};
}

EntryOutcome CKeyboardEntry::Enter(const EntryContext& context, const CContractTables& tables) const {
    switch (mode_) {
        case kModeIndex: {
            const CODEINFO* contract = ContractAt(text_, tables);
            if (!contract) return {};
            PAGEPARAM param = context.current;
            SetKey(param, *contract);
            // The entry's period setting decides between K-line and tick page. The K-line keeps
            // the current param except for its list kind.
            if (context.period != 0) return Shown(param, kFuturesKLine, param.param & ~0xFF00);
            return Shown(param, kFuturesTick, 3);
        }
        case kModeKLine: {
            const CODEINFO* contract = ContractAt(text_, tables);
            // This mode needs a fifth byte after the index, the list kind; an entry without it is
            // refused.
            if (!contract || text_.size() <= sizeof(std::int32_t)) return {};
            PAGEPARAM param = context.current;
            SetKey(param, *contract);
            // Read as unsigned, since a byte above 0x7F could otherwise turn negative and spoil
            // the upper bits of the param.
            const std::int32_t listKind = std::uint8_t(text_[sizeof(std::int32_t)]);
            // Only the top byte of the current param survives. List kind 3 gives 0x010308 below
            // it: indicator 1, list 3, day period 8.
            return Shown(param, kFuturesKLine, (param.param & ~0x00FFFFFF) | kDayPeriod | (listKind << 8) | (1 << 16));
        }
        // Read as a stock entry whatever list is in use; only the remaining mode looks at
        // listKind_.
        case kModeCode: return keyentry::StockEntry(text_, context, tables);
        default:
            return listKind_ == kListStocks ? keyentry::StockEntry(text_, context, tables)
                                            : keyentry::FuturesEntry(text_, context, tables);
    }
}

// Serves the real function keys and also the two-digit entries StockEntry maps onto them. It works
// from the context alone, without the text typed so far.
EntryOutcome CKeyboardEntry::Key(UINT vk, const EntryContext& context, const CContractTables& tables) {
    const std::int32_t kind = context.active.kind;
    switch (vk) {
        case VK_HOME: return HomeOrEnd(false, context, tables);
        case VK_END: return HomeOrEnd(true, context, tables);
        case VK_F1: return F1(context);
        case VK_F2: return F2(context);
        case VK_F3: return kind == kNoPage ? EntryOutcome{} : IndexPage(context, tables, kLeadShanghai);
        case VK_F4: return kind == kNoPage ? EntryOutcome{} : IndexPage(context, tables, kLeadShenzhen);
        case VK_F5: return F5(context, tables);
        case VK_F6: return kind == kNoPage ? EntryOutcome{} : Shown(context.current, kStockReport, kOwnList);
        case VK_F7: return F7(context, tables);
        // The outcome only asks for the switch; the caller has to make it.
        case VK_F9: return EntryOutcome{EntryOutcome::kToggleStockMode, {}, {}};
        case VK_F10: return F10(context);
        default: return {};
    }
}

// Turns a line of the code list into the text and mode for SetText. A stock line becomes a code to
// be read as if typed. A futures line becomes a packed index, since its code alone might fit
// several contracts. A line that matches no contract falls back to its first column.
CodeListChoice CKeyboardEntry::ChooseLine(const std::string& line, int listKind, bool stockMode,
                                          const CContractTables& tables) {
    const std::size_t tab = line.find('\t');
    const std::string first = line.substr(0, tab);
    // A line without a tab is all first column, and the second is empty.
    const std::string second = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    int found = CContractTables::kNotFound;
    if (listKind == kListStocks) {
        // A first column starting with a digit is searched as a code; otherwise the second column
        // is searched as a name.
        found = StartsWithDigit(first) ? tables.FindCode(first, 0, 1, true) : tables.FindCode(second, 0, 2, true);
        if (found != CContractTables::kNotFound)
            return CodeListChoice{CodeText(tables.Contracts()[std::size_t(found)].code), kModeTyped};
        return CodeListChoice{first, kModeTyped};
    }
    if (StartsWithDigit(first) && stockMode) found = tables.FindCode(first, 0, 1, true);
    // Runs also when the code search above found nothing, and asks for both columns to match.
    if (found == CContractTables::kNotFound) found = ContractOfLine(first, second, tables);
    if (found == CContractTables::kNotFound && !StartsWithDigit(first)) {
        // Exchanges and layouts are no contracts: their lines fall through to the typed entry.
        const std::string name(second);
        if (!name.empty()) found = tables.FindCode(name, 0, 2, true);
    }
    if (found == CContractTables::kNotFound) return CodeListChoice{first, kModeTyped};
    // Packs the index in the machine's own byte order, the form ContractAt reads back. kModeIndex
    // must go with it, or the bytes would be read as typed text.
    std::string entry(sizeof(std::int32_t), '\0');
    const std::int32_t index = found;
    std::memcpy(entry.data(), &index, sizeof index);
    return CodeListChoice{entry, kModeIndex};
}

bool CKeyboardEntry::EnterGoesToPage(std::int32_t activeKind) {
    // The three plain K-line kinds and the chooser; the K-line pages with deals, 39 and 100, are
    // not among them.
    return activeKind == kBigKLine || activeKind == kKLine || activeKind == kChooser || activeKind == kFuturesKLine;
}
