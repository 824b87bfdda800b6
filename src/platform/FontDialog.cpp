/*
 * Asks for a font, first through the automation layer and otherwise with Qt's dialog, and hands
 * the choice back as a LogFont.
 */
#include "platform/FontDialog.h"

#include <QFontDialog>
#include <QFontInfo>

#include "platform/Automation.h"
#include "platform/ImageDc.h"
#include "platform/WndWidget.h"

namespace platform {

std::optional<LogFont> ChooseFont(const LogFont& initial, Wnd* owner) {
    if (auto answer = Automation::FontDialog(initial)) return *answer;
    QWidget* parent = owner ? owner->Widget() : nullptr;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(initial), parent);
    if (!ok) return std::nullopt;
    // Starting from initial keeps its width and character set, which the dialog does not offer.
    LogFont result = initial;
    result.face = FromQString(chosen.family());
    // A font sized in points reports pixelSize -1; QFontInfo then supplies the pixels.
    result.height = -(chosen.pixelSize() > 0 ? chosen.pixelSize() : QFontInfo(chosen).pixelSize());
    result.weight = chosen.bold() ? FW_BOLD : FW_NORMAL;
    result.italic = chosen.italic();
    result.underline = chosen.underline();
    return result;
}

}  // namespace platform
