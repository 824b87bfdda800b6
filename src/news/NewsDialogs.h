#pragma once
// The two modal dialogs of the news menu: the keyword of the find and the
// category and hour range of the supplement.

#include <ctime>
#include <string>
#include <vector>

#include "news/NewsMenu.h"
#include "platform/Dialog.h"

class CNewsFindDlg : public platform::Dialog {
public:
    static constexpr int kKeywordMax = 100;
    explicit CNewsFindDlg(platform::Wnd* parent);
    std::string keyword;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
};

class CNewsSupplementDlg : public platform::Dialog {
public:
    CNewsSupplementDlg(platform::Wnd* parent, std::vector<NewsCategoryChoice> choices, std::time_t now);

    std::time_t now;
    int category = -1;  // the news command index; -1 when none is chosen
    std::string start;
    std::string end;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    std::vector<NewsCategoryChoice> choices_;
};
