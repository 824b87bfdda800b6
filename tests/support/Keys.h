#pragma once
// Real key presses for dialog tests: the key goes to the control that has the
// focus inside the dialog, as the keyboard would send it, and travels on from
// there as the toolkit lets it.

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <string>

#include "platform/Codec.h"
#include "platform/Dialog.h"

inline QString KeyText(int key) {
    switch (key) {
        case Qt::Key_Return: return QStringLiteral("\r");
        case Qt::Key_Escape: return QString(QChar(0x1B));
        case Qt::Key_Tab: return QStringLiteral("\t");
        case Qt::Key_Space: return QStringLiteral(" ");
        default: return {};
    }
}

// The widget that receives keys in the dialog: its focus child, kept while
// the dialog is not shown too, or the dialog itself.
inline QWidget* FocusedWidget(platform::Dialog& dialog) {
    QWidget* window = dialog.Widget();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    return focus ? focus : window;
}

inline void PressKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QPointer<QWidget> guard(target);
    const int sent = (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) ? int(Qt::Key_Backtab) : key;
    QKeyEvent press(QEvent::KeyPress, sent, mods, KeyText(key));
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, sent, mods, KeyText(key));
    QApplication::sendEvent(target, &release);
}

inline void PressKey(platform::Dialog& dialog, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    PressKey(FocusedWidget(dialog), key, mods);
}

// Types GBK text into the dialog's focused control, one key per character.
inline void TypeText(platform::Dialog& dialog, const std::string& gbk) {
    for (QChar c : QString::fromStdU16String(platform::GbkToUtf16(gbk))) {
        QWidget* target = FocusedWidget(dialog);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}
