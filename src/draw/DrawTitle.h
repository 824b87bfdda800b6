#pragma once
// One caption drawn in a rectangle: the titles of the index and lead pages.

#include <string>

#include "draw/DrawObj.h"

namespace platform {
class Font;
}

class CDrawTitle : public CDrawObj {
    DECLARE_DYNCREATE(CDrawTitle)
public:
    CDrawTitle();
    CDrawTitle(const platform::Rect& position, std::string caption, platform::Font* font, platform::Color color,
               platform::UINT format);

    void Draw(platform::Dc* dc, const platform::Rect& clip) override;

    std::string caption;
    platform::Font* font = nullptr;
    platform::Color textColor = 0;
    platform::UINT format = 0;  // DrawText format
};
