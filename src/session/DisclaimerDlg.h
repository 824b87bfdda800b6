#pragma once
// The disclaimer, shown from the login dialog.

#include <string>

#include "platform/Dialog.h"

class CDisclaimerDlg : public platform::Dialog {
public:
    explicit CDisclaimerDlg(platform::Wnd* parent);

    // The fourteen lines of the disclaimer, joined by CR LF.
    static std::string DisclaimerText();

    std::string text;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
};
