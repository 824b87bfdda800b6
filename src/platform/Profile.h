#pragma once
// Private-profile (ini) files: km.cfg, screen files, mwClient.ini and the
// application profile. GBK text; sections and keys match without regard to
// the case of ASCII letters; blanks around keys and values are dropped and one
// pair of surrounding quotes is stripped from a value when it is read. A
// write keeps every other line of the file (comments, blank lines, lines the
// engine does not understand) in place, keeps the file's line ending (CRLF
// for new files) and replaces the file as a whole (WriteFileAtomic), so a
// crash leaves either the old or the new file.
//
// Nothing is cached: every call reads the file again. Paths are program paths
// (see NativePath). Values are returned whole, however long.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of a key; nullopt when the file, the section or the key is missing.
// Duplicate keys: the first one counts. Keys standing before any section are
// kept in the file but never found.
std::optional<std::string> FindPrivateProfileString(std::string_view section, std::string_view key,
                                                    std::string_view path);
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view path);

// The value read as an optional sign and decimal digits. A missing key or an
// empty value gives `defaultValue`; a value that is not a number gives 0.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view path);

// The key names of a section, in file order (empty when there is none).
std::vector<std::string> GetPrivateProfileKeys(std::string_view section, std::string_view path);
// The section names of a file, in file order.
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view path);

// Sets a value (adding the section or key when missing, replacing the first
// key of that name otherwise). A missing key deletes the whole section; a
// missing value deletes the key. A missing file is created; a missing folder
// fails. Texts holding a line break are refused, since they would turn into
// lines of their own.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view path);

// One key line of a section, in the order it is written.
struct ProfileEntry {
    std::string key;
    std::string value;
};

// Replaces the key lines of a section with `entries`, in one write of the
// file: a crash leaves the old section or the new one, never a mixture. The
// section keeps its place (it is added at the end when missing), every other
// line of the file stays. Missing file and folder as for a write; empty keys
// and texts holding a line break are refused.
bool ReplacePrivateProfileSection(std::string_view section, const std::vector<ProfileEntry>& entries,
                                  std::string_view path);

// The application profile: the file mwclient.ini in SystemFolder().
std::string ApplicationProfilePath();
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue);
int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
bool WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value);
bool WriteProfileInt(std::string_view section, std::string_view key, int value);

}  // namespace platform
