#pragma once
// The data mirror: while stock mode is on, what the terminal receives is
// copied into the external data tree that another analysis program reads:
// one now record per contract, minute rows, tick blocks, bar and
// minute-history files, texts, and per-market headers and contract lists.
// The frame owns one and forwards its hooks to it; nothing in the terminal
// reads the tree back. The mirror writes only below its root folder.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "download/ExtMirrorLogic.h"
#include "download/ExternalTree.h"
#include "platform/Object.h"

namespace platform {
class Wnd;
}
class CContractTables;
class CInitDataFileDlg;
namespace extmirror {
class CExtMirrorFile;
}

class CExtDataMirror : public platform::Object {
public:
    static constexpr std::uint64_t kProgressStep = 500001;

    // `frame` parents the progress window; the tables name the contracts.
    CExtDataMirror(const CContractTables& tables, platform::Wnd* frame = nullptr);
    ~CExtDataMirror() override;

    // ---- the frame's hooks ----
    // An accepted login: the mirror is off until the login's initial data.
    void MarkForInit();
    // The frame has taken a 0x0102: the next reply offered lays the tree out.
    void OnInitialData();
    // A request as sent (pane and page written in); the pane's copy when mirrored.
    void TakeRequestCopy(std::span<const std::uint8_t> request);
    // A page leaves its pane: its requests are no longer answered.
    void DropPage(std::uint32_t pageId);
    // A data reply or push, before it is routed.
    void OnPacket(std::span<const std::uint8_t> reply);
    // The login's server block: only the index totals of its head.
    void OnSessionBlock(std::span<const std::uint8_t> reply);
    // The connection closed: the market headers get the minutes reached.
    void SaveInfoHeaders();

    bool Init();
    bool Initialised() const { return initialised_; }
    // The tree's root as a file-system path ending in '/'; set by LoadPaths.
    const std::string& Root() const { return root_; }
    CInitDataFileDlg* ProgressWindow() const { return progress_; }
    // How often the progress window opened and was refreshed, and its last fraction.
    struct ProgressCounts {
        int opened = 0;
        int refreshed = 0;
        double lastFraction = 0;
    };
    const ProgressCounts& Progress() const { return progressCounts_; }

private:
    struct Market {
        std::uint8_t group = 0;
        // File-system paths of the market's files.
        std::string nowPath, minutePath, tracePath, infoPath, cdpPath, abbreviationPath, barFolder;
        MARKETINFO block;         // first indexes relative; minutes reached as written
        std::uint16_t base = 0;   // the per-market table index of board 0's first contract
        std::size_t count = 0;    // the group's contracts
        std::size_t minutes = 0;  // board 0's trading minutes: rows are minutes + 1 per contract
        std::size_t board0 = 0;   // contracts of board 0, which have no tick block
        std::unique_ptr<extmirror::CExtMirrorFile> now;
    };
    struct PaneCopy {
        std::uint32_t pageId = 0;
        extmirror::RequestCopy copy;
    };
    // A contract of the tree: its market and its place in the market's files.
    struct Slot {
        Market* market = nullptr;
        std::size_t index = 0;
    };

    void LoadPaths();
    bool CreateFolders() const;
    bool LoadMarket(Market& market, std::uint8_t group);
    bool IsNewDay(const Market& market) const;
    bool WriteDayFiles(Market& market, std::uint64_t& done, std::uint64_t total);

    void UpdateIndexTotals(std::span<const std::uint8_t> reply);
    const extmirror::RequestCopy* MatchCopy(const ByteReader& reply) const;
    void Mirror(const ByteReader& reply, const extmirror::RequestCopy& copy);
    std::optional<Slot> FindSlot(const CONTRACTKEY& key);
    void UpdateNowRecords(const ByteReader& reply, const extmirror::RequestCopy& copy);
    void SetBoardLastMinute(std::uint8_t market, int count);
    void UpdateMinuteRows(const ByteReader& reply, const extmirror::RequestCopy& copy);
    void WriteTraceBlocks(const ByteReader& reply, const extmirror::RequestCopy& copy);
    void WriteTextFile(const ByteReader& reply, const extmirror::RequestCopy& copy);
    // The program path of a contract's bar or minute-history file, or none.
    std::optional<std::string> MakeBarFileName(const CONTRACTKEY& key, std::uint16_t requestType) const;
    // A whole file (a program path) written anew, unless another program holds it locked.
    bool ReplaceUnlessLocked(const std::string& path, std::span<const std::uint8_t> bytes);
    void MergeBars(const ByteReader& reply, const extmirror::RequestCopy& copy);
    void WriteTend(const ByteReader& reply, const extmirror::RequestCopy& copy);
    void WriteHeader(const Market& market);
    void ShowProgress(std::uint64_t done, std::uint64_t total);
    void CloseProgress();

    const CContractTables& tables_;
    platform::Wnd* frame_ = nullptr;
    bool attempted_ = true;     // Init ran for the present initial data (none before the first)
    bool initialised_ = false;  // the tree is laid out and the now files are open
    std::string root_;
    ExternalTreePaths paths_;  // program paths of the tree
    std::array<Market, 2> markets_;  // Shanghai, Shenzhen
    std::array<std::optional<PaneCopy>, 81> copies_;  // by pane row x 9 + column
    CInitDataFileDlg* progress_ = nullptr;
    std::uint64_t progressShown_ = 0;
    ProgressCounts progressCounts_;
};
