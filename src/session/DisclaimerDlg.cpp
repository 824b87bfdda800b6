/*
 * Supplies a fixed legal text to a dialog. The constructor joins the lines into `text`, and the
 * exchange then moves that string between the member and the control.
 */
#include "session/DisclaimerDlg.h"

#include "platform/DataExchange.h"
#include "resource/DialogTemplates.h"

namespace {

const char* const kLines[] = {
    "  １．上海瀚鸥、内容提供者和第三方提供",
    "者，对所有服务及其内容的可用性、准确性、完整性、可靠性不做",
    "任何形式的担保。因为互联网以及卫星通讯方面的各种因素，所以",
    "不担保服务不会受中断，对服务的可靠性、及时性、安全性、出错",
    "发生都不作担保。",
    "  ２．上海瀚鸥、内容提供者和第三方提供",
    "者对于任何因使用或无法使用服务而直接或间接引起的赔偿、损失、",
    "债务或是任何交易中止均不承担责任和义务。",
    "  ３．上海瀚鸥和系统的软硬件提供者对于",
    "“快速下单工具”的可用性、准确性、完整性、可靠性不做任何形",
    "式的担保，对于任何因使用或无法使用该服务而直接或间接引起的",
    "赔偿、损失、债务或是任何交易中止均不承担责任和义务。此声明",
    "永久有效。\t",
    "                上海瀚鸥",
};

}  // namespace

CDisclaimerDlg::CDisclaimerDlg(platform::Wnd* parent) : Dialog(IDD_DISCLAIMER, parent), text(DisclaimerText()) {
    RegisterDialogTemplates();
}

std::string CDisclaimerDlg::DisclaimerText() {
    std::string joined;
    for (const char* line : kLines) {
        // The test is on the text so far, not on an index, so the first line gets no break before
        // it; that holds because that line isn't empty.
        if (!joined.empty()) joined += "\r\n";
        joined += line;
    }
    return joined;
}

void CDisclaimerDlg::DoDataExchange(platform::DataExchange& dx) { DDX_Text(dx, IDC_DISCLAIMER_TEXT, text); }
