#pragma once
// The modeless window that shows connecting (mode 1) and loading (mode 2)
// with a progress bar. It deletes itself when its window is destroyed and
// then clears the owner's reference to it.

#include <string>

#include "platform/Brush.h"
#include "platform/Dialog.h"

class COnlineStatusDlg : public platform::Dialog {
public:
    static constexpr int kConnecting = 1;
    static constexpr int kLoading = 2;

    // Creates the window at once; `ownerSlot` (may be null) is cleared when it goes.
    COnlineStatusDlg(int mode, COnlineStatusDlg** ownerSlot, platform::Wnd* parent);

    void SetText(const std::string& text);
    void SetMode(int mode) { mode_ = mode; }
    // 0 to 1.
    void SetProgress(float progress) { progress_ = progress; }
    void RepaintProgress();

    int Mode() const { return mode_; }
    float Progress() const { return progress_; }
    int CancelState() const { return cancelState_; }
    bool CancelRequested() const { return cancelRequested_ != 0; }

    void OnCancel() override;

protected:
    void OnPaint(platform::Dc& dc) override;
    void PostNcDestroy() override;

private:
    int mode_ = kConnecting;
    float progress_ = 0;
    int cancelState_ = 1;      // 1: "取消" shown; 2: renamed "关闭"
    int cancelRequested_ = 0;  // nothing reads it; kept as the window's state
    COnlineStatusDlg** ownerSlot_ = nullptr;
    platform::Brush barBrush_{platform::RGB(0, 0, 255)};
};
