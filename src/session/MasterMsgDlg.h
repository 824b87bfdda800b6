#pragma once
// The modeless window that shows a notice of the server. "确定" hides it;
// the frame destroys it.

#include <string>

#include "platform/Dialog.h"

class CMasterMsgDlg : public platform::Dialog {
public:
    // Creates the window at once, showing `text`.
    CMasterMsgDlg(std::string text, platform::Wnd* parent);

    bool OnInitDialog() override;

    std::string text;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
};
