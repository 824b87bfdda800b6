#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/Automation.h"
#include "platform/Codec.h"
#include "platform/Resources.h"

namespace platform {
namespace {

QString Q(const std::string& gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }

QMessageBox::Icon IconOf(UINT flags) {
    switch (flags & 0xF0) {
        case MB_ICONHAND: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONEXCLAMATION: return QMessageBox::Warning;
        case MB_ICONASTERISK: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int MessageBox(const std::string& text, const std::string& caption, UINT flags, Wnd* /*owner*/) {
    std::string title = caption;
    if (title.empty()) LoadString(57344, title);
    if (auto answer = Automation::MessageBox({text, title, flags})) return *answer;

    QMessageBox box(IconOf(flags), Q(title), Q(text));
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (flags & 0xF) {
        case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    box.setDefaultButton(choices.front().button);
    const int pressed = box.exec();
    for (const Choice& c : choices)
        if (pressed == c.button) return c.result;
    // Closed with the window's close box: Cancel where there is one, else the last choice.
    for (const Choice& c : choices)
        if (c.result == IDCANCEL) return IDCANCEL;
    return choices.back().result;
}

void Beep() { QApplication::beep(); }

}  // namespace platform
