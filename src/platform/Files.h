#pragma once
// Files and paths. The program names files as the terminal always has: GBK
// texts, backslashes, relative to the working folder (".\\phtemp\\a.tmp").
// Every function here takes such a path and turns it into a file-system path
// once, through NativePath.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The UTF-8 absolute path of a program path: backslashes become slashes, a
// leading ".\\" or any relative path is taken from the working folder.
std::string NativePath(std::string_view path);

// The working folder is the process's current directory (GBK).
bool SetWorkingFolder(std::string_view path);
std::string WorkingFolder();

// True for any existing entry, folders included (a directory search finds both).
bool FileExists(std::string_view path);
bool FolderExists(std::string_view path);
// Size in bytes of a regular file; nullopt when there is none.
std::optional<std::uint64_t> FileLength(std::string_view path);

struct DirEntry {
    std::string name;          // GBK, without the folder
    bool folder = false;       // a sub-folder rather than a file
    std::uint64_t length = 0;  // bytes; 0 for folders
};

// The entries of a folder whose names match the last part of `pattern`
// ('*' and '?', letters without regard to case, "*.*" for everything), sorted
// by name. ".\\phtemp\\*.tmp" lists the .tmp files of phtemp.
std::vector<DirEntry> ListDirectory(std::string_view pattern);

// Creates the folder and every missing parent; true when it exists afterwards.
bool MakeFolders(std::string_view path);
bool RemoveFile(std::string_view path);
// Fails when `to` already exists, as the terminal's file moves always have.
bool RenameFile(std::string_view from, std::string_view to);

// The per-user settings folder ($XDG_CONFIG_HOME/mwclient, by default
// ~/.config/mwclient), created on first use. GBK, without a trailing slash.
std::string SystemFolder();

// The per-user data folder ($XDG_DATA_HOME/mwclient, by default
// ~/.local/share/mwclient). GBK, without a trailing slash; not created here.
std::string UserDataFolder();

// Sharing modes with their Win32 values.
constexpr int SH_DENYWR = 0x20;
constexpr int SH_DENYNO = 0x40;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen with a sharing mode, kept as advisory locks among the program's own
// opens. SH_DENYWR takes an exclusive lock; SH_DENYNO takes a shared lock when
// the mode writes (so a deny-write holder keeps writers out) and none for
// reading. A lock that is held elsewhere gives null at once, as a sharing
// violation does; so does a file that cannot be opened. "w" truncates only
// after the lock is won.
FilePtr OpenShared(std::string_view path, const char* mode, int share);

}  // namespace platform
