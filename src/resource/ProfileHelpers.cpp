/*
 * Wraps the platform's ini-file calls so that a missing file is a plain failure. Helpers on the
 * settings file test that it exists, then make one platform call, and the list helpers convert
 * text on top of the string helpers. Nothing is cached, so each call sees the file as it is at
 * that moment. The last two helpers take a path instead, and only the writing one may create its
 * file.
 */
#include "resource/ProfileHelpers.h"

#include <climits>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

namespace {

// Writers need this test as much as readers do, because the ini write call would otherwise create
// a missing file.
bool SettingsFileExists() { return platform::FileExists(kSettingsFile); }

// One list item as the C library reads a decimal number: leading blanks, a
// sign, digits; anything else is 0. Out-of-range numbers stop at the limits.
int ListItem(const std::string& item) {
    // Where long is as wide as int, strtol itself stops at the limits; the two tests below matter
    // where long is wider, since the cast would then change the number.
    long value = std::strtol(item.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int ReadNonEmpty(const std::string& section, const std::string& key, std::string& value, const std::string& path) {
    // With an empty default, a missing key and an empty value look the same here. The text is held
    // locally so that value is untouched on failure.
    std::string text = platform::GetPrivateProfileString(section, key, "", path);
    if (text.empty()) return 0;
    value = std::move(text);
    return 1;
}

}  // namespace

// A section that yields no keys still returns 1 with nothing appended; only a missing or empty
// file gives 0.
int GetProfileSectionKeys(const std::string& section, std::vector<std::string>& keys) {
    std::optional<std::uint64_t> length = platform::FileLength(kSettingsFile);
    if (!length || *length == 0) return 0;
    for (std::string& key : platform::GetPrivateProfileKeys(section, kSettingsFile)) keys.push_back(std::move(key));
    return 1;
}

int GetProfileSectionValues(const std::string& section, std::vector<std::string>& values) {
    std::vector<std::string> keys;
    if (!GetProfileSectionKeys(section, keys)) return 0;
    // A key with an empty value still adds an entry, so the values stay in step with the list from
    // GetProfileSectionKeys.
    for (const std::string& key : keys) values.push_back(platform::GetPrivateProfileString(section, key, "", kSettingsFile));
    return 1;
}

int ReadProfileString(const std::string& section, const std::string& key, std::string& value) {
    if (!SettingsFileExists()) return 0;
    return ReadNonEmpty(section, key, value, kSettingsFile);
}

int ReadProfileInt(const std::string& section, const std::string& key, int& value) {
    if (!SettingsFileExists()) return 0;
    value = platform::GetPrivateProfileInt(section, key, 0, kSettingsFile);
    return 1;
}

// Numbers are added after those already in values, so a caller wanting only the stored list passes
// an empty vector. A list stored as empty text returns 0, just as a missing key does.
int ReadProfileIntList(const std::string& section, const std::string& key, std::vector<int>& values) {
    std::string text;
    if (!ReadProfileString(section, key, text)) return 0;
    std::size_t start = 0;
    // For "3;;20" the items are [0,1), [2,2) and [3,5): 3 is added, the empty one skipped, 20
    // added, and start becomes 6, past the size of 5. The ";" that ends a written list leaves one
    // last empty item, skipped the same way.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) values.push_back(ListItem(text.substr(start, end - start)));
        start = end + 1;
    }
    return 1;
}

int WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
    if (!SettingsFileExists()) return 0;
    return platform::WritePrivateProfileString(section, key, value, kSettingsFile) ? 1 : 0;
}

int WriteProfileIntList(const std::string& section, const std::string& key, const std::vector<int>& values) {
    std::string text;
    for (int value : values) text += std::to_string(value) + ";";
    return WriteProfileString(section, key, text);
}

int DeleteProfileKey(const std::string& section, const std::string& key) {
    if (!SettingsFileExists()) return 0;
    // An absent value removes the key, whereas empty text would keep it with nothing after the
    // "=".
    return platform::WritePrivateProfileString(section, key, std::nullopt, kSettingsFile) ? 1 : 0;
}

int DeleteProfileSection(const std::string& section) {
    if (!SettingsFileExists()) return 0;
    // With the key absent too, the whole section goes.
    return platform::WritePrivateProfileString(section, std::nullopt, std::nullopt, kSettingsFile) ? 1 : 0;
}

int ReplaceProfileSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries) {
    if (!SettingsFileExists()) return 0;
    if (entries.empty()) return DeleteProfileSection(section);
    std::vector<platform::ProfileEntry> lines;
    lines.reserve(entries.size());
    for (const auto& [key, value] : entries) lines.push_back({key, value});
    return platform::ReplacePrivateProfileSection(section, lines, kSettingsFile) ? 1 : 0;
}

int ReadProfileStringFrom(const std::string& section, const std::string& key, std::string& value,
                          const std::string& path) {
    if (!platform::FileExists(path)) return 0;
    return ReadNonEmpty(section, key, value, path);
}

int WriteProfileStringTo(const std::string& section, const std::string& key, const std::string& value,
                         const std::string& path) {
    // The open is tried only when the file is missing. Append mode creates it without cutting off
    // content, should it have appeared since the test.
    if (!platform::FileExists(path) && !platform::OpenShared(path, "ab", platform::SH_DENYNO)) {
        platform::AfxMessageBox("屏幕文 件生成失败!", platform::MB_OK);
        return 0;
    }
    return platform::WritePrivateProfileString(section, key, value, path) ? 1 : 0;
}
