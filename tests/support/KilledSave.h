#pragma once
// Runs a save in a forked child that is killed at a chosen step of its
// atomic write, as a user's kill or a crash would stop it. The child does
// only the save and leaves with _exit, so nothing of the test program's
// Qt state or exit handlers runs twice.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"

namespace killed_save {

// How the child ended.
enum class End { Killed, Saved, Failed };

inline End Run(platform::AtomicWriteStep step, const std::function<bool()>& save) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return End::Failed;
    if (child == 0) {
        platform::StopAtomicWritesAt(step);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return End::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::Saved : End::Failed;
}

// The names of the write's temporaries left in a folder.
inline std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (platform::IsAtomicTemporaryName(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    return names;
}

// Makes the temporaries look as old as a file left by yesterday's crash.
inline void AgeTemporaries(const std::string& folder) {
    for (const std::string& name : Temporaries(folder))
        std::filesystem::last_write_time(folder + "/" + name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

struct StepCase {
    platform::AtomicWriteStep step;
    bool newContent;  // what the file holds after the kill
    bool leftover;    // a temporary is left behind
};

// The three steps of a write and what a kill at each leaves.
inline constexpr StepCase kSteps[] = {
    {platform::AtomicWriteStep::TemporaryWritten, false, true},
    {platform::AtomicWriteStep::BeforeRename, false, true},
    {platform::AtomicWriteStep::AfterRename, true, false},
};

}  // namespace killed_save
