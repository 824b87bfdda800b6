/*
 * Shows a message in a modeless window, which the constructor creates itself, after storing the
 * text that the exchange moves into the control.
 */
#include "session/MasterMsgDlg.h"

#include "platform/DataExchange.h"
#include "resource/DialogTemplates.h"

CMasterMsgDlg::CMasterMsgDlg(std::string message, platform::Wnd* parent)
    : Dialog(IDD_MASTER_MESSAGE, parent), text(std::move(message)) {
    RegisterDialogTemplates();
    Create();
}

bool CMasterMsgDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    CenterWindow();
    return true;
}

void CMasterMsgDlg::DoDataExchange(platform::DataExchange& dx) { DDX_Text(dx, IDC_MESSAGE_TEXT, text); }
