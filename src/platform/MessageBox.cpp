/*
 * Shows a modal message box from Win32 flags and translates the toolkit's answer back into a Win32
 * result. The automation layer is asked first, and its answer ends the call before a window is
 * built. Otherwise the flags pick an icon and a list of choices, and that one list then sets up
 * the buttons, their texts, the default and the returned code.
 */
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <vector>

#include "platform/Automation.h"
#include "platform/Codec.h"
#include "platform/Resources.h"

namespace platform {
namespace {

QString Q(const std::string& gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }

QMessageBox::Icon IconOf(UINT flags) {
    // The second hex digit holds the icon: flags 0x24 give 0x20, a question mark, while the low
    // digit 4 selects Yes and No below.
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
    // Filled in before automation is asked, so a scripted run gets the title a user would see.
    if (title.empty()) LoadString(57344, title);
    if (auto answer = Automation::MessageBox({text, title, flags})) return *answer;

    QMessageBox box(IconOf(flags), Q(title), Q(text));
    // The buttons carry the system's own words, as every other text of it.
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
        const char* text;
    };
    const Choice ok{QMessageBox::Ok, IDOK, "确定"}, cancel{QMessageBox::Cancel, IDCANCEL, "取消"};
    const Choice yes{QMessageBox::Yes, IDYES, "是"}, no{QMessageBox::No, IDNO, "否"};
    const Choice retry{QMessageBox::Retry, IDRETRY, "重试"};
    std::vector<Choice> choices;
    switch (flags & 0xF) {
        case MB_OKCANCEL: choices = {ok, cancel}; break;
        case MB_YESNOCANCEL: choices = {yes, no, cancel}; break;
        case MB_YESNO: choices = {yes, no}; break;
        case MB_RETRYCANCEL: choices = {retry, cancel}; break;
        default: choices = {ok}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    // The button objects exist only after setStandardButtons, so the texts come second.
    for (const Choice& c : choices)
        if (QAbstractButton* button = box.button(c.button)) button->setText(Q(c.text));
    // Enter takes the first choice, such as OK or Yes.
    box.setDefaultButton(choices.front().button);
    // exec returns the toolkit's button value, not an ID code, hence the lookup that follows.
    const int pressed = box.exec();
    for (const Choice& c : choices)
        if (pressed == c.button) return c.result;
    // Closed with the window's close box: Cancel where there is one, else the last choice.
    for (const Choice& c : choices)
        if (c.result == IDCANCEL) return IDCANCEL;
    // For MB_YESNO this gives IDNO, for a lone OK button IDOK.
    return choices.back().result;
}

void Beep() { QApplication::beep(); }

}  // namespace platform
