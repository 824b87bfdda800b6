#pragma once
// The set-up of the ratio and spread chart ("跨市套利图"): the two contracts
// (a listed pair name, a code typed or a listed code with a contract month),
// their relative months, the value compared of each, the formula with its
// factors, whether the K-lines of both are shown, and the period. OK writes
// the one set-up record of the run.

#include <string>
#include <vector>

#include "analysis/ArbitrageParam.h"
#include "platform/Dialog.h"

class CContractTables;
class CMainFrame;

class CArbitrageSetDlg : public platform::Dialog {
public:
    static constexpr platform::UINT kTemplateId = 231;
    static constexpr const char* kSection = "跨市套利";
    // A listed value: a hexadecimal market byte, a blank, a code of at most this many characters.
    static constexpr std::size_t kMaxCode = 6;

    CArbitrageSetDlg(platform::Wnd* parent, const CContractTables* tables);

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    // The selected radio of a group as 1, 2, 3 or 5 for its first, second,
    // third and fifth button, 4 otherwise.
    int GetValueChoice(platform::UINT first, platform::UINT last) const;

    // A listed value read as the market byte and the code; false when it is
    // not a byte of one or two hex digits, one blank and 1..6 code characters.
    static bool ParseListedValue(const std::string& value, std::uint8_t* market, std::string* code);
    // The twelve contract months from a month of a year: year digit and two month digits.
    static std::vector<std::string> MonthList(int year, int month);
    // A float as typed, read in the C locale whatever the program's locale is.
    static bool ParseFloat(const std::string& text, float* value);

    std::vector<std::string> names;   // display names of [跨市套利]
    std::vector<std::string> values;  // their contract values
    std::string textA, textB;
    std::string monthTextA, monthTextB;
    int showKLines = 0;
    float spreadFactor = 0, spreadAddend = 0, ratioFactor = 0;

private:
    const CContractTables* tables_ = nullptr;

    // The contract a code box names, with its position; none when unresolved.
    const CODEINFO* Resolve(platform::UINT box, const std::string& text, const std::string& month, int* index,
                            bool* badCode) const;
};

// Runs the set-up dialog; on OK the frame shows the ratio page in its current pane.
void RunArbitrageSetup(CMainFrame& frame);
void RegisterArbitrageDialogTemplate();
