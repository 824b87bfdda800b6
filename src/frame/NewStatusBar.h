#pragma once
// A status bar drawn in the terminal's colour scheme instead of the system's:
// the pane table, layout and messages of the standard status bar, with its
// own painting of borders, panes and texts.

#include <memory>
#include <string>
#include <vector>

#include "platform/ControlBar.h"
#include "platform/Font.h"

// Pane styles: the standard ones and the bar's own two.
constexpr platform::UINT SBPS_NORMAL = 0x0000;
constexpr platform::UINT SBPS_NOBORDERS = 0x0100;
constexpr platform::UINT SBPS_POPOUT = 0x0200;
constexpr platform::UINT SBPS_DISABLED = 0x04000000;
constexpr platform::UINT SBPS_STRETCH = 0x08000000;
constexpr platform::UINT SBPS_FILLBACK = 0x1000;  // fill the pane with the bar's background colour
constexpr platform::UINT SBPS_ICON = 0x2000;      // the pane shows the icon its text names

// Bar styles: which edges get a border line.
constexpr platform::UINT CBRS_BORDER_LEFT = 0x0100;
constexpr platform::UINT CBRS_BORDER_TOP = 0x0200;
constexpr platform::UINT CBRS_BORDER_RIGHT = 0x0400;
constexpr platform::UINT CBRS_BORDER_BOTTOM = 0x0800;
constexpr platform::UINT CBRS_BOTTOM = 0x8000;
constexpr platform::UINT AFX_IDW_STATUS_BAR = 0xE801;

class CNewStatusBar : public platform::ControlBar {
public:
    struct Pane {
        platform::UINT id = 0;
        int width = 0;            // text width in pixels
        platform::UINT style = 0;
        platform::UINT flags = 0;  // bit 1: text changed, not yet shown
        std::string text;
    };
    static constexpr platform::UINT kTextChanged = 0x0002;

    ~CNewStatusBar() override;

    virtual bool Create(platform::Wnd* parent, platform::UINT style = CBRS_BOTTOM, platform::UINT id = AFX_IDW_STATUS_BAR);
    bool SetIndicators(const platform::UINT* ids, int count);

    int CommandToIndex(platform::UINT id) const;
    platform::UINT GetItemID(int index) const;
    platform::Rect GetItemRect(int index) const;
    void GetPaneInfo(int index, platform::UINT& id, platform::UINT& style, int& width) const;
    void SetPaneInfo(int index, platform::UINT id, platform::UINT style, int width);
    platform::UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, platform::UINT style);
    std::string GetPaneText(int index) const;
    bool SetPaneText(int index, const std::string& text, bool update = true);
    int GetCount() const { return int(panes_.size()); }
    // The pane under a point of the bar, or -1.
    virtual int HitTest(platform::Point p) const;

    // Height of the bar for its font.
    int CalcHeight() const;
    void SetMinHeight(int height);
    void SetBarFont(platform::Font* font);

    void DockInto(platform::Rect& remaining) override;
    void OnIdleUpdate(platform::FrameWnd& frame) override;

protected:
    virtual void DrawPaneText(platform::Dc& dc, platform::Rect rect, const std::string& text, platform::UINT style);
    virtual void DrawBorders(platform::Dc& dc, platform::Rect rect);
    virtual void DrawPane(platform::Dc& dc, platform::Rect rect, const std::string& text, platform::UINT style);
    virtual void DrawTextGrey(platform::Dc& dc, platform::Rect rect, const std::string& text, platform::UINT style,
                              platform::UINT format);

    void OnPaint(platform::Dc& dc) override;
    bool OnEraseBkgnd(platform::Dc& dc) override;
    void OnSize(platform::UINT type, int cx, int cy) override;
    void OnLButtonDown(platform::UINT, platform::Point) override {}

    platform::Font* BarFont() const;
    // The scheme's colours as they are now: a scheme change shows at the next paint.
    platform::Color BorderColor() const;
    platform::Color BackgroundColor() const;
    int TextWidth(const std::string& text) const;

    std::vector<Pane> panes_;
    platform::Font* font_ = nullptr;
    int minHeight_ = 0;
    platform::UINT barStyle_ = 0;

private:
    // Walks the panes as the layout places them.
    std::vector<platform::Rect> PaneRects() const;
};
