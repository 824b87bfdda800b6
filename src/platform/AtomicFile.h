#pragma once
// The one way the terminal writes a file whole (settings, screens, colour
// schemes, code lists, notices): the bytes go to a temporary file beside the
// target, are flushed to the disk, and the temporary is renamed over the
// target; then the folder is flushed so the rename itself survives a power
// loss. A crash at any moment leaves the old file or the new one, never part
// of either. The temporary is the target's name with ".~" and six random
// characters ("km.cfg.~a8Kq2Z"), so two terminals in one folder never share
// one; it is removed on every failure.

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

// Replaces the file (a program path) with `bytes`. A missing file is created
// (mode 0644); an existing one keeps its permission bits; a symbolic link
// keeps pointing at the file it names, which is the one replaced. False when
// any step failed; the target is then as it was.
bool WriteFileAtomic(std::string_view path, std::string_view bytes);
// The same for a path already in the file system's form (UTF-8).
bool WriteNativeFileAtomic(const std::string& nativePath, std::string_view bytes);

// The steps of a write at which a test can stop the process: the temporary
// written but not yet flushed, flushed and closed but not renamed, renamed
// but the folder not yet flushed.
enum class AtomicWriteStep { None, TemporaryWritten, BeforeRename, AfterRename };
// From now on every write of this process kills the process (SIGKILL, as a
// user's kill would) when it reaches `step`. For tests only, in a child.
void StopAtomicWritesAt(AtomicWriteStep step);

// True for a name this module gives its temporaries.
bool IsAtomicTemporaryName(std::string_view name);
// Removes the temporaries a killed write left in `folder` (a program path)
// that are older than `minimumAge`, so a write still running in another
// terminal keeps its own. Returns how many were removed.
int RemoveLeftoverTemporaries(std::string_view folder, std::chrono::seconds minimumAge = std::chrono::minutes(1));

}  // namespace platform
