#pragma once
// The one place every modal moment passes through: message boxes, dialogs,
// common dialogs, popup menus and the print dialog. Tests and scripted runs
// install handlers that answer them. With automation on and no handler for a
// moment, the run fails at once naming the moment, instead of hanging.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Types.h"

namespace platform {

class Dialog;
struct MenuDef;

class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MessageBoxCall {
    std::string text;     // GBK
    std::string caption;  // GBK
    UINT flags = 0;
};

struct FileDialogCall {
    bool open = true;           // open or save
    std::string filter;         // MFC-style "name|pattern|...|"
    std::string defaultExt;
    std::string initialName;
    bool overwritePrompt = true;
    bool hideReadOnly = false;
};

struct PopupMenuCall {
    const MenuDef* menu = nullptr;
    Point screen;
};

class Automation {
public:
    // Automation is on for tests and --script runs.
    static bool Enabled();
    static void SetEnabled(bool on);
    // Removes every handler and the log (each test starts clean).
    static void Reset();
    // Scripted runs: a moment without a handler is shown for real (the
    // script goes on from inside it, answering with keys and clicks) instead
    // of failing the run.
    static void SetPassThrough(bool on);
    static bool PassThrough();

    // Answers message boxes; the handler returns IDOK, IDYES, ...
    static void OnMessageBox(std::function<int(const MessageBoxCall&)> handler);
    // Answers the modal dialog with template id `id`: the handler runs after
    // the dialog's OnInitDialog and ends it (for example by calling OnOK).
    static void OnDialog(UINT id, std::function<void(Dialog&)> handler);
    // Answers file dialogs with a path (GBK), or nullopt for Cancel.
    static void OnFileDialog(std::function<std::optional<std::string>(const FileDialogCall&)> handler);
    // Answers the colour dialog with a colour, or nullopt for Cancel.
    static void OnColorDialog(std::function<std::optional<Color>(Color initial)> handler);
    // Answers the font dialog with a font, or nullopt for Cancel.
    static void OnFontDialog(std::function<std::optional<LogFont>(const LogFont& initial)> handler);
    // Answers popup menus with a command id, or 0 for none.
    static void OnPopupMenu(std::function<UINT(const PopupMenuCall&)> handler);
    // Answers the print dialog with a PDF file to print to, or nullopt for Cancel.
    static void OnPrint(std::function<std::optional<std::string>()> handler);

    // Used by the layer itself. Each returns nullopt when automation is off
    // (show the real thing) and throws AutomationError when it is on without
    // a handler.
    static std::optional<int> MessageBox(const MessageBoxCall& call);
    // False when the dialog is to be shown for real (automation off, or a
    // scripted run without a handler for it).
    static bool HandleDialog(UINT id, Dialog& dialog);
    static std::optional<std::optional<std::string>> FileDialog(const FileDialogCall& call);
    static std::optional<std::optional<Color>> ColorDialog(Color initial);
    static std::optional<std::optional<LogFont>> FontDialog(const LogFont& initial);
    static std::optional<UINT> PopupMenu(const PopupMenuCall& call);
    static std::optional<std::optional<std::string>> Print();

    // Every message box shown while automation is on, in order.
    static const std::vector<MessageBoxCall>& MessageBoxLog();

    [[noreturn]] static void Fail(const std::string& what);
};

}  // namespace platform
