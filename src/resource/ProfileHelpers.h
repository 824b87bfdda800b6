#pragma once
// The settings helpers: every setting the terminal keeps between runs goes
// through these, most of them on the settings file km.cfg in the working
// folder. They keep no state and hold no file open. Every helper on km.cfg
// does nothing and returns 0 when the file is missing (the application
// creates it at start-up); they never create it. All return 1 on success and
// 0 on failure; on failure an output argument keeps what it held.
//
// Integer lists are stored as each number followed by ";" ("3;5;20;"), an
// empty list as the empty text.

#include <string>
#include <utility>
#include <vector>

// The settings file, relative to the working folder.
inline constexpr const char* kSettingsFile = ".\\km.cfg";

// Appends the key names of a section, in file order. An empty km.cfg fails.
int GetProfileSectionKeys(const std::string& section, std::vector<std::string>& keys);
// Appends the value of every key of a section, in file order.
int GetProfileSectionValues(const std::string& section, std::vector<std::string>& values);
// A missing key and an empty value both fail.
int ReadProfileString(const std::string& section, const std::string& key, std::string& value);
// Succeeds whenever km.cfg exists; a missing key or a non-number reads as 0.
int ReadProfileInt(const std::string& section, const std::string& key, int& value);
// Appends the numbers of a list value; empty items are skipped and an item
// that is not a number reads as 0.
int ReadProfileIntList(const std::string& section, const std::string& key, std::vector<int>& values);
int WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
// Code that also sees platform::WriteProfileString (the application profile)
// through `using namespace platform` would find a call with three literals
// ambiguous; this exact match keeps such calls on km.cfg.
inline int WriteProfileString(const char* section, const char* key, const char* value) {
    return WriteProfileString(std::string(section), std::string(key), std::string(value));
}
int WriteProfileIntList(const std::string& section, const std::string& key, const std::vector<int>& values);
int DeleteProfileKey(const std::string& section, const std::string& key);
int DeleteProfileSection(const std::string& section);
// Rewrites a section with these keys and values, in order, in one write of
// the file; no entries remove the section.
int ReplaceProfileSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries);

// The same on another ini file (screen files, the update descriptor).
int ReadProfileStringFrom(const std::string& section, const std::string& key, std::string& value,
                          const std::string& path);
// Creates the file when missing; when that fails the user is told and 0 returned.
int WriteProfileStringTo(const std::string& section, const std::string& key, const std::string& value,
                         const std::string& path);
