#pragma once
// The parameter dialogs of the indicators. They share one shape: built with
// the indicator's km.cfg section (its name) and the chart period's key, they
// show the stored values over the defaults, one edit per value from 1002,
// check each against its range, and on OK store the values for that period
// only; Cancel writes nothing. Button 1007 shows the indicator's help text.

#include <memory>
#include <string>
#include <vector>

#include "platform/Dialog.h"

class CIndicatorParamDlg : public platform::Dialog {
public:
    // What one dialog is made of.
    struct Shape {
        platform::UINT templateId;
        std::vector<int> defaults;
        int storedCount;        // values written on OK, from the first
        std::vector<int> minimums;  // per value; 1 where none is given
    };

    CIndicatorParamDlg(const Shape& shape, const std::string& section, const std::string& key, platform::Wnd* parent);

    const std::vector<int>& Values() const { return values_; }
    const std::string& HelpText() const { return help_; }

    void OnOK() override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    // Checks the values read from the edits as a whole; false keeps the
    // dialog open (the user was told).
    virtual bool CheckValues() { return true; }
    // Writes what OK confirms.
    virtual void Store();

    std::string section_;
    std::string key_;
    std::vector<int> values_;
    std::vector<int> minimums_;
    int storedCount_ = 0;
    std::string help_;
};

class CMACDParamDlg : public CIndicatorParamDlg {
public:
    CMACDParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CDMIParamDlg : public CIndicatorParamDlg {
public:
    CDMIParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CDMAParamDlg : public CIndicatorParamDlg {
public:
    CDMAParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);

protected:
    // The long period may equal the short one but not be shorter.
    bool CheckValues() override;
};
class CEXPMAParamDlg : public CIndicatorParamDlg {
public:
    CEXPMAParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CTRIXParamDlg : public CIndicatorParamDlg {
public:
    CTRIXParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CBRARParamDlg : public CIndicatorParamDlg {
public:
    CBRARParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CVRParamDlg : public CIndicatorParamDlg {
public:
    CVRParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CEMVParamDlg : public CIndicatorParamDlg {
public:
    CEMVParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CWVADParamDlg : public CIndicatorParamDlg {
public:
    CWVADParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CRSIParamDlg : public CIndicatorParamDlg {
public:
    CRSIParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
// The second and third lines may be 0 (switched off), and all three
// periods are stored.
class CWRParamDlg : public CIndicatorParamDlg {
public:
    CWRParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CKDJParamDlg : public CIndicatorParamDlg {
public:
    CKDJParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CCCIParamDlg : public CIndicatorParamDlg {
public:
    CCCIParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CROCParamDlg : public CIndicatorParamDlg {
public:
    CROCParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CMIKEParamDlg : public CIndicatorParamDlg {
public:
    CMIKEParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
// The period only; the width factor is not edited.
class CBOLLParamDlg : public CIndicatorParamDlg {
public:
    CBOLLParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CVolumeMAParamDlg : public CIndicatorParamDlg {
public:
    CVolumeMAParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};
class CCRParamDlg : public CIndicatorParamDlg {
public:
    CCRParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);
};

// Up to five price averages: edit 1043 holds how many, and only that many
// value edits show. A count of 0 is stored as a list of no values, so the
// price pane keeps no averages, now and at the next start.
class CKLineMAParamDlg : public CIndicatorParamDlg {
public:
    CKLineMAParamDlg(const std::string& section, const std::string& key, platform::Wnd* parent = nullptr);

    int Count() const { return count_; }
    bool OnInitDialog() override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    void Store() override;

private:
    void OnCountChanged();
    void ShowValueEdits();

    int count_ = 3;
};

// The dialog of the indicator with this name ("MACD", "W%R", "KLINE",
// "VOL" ...) for the chart period `key`; null for an indicator without one.
std::unique_ptr<CIndicatorParamDlg> CreateIndicatorParamDlg(const std::string& name, const std::string& key,
                                                            platform::Wnd* parent = nullptr);
// Runs that dialog modally; true when it was confirmed and the values stored.
bool RunIndicatorParamDlg(const std::string& name, const std::string& key);
