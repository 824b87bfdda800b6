#pragma once
// Popup (context) menus from a menu resource. The chosen command is returned
// (TPM_RETURNCMD) or sent to the owner as a menu command.

#include "platform/Resources.h"
#include "platform/Types.h"

namespace platform {

class Wnd;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Shows `menu` at a screen point; returns the chosen command id, or 0 when
// nothing was chosen. Without TPM_RETURNCMD the command also goes to `owner`
// as WM_COMMAND.
UINT TrackPopupMenu(const MenuDef& menu, UINT flags, Point screen, Wnd* owner);

}  // namespace platform
