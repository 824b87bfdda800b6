#pragma once
// The colour dialog: the named colours of the registry with a sample; the
// colours chosen go into the registry's working copy, which the frame
// applies on OK. Cancel gives the working copy back as it was.

#include <array>

#include "platform/Dialog.h"
#include "resource/SysControl.h"

class CColorSetDlg : public platform::Dialog {
public:
    explicit CColorSetDlg(platform::Wnd* parent);

    bool OnInitDialog() override;
    void OnCancel() override;

    platform::Color SampleColor() const { return sample_; }

private:
    void OnSelect();
    void OnChooseColor();
    void PaintSample(platform::Dc& dc, const platform::Rect& rect);

    platform::Color sample_ = 0;
    std::array<platform::Color, CSysControl::kWorkingColors> openedWith_{};  // the working copy at opening
};
