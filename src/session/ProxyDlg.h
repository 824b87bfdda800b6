#pragma once
// The proxy settings of the application profile [ProxySet]. OK writes only
// the values the user changed.

#include <string>

#include "platform/Dialog.h"

class CProxyDlg : public platform::Dialog {
public:
    explicit CProxyDlg(platform::Wnd* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    int used = 0;
    unsigned port = 0;
    std::string address;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    // The values as read, to tell what changed.
    int usedRead_ = 0;
    unsigned portRead_ = 0;
    std::string addressRead_;
};
