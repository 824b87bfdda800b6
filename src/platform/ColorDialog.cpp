/*
 * Asks for a colour, through the automation layer if it has an answer and otherwise with Qt's
 * dialog.
 */
#include "platform/ColorDialog.h"

#include <QColorDialog>

#include "platform/Automation.h"
#include "platform/Wnd.h"

namespace platform {

std::optional<Color> ChooseColor(Color initial, Wnd* owner) {
    if (auto answer = Automation::ColorDialog(initial)) return *answer;
    QWidget* parent = owner ? owner->Widget() : nullptr;
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), parent);
    // Qt reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}

}  // namespace platform
