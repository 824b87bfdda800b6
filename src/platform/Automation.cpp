/*
 * Keeps one handler per kind of modal moment, and one per id for dialogs, and decides whether a
 * moment is answered by its handler, shown for real or fails the run. Every entry point decides in
 * the same order: automation off means show it, a handler means answer with it, pass-through means
 * show it, and otherwise Fail throws. All of it lives in one process-wide State without locking,
 * so setup and calls belong on one thread.
 */
#include "platform/Automation.h"

#include <cstdio>
#include <map>

#include "platform/Codec.h"

namespace platform {
namespace {

// An empty function means that no handler is installed.
struct State {
    bool enabled = false;
    bool passThrough = false;
    std::function<int(const MessageBoxCall&)> messageBox;
    std::map<UINT, std::function<void(Dialog&)>> dialogs;
    std::function<std::optional<std::string>(const FileDialogCall&)> fileDialog;
    std::function<std::optional<Color>(Color)> colorDialog;
    std::function<std::optional<LogFont>(const LogFont&)> fontDialog;
    std::function<UINT(const PopupMenuCall&)> popupMenu;
    std::function<std::optional<std::string>()> print;
    std::vector<MessageBoxCall> log;
};

State& S() {
    // Created on first use, so it is ready even for callers that run during static initialisation.
    static State state;
    return state;
}

}  // namespace

bool Automation::Enabled() { return S().enabled; }
void Automation::SetEnabled(bool on) { S().enabled = on; }

void Automation::Reset() {
    // The two switches are carried over the wipe; a reset therefore doesn't turn automation off in
    // the middle of a run.
    const bool enabled = S().enabled;
    const bool passThrough = S().passThrough;
    S() = State{};
    S().enabled = enabled;
    S().passThrough = passThrough;
}

void Automation::SetPassThrough(bool on) { S().passThrough = on; }
bool Automation::PassThrough() { return S().passThrough; }

// Installing replaces the earlier handler, and an empty function takes it away again.
void Automation::OnMessageBox(std::function<int(const MessageBoxCall&)> handler) { S().messageBox = std::move(handler); }
void Automation::OnDialog(UINT id, std::function<void(Dialog&)> handler) { S().dialogs[id] = std::move(handler); }
void Automation::OnFileDialog(std::function<std::optional<std::string>(const FileDialogCall&)> handler) {
    S().fileDialog = std::move(handler);
}
void Automation::OnColorDialog(std::function<std::optional<Color>(Color)> handler) { S().colorDialog = std::move(handler); }
void Automation::OnFontDialog(std::function<std::optional<LogFont>(const LogFont&)> handler) {
    S().fontDialog = std::move(handler);
}
void Automation::OnPopupMenu(std::function<UINT(const PopupMenuCall&)> handler) { S().popupMenu = std::move(handler); }
void Automation::OnPrint(std::function<std::optional<std::string>()> handler) { S().print = std::move(handler); }

// Refers to the live log: later boxes appear in it, and Reset empties it.
const std::vector<MessageBoxCall>& Automation::MessageBoxLog() { return S().log; }

void Automation::Fail(const std::string& what) {
    std::string message = "automation: no handler for " + what;
    // Printed as well as thrown, so the moment is named even if a caller swallows the exception.
    // Texts arrive as GBK and are converted for both outputs.
    std::fprintf(stderr, "%s\n", GbkToUtf8(message).c_str());
    throw AutomationError(GbkToUtf8(message));
}

std::optional<int> Automation::MessageBox(const MessageBoxCall& call) {
    if (!S().enabled) return std::nullopt;
    // Logged before the handler is looked up, so boxes that are then shown for real or fail the
    // run are recorded too.
    S().log.push_back(call);
    if (!S().messageBox && S().passThrough) return std::nullopt;
    if (!S().messageBox) Fail("message box \"" + call.text + "\"");
    // Copy: the handler may install another handler while it runs.
    auto handler = S().messageBox;
    return handler(call);
}

// False when the dialog is to be shown for real.
bool Automation::HandleDialog(UINT id, Dialog& dialog) {
    if (!S().enabled) return false;
    auto it = S().dialogs.find(id);
    if (it == S().dialogs.end() && S().passThrough) return false;
    if (it == S().dialogs.end()) Fail("dialog " + std::to_string(id));
    // The copy keeps the function alive if it calls Reset or installs a new handler for its own
    // id.
    auto handler = it->second;
    handler(dialog);
    return true;
}

// The two optional levels differ: an empty outer one tells the caller to show the real dialog,
// while a filled outer one holding an empty inner one means the handler chose Cancel. The colour,
// font and print versions answer the same way.
std::optional<std::optional<std::string>> Automation::FileDialog(const FileDialogCall& call) {
    if (!S().enabled) return std::nullopt;
    if (!S().fileDialog && S().passThrough) return std::nullopt;
    if (!S().fileDialog) Fail(call.open ? "open-file dialog" : "save-file dialog");
    auto handler = S().fileDialog;
    return handler(call);
}

std::optional<std::optional<Color>> Automation::ColorDialog(Color initial) {
    if (!S().enabled) return std::nullopt;
    if (!S().colorDialog && S().passThrough) return std::nullopt;
    if (!S().colorDialog) Fail("colour dialog");
    auto handler = S().colorDialog;
    return handler(initial);
}

std::optional<std::optional<LogFont>> Automation::FontDialog(const LogFont& initial) {
    if (!S().enabled) return std::nullopt;
    if (!S().fontDialog && S().passThrough) return std::nullopt;
    if (!S().fontDialog) Fail("font dialog");
    auto handler = S().fontDialog;
    return handler(initial);
}

// A result of 0 is still an answer, meaning that no command was chosen; only nullopt asks for the
// real menu.
std::optional<UINT> Automation::PopupMenu(const PopupMenuCall& call) {
    if (!S().enabled) return std::nullopt;
    if (!S().popupMenu && S().passThrough) return std::nullopt;
    if (!S().popupMenu) Fail("popup menu");
    auto handler = S().popupMenu;
    return handler(call);
}

std::optional<std::optional<std::string>> Automation::Print() {
    if (!S().enabled) return std::nullopt;
    if (!S().print && S().passThrough) return std::nullopt;
    if (!S().print) Fail("print dialog");
    auto handler = S().print;
    // The handler's result becomes the inner level, so a cancelled print comes back as an answer
    // and does not open the real dialog.
    return handler();
}

}  // namespace platform
