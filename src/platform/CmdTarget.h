#pragma once
// Command targets: objects that handle menu, toolbar and accelerator commands
// by id. Handlers are registered in the constructor; the frame routes a
// command to the active view, then itself, then the application. A command
// that nobody handles is shown disabled.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/Object.h"
#include "platform/Types.h"

namespace platform {

// The state a menu entry or toolbar button should show; filled by update
// handlers before a menu opens and on idle for toolbar buttons.
class CmdUI {
public:
    explicit CmdUI(UINT id) : id_(id) {}
    UINT Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(int check = 1) { checked_ = check != 0; }
    void SetText(std::string text) { text_ = std::move(text); }

    bool Enabled() const { return enabled_; }
    bool Checked() const { return checked_; }
    const std::optional<std::string>& Text() const { return text_; }

private:
    UINT id_;
    bool enabled_ = true;
    bool checked_ = false;
    std::optional<std::string> text_;
};

class CmdTarget : public Object {
public:
    // Executes (ui == null) or updates (ui != null) command `id`. Returns
    // true when this target has a handler for it.
    virtual bool OnCmdMsg(UINT id, CmdUI* ui);

protected:
    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler);
    void MapUpdate(UINT id, std::function<void(CmdUI&)> handler);
    void MapUpdateRange(UINT first, UINT last, std::function<void(CmdUI&)> handler);

private:
    template <class Handler>
    struct Range {
        UINT last = 0;  // inclusive
        Handler handler;
    };
    template <class Handler>
    static const Handler* Find(const std::map<UINT, Range<Handler>>& ranges, UINT id);

    std::map<UINT, Range<std::function<void(UINT)>>> commands_;  // by first id
    std::map<UINT, Range<std::function<void(CmdUI&)>>> updates_;  // by first id
};

}  // namespace platform
