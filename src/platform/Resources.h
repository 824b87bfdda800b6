#pragma once
// Resource tables: menus, accelerators, toolbars and strings are C++ tables of
// the program (src/resource/) that the frame builds its bars from.

#include <map>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

// One entry of a menu: a command (id != 0), a separator (id 0, no text, no
// items) or a popup (items not empty, or marked one while still empty).
// Texts are GBK; '&' marks the mnemonic and "\t" separates the accelerator text.
struct MenuItemDef {
    UINT id = 0;
    std::string text;
    std::vector<MenuItemDef> items;
    bool popup = false;

    bool IsSeparator() const { return id == 0 && text.empty() && items.empty() && !popup; }
    bool IsPopup() const { return popup || !items.empty(); }
};

struct MenuDef {
    UINT id = 0;
    std::vector<MenuItemDef> items;  // the top-level popups of a menu bar, or the entries of a popup menu
};

// Accelerator flags with their Win32 values.
constexpr unsigned FVIRTKEY = 0x01;
constexpr unsigned FSHIFT = 0x04;
constexpr unsigned FCONTROL = 0x08;
constexpr unsigned FALT = 0x10;

struct AccelDef {
    unsigned flags = FVIRTKEY;  // FVIRTKEY plus modifiers
    UINT key = 0;               // a VK_* code
    UINT command = 0;
};

// A toolbar button's 16 x 15 icon as rows of characters; each character is a
// key of the palette ('.' or ' ' is transparent).
struct IconDef {
    std::vector<std::string> rows;
    std::map<char, Color> palette;
};

struct ToolbarDef {
    UINT id = 0;
    std::vector<UINT> buttons;            // command ids; 0 is a separator
    std::map<UINT, IconDef> icons;        // per command id
};

// Registers the program's tables; the frame and the string loader read them.
void RegisterMenu(const MenuDef& menu);
const MenuDef* FindMenu(UINT id);
void RegisterAccelerators(UINT id, std::vector<AccelDef> table);
const std::vector<AccelDef>* FindAccelerators(UINT id);
void RegisterToolbar(const ToolbarDef& toolbar);
const ToolbarDef* FindToolbar(UINT id);
// Icons known by name (status-bar panes name theirs by their text).
void RegisterIcon(const std::string& name, IconDef icon);
const IconDef* FindIcon(const std::string& name);
void RegisterString(UINT id, std::string text);
// The string resource of an id; false when there is none.
bool LoadString(UINT id, std::string& out);

}  // namespace platform
