/*
 * Holds the program's resource tables in one process-wide set of maps, filled by the Register
 * functions and read by the Find functions and LoadString. Registering an id or name again
 * replaces the earlier entry.
 */
#include "platform/Resources.h"

namespace platform {
namespace {

struct Tables {
    std::map<UINT, MenuDef> menus;
    std::map<UINT, std::vector<AccelDef>> accelerators;
    std::map<UINT, ToolbarDef> toolbars;
    std::map<UINT, std::string> strings;
    std::map<std::string, IconDef> icons;
};

// Built on first use, so a static initialiser in another source file can register tables whatever
// the initialisation order.
Tables& TheTables() {
    static Tables tables;
    return tables;
}

}  // namespace

void RegisterMenu(const MenuDef& menu) { TheTables().menus[menu.id] = menu; }

// The pointer leads into the map: adding other ids leaves it valid, but registering this id again
// changes the menu behind it.
const MenuDef* FindMenu(UINT id) {
    auto& menus = TheTables().menus;
    auto it = menus.find(id);
    return it == menus.end() ? nullptr : &it->second;
}

void RegisterAccelerators(UINT id, std::vector<AccelDef> table) { TheTables().accelerators[id] = std::move(table); }

const std::vector<AccelDef>* FindAccelerators(UINT id) {
    auto& table = TheTables().accelerators;
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

void RegisterToolbar(const ToolbarDef& toolbar) { TheTables().toolbars[toolbar.id] = toolbar; }

const ToolbarDef* FindToolbar(UINT id) {
    auto& toolbars = TheTables().toolbars;
    auto it = toolbars.find(id);
    return it == toolbars.end() ? nullptr : &it->second;
}

void RegisterIcon(const std::string& name, IconDef icon) { TheTables().icons[name] = std::move(icon); }

const IconDef* FindIcon(const std::string& name) {
    auto& icons = TheTables().icons;
    auto it = icons.find(name);
    return it == icons.end() ? nullptr : &it->second;
}

void RegisterString(UINT id, std::string text) { TheTables().strings[id] = std::move(text); }

// A missing id leaves `out` as it was.
bool LoadString(UINT id, std::string& out) {
    auto& strings = TheTables().strings;
    auto it = strings.find(id);
    if (it == strings.end()) return false;
    out = it->second;
    return true;
}

}  // namespace platform
