#pragma once
// The frame's status bar: message pane, receive counter, connection state and
// a clock that ticks every second.

#include "frame/NewStatusBar.h"

class CInfoStatusBar : public CNewStatusBar {
public:
    static constexpr platform::UINT kClockTimer = 100;

    ~CInfoStatusBar() override;

    bool Create(platform::Wnd* parent, platform::UINT style = CBRS_BOTTOM, platform::UINT id = AFX_IDW_STATUS_BAR) override;
    // Shows the local time in the clock pane, when the bar has one.
    void ShowClock(int hour, int minute, int second);

protected:
    void DrawPaneText(platform::Dc& dc, platform::Rect rect, const std::string& text, platform::UINT style) override;
    void OnTimer(platform::UINT id) override;
    void OnClose() override;

private:
    int countdown_ = -1;    // seconds; kept for the bar's record, not used otherwise
    int progressTotal_ = 0;
    std::unique_ptr<char[]> buffer_;
};
