#pragma once
// A bar docked to an edge of a frame (status bar, tab bar). The frame lays
// its bars out in the order they were added, each taking its strip from what
// is left, and gives the rest to the client window.

#include "platform/Wnd.h"

namespace platform {

class FrameWnd;

class ControlBar : public Wnd {
public:
    // Takes the bar's strip from `remaining` and moves the bar there.
    virtual void DockInto(Rect& remaining) = 0;
    // Runs on idle so the bar can show the state of the frame's commands.
    virtual void OnIdleUpdate(FrameWnd& /*frame*/) {}
};

}  // namespace platform
