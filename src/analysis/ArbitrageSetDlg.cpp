/*
 * Lets the user choose two contracts, a formula and a period, and stores the choice for the ratio
 * and spread chart. RunArbitrageSetup opens the dialog, OnInitDialog fills its controls, and OnOK
 * turns them into the shared ARBITRAGEPARAM once the checks have passed. The names and values read
 * from the profile are parallel lists: Resolve finds a typed name in the first and takes the
 * market and code from the same place in the second.
 */
#include "analysis/ArbitrageSetDlg.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "analysis/ContractLookup.h"
#include "analysis/QhTechCompView.h"
#include "frame/MainFrame.h"
#include "platform/Controls.h"
#include "platform/DataExchange.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "resource/ProfileHelpers.h"
#include "session/ContractTables.h"

using namespace platform;

namespace {

constexpr UINT kCodeA = 1029, kCodeB = 1030, kRelativeA = 1031, kRelativeB = 1032, kMonthA = 1033, kMonthB = 1034;
// The five ids of a side are consecutive: the template adds 0 to 4 to the first, and
// GetValueChoice subtracts it again.
constexpr UINT kValueA = 1136, kValueB = 1141;  // five radios each, "开盘" to "特定"
constexpr UINT kRatio = 1146, kSpread = 1147, kShowKLines = 1158;
constexpr UINT kPeriodFirst = 1148, kPeriodLast = 1155;
constexpr UINT kSpreadFactor = 1159, kSpreadAddend = 1160, kRatioFactor = 1162;

Rect R(int x, int y, int cx, int cy) { return Rect{x, y, x + cx, y + cy}; }
DialogItem Label(const char* text, Rect r) { return DialogItem{DialogItemKind::Static, 0xFFFF, text, r, SS_LEFT, {}}; }
DialogItem Combo(UINT id, Rect r) { return DialogItem{DialogItemKind::ComboBox, id, "", r, CBS_DROPDOWN | WS_VSCROLL, {}}; }
DialogItem Radio(UINT id, const char* text, Rect r, bool disabled = false) {
    DialogItem item{DialogItemKind::Button, id, text, r, BS_AUTORADIOBUTTON, {}};
    item.disabled = disabled;
    return item;
}
DialogItem Group(const char* text, Rect r) { return DialogItem{DialogItemKind::Button, 0xFFFF, text, r, BS_GROUPBOX, {}}; }
DialogItem EditBox(UINT id, Rect r) { return DialogItem{DialogItemKind::Edit, id, "", r, ES_AUTOHSCROLL | WS_BORDER, {}}; }
DialogItem Hidden(DialogItem item) {
    item.hidden = true;
    return item;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

void RegisterArbitrageDialogTemplate() {
    // Each dialog constructed calls this, so a template already registered is left alone.
    if (FindDialogTemplate(CArbitrageSetDlg::kTemplateId)) return;
    // Each radio group's buttons follow one another: that is what makes them one group.
    std::vector<DialogItem> items = {
        Group("选择比较品种", R(7, 4, 306, 58)),
        Label("品种代码", R(24, 14, 60, 9)), Label("相对月", R(90, 14, 30, 9)), Label("期货ymm", R(126, 14, 34, 9)),
        Label("开盘", R(166, 14, 22, 9)), Label("最高", R(190, 14, 22, 9)), Label("最低", R(214, 14, 22, 9)),
        Label("收盘", R(238, 14, 22, 9)), Label("特定", R(262, 14, 22, 9)),
        Label("甲", R(12, 27, 10, 9)), Label("乙", R(12, 44, 10, 9)),
    };
    const struct {
        UINT code, relative, month, value;
        int y;
    } sides[] = {{kCodeA, kRelativeA, kMonthA, kValueA, 25}, {kCodeB, kRelativeB, kMonthB, kValueB, 42}};
    // The combos of 乙 come between the two runs of radios and so keep them apart as two groups.
    // The fifth radio, k = 4, is disabled; the x steps of 24 match those of the column labels.
    for (const auto& side : sides) {
        items.push_back(Combo(side.code, R(24, side.y, 60, 13)));
        items.push_back(Combo(side.relative, R(90, side.y, 32, 13)));
        items.push_back(Combo(side.month, R(126, side.y, 36, 13)));
        for (UINT k = 0; k < 5; ++k)
            items.push_back(Radio(side.value + k, "", R(172 + 24 * int(k), side.y + 1, 10, 10), k == 4));
    }
    const std::vector<DialogItem> rest = {
        Group("比较算法设置", R(7, 66, 306, 46)),
        Radio(kRatio, "比价 = 品种甲 x", R(12, 78, 70, 10)), Radio(kSpread, "差价 = 品种甲 x", R(12, 94, 70, 10)),
        EditBox(kRatioFactor, R(84, 76, 36, 12)), Label("/ 品种乙", R(124, 78, 40, 9)),
        EditBox(kSpreadFactor, R(84, 92, 36, 12)), Label("- 品种乙 +", R(124, 94, 44, 9)),
        EditBox(kSpreadAddend, R(170, 92, 36, 12)),
        DialogItem{DialogItemKind::Button, kShowKLines, "显示品种甲、品种乙K线图", R(12, 116, 150, 10), BS_AUTOCHECKBOX, {}},
        Group("选择分析周期", R(7, 130, 306, 34)),
        Radio(kPeriodFirst, "日", R(12, 142, 28, 10)), Radio(kPeriodFirst + 1, "周", R(42, 142, 28, 10)),
        Radio(kPeriodFirst + 2, "月", R(72, 142, 28, 10)),
        Radio(1151, "5分钟", R(104, 142, 36, 10), true), Radio(1152, "15分钟", R(142, 142, 38, 10), true),
        Radio(1153, "30分钟", R(182, 142, 38, 10), true), Radio(1154, "60分钟", R(222, 142, 38, 10), true),
        Radio(1155, "120分钟", R(262, 142, 44, 10), true),
        DialogItem{DialogItemKind::Button, IDOK, "确认", R(200, 170, 50, 14), BS_DEFPUSHBUTTON, {}},
        DialogItem{DialogItemKind::Button, IDCANCEL, "取消", R(256, 170, 50, 14), BS_PUSHBUTTON, {}},
        // Held by the template and read by nothing.
        Hidden(Combo(1156, R(0, 0, 10, 10))), Hidden(Combo(1028, R(0, 0, 10, 10))),
        Hidden(Label("交易所", R(0, 0, 10, 10))), Hidden(EditBox(1157, R(0, 0, 10, 10))),
        Hidden(Label("品种甲比品种乙早", R(0, 0, 10, 10))), Hidden(Label("小时", R(0, 0, 10, 10))),
    };
    items.insert(items.end(), rest.begin(), rest.end());
    RegisterDialogTemplate(DialogTemplate{CArbitrageSetDlg::kTemplateId, "跨市套利图", 320, 190, std::move(items)});
}

CArbitrageSetDlg::CArbitrageSetDlg(Wnd* parent, const CContractTables* tables)
    : Dialog(kTemplateId, parent), tables_(tables) {
    RegisterArbitrageDialogTemplate();
}

// Lists twelve months from the given one on, as the last digit of the year and two digits of the
// month. MonthList(2029, 11) starts with 911 and 912; at k = 2, (10 + 2) / 12 adds a year and the
// remainder 0 gives month 1, so the third entry is 001.
std::vector<std::string> CArbitrageSetDlg::MonthList(int year, int month) {
    std::vector<std::string> out;
    for (int k = 0; k < 12; ++k) {
        const int m = (month - 1 + k) % 12 + 1;
        const int y = year + (month - 1 + k) / 12;
        char text[8];
        std::snprintf(text, sizeof text, "%d%02d", y % 10, m);
        out.push_back(text);
    }
    return out;
}

// Reads one or two hex digits, a blank and a code: "10 ABC" gives market 0x10 and code ABC.
// Trailing blanks are dropped, a blank inside the code fails, and the outputs are written only on
// success.
bool CArbitrageSetDlg::ParseListedValue(const std::string& value, std::uint8_t* market, std::string* code) {
    const std::size_t blank = value.find(' ');
    if (blank == std::string::npos || blank == 0 || blank > 2) return false;
    unsigned byte = 0;
    for (std::size_t k = 0; k < blank; ++k) {
        if (!std::isxdigit(static_cast<unsigned char>(value[k]))) return false;
        byte = byte * 16 + unsigned(std::isdigit(static_cast<unsigned char>(value[k])) ? value[k] - '0'
                                                                                      : std::toupper(value[k]) - 'A' + 10);
    }
    std::string rest = value.substr(blank + 1);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    if (rest.empty() || rest.size() > kMaxCode || rest.find(' ') != std::string::npos) return false;
    *market = std::uint8_t(byte);
    *code = rest;
    return true;
}

// std::from_chars skips no blanks and accepts no plus sign, so both are removed first. It must
// consume the text up to its last non-blank, which refuses 1.5x; inf and nan are refused as not
// finite. On failure value keeps its old content.
bool CArbitrageSetDlg::ParseFloat(const std::string& text, float* value) {
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos) return false;
    if (text[begin] == '+') ++begin;
    float parsed = 0;
    const auto [ptr, error] = std::from_chars(text.data() + begin, text.data() + end + 1, parsed);
    if (error != std::errc() || ptr != text.data() + end + 1 || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

void CArbitrageSetDlg::DoDataExchange(DataExchange& dx) {
    DDX_CBString(dx, kCodeA, textA);
    DDX_CBString(dx, kCodeB, textB);
    DDX_CBString(dx, kMonthA, monthTextA);
    DDX_CBString(dx, kMonthB, monthTextB);
    DDX_Check(dx, kShowKLines, showKLines);
    const struct {
        UINT id;
        float* value;
    } floats[] = {{kSpreadFactor, &spreadFactor}, {kSpreadAddend, &spreadAddend}, {kRatioFactor, &ratioFactor}};
    for (const auto& f : floats) {
        Control* control = GetDlgItem(f.id);
        if (!control) continue;
        if (!dx.saveAndValidate) {
            char text[32];
            // This is the shortest text that reads back as the same float, so showing a factor and
            // reading it again does not change it.
            const auto out = std::to_chars(text, text + sizeof text, *f.value);
            control->SetText(std::string(text, out.ptr));
        } else if (!ParseFloat(control->GetText(), f.value)) {
            dx.PrepareControl(f.id);
            dx.Fail(kParseRealMessage);
        }
    }
}

bool CArbitrageSetDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    for (UINT id : {kValueA + 3, kValueB + 3, kRatio, kPeriodFirst})
        if (auto* b = Item<Button>(id)) b->SetCheck(1);
    for (UINT id : {kRelativeA, kRelativeB}) {
        auto* box = Item<ComboBox>(id);
        if (!box) continue;
        box->ResetContent();
        // The place in this list is the month OnOK stores: 否 is 0, C1 to C6 are 1 to 6.
        for (const char* m : {"否", "C1", "C2", "C3", "C4", "C5", "C6"}) box->AddString(m);
        box->SetCurSel(0);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (UINT id : {kMonthA, kMonthB}) {
        auto* box = Item<ComboBox>(id);
        if (!box) continue;
        box->ResetContent();
        for (const std::string& m : MonthList(local.tm_year + 1900, local.tm_mon + 1)) box->AddString(m);
        // An empty month leaves the code alone in Resolve, so a month is added only if the user
        // picks or types one.
        box->SetText("");
    }
    names.clear();
    values.clear();
    GetProfileSectionKeys(kSection, names);
    GetProfileSectionValues(kSection, values);
    // Resolve uses a place in names to index values, so both need one length; a value filled in
    // empty is rejected by ParseListedValue.
    values.resize(names.size());
    for (UINT id : {kCodeA, kCodeB}) {
        auto* box = Item<ComboBox>(id);
        if (!box) continue;
        box->ResetContent();
        for (const std::string& n : names) box->AddString(n);
        if (!names.empty()) box->SetCurSel(id == kCodeA ? 0 : int(names.size()) - 1);
    }
    // Reads the combo texts just set into the members; otherwise the UpdateData(false) below would
    // write older member texts over them.
    UpdateData(true);
    ratioFactor = spreadFactor = 1.0f;
    spreadAddend = 0.0f;
    showKLines = 0;
    UpdateData(false);
    return true;
}

// Turns a side's text into a contract and its position. A listed name leads through its profile
// value to a market and code; other text goes straight to FindCode. Null stands for no contract,
// and badCode is set as well when the listed value is malformed or its code is shorter than 3.
const CODEINFO* CArbitrageSetDlg::Resolve(UINT, const std::string& text, const std::string& month, int* index,
                                          bool* badCode) const {
    if (!tables_ || text.empty()) return nullptr;
    // The first listed name that begins with the text, from the second on and round to the first.
    int entry = -1;
    // With three names the order is 1, 2, 0: the first name is taken only if no other begins with
    // the text.
    for (std::size_t k = 0; k < names.size() && entry < 0; ++k) {
        const std::size_t i = (k + 1) % names.size();
        if (StartsWithNoCase(names[i], text)) entry = int(i);
    }
    if (entry < 0) {
        const int i = tables_->FindCode(text, 0, 1, true);
        if (i < 0 || std::size_t(i) >= tables_->Contracts().size()) return nullptr;
        *index = i;
        return &tables_->Contracts()[std::size_t(i)];
    }
    std::uint8_t market = 0;
    std::string code;
    if (!ParseListedValue(values[std::size_t(entry)], &market, &code) || code.size() < 3) {
        *badCode = true;
        return nullptr;
    }
    // The key is the raw market byte followed by the code. A 3-character code takes a 3-character
    // month, so ABC and 911 become ABC911; with other lengths the month is ignored.
    std::string key(1, char(market));
    key += code;
    if (code.size() == 3 && month.size() == 3) key += month;
    return FindContractByPrefix(*tables_, key, index);
}

int CArbitrageSetDlg::GetValueChoice(UINT first, UINT last) const {
    for (UINT id = first; id <= last; ++id) {
        const auto* b = Item<Button>(id);
        if (!b || !b->GetCheck()) continue;
        const UINT k = id - first;
        // Places 0 to 3 give 1 to 4 and place 4 gives 5, the numbers used by fieldA and fieldB.
        // With no button checked the result is 4, the close.
        return k < 3 ? int(k) + 1 : k == 4 ? 5 : 4;
    }
    return 4;
}

void CArbitrageSetDlg::OnOK() {
    if (!UpdateData(true)) return;
    int indexA = -1, indexB = -1;
    bool badCode = false;
    const CODEINFO* a = Resolve(kCodeA, textA, monthTextA, &indexA, &badCode);
    const CODEINFO* b = Resolve(kCodeB, textB, monthTextB, &indexB, &badCode);
    if (!a || !b || badCode) {
        MessageBox("品种代码输入有误", {}, MB_OK);
        return;
    }
    // Works on a copy, so the early return for a missing month below leaves the shared set-up as
    // it was.
    ARBITRAGEPARAM setup = TheArbitrageParam();
    setup.keyA = KeyOf(*a);
    setup.keyB = KeyOf(*b);
    setup.indexA = indexA;
    setup.indexB = indexB;
    const auto& records = tables_->ContractRecords();
    setup.flagsA = std::size_t(indexA) < records.size() ? records[std::size_t(indexA)].flags : 0;
    setup.flagsB = std::size_t(indexB) < records.size() ? records[std::size_t(indexB)].flags : 0;
    const struct {
        std::uint8_t flags;
        UINT box;
        std::uint8_t* month;
    } sides[] = {{setup.flagsA, kRelativeA, &setup.monthA}, {setup.flagsB, kRelativeB, &setup.monthB}};
    for (const auto& side : sides) {
        *side.month = 0;
        // All three bits of 0x31 must be set: '1' (0x31) passes, '0' (0x30) does not. Other
        // contracts keep month 0, whatever the box shows.
        if ((side.flags & 0x31) != 0x31) continue;
        const auto* box = Item<ComboBox>(side.box);
        const int selected = box ? box->GetCurSel() : -1;
        // Without a selected entry there is no month to store, so the dialog beeps and stays open.
        if (selected < 0) {
            Beep();
            return;
        }
        *side.month = std::uint8_t(selected);
    }
    setup.fieldA = std::uint8_t(GetValueChoice(kValueA, kValueA + 4));
    setup.fieldB = std::uint8_t(GetValueChoice(kValueB, kValueB + 4));
    setup.ratioFactor = ratioFactor;
    setup.spreadFactor = spreadFactor;
    setup.spreadAddend = spreadAddend;
    const auto* ratio = Item<Button>(kRatio);
    setup.formula = ratio && ratio->GetCheck() ? arbitrage::kRatio : arbitrage::kSpread;
    // Indexed by id minus kPeriodFirst, so the order must follow the radios: 日, 周 and 月 are 8, 9
    // and 10, and the minute periods from 5 to 120 are 3 to 7.
    static constexpr std::uint8_t kPeriods[] = {8, 9, 10, 3, 4, 5, 6, 7};
    setup.period = 8;
    for (UINT id = kPeriodFirst; id <= kPeriodLast; ++id)
        if (const auto* p = Item<Button>(id); p && p->GetCheck()) {
            setup.period = kPeriods[id - kPeriodFirst];
            break;
        }
    setup.valid = 1;
    setup.showKLines = std::uint8_t(showKLines ? 1 : 0);
    TheArbitrageParam() = setup;
    EndDialog(IDOK);
}

// Any result but IDOK leaves the set-up and the page alone. After IDOK the set-up is already
// stored, so the page kind is switched and the page shown.
void RunArbitrageSetup(CMainFrame& frame) {
    CArbitrageSetDlg dialog(&frame, &frame.Tables());
    if (dialog.DoModal() != IDOK) return;
    frame.CurrentPageParam().kind = CQhTechCompView::kPageKind;
    frame.ShowPage(nullptr);
}
