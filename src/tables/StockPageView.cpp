/*
 * Builds a page around one list and turns the highlighted item into chosenKey when Enter arrives.
 * OnInitialUpdate decodes the page parameter into a source, either the frame's code table or a
 * profile section, and ChooseItem decodes the same bits again, so the two must agree on what each
 * value means. For lists made from code records, listedKeys_ runs parallel to the item names and
 * leads from an index back to its record.
 */
#include "tables/StockPageView.h"

#include <algorithm>
#include <cstring>

#include "analysis/IndicatorNames.h"
#include "draw/DrawList.h"
#include "frame/MainFrame.h"
#include "platform/Codec.h"
#include "platform/Messages.h"
#include "resource/ProfileHelpers.h"
#include "resource/SysControl.h"
#include "tables/ScrollKeys.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CStockPageView, CBasePageView)

namespace {

constexpr std::int32_t kChooserKind = 288;
// 0x8100 has the contracts bit set, and (0x8100 >> 8) & 0x7F is 1, the market board, so a page
// given no other parameter lists the board of kDefaultMarket.
constexpr std::int32_t kDefaultParam = 0x8100;
constexpr std::uint8_t kDefaultMarket = 0x11;
constexpr std::uint16_t kMultipleStyle = CDrawList::kMul;
constexpr std::uint16_t kSingleStyle = CDrawList::kCen | CDrawList::kVce | CDrawList::kRhf;
constexpr int kAsManyAsFit = -1;
constexpr int kIndicatorRows = 12;
// ChooseItem clears six code bytes first, so copying at most five leaves a zero behind the section
// name.
constexpr std::size_t kBlockSectionBytes = 5;
constexpr int kPageFont = 1, kPageColor = 72;
constexpr int kByName = 2;

struct ListLook {
    const char* title;
    int columns;
    int rows;
    int font;
    int color;
    std::uint16_t style;
};

constexpr ListLook kContractLook{"选择股票", 8, kAsManyAsFit, 3, 2, CDrawList::kInv};
constexpr ListLook kCategoryLook{"选择类型", 4, kAsManyAsFit, 2, 80, 0};
constexpr ListLook kIndicatorLook{"技术分析", 2, kIndicatorRows, 2, 80, CDrawList::kCur | CDrawList::kCol};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// The field may be filled to its last byte without a zero, so it is read by its size, then cut at
// the first zero and stripped of trailing spaces.
std::string NameOf(const CODEINFO& info) {
    std::string name(info.name, sizeof info.name);
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string CodeFieldText(const PAGEPARAM& param) {
    std::string text(param.code, sizeof param.code);
    return text.substr(0, text.find('\0'));
}

void SetKey(CONTRACTKEY& key, const CODEINFO& info) {
    key.market = info.market;
    std::memcpy(key.code, info.code, sizeof key.code);
}

}  // namespace

CStockPageView::CStockPageView() {
    pageParam_.kind = kChooserKind;
    pageParam_.param = kDefaultParam;
    pageParam_.market = kDefaultMarket;
}

void CStockPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    const std::int32_t p = ListParam();
    // The selection bit says how the list selects, not what it lists.
    const std::int32_t listed = p & ~kMultipleSelection;
    std::vector<std::string> names;
    ListLook look = kCategoryLook;
    if (p & kContracts) {
        look = kContractLook;
        names = BuildContractList((p >> 8) & 0x7F);
    } else {
        const std::int32_t category = listed & 0xFF00;
        // Stays null for a category with no section, such as 0x0300, and the list is then empty.
        // What is left from 0x0500 up, such as 0x0600, lists indicators.
        const char* section = nullptr;
        if (category == kMarkets) section = "Stock";
        else if (category == kBlocks) section = "Block";
        else if (category == kIndexes) section = "Index";
        else if (listed >= 0x0500) {
            section = "技术指标";
            look = kIndicatorLook;
        }
        // The keys become the items. ChooseItem later reads the value behind the picked key, or
        // for an index looks the key up as a contract name.
        if (section) GetProfileSectionKeys(section, names);
    }
    titleText_ = look.title;
    titleFont_ = SysFont(kPageFont);
    titleColor_ = SysColor(kPageColor);
    const std::uint16_t style = std::uint16_t(((p & kMultipleSelection) ? kMultipleStyle : kSingleStyle) | look.style);
    list_ = new CDrawList(GetLogicalClientRect(), look.columns, look.rows, SysFont(look.font), SysColor(look.color),
                          style);
    AddObject(list_);
    list_->SetItems(names, this);
}

std::vector<std::string> CStockPageView::BuildContractList(int list) {
    std::vector<std::string> names;
    // Lists 2 and 3 add no keys, so old ones must go: ChooseContract searches by name just when
    // the index finds no key here.
    listedKeys_.clear();
    const CMainFrame* frame = Frame();
    switch (list) {
        case kMarketBoard:
            if (frame) {
                const int first = frame->GetBoardFirstIndex(pageParam_.market);
                const int count = frame->GetBoardCodeCount(pageParam_.market);
                // Tested before the casts, since a negative index would become a huge unsigned
                // one.
                if (first >= 0 && count > 0) AppendRecords(names, std::size_t(first), std::size_t(count), false);
            }
            break;
        case kAllContracts:
            if (frame) AppendRecords(names, 0, frame->Tables().MarketCodes().size(), true);
            break;
        case kBlockMembers: GetProfileSectionKeys(CodeFieldText(pageParam_), names); break;
        case kOwnList: GetProfileSectionKeys("自选股", names); break;
        default: break;
    }
    return names;
}

// Needs a main frame, which the caller has checked. The range is cut at the table's end: first 95
// and count 10 in a table of 100 give records 95 to 99.
void CStockPageView::AppendRecords(std::vector<std::string>& names, std::size_t first, std::size_t count,
                                   bool boardsOnly) {
    const auto& codes = Frame()->Tables().MarketCodes();
    for (std::size_t i = first; i < first + count && i < codes.size(); ++i) {
        // Leaves out markets whose low nibble is 0, such as 0x10, and keeps 0x11. Skipping before
        // both pushes keeps names[i] and listedKeys_[i] on the same record.
        if (boardsOnly && (codes[i].market & 0x0F) == 0) continue;
        names.push_back(NameOf(codes[i]));
        CONTRACTKEY key;
        SetKey(key, codes[i]);
        listedKeys_.push_back(key);
    }
}

// Returns true only when the name finds no record. An index of -1, which ChooseItem passes for the
// index category, skips the stored keys and forces the search by name.
bool CStockPageView::ChooseContract(int index, const std::string& name) {
    if (index >= 0 && std::size_t(index) < listedKeys_.size()) {
        chosenKey = listedKeys_[std::size_t(index)];
        return false;
    }
    const CMainFrame* frame = Frame();
    const CODEINFO* found = frame ? frame->FindCodeRecord(name, 0, kByName) : nullptr;
    if (!found) return true;
    SetKey(chosenKey, *found);
    return false;
}

bool CStockPageView::ChooseItem() {
    const CMainFrame* frame = Frame();
    // While the frame's entry holds text, Enter is left to the frame and chosenKey keeps its
    // value.
    if (frame && !frame->EntryText().empty()) return false;
    if (!list_) return false;
    const int index = list_->GetCurrentIndex();
    std::string name;
    list_->GetItemText(index, name);
    if (index < 0 || name.empty()) return false;
    const std::int32_t p = ListParam() & ~kMultipleSelection;
    if (p & kContracts) return ChooseContract(index, name);
    // Wipes the previous choice, so a market or indicator pick leaves the code bytes zero and a
    // block pick leaves the market zero.
    chosenKey = CONTRACTKEY{0, {0, 0, 0, 0, 0, 0}};
    const std::int32_t category = p & 0xFF00;
    if (category == kIndexes) return ChooseContract(-1, name);
    if (category == kMarkets) {
        int market = 0;
        ReadProfileInt("Stock", name, market);
        chosenKey.market = std::uint8_t(market);
    } else if (category == kBlocks) {
        std::string section;
        ReadProfileString("Block", name, section);
        const std::string cut = CutGbk(section, kBlockSectionBytes);
        std::memcpy(chosenKey.code, cut.data(), std::min(cut.size(), kBlockSectionBytes));
    } else if (p >= 0x0500) {
        std::string value;
        ReadProfileString("技术指标", name, value);
        const int indicator = GetIndicatorIndex(value);
        if (indicator < 0) return true;
        // For an indicator the market byte carries the indicator's index.
        chosenKey.market = std::uint8_t(indicator);
    }
    return false;
}

bool CStockPageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    if (vk == VK_RETURN) return ChooseItem();
    // Keys without scroll codes return false and so stay unhandled.
    const std::optional<ScrollCodes> codes = ScrollCodesForKey(vk);
    if (!codes) return false;
    OnScroll(codes->horizontal, codes->vertical);
    return true;
}

// The list's Alt+C clears a multiple selection.
void CStockPageView::OnSysKeyDown(UINT vk, UINT repeat, UINT flags) {
    if ((vk == 'C' || vk == 'c') && OnKeyCommand(vk, repeat, flags)) return;
    CBasePageView::OnSysKeyDown(vk, repeat, flags);
}

bool CStockPageView::OnScrollCommand(UINT code, UINT pos, Wnd* bar) {
    View::OnVScroll(code, pos, bar);
    return true;
}

// A new scroll size (the list's) sets the scroll range; a new client size
// refits the list to it.
void CStockPageView::OnPageSize(int width, int height, bool resized) {
    if (!resized) {
        SetScrollSizes(MM_TEXT, Size{width, height});
        return;
    }
    for (CDrawObj* object : objects_) object->SetSize(Size{width, height}, this);
}
