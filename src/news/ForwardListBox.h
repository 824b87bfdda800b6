#pragma once
// The news page's title list: it keeps the navigation keys and hands every
// other key, with its character, to its page, so letters and digits reach
// the keyboard entry. Enter opens the selected title as a double click does.

#include "platform/Brush.h"
#include "platform/Controls.h"

class CForwardListBox : public platform::ListBox {
public:
    // The list's colours from the colour registry (background 20, text 21).
    void ApplyColors();

protected:
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    platform::Wnd* Target() const;
};
