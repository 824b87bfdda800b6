/*
 * Builds the indicator parameter dialogs from a table and registers them by id. Each table row
 * gives a caption and its value labels; Build turns a row into a template by stacking label and
 * edit pairs with AddRow, then closing with AddButtons, which also sets the height. The K-line
 * averages dialog uses the same two helpers but has its own builder, because its first edit lies
 * outside the numbered run of value edits.
 */
#include "resource/IndicatorDialogTemplates.h"

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"

using namespace platform;

namespace {

using Kind = DialogItemKind;

// Takes a position and a size, while Rect holds edges: R(110, 10, 50, 13) gives right 160 and
// bottom 23.
Rect R(int x, int y, int cx, int cy) { return Rect{x, y, x + cx, y + cy}; }

// The position of a label fixes its edit's id: the first gets 1002, the next 1003. With a help
// button five labels are the limit, as CR has, since a sixth edit would take 1007, the help
// button's id.
struct ParamTemplate {
    UINT id;
    const char* caption;
    std::vector<const char*> labels;  // one per value edit, in value order
    bool help;                        // has the help button 1007
};

constexpr int kRowHeight = 18;
constexpr int kWidth = 176;

void AddRow(DialogTemplate& t, int row, const char* label, UINT id) {
    const int y = 10 + row * kRowHeight;
    // The label sits 2 units lower than the edit so that its text lines up with the text inside
    // the border.
    t.items.push_back(DialogItem{Kind::Static, 0xFFFF, label, R(10, y + 2, 96, 10), SS_LEFT, {}});
    t.items.push_back(DialogItem{Kind::Edit, id, "", R(110, y, 50, 13), ES_AUTOHSCROLL | WS_BORDER, {}});
}

void AddButtons(DialogTemplate& t, int rows, bool help) {
    const int y = 16 + rows * kRowHeight;
    const int count = help ? 3 : 2;
    // Shares the leftover width equally between and beside the buttons. Three buttons leave 176 -
    // 132 = 44, a gap of 11, so they start at 11, 66 and 121; two leave 88, a gap of 29, and start
    // at 29 and 102.
    const int width = 44, gap = (kWidth - count * width) / (count + 1);
    t.items.push_back(DialogItem{Kind::Button, UINT(IDOK), "确 认", R(gap, y, width, 14), BS_DEFPUSHBUTTON, {}});
    t.items.push_back(DialogItem{Kind::Button, UINT(IDCANCEL), "取 消", R(2 * gap + width, y, width, 14), BS_PUSHBUTTON, {}});
    if (help)
        t.items.push_back(DialogItem{Kind::Button, IDC_PARAM_HELP, "帮 助", R(3 * gap + 2 * width, y, width, 14), BS_PUSHBUTTON, {}});
    // The height follows from the rows: three rows put the buttons at 70 and make the dialog 92
    // high.
    t.cy = y + 22;
}

DialogTemplate Build(const ParamTemplate& p) {
    // The height stays 0 until AddButtons sets it.
    DialogTemplate t{p.id, p.caption, kWidth, 0, {}};
    for (std::size_t i = 0; i < p.labels.size(); ++i) AddRow(t, int(i), p.labels[i], IDC_PARAM_FIRST + UINT(i));
    AddButtons(t, int(p.labels.size()), p.help);
    return t;
}

// The count of averages first, then the five averages; the dialog hides the
// edits beyond the count.
DialogTemplate KLineAverages() {
    DialogTemplate t{IDD_KLINE_MA_PARAM, "K线平均参数修改", kWidth, 0, {}};
    AddRow(t, 0, "均线数", IDC_PARAM_MA_COUNT);
    const char* const labels[] = {"均线1", "均线2", "均线3", "均线4", "均线5"};
    // Averages start at row 1, below the count, yet their ids still start at IDC_PARAM_FIRST.
    for (int i = 0; i < 5; ++i) AddRow(t, i + 1, labels[i], IDC_PARAM_FIRST + UINT(i));
    AddButtons(t, 6, false);
    return t;
}

}  // namespace

void RegisterIndicatorDialogTemplates() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    const ParamTemplate templates[] = {
        {IDD_MACD_PARAM, "MACD技术指标参数修改", {"MACD快速EMA参数", "MACD慢速EMA参数", "MACD         DIF参数"}, true},
        {IDD_DMI_PARAM, "DMI技术指标参数修改", {"DMI天数参数"}, true},
        {IDD_DMA_PARAM, "DMA技术指标参数修改", {"DMA短天期参数", "DMA长天期参数"}, true},
        {IDD_EXPMA_PARAM, "EXPMA技术指标参数修改", {"EXPMA短天期参数", "EXPMA长天期参数"}, true},
        {IDD_TRIX_PARAM, "TRIX技术指标参数修改", {"TRIX三重指数参数", "TRIX移动平均参数"}, true},
        {IDD_BRAR_PARAM, "BRAR技术指标参数修改", {"BRAR天数参数"}, true},
        {IDD_VR_PARAM, "VR技术指标参数修改", {"VR天数参数"}, true},
        {IDD_EMV_PARAM, "EMV技术指标参数修改", {"EMV天数  参数", "EMV平均线参数"}, true},
        {IDD_WVAD_PARAM, "WVAD技术指标参数修改", {"WVAD天数参数"}, true},
        {IDD_RSI_PARAM, "RSI技术指标参数修改", {"第一条RSI参数", "第二条RSI参数"}, true},
        {IDD_WR_PARAM, "W%R技术指标参数修改", {"第一条W%R参数", "第二条W%R参数", "第三条W%R参数 "}, true},
        {IDD_KDJ_PARAM, "KDJ技术指标参数修改", {"KDJ天数参数"}, true},
        {IDD_CCI_PARAM, "CCI技术指标参数修改", {"CCI天数参数"}, true},
        {IDD_ROC_PARAM, "ROC技术指标参数修改", {"ROC天数参数 "}, true},
        {IDD_MIKE_PARAM, "MIKE技术指标参数修改", {"MIKE天数参数"}, true},
        {IDD_BOLL_PARAM, "BOOL技术指标参数修改", {"布林线天数参数"}, true},
        {IDD_VOLUME_MA_PARAM, "成交量平均参数修改", {"成交量平均天数A", "成交量平均天数B"}, false},
        {IDD_CR_PARAM, "CR技术指标参数修改", {"CR天数参数", "CR参数A", "CR参数B", "CR参数C  ", "CR参数D"}, true},
    };
    for (const ParamTemplate& p : templates) RegisterDialogTemplate(Build(p));
    RegisterDialogTemplate(KLineAverages());
}
