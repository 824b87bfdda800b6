#pragma once
// The splitter of the pane grid: narrow 5-pixel bars and gaps, views created
// and replaced per cell, and a 2-pixel red frame round the active page.

#include "platform/SplitterWnd.h"

namespace platform {
class Document;
class View;
}

class CMwSplitWnd : public platform::SplitterWnd {
public:
    static constexpr int kBarSize = 5;
    static constexpr platform::Color kActiveFrameColor = platform::RGB(255, 0, 0);

    CMwSplitWnd();

    platform::View* CreateView(int row, int column, int width, int height, const platform::RuntimeClass* viewClass,
                               platform::Document* document);
    // Destroys the cell's view (keeping its size as the cell's ideal size)
    // and creates one of viewClass in its place.
    platform::View* ReplaceView(int row, int column, const platform::RuntimeClass* viewClass,
                                platform::Document* document);
    void RedrawSplitBars() { RedrawAllSplitBars(); }

    void OnDrawSplitter(platform::Dc* dc, ESplitType type, const platform::Rect& rect) override;
};
