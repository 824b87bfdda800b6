#pragma once
// Dialog data exchange: DDX_ functions move a member to its control (load) or
// back (save); DDV_ functions check a saved value. A failed check tells the
// user with the standard message, puts the focus on the control and stops
// the exchange, so UpdateData(true) returns false and the dialog stays open.

#include <string>

#include "platform/Types.h"

namespace platform {

class Dialog;

// The standard messages (GBK); %1 and %2 stand for the limits.
inline constexpr const char* kParseIntMessage = "请输入一个整数。";
inline constexpr const char* kParseUIntMessage = "请输入一个正整数。";
inline constexpr const char* kParseRealMessage = "请输入一个数字。";
inline constexpr const char* kIntRangeMessage = "请输入一个在 %1 和 %2 之间的整数。";
inline constexpr const char* kRealRangeMessage = "请输入一个在 %1 和 %2 之间的数字。";
inline constexpr const char* kStringSizeMessage = "请输入不超过 %1 个字符。";

// Thrown by a failed exchange or check; UpdateData catches it.
struct DataExchangeFailure {};

class DataExchange {
public:
    DataExchange(Dialog& dialog, bool save) : dialog(dialog), saveAndValidate(save) {}

    // Records the control that the following DDV_ calls check.
    void PrepareControl(UINT id) { lastControl = id; }
    // Tells the user, focuses the last control and stops the exchange.
    [[noreturn]] void Fail(const std::string& message);

    Dialog& dialog;
    const bool saveAndValidate;
    UINT lastControl = 0;
};

void DDX_Text(DataExchange& dx, UINT id, std::string& value);
void DDX_Text(DataExchange& dx, UINT id, int& value);
void DDX_Text(DataExchange& dx, UINT id, unsigned& value);
void DDX_Text(DataExchange& dx, UINT id, double& value);
void DDX_Check(DataExchange& dx, UINT id, int& value);
// The index of the checked button of the radio group starting at `id`, -1 for none.
void DDX_Radio(DataExchange& dx, UINT id, int& value);
void DDX_CBString(DataExchange& dx, UINT id, std::string& value);
void DDX_CBIndex(DataExchange& dx, UINT id, int& value);
void DDX_LBIndex(DataExchange& dx, UINT id, int& value);
void DDX_LBString(DataExchange& dx, UINT id, std::string& value);

void DDV_MinMaxInt(DataExchange& dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(DataExchange& dx, unsigned value, unsigned minValue, unsigned maxValue);
void DDV_MinMaxDouble(DataExchange& dx, double value, double minValue, double maxValue);
// Loading: the edit takes at most `maxBytes` GBK bytes. Saving: a longer text fails.
void DDV_MaxChars(DataExchange& dx, const std::string& value, int maxBytes);

}  // namespace platform
