#pragma once
// The modeless window shown while the mirror lays out a new day's files: a
// text and a bar whose done part is blue. It deletes itself when its window
// is destroyed and then clears the owner's reference to it.

#include "platform/Brush.h"
#include "platform/Dialog.h"

class CInitDataFileDlg : public platform::Dialog {
public:
    static constexpr platform::UINT kDialogId = 121;
    static constexpr platform::UINT kTextId = 1001;
    static constexpr platform::UINT kBarId = 1002;

    // Creates and shows the window at once; `ownerSlot` (may be null) is cleared when it goes.
    CInitDataFileDlg(CInitDataFileDlg** ownerSlot, platform::Wnd* parent);

    // 0 to 1; repaints the bar and updates the window at once.
    void SetFraction(double fraction);
    double Fraction() const { return fraction_; }

protected:
    void OnPaint(platform::Dc& dc) override;
    void PostNcDestroy() override;

private:
    double fraction_ = 0;
    CInitDataFileDlg** ownerSlot_ = nullptr;
    platform::Brush doneBrush_{platform::RGB(0, 0, 255)};  // 0xFF0000 as a COLORREF
};
