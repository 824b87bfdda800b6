#pragma once
// The standard open and save file dialogs. Filters are MFC-style strings
// ("颜色文件 (*.clr)|*.clr||"); the default extension is added to a name
// typed without one. The working folder never changes.

#include <optional>
#include <string>

namespace platform {

class Wnd;

struct FileDialogOptions {
    std::string filter;
    std::string defaultExt;     // without the dot
    std::string initialName;
    bool overwritePrompt = true;  // save only: ask before replacing a file
    // No "open as read-only" choice. The toolkit's dialog never offers one,
    // so this only states what the caller wants (and what tests see).
    bool hideReadOnly = false;
};

// The chosen path (GBK), or nullopt when cancelled.
std::optional<std::string> GetOpenFileName(const FileDialogOptions& options, Wnd* owner = nullptr);
std::optional<std::string> GetSaveFileName(const FileDialogOptions& options, Wnd* owner = nullptr);

// Applies the default extension to a chosen name without one.
std::string WithDefaultExtension(const std::string& path, const std::string& defaultExt);

}  // namespace platform
