/*
 * Registers command and update handlers by id range and lets OnCmdMsg run the matching one,
 * returning false when there is none so that routing can go on.
 */
#include "platform/CmdTarget.h"

namespace platform {

void CmdTarget::MapCommand(UINT id, std::function<void()> handler) {
    MapCommandRange(id, id, [h = std::move(handler)](UINT) { h(); });
}

void CmdTarget::MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler) {
    // Mapping the same first id again replaces the earlier range and handler.
    commands_[first] = {last, std::move(handler)};
}

void CmdTarget::MapUpdate(UINT id, std::function<void(CmdUI&)> handler) { MapUpdateRange(id, id, std::move(handler)); }

void CmdTarget::MapUpdateRange(UINT first, UINT last, std::function<void(CmdUI&)> handler) {
    updates_[first] = {last, std::move(handler)};
}

// Where ranges overlap, the one with the lowest first id wins.
template <class Handler>
const Handler* CmdTarget::Find(const std::map<UINT, Range<Handler>>& ranges, UINT id) {
    // Ranges are few; walk those that start at or below id.
    for (auto it = ranges.begin(); it != ranges.end() && it->first <= id; ++it)
        if (id <= it->second.last) return &it->second.handler;
    return nullptr;
}

bool CmdTarget::OnCmdMsg(UINT id, CmdUI* ui) {
    if (!ui) {
        const auto* command = Find(commands_, id);
        if (!command) return false;
        auto run = *command;  // the handler may change the map
        run(id);
        return true;
    }
    if (const auto* update = Find(updates_, id)) {
        (*update)(*ui);
        return true;
    }
    // A command without an update handler is enabled simply because it can run.
    if (Find(commands_, id)) {
        ui->Enable(true);
        return true;
    }
    return false;
}

}  // namespace platform
