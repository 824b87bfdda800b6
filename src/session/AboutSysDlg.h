#pragma once
// The about box.

#include "platform/Dialog.h"

class CAboutSysDlg : public platform::Dialog {
public:
    explicit CAboutSysDlg(platform::Wnd* parent);
};
