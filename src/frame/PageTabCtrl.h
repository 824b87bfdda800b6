#pragma once
// The tab bar of the custom layouts, docked at the bottom of the frame above
// the status bar. A left press selects the tab under the pointer and tells
// the owner which tab is selected now (message 0x7EC), even when it already was.

#include <string>

#include "platform/ControlBar.h"
#include "platform/Controls.h"

// Sent to the owner with the selected tab's index.
constexpr platform::UINT WM_LAYOUT_TAB_CLICKED = 0x7EC;
// Asks the frame to insert the layout tabs again.
constexpr platform::UINT WM_RELOAD_LAYOUT_TABS = 0x7ED;

class CPageTabCtrl : public platform::ControlBar {
public:
    // flags bit 0: docked at the top instead of the bottom.
    bool Create(platform::Wnd* parent, platform::UINT flags);

    int InsertItem(int index, const std::string& text, platform::LPARAM param = 0);
    void DeleteAllItems();
    int GetItemCount() const { return tabs_.GetItemCount(); }
    std::string GetItemText(int index) const { return tabs_.GetItemText(index); }
    int GetCurSel() const { return tabs_.GetCurSel(); }
    // Marks tab `index` as selected, or none with -1.
    int SetCurSel(int index) { return tabs_.SetCurSel(index); }
    platform::Rect GetItemRect(int index) const { return tabs_.GetItemRect(index); }
    // A left press at a point of the bar, as the user makes it.
    void PressAt(platform::Point p);

    void DockInto(platform::Rect& remaining) override;

    bool tall = false;  // 25 pixels high instead of 24
    bool top = false;

protected:
    void OnSize(platform::UINT type, int cx, int cy) override;

private:
    class Tabs : public platform::TabCtrl {
    public:
        explicit Tabs(CPageTabCtrl& bar) : bar_(bar) {}
        void OnLButtonDown(platform::UINT flags, platform::Point p) override;

    protected:
        void OnSelChange() override;

    private:
        CPageTabCtrl& bar_;
    };

    void OnTabPressed();
    void OnSelChange();

    Tabs tabs_{*this};
};
