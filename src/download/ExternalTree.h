#pragma once
// The external analysis tree: the folder layout the analysis software reads,
// and the only ways this program writes into it. Both the unpacker of
// downloaded packages and the data mirror of live replies go through here, so
// a contract code from the network can never name a file outside the tree,
// and a failed write (a full disk) never leaves a file half old and half new:
// appends are cut back to where they started, rewrites go through a
// temporary file.
//
// Paths are program paths (GBK, backslashes; see platform::NativePath).

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/Files.h"

// Which file names the tree uses. The unpacker follows the analysis
// software's version ("DizeVazuVersion"); the mirror always writes the
// classic names.
enum class ExternalTreeLayout { Download, Mirror };

// The files and folders of one stock market group under the root.
struct ExternalMarketPaths {
    std::string barFolder;      // data\shase\ or data\sznse\ (bars, base texts)
    std::string news;           // the exchange's news text
    std::string now;            // one now record per contract
    std::string minute;         // minute rows
    std::string trace;          // tick blocks
    std::string info;           // market header
    std::string codeList;       // contract list (cdp)
    std::string abbreviations;  // 4-byte abbreviations
};

struct ExternalTreePaths {
    std::string root;  // ends in a separator
    ExternalMarketPaths shanghai;
    ExternalMarketPaths shenzhen;
    std::string brokerText;     // qsxx.txt (qsxx2.txt beside it)
    std::string gaoTextFolder;  // profile System/GAOTEXT with a separator; empty when unset

    // The paths of a market byte's group (0x10 Shanghai, 0x20 Shenzhen); null
    // for every other market.
    const ExternalMarketPaths* Market(std::uint8_t marketByte) const;
};

inline constexpr std::uint8_t kShanghaiGroup = 0x10;
inline constexpr std::uint8_t kShenzhenGroup = 0x20;

// Period codes of the bar files; kTendPeriod (the minute-history kind) and
// kTendReplyPeriod (the minute-history reply type) both name the .ten file.
inline constexpr unsigned kTendPeriod = 0x0200;
inline constexpr unsigned kTendReplyPeriod = 0x0F00;

// The root of the tree: profile System/DizeVazuPath with a separator
// appended. Empty, or a Windows drive path ("C:\..."), which cannot name a
// folder here, gives the user's data folder
// ($XDG_DATA_HOME/mwclient/external/), never the program's own folder.
std::string ExternalTreeRoot();

// Every path of the tree under ExternalTreeRoot(). Built anew for each use,
// since the profile may have changed.
ExternalTreePaths LoadExternalTreePaths(ExternalTreeLayout layout);

// The part of a contract code that names its files, or nullopt when the code
// names none and the item is skipped. A code is letters and digits followed
// by blanks (or zero bytes) to its full width; a code whose first byte is 0
// is the market's own (an empty name: its files go to panhou\). Shanghai
// files use 6 characters, Shenzhen files 4, so a Shenzhen code with a 5th or
// 6th character is skipped rather than cut into another contract's file.
std::optional<std::string> ExternalFileCode(std::uint8_t marketByte, std::span<const char, 6> code);

// The bar file of a contract for a period code: 0x10/0x20 day, 0x30-0x70
// min (one .nmn for all minute periods), 0x80 week, 0x90 month, 0x200 or
// 0xF00 tend. None for other periods and markets and for a rejected code.
std::optional<std::string> MakeExternalBarPath(const ExternalTreePaths& paths, std::uint8_t marketByte,
                                               std::span<const char, 6> code, unsigned period);

// The text file of a text kind, by its low byte: 1 Shanghai news, 2 Shenzhen
// news, 3 qsxx2.txt, 4 qsxx.txt, 5 the contract's base\ text. The download
// kinds (0x0301-0x0305) and the reply types (0x0B01-0x0B05) both name them.
std::optional<std::string> MakeExternalTextPath(const ExternalTreePaths& paths, unsigned kind,
                                                std::uint8_t marketByte, std::span<const char, 6> code);

// Creates the folder of a file path (everything before its last separator),
// with every missing parent. True when it exists afterwards.
bool CreateParentFolders(std::string_view filePath);

// How incoming bars combine with a file's bars.
enum class BarMergeRule {
    // Downloads: the incoming range replaces the stored bars of its dates.
    ReplaceRange,
    // Live replies: only bars before the stored first date or after the
    // stored last date are taken; stored bars are never replaced, except
    // when the incoming range covers the stored one on both sides.
    KeepStored,
};

// A merge result: the first `keep` bytes of the stored file stay, `tail`
// follows them and the file ends there.
struct BarMerge {
    std::size_t keep = 0;
    std::string tail;
};

// Merges incoming EXTBAR records (ascending dates) into a file's bytes. A
// partial record at the end of either is ignored.
BarMerge MergeBarRecords(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> incoming,
                         BarMergeRule rule);

// Merges incoming bars into a bar file (created with its folders when
// missing). A pure append is cut back on failure; anything else rewrites the
// file through a temporary. False when the file could not be read or
// written; the old file is then whole.
bool MergeBarFile(std::string_view path, std::span<const std::uint8_t> incoming, BarMergeRule rule);

// A .ten file opened for appending whole days. The stored days are read
// head by head; a partial day at the end is cut off before the first
// append, so days always start where the analysis software expects them.
class ExternalTendFile {
public:
    // Opens (creates) the file, deny-write. False when it cannot be opened.
    bool Open(std::string_view path);
    bool IsOpen() const { return bool(m_file); }
    bool HasDate(std::int32_t date) const { return m_dates.contains(date); }
    // Appends one day (head and entries). On failure the file is cut back to
    // its length before the call.
    bool Append(std::span<const std::uint8_t> record);
    void Close() { m_file.reset(); }

private:
    platform::FilePtr m_file;
    std::set<std::int32_t> m_dates;  // days already stored
    std::uint64_t m_end = 0;         // end of the last whole day
};

// Writes a whole file of the tree (a text, a rewritten bar file) through a
// temporary file and a rename, creating its folders. False on failure; the
// old file is then as it was.
bool ReplaceExternalFile(std::string_view path, std::span<const std::uint8_t> bytes);

// Appends to an open file at `offset`; on failure the file is cut back to
// `offset`. Offsets are where the caller knows the data end.
bool AppendExternalBytes(std::FILE* file, std::uint64_t offset, std::span<const std::uint8_t> bytes);

// For tests: every write of this module fails once `bytes` more bytes have
// been written (the bytes before the limit reach the file, as on a full
// disk); nullopt lifts the limit.
void FailExternalWritesAfter(std::optional<std::uint64_t> bytes);
