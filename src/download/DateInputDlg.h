#pragma once
// The date pop-up of the download panels: two-digit year, month and day
// edits with a spin beside them that moves the date a day at a time.

#include <ctime>

#include "platform/Dialog.h"

class CDateInputDlg : public platform::Dialog {
public:
    explicit CDateInputDlg(platform::Wnd* parent);

    // Creates the pop-up inside its parent, its top-left corner two pixels
    // above `at` (a point of the parent).
    bool CreateAt(platform::Point at);

    bool OnInitDialog() override;
    // Shows the date of a time: the year's last two digits, month and day.
    void SetDate(std::time_t when);
    // Midnight of the shown date. A two-digit year is read as the nearest
    // year to today, within twenty years ahead (1980 when the year edit
    // holds no number); a month or day out of range is read as 1.
    std::time_t GetDate() const;
    // One day later (+1) or earlier (-1); an edit that holds no valid
    // value reads as today's year, month or day.
    void StepDays(int direction);
    // The three edits, the spin and the pop-up itself.
    void EnableInput(bool on);

    // Pop-up size in pixels.
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 20;

protected:
    // The spin: up is a day later, down a day earlier.
    void OnVScroll(platform::UINT code, platform::UINT pos, platform::Wnd* bar) override;

private:
    // Midnight of the edits' date; `fallbackToToday` reads an invalid field
    // as today's, otherwise as the fixed defaults of GetDate.
    std::time_t ReadDate(bool fallbackToToday) const;
};
