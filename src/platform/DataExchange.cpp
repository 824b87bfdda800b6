/*
 * Moves values between dialog controls and variables in the direction saveAndValidate gives, and
 * checks saved values against limits. A DDX_ call records its control's id in lastControl, and a
 * following DDV_ call relies on that record to know which control it speaks for, so a check
 * belongs directly after its transfer. Failures leave by throwing DataExchangeFailure: Fail shows
 * a message first, while a missing or wrongly typed control throws without one. Numbers are
 * assigned only after the whole text has been accepted, so a rejected entry leaves the variable as
 * it was.
 */
#include "platform/DataExchange.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"

namespace platform {
namespace {

// Only the first occurrence is replaced; a text without the mark comes back unchanged.
std::string Replace(std::string text, const std::string& mark, const std::string& value) {
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

std::string RangeMessage(const char* pattern, const std::string& low, const std::string& high) {
    return Replace(Replace(pattern, "%1", low), "%2", high);
}

// Blanks may surround a number; nothing else may follow it.
bool OnlyBlanksFrom(const char* end) {
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

// Fifteen significant digits hide the binary rounding of a double: 0.1 shows as "0.1" and 2.0 as
// "2".
std::string FormatDouble(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The id is recorded before the lookup, so lastControl names this control even when the lookup
// throws.
Control& ControlOf(DataExchange& dx, UINT id) {
    dx.PrepareControl(id);
    Control* control = dx.dialog.GetDlgItem(id);
    if (!control) throw DataExchangeFailure{};
    return *control;
}

template <class T>
T& ItemOf(DataExchange& dx, UINT id) {
    auto* item = dynamic_cast<T*>(&ControlOf(dx, id));
    if (!item) throw DataExchangeFailure{};
    return *item;
}

}  // namespace

void DataExchange::Fail(const std::string& message) {
    MessageBox(message, {}, MB_OK | MB_ICONEXCLAMATION);
    // A control that cannot be found is skipped here, yet the exchange still stops with the throw
    // below.
    if (Control* control = dialog.GetDlgItem(lastControl)) {
        control->SetFocus();
        if (auto* edit = dynamic_cast<Edit*>(control)) edit->SetSel(0, -1);
    }
    throw DataExchangeFailure{};
}

void DDX_Text(DataExchange& dx, UINT id, std::string& value) {
    Control& control = ControlOf(dx, id);
    if (dx.saveAndValidate) value = control.GetText();
    else control.SetText(value);
}

void DDX_Text(DataExchange& dx, UINT id, int& value) {
    Control& control = ControlOf(dx, id);
    if (!dx.saveAndValidate) {
        control.SetText(std::to_string(value));
        return;
    }
    const std::string text = control.GetText();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // "12 " passes, "12a" stops at the letter, and an empty text leaves end at the start. The
    // explicit bounds matter where long has 64 bits: 3000000000 then parses without ERANGE but
    // does not fit an int.
    if (end == text.c_str() || !OnlyBlanksFrom(end) || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        dx.Fail(kParseIntMessage);
    value = int(parsed);
}

void DDX_Text(DataExchange& dx, UINT id, unsigned& value) {
    Control& control = ControlOf(dx, id);
    if (!dx.saveAndValidate) {
        control.SetText(std::to_string(value));
        return;
    }
    const std::string text = control.GetText();
    const auto first = text.find_first_not_of(" \t");
    char* end = nullptr;
    errno = 0;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
    // strtoul accepts a minus sign and wraps the result, so "-1" would parse as a huge number;
    // signs are therefore refused by looking at the first character that is not a blank. The npos
    // test has to come first because text[first] depends on it.
    if (first == std::string::npos || text[first] == '-' || text[first] == '+' || end == text.c_str() ||
        !OnlyBlanksFrom(end) || errno == ERANGE || parsed > UINT32_MAX)
        dx.Fail(kParseUIntMessage);
    value = unsigned(parsed);
}

void DDX_Text(DataExchange& dx, UINT id, double& value) {
    Control& control = ControlOf(dx, id);
    if (!dx.saveAndValidate) {
        control.SetText(FormatDouble(value));
        return;
    }
    const std::string text = control.GetText();
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod reads "inf" and "nan" and returns infinity on overflow; the isfinite test refuses all
    // three without consulting errno.
    if (end == text.c_str() || !OnlyBlanksFrom(end) || !std::isfinite(parsed)) dx.Fail(kParseRealMessage);
    value = parsed;
}

void DDX_Check(DataExchange& dx, UINT id, int& value) {
    auto& button = ItemOf<Button>(dx, id);
    if (dx.saveAndValidate) value = button.GetCheck();
    else button.SetCheck(value);
}

void DDX_Radio(DataExchange& dx, UINT id, int& value) {
    // Called for its effects: it records the group's first id and throws when that control is
    // missing.
    ControlOf(dx, id);
    if (dx.saveAndValidate) value = -1;
    // The group is the run of radio buttons with consecutive ids.
    for (int i = 0;; ++i) {
        // With ids 100 to 102 and 101 checked, saving gives 1. The first id that is not an
        // automatic radio button ends the group. Loading -1 clears the whole group, since no index
        // equals it.
        auto* button = dx.dialog.Item<Button>(id + UINT(i));
        if (!button || (button->GetStyle() & BS_TYPEMASK) != BS_AUTORADIOBUTTON) break;
        if (dx.saveAndValidate) {
            if (button->GetCheck()) value = i;
        } else {
            button->SetCheck(i == value);
        }
    }
}

void DDX_CBString(DataExchange& dx, UINT id, std::string& value) {
    auto& combo = ItemOf<ComboBox>(dx, id);
    // A value that is not in the list is still shown, as the combo box's own text.
    if (dx.saveAndValidate) value = combo.GetText();
    else if (combo.SelectString(-1, value) == CB_ERR) combo.SetText(value);
}

void DDX_CBIndex(DataExchange& dx, UINT id, int& value) {
    auto& combo = ItemOf<ComboBox>(dx, id);
    if (dx.saveAndValidate) value = combo.GetCurSel();
    else combo.SetCurSel(value);
}

void DDX_LBIndex(DataExchange& dx, UINT id, int& value) {
    auto& list = ItemOf<ListBox>(dx, id);
    if (dx.saveAndValidate) value = list.GetCurSel();
    else list.SetCurSel(value);
}

void DDX_LBString(DataExchange& dx, UINT id, std::string& value) {
    auto& list = ItemOf<ListBox>(dx, id);
    if (dx.saveAndValidate) value = list.GetText(list.GetCurSel());
    else list.SelectString(-1, value);
}

void DDV_MinMaxInt(DataExchange& dx, int value, int minValue, int maxValue) {
    // Loading is not checked, so a value outside the limits can still be displayed and is refused
    // only on saving.
    if (!dx.saveAndValidate || (value >= minValue && value <= maxValue)) return;
    dx.Fail(RangeMessage(kIntRangeMessage, std::to_string(minValue), std::to_string(maxValue)));
}

void DDV_MinMaxUInt(DataExchange& dx, unsigned value, unsigned minValue, unsigned maxValue) {
    if (!dx.saveAndValidate || (value >= minValue && value <= maxValue)) return;
    dx.Fail(RangeMessage(kIntRangeMessage, std::to_string(minValue), std::to_string(maxValue)));
}

void DDV_MinMaxDouble(DataExchange& dx, double value, double minValue, double maxValue) {
    // A NaN fails both comparisons and so counts as out of range.
    if (!dx.saveAndValidate || (value >= minValue && value <= maxValue)) return;
    dx.Fail(RangeMessage(kRealRangeMessage, FormatDouble(minValue), FormatDouble(maxValue)));
}

void DDV_MaxChars(DataExchange& dx, const std::string& value, int maxBytes) {
    if (!dx.saveAndValidate) {
        if (auto* edit = dx.dialog.Item<Edit>(dx.lastControl)) edit->SetLimitText(maxBytes);
        return;
    }
    // The size counts bytes, so six two-byte characters make 12 and fail a limit of 10.
    if (value.size() > std::size_t(maxBytes)) dx.Fail(Replace(kStringSizeMessage, "%1", std::to_string(maxBytes)));
}

}  // namespace platform
