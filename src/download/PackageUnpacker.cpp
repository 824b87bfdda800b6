/*
 * Turns the downloaded .tmp packages of a folder into files of the external tree and deletes each
 * one it could read. UnpackDownloadFiles takes them in number order, and DispatchDownloadPackage
 * picks a writer by the package's kind. The bar, minute-history and text writers share
 * WalkPackageItems, which steps through the items and reports progress. The context carries the
 * tree's paths, the progress display and the pump, whose false result asks for a stop. A program
 * package holds a single file and goes to the download folder instead.
 */
#include "download/PackageUnpacker.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "download/DownloadRecords.h"
#include "download/ExternalRecords.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "session/ByteReader.h"

using namespace platform;

namespace {

constexpr std::size_t kItemHead = kItemRecordsOffset;  // market, code, count

// Callers check that the item fits before calling, since the result always claims six bytes. It
// points into the package and copies nothing.
std::span<const char, 6> CodeOf(const ByteReader& reader, std::size_t at) {
    return std::span<const char, 6>(reinterpret_cast<const char*>(reader.Bytes(at + kItemCodeOffset, 6).data()), 6);
}

std::string CodeText(std::span<const char, 6> code) {
    std::string text(code.data(), strnlen(code.data(), code.size()));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A package too short to hold a kind gives 0, which lacks the package flag and is therefore
// ignored.
std::uint16_t KindOf(std::span<const std::uint8_t> package) {
    return ByteReader(package).U16(offsetof(DOWNLOADPACKAGE, kind)).value_or(0);
}

// The number N of "ph<N>.tmp", or -1 for any other name.
long PackageNumber(const std::string& name) {
    // Seven characters are the least that fit "ph", one digit and ".tmp".
    if (name.size() < 7 || name.compare(0, 2, "ph") != 0 || name.compare(name.size() - 4, 4, ".tmp") != 0) return -1;
    long number = 0;
    for (std::size_t i = 2; i < name.size() - 4; ++i) {
        // The limit is tested before multiplying, so the largest result is 1000000009, which still
        // fits a 32-bit long.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > 100000000) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// Appends to the caller's vector, which should start empty. An empty file counts as read.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    FilePtr file = OpenShared(path, "rb", SH_DENYWR);
    if (!file) return false;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return true;
}

std::string FolderSetting(const char* key) {
    std::string folder = GetProfileString("System", key, "");
    while (!folder.empty() && folder.back() == ' ') folder.pop_back();
    // An unset folder means the current one. Otherwise a separator is added when missing, so
    // callers can append a name directly.
    if (folder.empty()) return ".\\";
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

// Where the walk through a package's items stands.
struct PackageWalk {
    // The offset at starts behind the package header while done starts at 0, so the counted bytes
    // end short of the package size. WalkPackageItems makes up the difference with a last report.
    const ByteReader& reader;
    UnpackContext& context;
    std::int32_t size = 0;
    std::size_t at = sizeof(DOWNLOADPACKAGE);
    std::int32_t done = 0;
    bool going = true;

    void Report(std::span<const char, 6> code) const { context.progress(0, CodeText(code), size, done); }
    void Advance(std::size_t length) {
        at += length;
        done += std::int32_t(length);
    }
};

// Runs item over each item of the package until a stop is asked or an item
// does not fit (item returns false), then shows the package as finished;
// false when a stop was asked.
template <class Item>
bool WalkPackageItems(std::span<const std::uint8_t> package, UnpackContext& context, std::uint16_t kind, Item item) {
    const ByteReader reader(package);
    PackageWalk walk{reader, context, std::int32_t(package.size())};
    context.progress(kind, "", walk.size, 0);
    const std::uint16_t items = reader.U16(offsetof(DOWNLOADPACKAGE, items)).value_or(0);
    // Two different ends: an item that returns false does not fit and only ends this package,
    // while a cleared going is a stop that the caller hears about.
    for (std::uint16_t i = 0; i < items && walk.going; ++i)
        if (!item(walk)) break;
    if (walk.done < walk.size) context.progress(0, "", walk.size, walk.size);
    return walk.going;
}

}  // namespace

// Accepts a bare file name only. Separators are not among the allowed characters, so the name
// cannot lead into another folder, and the leading-dot test also excludes "." and "..".
bool IsPlainProgramName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > kProgramNameBytes) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    static const char* const kOwnFiles[] = {"km.cfg", "mwclient.ini", "kmcode.dat", "terms.dat", "kmnews.cfg",
                                            "kmnews.dat", "ring.txt", "test.htm", "update.ini", "default.scr",
                                            "mwclient", "quote-server", "quote-users.txt"};
    // Compared without regard to case, so "KM.CFG" is refused as well.
    for (const char* own : kOwnFiles)
        if (EqualsNoCase(name, own)) return false;
    // Only the last extension counts: "a.tmp" is refused and "a.tmp.txt" is accepted.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = name.substr(dot);
        if (EqualsNoCase(extension, ".clr") || EqualsNoCase(extension, ".scr") || EqualsNoCase(extension, ".tmp"))
            return false;
    }
    return true;
}

bool UnpackDownloadFiles(const std::string& folder, UnpackContext& context) {
    // Loaded for each run, so a changed profile takes effect here; the writers below rely on these
    // paths being set.
    context.paths = LoadExternalTreePaths(ExternalTreeLayout::Download);
    for (const std::string& extra : {context.paths.shanghai.barFolder, context.paths.shenzhen.barFolder})
        MakeFolders(extra);
    CreateParentFolders(context.paths.shenzhen.news);
    if (!context.paths.gaoTextFolder.empty()) MakeFolders(context.paths.gaoTextFolder);
    // By number, so ph10 comes after ph2 as the packages arrived.
    std::multimap<long, std::string> files;
    // Names that are not ph<N>.tmp get the number -1 and so come first. The multimap keeps files
    // whose numbers are equal, such as ph1.tmp and ph01.tmp.
    for (const DirEntry& entry : ListDirectory(folder + "*.tmp"))
        if (!entry.folder) files.emplace(PackageNumber(entry.name), entry.name);
    bool going = true;
    for (const auto& [number, name] : files) {
        const std::string path = folder + name;
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(path, bytes)) continue;  // neither converted nor deleted
        // An empty file is simply removed. A stop in one package is remembered for the result, and
        // its file is removed too.
        if (!bytes.empty() && !DispatchDownloadPackage(bytes, context)) going = false;
        RemoveFile(path);
    }
    return going;
}

// The high byte selects the writer and the low byte goes along with it: 0x0110 is bars with period
// 0x10, the day files, and 0x0305 is text kind 5. Unflagged or unknown kinds return true because
// they are not a stop.
bool DispatchDownloadPackage(std::span<const std::uint8_t> package, UnpackContext& context) {
    const std::uint16_t kind = KindOf(package);
    if (!(kind & kPackageFlag)) return true;
    const std::uint16_t plain = kind & ~kPackageFlag;
    switch (plain >> 8) {
        case 1: return WriteDownloadedBars(package, context, plain);
        case 2: return WriteDownloadedTend(package, context);
        case 3: return WriteDownloadedText(package, context, plain);
        case 8: WriteProgramUpdate(package, context); return true;
        default: return true;
    }
}

bool WriteDownloadedBars(std::span<const std::uint8_t> package, UnpackContext& context, std::uint16_t kind) {
    return WalkPackageItems(package, context, kind, [&](PackageWalk& walk) {
        const ByteReader& reader = walk.reader;
        const std::size_t at = walk.at;
        // Checked in two steps: the head must fit before its count can be read, and only the count
        // gives the item's full length.
        if (!reader.Fits(at, kItemHead)) return false;
        const std::uint8_t market = *reader.U8(at);
        const std::span<const char, 6> code = CodeOf(reader, at);
        const std::size_t bars = *reader.U16(at + kItemCountOffset);
        const std::size_t length = kItemHead + bars * sizeof(EXTBAR);
        if (!reader.Fits(at, length)) return false;
        walk.Report(code);
        // An item without bars, or whose code names no file, writes nothing but is still stepped
        // over, so the next item is found at the right place.
        if (bars > 0)
            if (auto path = MakeExternalBarPath(context.paths, market, code, kind & 0xFF))
                MergeBarFile(*path, reader.Bytes(at + kItemHead, bars * sizeof(EXTBAR)), BarMergeRule::ReplaceRange);
        walk.Advance(length);
        walk.Report(code);
        // The pump runs once per item, after the item is written and counted, so a stop never cuts
        // an item short.
        walk.going = context.pump();
        return true;
    });
}

bool WriteDownloadedTend(std::span<const std::uint8_t> package, UnpackContext& context) {
    return WalkPackageItems(package, context, kMinuteHistoryKind, [&](PackageWalk& walk) {
        const ByteReader& reader = walk.reader;
        if (!reader.Fits(walk.at, kItemHead)) return false;
        const std::uint8_t market = *reader.U8(walk.at);
        const std::span<const char, 6> code = CodeOf(reader, walk.at);
        const std::uint16_t records = *reader.U16(walk.at + kItemCountOffset);
        walk.Report(code);
        ExternalTendFile file;
        // Without a path the file stays closed, yet the days are still walked, because the next
        // item's position is known only from their counts.
        if (auto path = MakeExternalBarPath(context.paths, market, code, kTendPeriod)) file.Open(*path);
        std::size_t record = walk.at + kItemHead;
        for (std::uint16_t r = 0; r < records && walk.going; ++r) {
            const auto head = reader.Record<EXTTENDRECORD>(record);
            if (!head || !reader.Fits(record, TendRecordSize(head->count))) return false;
            const std::size_t length = TendRecordSize(head->count);
            // A stored day wins over a downloaded one, unlike bars, where the download replaces.
            // Append records the date, so a day repeated within the package is also written once.
            if (file.IsOpen() && !file.HasDate(head->date)) {
                file.Append(reader.Bytes(record, length));
                walk.going = context.pump();
            }
            record += length;
            walk.done += std::int32_t(length);
        }
        // The days were counted one by one above, so only the item head remains to be added;
        // together this equals what Advance would add.
        walk.done += std::int32_t(kItemHead);
        walk.at = record;
        walk.Report(code);
        // Skipped after a stop, so that a later true from the pump cannot undo it.
        if (walk.going) walk.going = context.pump();
        return true;
    });
}

bool WriteDownloadedText(std::span<const std::uint8_t> package, UnpackContext& context, std::uint16_t kind) {
    return WalkPackageItems(package, context, kind, [&](PackageWalk& walk) {
        const ByteReader& reader = walk.reader;
        const std::size_t at = walk.at;
        // Empty when the package ends before the length field, which the next check treats as an
        // item that does not fit.
        const auto length = reader.U32(at + kTextLengthOffset);
        if (!length || !reader.Fits(at + kTextOffset, *length)) return false;
        const std::uint8_t market = *reader.U8(at);
        const std::span<const char, 6> code = CodeOf(reader, at);
        walk.Report(code);
        // The text replaces the whole file, so the last item for a path is the one that remains.
        // Market and code matter only for kind 5.
        if (auto path = MakeExternalTextPath(context.paths, kind, market, code))
            ReplaceExternalFile(*path, reader.Bytes(at + kTextOffset, *length));
        walk.Advance(kTextOffset + *length);
        walk.Report(code);
        walk.going = context.pump();
        return true;
    });
}

// There is no item walk and no stop here. The fields sit at fixed offsets, and each of them, as
// well as the announced number of bytes, must lie within the package before anything is written.
void WriteProgramUpdate(std::span<const std::uint8_t> package, UnpackContext& context) {
    const ByteReader reader(package);
    const auto size = std::int32_t(package.size());
    context.progress(kProgramKind, "", size, 0);
    const auto messageBytes = reader.Bytes(kProgramMessageOffset, kProgramMessageBytes);
    const auto nameBytes = reader.Bytes(kProgramNameOffset, kProgramNameBytes);
    const auto length = reader.U32(kProgramLengthOffset);
    bool written = false;
    std::string message;
    if (!messageBytes.empty() && !nameBytes.empty() && length && reader.Fits(kProgramBytesOffset, *length)) {
        const char* text = reinterpret_cast<const char*>(messageBytes.data());
        // The message may fill its field without a closing zero byte, so its length is bounded by
        // the field.
        message.assign(text, strnlen(text, messageBytes.size()));
        const char* name = reinterpret_cast<const char*>(nameBytes.data());
        const std::size_t nameLength = strnlen(name, nameBytes.size());
        // An unterminated name is no name.
        if (nameLength < nameBytes.size()) {
            const std::string plain(name, nameLength);
            if (IsPlainProgramName(plain)) {
                // The file goes into the DownLoadPath folder, but through the same
                // temporary-and-rename route as the tree's texts.
                const std::string path = FolderSetting("DownLoadPath") + plain;
                written = ReplaceExternalFile(path, reader.Bytes(kProgramBytesOffset, *length));
                // Whatever mode a file of that name had: data, never a program.
                if (written) ::chmod(NativePath(path).c_str(), 0644);
            }
        }
    }
    context.progress(0, "", size, size);
    // The package's own message is shown only when the file was written; every other outcome gives
    // the failure text.
    if (context.notify) context.notify(written ? message : std::string("更新失败!"));
}
