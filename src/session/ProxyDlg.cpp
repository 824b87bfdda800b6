/*
 * Loads the proxy settings into public members with a second copy beside each, lets the controls
 * change the first, and on OK compares the two to decide what to store.
 */
#include "session/ProxyDlg.h"

#include "platform/DataExchange.h"
#include "platform/Profile.h"
#include "resource/DialogTemplates.h"

namespace {

constexpr const char* kSection = "ProxySet";

}  // namespace

CProxyDlg::CProxyDlg(platform::Wnd* parent) : Dialog(IDD_PROXY, parent) { RegisterDialogTemplates(); }

bool CProxyDlg::OnInitDialog() {
    usedRead_ = used = platform::GetProfileInt(kSection, "Used", 0);
    addressRead_ = address = platform::GetProfileString(kSection, "Address", "");
    portRead_ = port = unsigned(platform::GetProfileInt(kSection, "port", 0));
    return Dialog::OnInitDialog();
}

void CProxyDlg::DoDataExchange(platform::DataExchange& dx) {
    DDX_Check(dx, IDC_PROXY_USED, used);
    DDX_Text(dx, IDC_PROXY_PORT, port);
    DDX_Text(dx, IDC_PROXY_ADDRESS, address);
}

void CProxyDlg::OnOK() {
    // A failed exchange keeps the dialog open and writes nothing; the comparisons below need the
    // members already refreshed from the controls.
    if (!UpdateData(true)) return;
    if (used != usedRead_) platform::WriteProfileInt(kSection, "Used", used);
    if (port != portRead_) platform::WriteProfileInt(kSection, "port", int(port));
    if (address != addressRead_) platform::WriteProfileString(kSection, std::string_view("Address"), std::string_view(address));
    // Cancelling never gets here, so the profile keeps its values.
    EndDialog(platform::IDOK);
}
