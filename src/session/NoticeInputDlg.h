#pragma once
// The input of a notice to send to the server, typed or read from a text
// file, and saved to one if wanted.

#include <cstdint>
#include <string>

#include "platform/Dialog.h"

class CNoticeInputDlg : public platform::Dialog {
public:
    // Longer files are refused.
    static constexpr std::uint64_t kMaxFileBytes = 5000;

    explicit CNoticeInputDlg(platform::Wnd* parent);

    bool OnInitDialog() override;

    std::string text;  // after OK

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    void OnLoad();
    void OnSave();
};
