#pragma once
// The read-only edit of the plain-text news window. A story shown in it is
// not handed out: reading its text gives nothing and the right button opens
// no menu. Copying with the keyboard still works, for the reader's own use.

#include <string>

#include "platform/Controls.h"

class CNewsEdit : public platform::Edit {
public:
    std::string GetText() const override { return {}; }
    std::string GetWindowText() const override { return {}; }

protected:
    void OnRButtonDown(platform::UINT, platform::Point) override {}
    void OnRButtonUp(platform::UINT, platform::Point) override {}
    void OnContextMenu(platform::Wnd*, platform::Point) override {}
};
