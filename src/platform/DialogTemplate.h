#pragma once
// A dialog's template: caption, size and controls in dialog units, as the
// program's resource tables describe them (src/resource/DialogTemplates.cpp).
// Dialog units follow the dialog font: x units are a quarter of its average
// character width, y units an eighth of its height.

#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

enum class DialogItemKind { Static, Edit, Button, ListBox, ComboBox, Progress, Tab, ScrollBar };

struct DialogItem {
    DialogItemKind kind = DialogItemKind::Static;
    UINT id = 0;
    std::string text;                      // GBK
    Rect rect;                             // x, y, x + cx, y + cy in dialog units
    UINT style = 0;                        // WS_VISIBLE is added unless `hidden`
    std::vector<std::string> initialData;  // combo box entries
    bool hidden = false;
    bool disabled = false;
};

struct DialogTemplate {
    UINT id = 0;
    std::string caption;  // GBK
    int cx = 0;           // dialog units
    int cy = 0;
    std::vector<DialogItem> items;
    std::string fontFace = "宋体";
    int fontPoints = 9;
};

void RegisterDialogTemplate(DialogTemplate dialogTemplate);
// Null when no template of that id is registered.
const DialogTemplate* FindDialogTemplate(UINT id);

// Pixels of a dialog-unit rectangle for a font with this average character
// width and height.
Rect DialogUnitsToPixels(const Rect& units, int averageWidth, int height);

}  // namespace platform
