#pragma once
// The server list of km.cfg [Servers]: entries "name address" in a sorted
// list; OK writes the list back in list order with the selected entry as the
// current server, in one write of the section. A write that fails is told on
// the main frame's message pane.

#include <string>
#include <utility>

#include "platform/Dialog.h"

class CServerAddrDlg : public platform::Dialog {
public:
    explicit CServerAddrDlg(platform::Wnd* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    // An entry split at its first blank into name and address, both trimmed;
    // an entry without a blank is all address.
    static std::pair<std::string, std::string> SplitEntry(const std::string& entry);

    std::string name;
    std::string address;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    void ShowEntry();
    void OnAdd();
    void OnDelete();
    bool WriteServers();
    platform::ListBox& List() const;
};
