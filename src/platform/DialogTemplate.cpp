/*
 * Keeps the registered dialog templates by id and converts their dialog units to pixels.
 */
#include "platform/DialogTemplate.h"

#include <map>

namespace platform {
namespace {

std::map<UINT, DialogTemplate>& Templates() {
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}

// Half the divisor rounds to nearest: 7 units at width 6 give (42 + 2) / 4 = 11.
int Scale(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }

}  // namespace

void RegisterDialogTemplate(DialogTemplate dialogTemplate) {
    const UINT id = dialogTemplate.id;
    // Registering an id again overwrites the stored template in place.
    Templates()[id] = std::move(dialogTemplate);
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

Rect DialogUnitsToPixels(const Rect& units, int averageWidth, int height) {
    return Rect{Scale(units.left, averageWidth, 4), Scale(units.top, height, 8), Scale(units.right, averageWidth, 4),
                Scale(units.bottom, height, 8)};
}

}  // namespace platform
