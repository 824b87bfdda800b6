#pragma once
// The tab buttons on top of the download settings dialog: owner-drawn
// buttons sharing one selected id. The selected tab is drawn open at the
// bottom, into the panel beneath it; the others stand behind it.

#include <string>

#include "platform/Controls.h"

namespace platform {
class Font;
}

class CSelfdrawButton : public platform::Button {
public:
    // The group's selected id (shared by its tabs) and the caption's font;
    // the caption is the button's text as it is now.
    void SetButton(platform::UINT* selected, platform::Font* font);
    void DrawItem(const platform::DrawItemInfo& info) override;

    bool DrawnSelected() const { return drawnSelected_; }

private:
    std::string caption_;
    platform::UINT* selected_ = nullptr;
    platform::Font* font_ = nullptr;
    bool drawnSelected_ = false;
};
