/*
 * Reads and edits INI files while leaving untouched lines as they were. Load splits a file into
 * Line records that keep the raw text beside the parsed name and value; FindSection and FindKey
 * return indexes into that list. Edits replace, insert or erase records, and Save joins the raw
 * texts and writes the file atomically. Nothing is cached: each call loads the file again, and a
 * write is a full load, edit and save. Names match without regard to case, and the first match
 * wins. The functions without a path work on the application's own file.
 */
#include "platform/Profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/AtomicFile.h"
#include "platform/Codec.h"
#include "platform/Files.h"

namespace platform {
namespace {

// Saving writes text alone, while lookups use kind, name and value. Build a changed line anew with
// ParseLine or KeyLine, so that both sides agree.
struct Line {
    enum class Kind { Other, Section, Key };
    std::string text;             // as in the file, without its line ending
    Kind kind = Kind::Other;
    std::string name;             // section or key name, blanks trimmed
    std::string value;            // key value, blanks trimmed, quotes still on
};

// One line ending serves the whole file, so a file with mixed endings is saved with a single kind.
struct IniFile {
    std::vector<Line> lines;
    std::string eol = "\r\n";     // written back as the file had it
};

constexpr std::size_t kNone = std::string::npos;

std::string_view Trim(std::string_view text) {
    // Blanks never occur inside a GBK character, so trimming bytes is safe.
    std::size_t first = text.find_first_not_of(" \t");
    // Blank or empty text gives an empty view; otherwise the result points into the argument and
    // lives no longer than it.
    if (first == kNone) return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// ']' can be the trail byte of a GBK character, so the search steps by character.
std::size_t FindChar(std::string_view text, char wanted, std::size_t from) {
    // The test sees only the first byte of a character. For the bytes '[', 0x81, 0x5D, ']'
    // searched from 1, the lead byte 0x81 makes the loop skip 0x5D, which equals ']', and the
    // result is 3.
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == wanted) return i;
        if (IsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
    }
    return kNone;
}

// A line that is neither a header nor a key stays Other and is still written back. " Port = 80 "
// becomes a key named "Port" with the value "80", its text keeping the blanks.
Line ParseLine(std::string text) {
    Line line;
    std::string_view trimmed = Trim(text);
    if (trimmed.starts_with('[')) {
        std::size_t close = FindChar(trimmed, ']', 1);
        // Text behind the bracket is ignored, and a header without a closing bracket stays Other.
        if (close != kNone) {
            line.kind = Line::Kind::Section;
            line.name = Trim(trimmed.substr(1, close - 1));
        }
    } else if (!trimmed.starts_with(';')) {
        // A plain search is enough here, as '=' lies below the range of GBK trail bytes. The first
        // one splits the line: "a=b=c" has the value "b=c".
        std::size_t equals = trimmed.find('=');
        std::string_view name = equals == kNone ? std::string_view{} : Trim(trimmed.substr(0, equals));
        if (!name.empty()) {
            line.kind = Line::Kind::Key;
            line.name = name;
            line.value = Trim(trimmed.substr(equals + 1));
        }
    }
    // Moved last, because trimmed and name view this string; the fields above hold their own
    // copies by now.
    line.text = std::move(text);
    return line;
}

std::string_view Unquote(std::string_view value) {
    // Takes off one matching pair. The size test keeps a single quote character from counting as
    // both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool ReadWhole(const std::string& native, std::string& content) {
    // Binary mode keeps the carriage returns, which Load needs to tell the file's line ending.
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file) return false;
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
    // After a failure, content may hold a part of the file.
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// nullopt when the file is missing or cannot be read.
std::optional<IniFile> Load(std::string_view path) {
    std::string content;
    if (!ReadWhole(NativePath(path), content)) return std::nullopt;
    IniFile ini;
    std::size_t firstBreak = content.find('\n');
    // The first line break decides for the whole file; a file without one keeps the CR LF default.
    if (firstBreak != kNone && (firstBreak == 0 || content[firstBreak - 1] != '\r')) ini.eol = "\n";
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        // Fixed before end is moved back over the carriage return, so the next line starts behind
        // the whole break. A break at the very end of the file adds no empty line.
        std::size_t next = end == kNone ? content.size() : end + 1;
        if (end == kNone) end = content.size();
        if (end > start && content[end - 1] == '\r') --end;
        ini.lines.push_back(ParseLine(content.substr(start, end - start)));
        start = next;
    }
    return ini;
}

std::string Compose(const IniFile& ini) {
    std::string text;
    // The last line gets an ending too, even if the file had none there.
    for (const Line& line : ini.lines) text += line.text + ini.eol;
    return text;
}

bool Save(const IniFile& ini, std::string_view path) { return WriteFileAtomic(path, Compose(ini)); }

std::size_t FindSection(const IniFile& ini, std::string_view section) {
    // When a section occurs twice, reads and edits see only the first.
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const Line& line = ini.lines[i];
        if (line.kind == Line::Kind::Section && EqualsNoCase(line.name, Trim(section))) return i;
    }
    return kNone;
}

// One past the last line of the section whose header is at `header`.
std::size_t SectionEnd(const IniFile& ini, std::size_t header) {
    // The header's own line is skipped, or the search would stop at once.
    std::size_t i = header + 1;
    while (i < ini.lines.size() && ini.lines[i].kind != Line::Kind::Section) ++i;
    return i;
}

std::size_t FindKey(const IniFile& ini, std::size_t header, std::string_view key) {
    for (std::size_t i = header + 1, end = SectionEnd(ini, header); i < end; ++i) {
        const Line& line = ini.lines[i];
        if (line.kind == Line::Kind::Key && EqualsNoCase(line.name, Trim(key))) return i;
    }
    return kNone;
}

// New keys go behind the section's last non-blank line, so a blank line that
// separates it from the next section stays where it is.
std::size_t InsertionPoint(const IniFile& ini, std::size_t header) {
    // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, the result is
    // 2, ahead of the blank line. A section without content gives the line behind its header.
    // Comment lines count as content.
    std::size_t at = header + 1;
    for (std::size_t i = header + 1, end = SectionEnd(ini, header); i < end; ++i)
        if (!Trim(ini.lines[i].text).empty()) at = i + 1;
    return at;
}

// Built by appending: GCC 12 warns falsely about operator+ on a temporary here.
std::string HeaderLine(std::string_view section) {
    std::string text = "[";
    text.append(Trim(section));
    text += ']';
    return text;
}

Line KeyLine(std::string_view key, std::string_view value) {
    // Going through ParseLine fills text and fields from the same string. Blanks around the value
    // are written to the file but trimmed from the parsed value.
    return ParseLine(std::string(Trim(key)) + "=" + std::string(value));
}

void SetValue(IniFile& ini, std::string_view section, std::string_view key, std::string_view value) {
    std::size_t header = FindSection(ini, section);
    if (header == kNone) {
        // The new section goes to the end of the file, with no blank line put before it.
        ini.lines.push_back(ParseLine(HeaderLine(section)));
        ini.lines.push_back(KeyLine(key, value));
        return;
    }
    std::size_t at = FindKey(ini, header, key);
    if (at != kNone) {
        // The file's spelling of the key stays.
        ini.lines[at] = KeyLine(ini.lines[at].name, value);
        return;
    }
    ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(InsertionPoint(ini, header)), KeyLine(key, value));
}

// False when there was nothing to delete.
bool DeleteKey(IniFile& ini, std::string_view section, std::string_view key) {
    std::size_t header = FindSection(ini, section);
    std::size_t at = header == kNone ? kNone : FindKey(ini, header, key);
    if (at == kNone) return false;
    ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(at));
    return true;
}

bool DeleteSection(IniFile& ini, std::string_view section) {
    std::size_t header = FindSection(ini, section);
    if (header == kNone) return false;
    // Everything up to the next header goes, including comments and blank lines.
    ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(header), ini.lines.begin() + std::ptrdiff_t(SectionEnd(ini, header)));
    return true;
}

// The section's key lines become `entries`, in their order; blank lines that
// separate it from the next section stay. A missing section is added at the end.
void ReplaceSection(IniFile& ini, std::string_view section, const std::vector<ProfileEntry>& entries) {
    std::vector<Line> keys;
    // Built before the list is touched, so the old lines can be erased in one step.
    for (const ProfileEntry& entry : entries) keys.push_back(KeyLine(entry.key, entry.value));
    std::size_t header = FindSection(ini, section);
    if (header == kNone) {
        ini.lines.push_back(ParseLine(HeaderLine(section)));
        ini.lines.insert(ini.lines.end(), keys.begin(), keys.end());
        return;
    }
    // The range ends behind the last non-blank line, so comments inside it are removed along with
    // the keys. Both ends are computed before the erase, which returns the place where the new
    // lines go in.
    const auto first = ini.lines.begin() + std::ptrdiff_t(header + 1);
    const auto last = ini.lines.begin() + std::ptrdiff_t(InsertionPoint(ini, header));
    ini.lines.insert(ini.lines.erase(first, last), keys.begin(), keys.end());
}

// The writers refuse such text: a break inside a name or value would be read back as additional
// lines.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != kNone; }

// Win32's reading: optional sign, decimal digits, wrapping on overflow.
int ParseInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Unsigned arithmetic makes the wrapping well defined: "4294967295" gives -1. Reading stops at
    // the first non-digit, so "12ab" gives 12 and "abc" gives 0.
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + std::uint32_t(text[i] - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace

std::optional<std::string> FindPrivateProfileString(std::string_view section, std::string_view key,
                                                    std::string_view path) {
    // A missing file, section or key gives nullopt, while a key with nothing behind '=' gives an
    // empty string, so callers can tell the two apart.
    std::optional<IniFile> ini = Load(path);
    if (!ini) return std::nullopt;
    std::size_t header = FindSection(*ini, section);
    std::size_t at = header == kNone ? kNone : FindKey(*ini, header, key);
    if (at == kNone) return std::nullopt;
    // Copied into a string, since the view points into the local list of lines.
    return std::string(Unquote(ini->lines[at].value));
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view path) {
    return FindPrivateProfileString(section, key, path).value_or(std::string(defaultValue));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view path) {
    std::optional<std::string> value = FindPrivateProfileString(section, key, path);
    // An empty value counts as missing here, but one without leading digits reads as 0, not as the
    // default.
    if (!value || value->empty()) return defaultValue;
    return ParseInt(*value);
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view section, std::string_view path) {
    std::vector<std::string> keys;
    std::optional<IniFile> ini = Load(path);
    std::size_t header = ini ? FindSection(*ini, section) : kNone;
    // A missing file and a missing section both give an empty list; repeated keys are listed as
    // often as they occur.
    if (header == kNone) return keys;
    for (std::size_t i = header + 1, end = SectionEnd(*ini, header); i < end; ++i)
        if (ini->lines[i].kind == Line::Kind::Key) keys.push_back(ini->lines[i].name);
    return keys;
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view path) {
    std::vector<std::string> names;
    if (std::optional<IniFile> ini = Load(path))
        for (const Line& line : ini->lines)
            if (line.kind == Line::Kind::Section) names.push_back(line.name);
    return names;
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view path) {
    // Checked before the file is opened, so a refused call changes nothing.
    if (HasLineBreak(section) || (key && HasLineBreak(*key)) || (value && HasLineBreak(*value))) return false;
    std::optional<IniFile> ini = Load(path);
    if (!ini) {
        // Never replace a file that exists but could not be read.
        if (FileExists(path)) return false;
        ini.emplace();
    }
    // Without a key the whole section is deleted and value is ignored; without a value just the
    // key goes. Deleting what is not there succeeds without writing the file.
    if (!key) return !DeleteSection(*ini, section) || Save(*ini, path);
    if (!value) return !DeleteKey(*ini, section, *key) || Save(*ini, path);
    SetValue(*ini, section, *key, *value);
    return Save(*ini, path);
}

bool ReplacePrivateProfileSection(std::string_view section, const std::vector<ProfileEntry>& entries,
                                  std::string_view path) {
    if (HasLineBreak(section)) return false;
    // All entries are checked before anything is changed, so one bad entry rejects the whole set.
    // A blank key is refused because its line would not be read back as a key.
    for (const ProfileEntry& entry : entries)
        if (Trim(entry.key).empty() || HasLineBreak(entry.key) || HasLineBreak(entry.value)) return false;
    std::optional<IniFile> ini = Load(path);
    if (!ini) {
        // A file that exists but could not be loaded is left alone; a missing one starts out
        // empty.
        if (FileExists(path)) return false;
        ini.emplace();
    }
    ReplaceSection(*ini, section, entries);
    return Save(*ini, path);
}

std::string ApplicationProfilePath() { return SystemFolder() + "/mwclient.ini"; }

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return GetPrivateProfileString(section, key, defaultValue, ApplicationProfilePath());
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, ApplicationProfilePath());
}

bool WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value) {
    return WritePrivateProfileString(section, key, value, ApplicationProfilePath());
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value) {
    // ParseInt reads this text back unchanged, even for the lowest int: "-2147483648" builds
    // 2147483648 unsigned, and negating it wraps to the same bits.
    return WritePrivateProfileString(section, key, std::to_string(value), ApplicationProfilePath());
}

}  // namespace platform
