/*
 * Collects a user name, password and mode, and paints its own banner. The exchange moves the
 * fields between members and controls; the connect and server list handlers run it through
 * UpdateData before acting, and stop if it refuses. The caller reads the public members after the
 * dialog ends.
 */
#include "session/LoginDlg.h"

#include <algorithm>

#include "platform/DataExchange.h"
#include "platform/Dc.h"
#include "platform/FrameWnd.h"
#include "platform/Pen.h"
#include "resource/DialogTemplates.h"
#include "session/DisclaimerDlg.h"
#include "session/ServerAddrDlg.h"

using namespace platform;

CLoginDlg::CLoginDlg(std::string user, std::string password, Wnd* parent)
    : Dialog(IDD_LOGIN, parent), userName(std::move(user)), password(std::move(password)) {
    RegisterDialogTemplates();
    MapCommand(IDC_LOGIN_CONNECT, [this] { OnConnect(); });
    MapCommand(IDC_LOGIN_SERVERS, [this] { OnServerList(); });
    MapCommand(IDC_LOGIN_DISCLAIMER, [this] { OnDisclaimer(); });
}

void CLoginDlg::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_LOGIN_USER, userName);
    DDV_MaxChars(dx, userName, kMaxFieldBytes);
    DDX_Text(dx, IDC_LOGIN_PASSWORD, password);
    DDV_MaxChars(dx, password, kMaxFieldBytes);
    DDX_CBString(dx, IDC_LOGIN_MODE, loginMode);
}

bool CLoginDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (auto* picture = Item<Static>(IDC_LOGIN_PICTURE))
        picture->SetPainter([this](Dc& dc, const Rect& rect) { PaintPicture(dc, rect); });
    SetFocusTo(IDC_LOGIN_PASSWORD);
    CenterWindow(true);
    return false;  // the focus is set
}

void CLoginDlg::OnConnect() {
    // The fields are checked before the connect is asked for, so a refused
    // field never connects with the old name.
    if (!UpdateData(true)) return;
    // Posted, not sent: the main frame copies the name and password only after DoModal returns, so
    // a direct call would connect with the old ones.
    if (FrameWnd* frame = FrameWnd::MainFrame()) frame->PostMessage(WM_CONNECT_SERVER);
    EndDialog(IDOK);
}

void CLoginDlg::OnServerList() {
    // What was typed so far survives the refill below.
    if (!UpdateData(true)) return;
    CServerAddrDlg servers(this);
    if (servers.DoModal() != IDOK) return;
    // Never set back to 0, so cancelling a later visit to the list keeps the change on record.
    serverListChanged = 1;
    UpdateData(false);
}

void CLoginDlg::OnDisclaimer() {
    CDisclaimerDlg disclaimer(this);
    disclaimer.DoModal();
}

// The banner at the left edge: a night-blue gradient with a price line.
void CLoginDlg::PaintPicture(Dc& dc, const Rect& rect) {
    const int h = std::max(1, rect.Height());
    for (int y = rect.top; y < rect.bottom; ++y) {
        // t grows from 0 at the top towards 255: with h = 100, row 50 gives 127 and the colour
        // (25, 61, 132).
        const int t = (y - rect.top) * 255 / h;
        dc.FillSolidRect(Rect{rect.left, y, rect.right, y + 1}, RGB(10 + t / 8, 30 + t / 4, 90 + t / 3));
    }
    Pen line(PS_SOLID, 2, RGB(255, 200, 40));
    Pen* old = dc.SelectObject(&line);
    const int w = rect.Width();
    // Percentages of the banner's width and height: at 200 by 100, {15, 62} lies 30 right and 62
    // down.
    const int points[][2] = {{0, 70}, {15, 62}, {28, 66}, {42, 50}, {55, 54}, {70, 38}, {85, 44}, {100, 28}};
    dc.MoveTo(rect.left + w * points[0][0] / 100, rect.top + h * points[0][1] / 100);
    for (const auto& p : points) dc.LineTo(rect.left + w * p[0] / 100, rect.top + h * p[1] / 100);
    // `line` dies with this function, so the device context must not keep it selected.
    dc.SelectObject(old);
}
