#pragma once
// Modal message boxes and the beep. Every box passes through the automation
// layer, so a scripted or tested run answers it without a human.

#include <string>

#include "platform/Types.h"

namespace platform {

// Buttons, icons and results with their Win32 values.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class Wnd;

// Shows a modal box with GBK text and caption; returns the button pressed.
// An empty caption shows the application's title.
int MessageBox(const std::string& text, const std::string& caption = {}, UINT flags = MB_OK,
               Wnd* owner = nullptr);

// The framework's short form: the caption is the application's title.
inline int AfxMessageBox(const std::string& text, UINT flags = MB_OK) { return MessageBox(text, {}, flags); }

void Beep();

}  // namespace platform
