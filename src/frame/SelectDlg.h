#pragma once
// A list to pick one entry from. The chosen index goes into the selection
// index every caller shares, which also preselects the entry next time.

#include <string>
#include <vector>

#include "platform/Dialog.h"

class CSelectDlg : public platform::Dialog {
public:
    CSelectDlg(std::vector<std::string> entries, platform::Wnd* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    // The shared selection index.
    static inline int selection = 0;

private:
    std::vector<std::string> entries_;
};
