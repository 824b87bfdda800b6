#pragma once
// A page that shows the text menu as a list: each menu level is one list,
// laid out by its item 0 ("columns;rows;FLAGS;title"), Enter opens a
// submenu or sends the item's command to the main frame, Esc goes back up
// and selects the item that led down.

#include <string>
#include <vector>

#include "page/BasePageView.h"
#include "platform/Resources.h"

class CDrawList;

class CMenuPageView : public CBasePageView {
    DECLARE_DYNCREATE(CMenuPageView)
public:
    CMenuPageView();

    void OnInitialUpdate() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool OnScrollCommand(platform::UINT code, platform::UINT pos, platform::Wnd* bar) override;

    void BuildMenuPage(int select);
    bool OnEnterItem();
    bool OnBack();

    // What a level's item 0 says of its list.
    struct ListSpec {
        int columns = 0;
        int rows = 0;
        std::uint16_t style = 0;
        std::string title;
    };
    static ListSpec ParseListSpec(const std::string& text);

    CDrawList* List() const;
    const std::string& Title() const { return titleText_; }
    const std::vector<unsigned>& Path() const { return path; }

    // Fields in the order of the page's record.
    const std::vector<platform::MenuItemDef>* rootMenu = nullptr;
    const std::vector<platform::MenuItemDef>* currentMenu = nullptr;
    std::vector<unsigned> path;  // item positions from the root down to the current menu
    platform::Font* listFont = nullptr;
    platform::Color listColor = 0;

protected:
    void OnSysKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
};
