/*
 * Builds and runs the parameter dialogs, one small class per indicator over a common base that
 * does nearly all the work. A shape gives the template, defaults, minimums and number of values to
 * store; the base constructor lays the stored values over the defaults, the data exchange moves
 * them between vector and edits, and OK reads, checks, stores and closes in that order. DMA adds a
 * check across its two values, and the K-line averages dialog adds a count that decides which
 * edits show and how much is stored. Callers come in by name through the factory at the end.
 */
#include "analysis/IndicatorParamDlg.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "analysis/TechAnalysisObj.h"
#include "platform/DataExchange.h"
#include "platform/MessageBox.h"
#include "resource/IndicatorDialogTemplates.h"
#include "resource/ProfileHelpers.h"

using namespace platform;

namespace {

// Upper limit of each parameter value in every dialog here; the lower limit comes from the shape,
// value by value.
constexpr int kMaximum = 365;

// A help text: its lines joined with CR LF.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        // The break goes in only once there is text, so "a", "b" gives a, CR LF, b with no break
        // at either end.
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

// Finds the help text by template id. The table is built on the first call and kept, so the
// returned reference stays valid after the call. An id without an entry, such as the volume and
// K-line average dialogs', gives an empty string, which the constructor takes as having no help to
// show.
const std::string& HelpFor(UINT templateId) {
    static const std::vector<std::pair<UINT, std::string>> texts = {
        {IDD_MACD_PARAM, Lines({"MACD指数平滑异同移动平均线为两条长、短的平滑平均线。其买卖原则为：",
                                "1、DIF、DEA均为正，DIF向上突破DEA，买进信号参考。",
                                "2、DIF、DEA均为负，DIF向下跌破DEA，卖出信号参考。",
                                "3、DIF线与K线发生背离，行情可能出现反转信号。",
                                "4、DIF、DEA的值从正数变成负数，或者从负数变成正数并不是交易信号，因为它们落后于市场。",
                                "5、柱状线由红转绿为卖出参考，由绿转红为买进参考。"})},
        {IDD_DMI_PARAM, Lines({"DMI指标", "指标说明", "DMI由+DI、-DI、ADX和ADXR四条线组成，衡量多空双方的力量与趋势的强弱。",
                               "买卖原则：", "1、+DI向上交叉-DI，买进；+DI向下交叉-DI，卖出。",
                               "2、ADX脱离20至30之间向上攀升，不论行情上涨或下跌，都将持续一段单边行情。",
                               "3、ADX位于+DI与-DI之下，行情处于盘整，不宜依交叉信号交易。",
                               "4、ADX由上升转为下降，行情即将反转。",
                               "5、ADXR与ADX的交叉可作为辅助的买卖参考。"})},
        {IDD_DMA_PARAM, Lines({"DMA指标", "利用两条不同期间的平均线，计算差值之后，再除以基期天数。", "买卖原则：",
                               "1、实线向上交叉虚线，买进；实线向下交叉虚线，卖出。", "2、DMA也可观察与股价的背离。"})},
        {IDD_EXPMA_PARAM, Lines({"EXPMA", "指标说明", "EXPMA为指数平均数，以较近的价格占较大的比重，比移动平均线更快地反映价格的变化。",
                                 "买卖原则：", "1、短期线向上交叉长期线，买进；短期线向下交叉长期线，卖出。"})},
        {IDD_TRIX_PARAM, Lines({"TRIX指标", "指标说明", "TRIX为收盘价的三重指数平滑平均，过滤短期波动，显示长期趋势。",
                                "买卖原则：", "1、TRIX向上交叉TMA，买进。", "2、TRIX向下交叉TMA，卖出。",
                                "3、TRIX与价格产生背离时，应注意随时会反转。", "4、盘整行情中信号频繁，应结合其他指标使用。"})},
        {IDD_BRAR_PARAM, Lines({"BRAR指标", "指标说明", "BR为买卖意愿指标，AR为人气指标，二者合用观察市场的气势。",
                                "买卖原则：", "1、BR大于300，应注意价格的回档。", "2、BR小于50，应注意价格的反弹。",
                                "3、AR大于180，能量已消耗殆尽，应注意回落。", "4、AR小于40，能量已累积，应注意反弹。",
                                "5、BR由高档下降一半，选择低点买进。", "6、BR由低档上升一倍，选择高点卖出。",
                                "7、BR、AR同时急速上升，意味着价格已近顶部。", "8、BR小于AR时，可逢低买进。"})},
        {IDD_VR_PARAM, Lines({"VR指标", "指标说明", "VR为成交量比率，以上涨日与下跌日的成交量之比衡量买卖的气势。",
                              "买卖原则：", "1、VR在40至70之间为低价区，可以买进。", "2、VR在80至150之间为安全区，宜持有。",
                              "3、VR在160至450之间为获利区，应注意卖出。", "4、VR超过450为警戒区，随时可能反转。"})},
        {IDD_EMV_PARAM, Lines({"EMV指标", "指标说明", "EMV将价格与成交量的变化结合成一个波动指标，反映价格变动的难易程度。",
                               "买卖原则：", "1、EMV由下往上穿越0轴，买进。", "2、EMV由上往下穿越0轴，卖出。"})},
        {IDD_WVAD_PARAM, Lines({"WVAD指标", "指标说明", "WVAD以当日开收盘的价差和成交量衡量资金流向的强弱。",
                                "买卖原则：", "1、WVAD由下往上穿越0轴，买进。", "2、WVAD由上往下穿越0轴，卖出。",
                                "3、WVAD与价格产生背离时，应注意行情的反转。", "4、盘整行情中信号失真，宜参考其他指标。"})},
        {IDD_RSI_PARAM, Lines({"RSI指标", "指标说明", "RSI相对强弱指标由威尔德创立，以一段时期内的涨幅与跌幅衡量买卖双方的力量。",
                               "公式：", "RSI等于一段时期内上涨幅度的平均值除以上涨与下跌幅度的平均值之和，再乘以100。",
                               "买卖原则：", "1、RSI大于80为超买区，应注意卖出；RSI小于20为超卖区，可考虑买进。",
                               "2、短期RSI向上交叉长期RSI，买进；向下交叉，卖出。"})},
        {IDD_WR_PARAM, Lines({"W%R指标", "指标说明", "W%R威廉指标以收盘价在一段时期最高价与最低价之间的位置，衡量超买超卖。",
                              "买卖原则：", "1、W%R低于20为超买区，应注意卖出。", "2、W%R高于80为超卖区，可考虑买进。",
                              "3、W%R进入超买或超卖区后，仍需等待回头信号。", "4、W%R连续多次触顶或触底，反转的可能较大。"})},
        {IDD_KDJ_PARAM, Lines({"KDJ指标", "指标说明", "KDJ随机指标以一段时期内的最高价、最低价和收盘价计算K、D、J三条线。",
                               "买卖原则：", "1、K大于80、D大于70为超买区，应注意卖出。", "2、K小于20、D小于30为超卖区，可考虑买进。",
                               "3、K线向上交叉D线，买进；K线向下交叉D线，卖出。", "4、交叉发生在超买或超卖区时信号较为可靠。",
                               "5、J大于100为超买，J小于0为超卖。", "6、KDJ与价格产生背离时，应注意行情的反转。"})},
        {IDD_CCI_PARAM, Lines({"CCI指标", "说明", "CCI顺势指标衡量价格偏离其统计平均值的程度，专门用于捕捉异常的价格波动。",
                               "买卖原则：", "1、CCI由下往上突破+100，买进。", "2、CCI由上往下跌破-100，卖出。",
                               "3、CCI在+100与-100之间为盘整区，不宜据此交易。"})},
        {IDD_ROC_PARAM, Lines({"ROC指标", "指标说明", "ROC变动率指标以当日收盘价与若干日前收盘价的比较，衡量价格变动的速度。",
                               "买卖原则：", "1、ROC由下往上穿越0轴，买进。", "2、ROC由上往下穿越0轴，卖出。",
                               "3、ROC进入超买区后回头，应注意卖出。", "4、ROC与价格产生背离时，应注意行情的反转。"})},
        {IDD_MIKE_PARAM, Lines({"MIKE指标", "指标说明", "MIKE以一段时期的价格计算初级、中级、强力三档的支撑与压力价位。",
                                "买卖原则：", "1、价格上涨至压力价位附近，应注意卖出。", "2、价格下跌至支撑价位附近，可考虑买进。"})},
        {IDD_BOLL_PARAM, Lines({"BOLL指标", "指标说明", "BOLL布林线以移动平均线为中轨，加减若干倍标准差为上轨与下轨，显示价格的波动区间。",
                                "买卖原则：", "1、价格由下往上突破上轨，为强势信号。", "2、价格由上往下跌破下轨，为弱势信号。",
                                "3、价格在中轨之上运行，宜持有；在中轨之下运行，宜观望。", "4、轨道收窄时，行情即将选择方向。"})},
        {IDD_CR_PARAM, Lines({"CR指标", "指标说明", "CR能量指标以前一日的中间价为基准，比较当日最高价与最低价的强弱，衡量市场的买卖气势。",
                              "买卖原则：", "1、CR跌至A、B、C、D四条线构成的区域下方，价格可能见底。",
                              "2、CR由低位向上穿越四条线，买进。", "3、CR上升至300至400之间，应注意卖出。",
                              "4、CR下降至40以下，可考虑买进。", "5、CR与价格产生背离时，应注意行情的反转。",
                              "6、四条线构成的区域对CR有支撑与压力的作用。", "7、CR向上穿越D线，短期可能回档。",
                              "8、CR高于D线过多，应注意获利了结。", "9、CR在100附近为多空平衡的区域。"})},
    };
    // Static because the function returns a reference; a local string would be gone by the time
    // the caller copied it.
    static const std::string none;
    for (const auto& [id, text] : texts)
        if (id == templateId) return text;
    return none;
}

// The usual shape: every value is stored and every minimum is 1. Defaults {10, 50} give a stored
// count of 2 and minimums {1, 1}.
CIndicatorParamDlg::Shape Plain(UINT id, std::vector<int> defaults) {
    // Taken before the vector is moved into the result, because the count is still needed for the
    // two members after it.
    const int count = int(defaults.size());
    return {id, std::move(defaults), count, std::vector<int>(std::size_t(count), 1)};
}

}  // namespace

// Members start from the shape, so values_ already holds the defaults when the stored parameters
// are loaded into it. Its size is fixed here and sets how many edits the data exchange handles.
CIndicatorParamDlg::CIndicatorParamDlg(const Shape& shape, const std::string& section, const std::string& key,
                                       Wnd* parent)
    : Dialog(shape.templateId, parent),
      section_(section),
      key_(key),
      values_(shape.defaults),
      minimums_(shape.minimums),
      storedCount_(shape.storedCount),
      help_(HelpFor(shape.templateId)) {
    RegisterIndicatorDialogTemplates();
    // Makes the minimums as long as the values, filling with 1, because the data exchange indexes
    // both with the same i.
    minimums_.resize(values_.size(), 1);
    LoadIndicatorParams(section_, key_, values_.data(), int(values_.size()));
    // Without a help text the button gets no handler, so no empty message box can appear.
    if (!help_.empty()) MapNotify(IDC_PARAM_HELP, BN_CLICKED, [this] { AfxMessageBox(help_, MB_OK); });
}

// Serves both directions, filling the edits and reading them back. Value i belongs to control
// IDC_PARAM_FIRST + i, so a template must number its value edits consecutively and in the order of
// the defaults.
void CIndicatorParamDlg::DoDataExchange(DataExchange& dx) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
        DDX_Text(dx, IDC_PARAM_FIRST + UINT(i), values_[i]);
        // Follows the transfer of the same value, so on reading it tests what was just typed and
        // not the earlier number.
        DDV_MinMaxInt(dx, values_[i], minimums_[i], kMaximum);
    }
}

// The order matters: CheckValues compares values_, so it may run only after UpdateData has read
// the edits and their ranges have passed. If either fails, nothing is stored and the dialog stays
// open.
void CIndicatorParamDlg::OnOK() {
    if (!UpdateData(true) || !CheckValues()) return;
    Store();
    // Comes after Store, so a caller that gets IDOK from DoModal can read the new parameters at
    // once.
    EndDialog(IDOK);
}

void CIndicatorParamDlg::Store() {
    // Capped at the number of values held, so a shape with too large a stored count cannot make
    // the save read past the vector.
    SaveIndicatorParams(section_, key_, values_.data(), std::min(storedCount_, int(values_.size())));
}

// The order of the fast and slow periods is not checked here: 30 and 26 are accepted and stored as
// typed, and ComputeMACD swaps them when it runs.
CMACDParamDlg::CMACDParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_MACD_PARAM, {12, 26, 9}), s, k, p) {}
CDMIParamDlg::CDMIParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_DMI_PARAM, {7}), s, k, p) {}
CDMAParamDlg::CDMAParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_DMA_PARAM, {10, 50}), s, k, p) {}
CEXPMAParamDlg::CEXPMAParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_EXPMA_PARAM, {12, 50}), s, k, p) {}
CTRIXParamDlg::CTRIXParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_TRIX_PARAM, {12, 9}), s, k, p) {}
CBRARParamDlg::CBRARParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_BRAR_PARAM, {26}), s, k, p) {}
CVRParamDlg::CVRParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_VR_PARAM, {24}), s, k, p) {}
CEMVParamDlg::CEMVParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_EMV_PARAM, {14, 9}), s, k, p) {}
CWVADParamDlg::CWVADParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_WVAD_PARAM, {24}), s, k, p) {}
CRSIParamDlg::CRSIParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_RSI_PARAM, {6, 12}), s, k, p) {}
// Spelled out instead of using Plain, whose minimum of 1 would refuse the default 0 of the second
// and third periods when OK is pressed.
CWRParamDlg::CWRParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg({IDD_WR_PARAM, {10, 0, 0}, 3, {1, 0, 0}}, s, k, p) {}
CKDJParamDlg::CKDJParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_KDJ_PARAM, {9}), s, k, p) {}
CCCIParamDlg::CCCIParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_CCI_PARAM, {14}), s, k, p) {}
CROCParamDlg::CROCParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_ROC_PARAM, {12}), s, k, p) {}
CMIKEParamDlg::CMIKEParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_MIKE_PARAM, {25}), s, k, p) {}
CBOLLParamDlg::CBOLLParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_BOLL_PARAM, {20}), s, k, p) {}
CVolumeMAParamDlg::CVolumeMAParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_VOLUME_MA_PARAM, {5, 10}), s, k, p) {}
// Five values take edits 1002 to 1006. That is the most this numbering allows, since 1007 is the
// help button.
CCRParamDlg::CCRParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_CR_PARAM, {26, 10, 20, 40, 62}), s, k, p) {}

// Compares the periods after each has passed its own range. 10 and 50 pass, as do 10 and 10; 50
// and 10 bring up the message, and returning false makes OnOK stop before Store.
bool CDMAParamDlg::CheckValues() {
    if (values_[1] >= values_[0]) return true;
    MessageBox("第二个参数必须大于第一个参数", "DMA参数修改", MB_OK | MB_ICONHAND);
    return false;
}

CKLineMAParamDlg::CKLineMAParamDlg(const std::string& s, const std::string& k, Wnd* p)
    : CIndicatorParamDlg(Plain(IDD_KLINE_MA_PARAM, {5, 10, 20, 60, 120}), s, k, p) {
    // A stored list of no values is a choice of no averages; only nothing
    // stored at all gives the three of the price pane's defaults.
    std::vector<int> stored;
    // This second read only finds out how many values were stored, which the load in the base
    // constructor does not report here. Two stored values give 2, seven give 5 to match the five
    // edits, and an empty stored list gives 0.
    count_ = ReadIndicatorList(section_, key_, stored) ? std::min<int>(int(stored.size()), 5) : 3;
    MapNotify(IDC_PARAM_MA_COUNT, EN_CHANGE, [this] { OnCountChanged(); });
}

// The base goes first so that the dialog is set up before edits are hidden. The count is known
// since the constructor, so the right number shows from the start.
bool CKLineMAParamDlg::OnInitDialog() {
    const bool result = CIndicatorParamDlg::OnInitDialog();
    ShowValueEdits();
    return result;
}

// All five values are transferred, hidden ones included, so an edit that shows again after the
// count is raised already has a number in it. The count's own limit of 5 keeps Store within the
// vector.
void CKLineMAParamDlg::DoDataExchange(DataExchange& dx) {
    CIndicatorParamDlg::DoDataExchange(dx);
    DDX_Text(dx, IDC_PARAM_MA_COUNT, count_);
    DDV_MinMaxInt(dx, count_, 0, 5);
}

// Runs on every change of the count edit. It parses that one text itself, because UpdateData would
// also run the range checks of all the other edits at each keystroke.
void CKLineMAParamDlg::OnCountChanged() {
    const std::string text = GetDlgItemText(IDC_PARAM_MA_COUNT);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look bad.
    errno = 0;
    const long count = std::strtol(text.c_str(), &end, 10);
    // Accepts only a whole number from 0 to 5. Empty text, as while retyping, "3x" and "7" all
    // return here, leaving the previous count and the visible edits as they were.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || count < 0 || count > 5) return;
    count_ = int(count);
    ShowValueEdits();
}

// Shows the first count_ edits and hides the rest: a count of 3 leaves 1002 to 1004 visible.
// Hiding does not touch the values, and a control that is not found is skipped.
void CKLineMAParamDlg::ShowValueEdits() {
    for (int i = 0; i < 5; ++i)
        if (Control* edit = GetDlgItem(IDC_PARAM_FIRST + UINT(i))) edit->ShowWindow(i < count_ ? SW_SHOW : SW_HIDE);
}

// Replaces the base version, which would write all five values whatever the count. With a count of
// 2 only the first two are saved. For 0 a lone separator is written, so the key exists and the
// constructor can tell this choice from nothing stored.
void CKLineMAParamDlg::Store() {
    if (count_ == 0) WriteProfileString(section_, key_, std::string(";"));
    else SaveIndicatorParams(section_, key_, values_.data(), count_);
}

// The name picks the class and also serves as the section the values are stored under. The
// comparison is exact, unlike GetIndicatorIndex: "macd" finds no dialog. The caller owns the
// result.
std::unique_ptr<CIndicatorParamDlg> CreateIndicatorParamDlg(const std::string& name, const std::string& key, Wnd* parent) {
    const std::string& s = name;
    if (name == "MACD") return std::make_unique<CMACDParamDlg>(s, key, parent);
    if (name == "DMI") return std::make_unique<CDMIParamDlg>(s, key, parent);
    if (name == "DMA") return std::make_unique<CDMAParamDlg>(s, key, parent);
    if (name == "EXPMA") return std::make_unique<CEXPMAParamDlg>(s, key, parent);
    if (name == "TRIX") return std::make_unique<CTRIXParamDlg>(s, key, parent);
    if (name == "BRAR") return std::make_unique<CBRARParamDlg>(s, key, parent);
    if (name == "VR") return std::make_unique<CVRParamDlg>(s, key, parent);
    if (name == "EMV") return std::make_unique<CEMVParamDlg>(s, key, parent);
    if (name == "WVAD") return std::make_unique<CWVADParamDlg>(s, key, parent);
    if (name == "RSI") return std::make_unique<CRSIParamDlg>(s, key, parent);
    if (name == "W%R") return std::make_unique<CWRParamDlg>(s, key, parent);
    if (name == "KDJ") return std::make_unique<CKDJParamDlg>(s, key, parent);
    if (name == "CCI") return std::make_unique<CCCIParamDlg>(s, key, parent);
    if (name == "ROC") return std::make_unique<CROCParamDlg>(s, key, parent);
    if (name == "MIKE") return std::make_unique<CMIKEParamDlg>(s, key, parent);
    if (name == "BOLL") return std::make_unique<CBOLLParamDlg>(s, key, parent);
    if (name == "VOL") return std::make_unique<CVolumeMAParamDlg>(s, key, parent);
    if (name == "CR") return std::make_unique<CCRParamDlg>(s, key, parent);
    if (name == "KLINE") return std::make_unique<CKLineMAParamDlg>(s, key, parent);
    // Of the names in the indicator table, OBV, ASI and SAR end up here.
    return nullptr;
}

// False means either that the name has no dialog or that the user did not confirm; the null test
// comes first, so DoModal is not called without a dialog. Storing has already happened inside
// OnOK, and the dialog is destroyed on return.
bool RunIndicatorParamDlg(const std::string& name, const std::string& key) {
    std::unique_ptr<CIndicatorParamDlg> dialog = CreateIndicatorParamDlg(name, key);
    return dialog && dialog->DoModal() == IDOK;
}
