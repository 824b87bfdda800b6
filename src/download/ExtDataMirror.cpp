/*
 * Copies what the terminal receives into an external tree of files. Init lays that tree out for
 * the day from the contract tables and leaves one now file per market open. TakeRequestCopy
 * remembers the latest mirrored request of each pane, and OnPacket mirrors a reply only when it
 * answers that request; the reply's type then picks the writers. Two flags steer this:
 * OnInitialData arms Init for the next packet, and nothing is written until Init has succeeded. A
 * contract's position within its market gives its place in the now, minute and tick files, so
 * those files depend on the layout and the loaded tables agreeing. A file that another program
 * holds locked is skipped, not waited for.
 */
#include "download/ExtDataMirror.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "download/ExtMirrorFiles.h"
#include "download/InitDataFileDlg.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Wnd.h"
#include "session/ContractTables.h"

using namespace extmirror;

namespace {

// The panes form a 9 x 9 grid. PaneSlotOf also returns this value to mean no pane, since it is one
// past the last valid index.
constexpr std::size_t kPaneSlots = 81;

std::span<const std::uint8_t> BytesOf(const void* data, std::size_t size) {
    return {static_cast<const std::uint8_t*>(data), size};
}

std::span<std::uint8_t> BytesOf(void* data, std::size_t size) { return {static_cast<std::uint8_t*>(data), size}; }

std::string Native(const std::string& programPath) { return platform::NativePath(programPath); }

// The code is six characters with no terminator counted on, so it travels as a fixed-size span.
std::span<const char, 6> CodeOf(const CONTRACTKEY& key) { return std::span<const char, 6>(key.code, 6); }

// Row 2, column 3 gives slot 21. A position off the grid gives kPaneSlots, so callers must compare
// before they index copies_.
std::size_t PaneSlotOf(int row, int column) {
    if (row < 0 || row >= 9 || column < 0 || column >= 9) return kPaneSlots;
    return std::size_t(row * 9 + column);
}

}  // namespace

CExtDataMirror::CExtDataMirror(const CContractTables& tables, platform::Wnd* frame) : tables_(tables), frame_(frame) {
    // The order is fixed: FindSlot, SetBoardLastMinute and UpdateIndexTotals pick index 0 for
    // Shanghai and index 1 for Shenzhen directly.
    markets_[0].group = kShanghaiGroup;
    markets_[1].group = kShenzhenGroup;
}

CExtDataMirror::~CExtDataMirror() { CloseProgress(); }

// ---- the frame's hooks ----

void CExtDataMirror::MarkForInit() {
    // A set flag stops OnPacket from calling Init, so packets that arrive before OnInitialData are
    // ignored.
    attempted_ = true;
    initialised_ = false;
    // Dropping the now files closes them, which also gives up any lock held through them.
    for (auto& market : markets_) market.now.reset();
}

// Only the flag is cleared; the layout itself waits for the next OnPacket, and its MarkForInit
// call ends the old state.
void CExtDataMirror::OnInitialData() { attempted_ = false; }

void CExtDataMirror::TakeRequestCopy(std::span<const std::uint8_t> request) {
    if (!IsMirroredRequest(request)) return;
    const ByteReader reader(request);
    // A byte that cannot be read becomes 0xFF, which is off the grid, so a request too short to
    // name its pane is rejected on the next line.
    const std::size_t slot = PaneSlotOf(reader.U8(6).value_or(0xFF), reader.U8(7).value_or(0xFF));
    if (slot >= kPaneSlots) return;
    // A newer request takes the place of the pane's older one, so a late reply to the older one no
    // longer matches.
    copies_[slot] = PaneCopy{reader.U32(8).value_or(0), RequestCopy{{request.begin(), request.end()}}};
}

void CExtDataMirror::DropPage(std::uint32_t pageId) {
    // One page may have left copies in several panes, so the search does not stop at the first
    // hit.
    for (auto& copy : copies_)
        if (copy && copy->pageId == pageId) copy.reset();
}

void CExtDataMirror::OnPacket(std::span<const std::uint8_t> reply) {
    // Init sets attempted_ before anything can fail, so a failed layout is not tried again on each
    // packet but only after the next OnInitialData.
    if (!attempted_) Init();
    if (!initialised_) return;
    // The totals are taken from the reply's head whether or not it answers a remembered request,
    // so this comes before the matching.
    UpdateIndexTotals(reply);
    const ByteReader reader(reply);
    if (const RequestCopy* copy = MatchCopy(reader)) Mirror(reader, *copy);
}

void CExtDataMirror::OnSessionBlock(std::span<const std::uint8_t> reply) {
    if (initialised_) UpdateIndexTotals(reply);
}

void CExtDataMirror::SaveInfoHeaders() {
    // Before a successful Init the header blocks may be unset or loaded for one market only, and
    // must not reach the files.
    if (!initialised_) return;
    for (const auto& market : markets_) WriteHeader(market);
}

// ---- laying out the tree ----

void CExtDataMirror::LoadPaths() {
    // An empty key names the default root, which is then kept in the key.
    if (platform::GetProfileString("System", "DizeVazuPath", "").find_first_not_of(' ') == std::string::npos)
        platform::WriteProfileString("System", "DizeVazuPath", ExternalTreeRoot());
    // paths_ keeps program paths for the bar and text files, whose names are built per contract.
    // The markets' own files have fixed names, so their file-system paths are worked out once
    // here.
    paths_ = LoadExternalTreePaths(ExternalTreeLayout::Mirror);
    root_ = Native(paths_.root);
    // CreateFolders appends folder names straight to root_, so the closing slash must be there.
    if (root_.empty() || root_.back() != '/') root_ += '/';
    for (auto& market : markets_) {
        const ExternalMarketPaths& p = *paths_.Market(market.group);
        market.nowPath = Native(p.now);
        market.minutePath = Native(p.minute);
        market.tracePath = Native(p.trace);
        market.infoPath = Native(p.info);
        market.cdpPath = Native(p.codeList);
        market.abbreviationPath = Native(p.abbreviations);
        market.barFolder = Native(p.barFolder);
        if (market.barFolder.back() != '/') market.barFolder += '/';
    }
}

// LoadPaths must have run, since root_ and the bar folders come from it. The first folder that
// cannot be made ends the work and fails Init.
bool CExtDataMirror::CreateFolders() const {
    static const char* const kBarFolders[] = {"min", "day", "week", "month", "tend", "base"};
    for (const char* folder : {"dat", "data", "data/qsinfo"})
        if (!platform::MakeFolders(root_ + folder)) return false;
    for (const auto& market : markets_)
        for (const char* folder : kBarFolders)
            if (!platform::MakeFolders(market.barFolder + folder)) return false;
    return true;
}

// Lays out the tree and opens the now files. Both markets are loaded before any day is compared,
// and both are compared before anything is written, so that the progress total is known from the
// start. A market whose files already fit the day is left alone, which keeps what was mirrored
// earlier in the day.
bool CExtDataMirror::Init() {
    attempted_ = true;
    // Closes now files left from an earlier layout, because WriteDayFiles may replace them by
    // renaming and an old handle would stay on the replaced file.
    MarkForInit();
    if (!tables_.HasMarketTable()) return false;
    LoadPaths();
    if (!CreateFolders()) return false;
    for (std::size_t i = 0; i < markets_.size(); ++i)
        if (!LoadMarket(markets_[i], markets_[i].group)) return false;
    // Shenzhen is laid out first, then Shanghai, against one progress total.
    std::uint64_t total = 0, done = 0;
    std::array<bool, 2> fresh{};
    for (std::size_t i = 0; i < markets_.size(); ++i) {
        fresh[i] = IsNewDay(markets_[i]);
        if (!fresh[i]) continue;
        // Only the minute and tick files count towards the total, since only these two report
        // progress while being written.
        const auto sizes = ComputeDayFileSizes(markets_[i].count, markets_[i].minutes, markets_[i].board0);
        total += sizes.minutes + sizes.traces;
    }
    progressShown_ = 0;
    bool ok = true;
    for (std::size_t i : {std::size_t(1), std::size_t(0)})
        if (ok && fresh[i]) ok = WriteDayFiles(markets_[i], done, total);
    // Opened after the day files are written, so the handle refers to the file now under that
    // name. The file must exist already; it is not created here.
    for (auto& market : markets_)
        if (ok) ok = (market.now = CExtMirrorFile::Open(market.nowPath, false)) != nullptr;
    CloseProgress();
    if (!ok) {
        // One market may have opened before the other failed, so both are dropped together.
        MarkForInit();
        return false;
    }
    initialised_ = true;
    return true;
}

// Takes boards 0 to 3 as one run of the per-market table. With board 0 starting at 100 and board 3
// starting at 900 with 50 codes, end is 950 and count is 850. The range check is what lets
// WriteDayFiles index MarketCodes with base + i.
bool CExtDataMirror::LoadMarket(Market& market, std::uint8_t group) {
    const MARKETINFO& block = tables_.GetMarketInfo(group);
    const BOARDINFO first = GetBoard(block, 0), last = GetBoard(block, 3);
    const std::size_t end = std::size_t(last.firstIndex) + last.codeCount;
    if (end < first.firstIndex || end > tables_.MarketCodes().size()) return false;
    market.block = MakeRelativeHeader(block);
    market.base = first.firstIndex;
    market.count = end - first.firstIndex;
    market.minutes = first.tradingMinutes;
    // The clamp keeps count - board0 from wrapping below zero, as the tick file holds one fixed
    // block for each contract beyond board 0.
    market.board0 = std::min<std::size_t>(first.codeCount, market.count);
    return true;
}

bool CExtDataMirror::IsNewDay(const Market& market) const {
    const auto file = CExtMirrorFile::Open(market.infoPath, false);
    EXTMARKETHEADER stored;
    // A header that is missing, of another size or unreadable counts as a new day, so the files
    // are laid out again.
    if (!file || file->Length() != sizeof stored || !file->ReadAt(0, BytesOf(&stored, sizeof stored))) return true;
    if (!IsSameDay(stored, market.block)) return true;
    // Files that are missing or not the size of the day's layout are laid out again.
    const auto sizes = ComputeDayFileSizes(market.count, market.minutes, market.board0);
    const auto traces = MirrorFileLength(market.tracePath);
    // The now and minute files must have exactly the day's size. The tick file may be longer,
    // because WriteTraceBlocks appends to it, but only by whole blocks.
    return MirrorFileLength(market.nowPath) != sizes.now ||
           MirrorFileLength(market.minutePath) != sizes.minutes || !traces || *traces < sizes.traces ||
           (*traces - sizes.traces) % sizeof(EXTTRACEBLOCK) != 0;
}

bool CExtDataMirror::WriteDayFiles(Market& market, std::uint64_t& done, std::uint64_t total) {
    const auto sizes = ComputeDayFileSizes(market.count, market.minutes, market.board0);
    // The callback reports bytes of the current file only. start captures done at this moment,
    // since done moves on before the next file.
    const auto follow = [&, start = done](std::uint64_t written) { ShowProgress(start + written, total); };
    // With no chunk source the file is all zeros, which gives empty minute rows.
    if (!WriteWholeFile(market.minutePath, sizes.minutes, {}, follow)) return false;
    done += sizes.minutes;
    const auto emptyBlocks = [](std::uint64_t offset, std::span<std::uint8_t> chunk) {
        // Each block is a zero count, then next = -1, then zero ticks.
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            // Chunks are cut by size and may begin in mid-block, so the position in a block comes
            // from the file offset, not from the chunk index.
            const std::uint64_t at = (offset + i) % sizeof(EXTTRACEBLOCK);
            if (at >= 2 && at < 6) chunk[i] = 0xFF;
        }
    };
    const auto followTraces = [&, start = done](std::uint64_t written) { ShowProgress(start + written, total); };
    if (!WriteWholeFile(market.tracePath, sizes.traces, emptyBlocks, followTraces)) return false;
    done += sizes.traces;

    const auto& codes = tables_.MarketCodes();
    std::vector<EXTNOWRECORD> now(market.count);
    std::vector<EXTCDPRECORD> cdp(market.count);
    std::vector<EXTABBREVIATION> abbreviations(market.count);
    // The three lists share one order: entry i is the contract at base + i, the same index that
    // FindSlot returns.
    for (std::size_t i = 0; i < market.count; ++i) {
        const CODEINFO& info = codes[market.base + i];
        now[i] = MakeNowRecord(info);
        std::memcpy(cdp[i].code, info.code, sizeof cdp[i].code);
        cdp[i].averageVolume = info.averageVolume;
        std::memcpy(abbreviations[i].text, info.abbreviation, sizeof abbreviations[i].text);
    }
    if (!WriteWholeFile(market.nowPath, BytesOf(now.data(), now.size() * sizeof(EXTNOWRECORD))))
        return false;
    if (!WriteWholeFile(market.cdpPath, BytesOf(cdp.data(), cdp.size() * sizeof(EXTCDPRECORD))))
        return false;
    if (!WriteWholeFile(market.abbreviationPath,
                        BytesOf(abbreviations.data(), abbreviations.size() * sizeof(EXTABBREVIATION))))
        return false;
    // The header last: only a day whose files are all whole is the same day at the next start.
    return WriteWholeFile(market.infoPath, BytesOf(&market.block, sizeof market.block));
}

// Overwrites the header in place. If the file is gone or locked by another program, the header on
// disk stays as it was.
void CExtDataMirror::WriteHeader(const Market& market) {
    const auto file = CExtMirrorFile::Open(market.infoPath, false);
    if (!file) return;
    const MirrorFileLock lock(*file);
    if (lock.Held()) file->WriteAt(0, BytesOf(&market.block, sizeof market.block));
}

// ---- replies ----

void CExtDataMirror::UpdateIndexTotals(std::span<const std::uint8_t> reply) {
    const ByteReader reader(reply);
    // Shenzhen's index totals come first in the head, Shanghai's after them.
    const std::pair<Market*, std::size_t> targets[] = {{&markets_[1], kShenzhenTotalsInHead},
                                                       {&markets_[0], kShanghaiTotalsInHead}};
    for (const auto& [market, from] : targets) {
        const auto totals = reader.Bytes(from, kIndexTotalsBytes);
        // With no contracts the now file is empty, and this write would make it longer than its
        // layout.
        if (totals.empty() || !market->now || market->count == 0) continue;
        const MirrorFileLock lock(*market->now);
        if (lock.Held()) market->now->WriteAt(kNowIndexTotalsOffset, totals);
    }
}

// A reply matches when its pane, page and sequence number equal those of the remembered request
// and its type is one that answers the request. The pointer leads into copies_, so it lasts only
// until that pane's copy is replaced or dropped.
const RequestCopy* CExtDataMirror::MatchCopy(const ByteReader& reply) const {
    const auto head = reply.Record<REPLYHEAD>(0);
    if (!head) return nullptr;
    const std::size_t slot = PaneSlotOf(head->paneRow, head->paneColumn);
    if (slot >= kPaneSlots || !copies_[slot]) return nullptr;
    const PaneCopy& pane = *copies_[slot];
    if (pane.pageId != head->pageId || pane.copy.Sequence() != head->sequence) return nullptr;
    return Answers(head->type, pane.copy.Type()) ? &pane.copy : nullptr;
}

// The tests run in order and the first match wins, so single types are tried before the families
// chosen by the high byte. A type of 0x0B05, for example, gives high 0x0B. A type that fits no
// branch writes nothing.
void CExtDataMirror::Mirror(const ByteReader& reply, const RequestCopy& copy) {
    const std::uint16_t type = reply.U16(0).value_or(0);
    const std::uint8_t high = std::uint8_t(type >> 8);
    if (type == kTickReply) {
        WriteTraceBlocks(reply, copy);
    } else if (type == kIndexMinuteDeals || type == kBuySellSeries) {
        UpdateMinuteRows(reply, copy);
    } else if (type == kQuoteRows || type == kQuotePush || (type >= kRankingList && type <= kRankingListLast)) {
        UpdateNowRecords(reply, copy);
    } else if (type == kQuoteSeries || type == kQuoteBuySellSeries || (type >= kIndexMinutes && type <= kIndexBreadthLast) ||
               type == kLeadIndicator || type == kMultiMinutes) {
        UpdateNowRecords(reply, copy);
        UpdateMinuteRows(reply, copy);
    } else if (type == kMinuteHistory) {
        WriteTend(reply, copy);
    } else if (high == 0x0B) {
        WriteTextFile(reply, copy);
    } else if (high == 0x09) {
        if (BarsCarryQuote(copy.Type())) {
            UpdateNowRecords(reply, copy);
            // The low four bits of the market byte are the board. For board 0 only the quote is
            // taken from a bar reply, not the minute rows.
            if ((copy.FirstMarket() & 0x0F) != 0) UpdateMinuteRows(reply, copy);
        }
        MergeBars(reply, copy);
    }
}

// The high four bits of the market byte choose the market. With base 100 and count 850, a code
// found at 130 gets index 30, and one found at 950 is outside.
std::optional<CExtDataMirror::Slot> CExtDataMirror::FindSlot(const CONTRACTKEY& key) {
    const std::uint8_t group = key.market & 0xF0;
    Market* market = group == 0x10 ? &markets_[0] : group == 0x20 ? &markets_[1] : nullptr;
    if (!market) return std::nullopt;
    const int found = tables_.FindCode(std::string_view(key.code, sizeof key.code), key.market, 1, false);
    // A negative result is below every base, so this test covers a code that was not found as
    // well.
    if (found < market->base || std::size_t(found) - market->base >= market->count) return std::nullopt;
    return Slot{market, std::size_t(found) - market->base};
}

void CExtDataMirror::UpdateNowRecords(const ByteReader& reply, const RequestCopy& copy) {
    const std::size_t limit = ReplyContractLimit(reply, copy);
    // One lock per market for the whole reply.
    std::array<std::optional<MirrorFileLock>, 2> locks;
    for (std::size_t i = 0; i < limit; ++i) {
        const auto contract = ReplyKey(reply, copy, i);
        if (!contract) continue;
        const auto slot = FindSlot(contract->key);
        if (!slot || !slot->market->now) continue;
        // The lock is taken at the first contract of a market, so a market absent from the reply
        // is not locked. A refused lock stays in its place and is not tried again for this reply.
        auto& lock = locks[slot->market == &markets_[0] ? 0 : 1];
        if (!lock) lock.emplace(*slot->market->now);
        if (!lock->Held()) continue;
        // Only the quote part is overwritten; the rest of the record stays as WriteDayFiles made
        // it.
        slot->market->now->WriteAt(slot->index * sizeof(EXTNOWRECORD) + offsetof(EXTNOWRECORD, quote), contract->quote);
        SetBoardLastMinute(contract->key.market, contract->minuteCount);
    }
}

// Changes the header block in memory only; SaveInfoHeaders writes it out.
void CExtDataMirror::SetBoardLastMinute(std::uint8_t market, int count) {
    const std::uint8_t group = market & 0xF0, board = market & 0x0F;
    if (count <= 0 || board > 3 || (group != 0x10 && group != 0x20)) return;
    Market& target = markets_[group == 0x10 ? 0 : 1];
    BOARDINFO info = GetBoard(target.block, board);
    // The count is capped at the board's trading minutes: 245 on a board of 240 is stored as 240.
    info.minutesReached = std::uint16_t(std::min<int>(count, info.tradingMinutes));
    SetBoard(target.block, board, info);
}

// Reads all rows of one contract, lets the reply fill in its part and writes them back. The lock
// is taken before the read, so that a program honouring it cannot change the rows in between.
void CExtDataMirror::UpdateMinuteRows(const ByteReader& reply, const RequestCopy& copy) {
    const auto key = MinuteRowsKey(reply, copy);
    const auto slot = key ? FindSlot(*key) : std::nullopt;
    if (!slot) return;
    const Market& market = *slot->market;
    const auto file = CExtMirrorFile::Open(market.minutePath, false);
    if (!file) return;
    const MirrorFileLock lock(*file);
    if (!lock.Held()) return;
    // Each contract has one row more than the trading minutes. With 240 minutes that is 241 rows,
    // so index 2 starts at row 482.
    std::vector<EXTMINUTEROW> rows(market.minutes + 1);
    const std::uint64_t offset = std::uint64_t(slot->index) * rows.size() * sizeof(EXTMINUTEROW);
    const auto bytes = BytesOf(rows.data(), rows.size() * sizeof(EXTMINUTEROW));
    if (!file->ReadAt(offset, bytes)) return;
    if (FillMinuteRows(reply.U16(0).value_or(0), reply, rows)) file->WriteAt(offset, bytes);
}

// Writes a contract's ticks into its own fixed block and, when they do not fit, into further
// blocks linked through next. The fixed blocks come first in the file, one per contract beyond
// board 0, and the appended ones follow them.
void CExtDataMirror::WriteTraceBlocks(const ByteReader& reply, const RequestCopy& copy) {
    const auto key = copy.Key(0);
    const auto slot = key ? FindSlot(*key) : std::nullopt;
    // Contracts of board 0 have no tick block, and the subtraction below would wrap for them.
    if (!slot || slot->index < slot->market->board0) return;
    const Market& market = *slot->market;
    const auto file = CExtMirrorFile::Open(market.tracePath, false);
    if (!file) return;
    const MirrorFileLock lock(*file);
    // Measured under the lock, because this length tells old blocks from appended ones and is what
    // a failed append returns to.
    const auto length = file->Length();
    if (!lock.Held() || !length) return;
    const std::uint64_t fixedEnd = std::uint64_t(market.count - market.board0) * sizeof(EXTTRACEBLOCK);
    // With 50 contracts on board 0, the contract at index 60 owns fixed block 10.
    const std::uint64_t first = std::uint64_t(slot->index - market.board0) * sizeof(EXTTRACEBLOCK);
    // The contract's blocks already in the file are written again before any is appended.
    std::vector<std::uint64_t> chain;
    // Follows the links from the contract's own block. A next value is a byte offset in the file,
    // not a block number. The walk ends at the first link that cannot be read or that
    // IsChainedBlock refuses.
    for (std::uint64_t at = first;;) {
        std::int32_t next = kNoNextBlock;
        if (!file->ReadAt(at + offsetof(EXTTRACEBLOCK, next), BytesOf(&next, sizeof next))) break;
        if (!IsChainedBlock(next, fixedEnd, *length, chain, first)) break;
        chain.push_back(std::uint64_t(next));
        at = std::uint64_t(next);
    }
    const auto claimed = reply.I16(34).value_or(0);
    // A negative count is taken as zero. The ticks start at byte 36, just after the two-byte count
    // at 34.
    const std::size_t ticks = reply.ClampCount(36, sizeof(TICKRECORD), std::size_t(std::max<int>(0, claimed)));
    const auto plan = PlanTraceBlocks(ticks, first, chain, *length);
    // Appended blocks go first and the contract's own block last, so the
    // chain a reader follows never names a block that is not yet there.
    std::vector<std::uint8_t> block(sizeof(EXTTRACEBLOCK));
    const auto fill = [&](const TraceBlockWrite& write) {
        // The one buffer serves all writes, so it is cleared first; otherwise a partly filled
        // block would keep ticks of the block before it.
        std::fill(block.begin(), block.end(), std::uint8_t(0));
        std::memcpy(block.data() + offsetof(EXTTRACEBLOCK, count), &write.count, sizeof write.count);
        std::memcpy(block.data() + offsetof(EXTTRACEBLOCK, next), &write.next, sizeof write.next);
        const auto source = reply.Bytes(36 + write.firstTick * sizeof(TICKRECORD), write.count * sizeof(TICKRECORD));
        std::copy(source.begin(), source.end(), block.begin() + offsetof(EXTTRACEBLOCK, ticks));
    };
    for (const auto& write : plan) {
        if (write.offset < *length) continue;
        fill(write);
        // WriteTail accepts no gap, so the plan must name appended blocks in rising order. On
        // failure the file goes back to its first length, which also removes blocks appended
        // earlier in this loop. No old block has been touched by then, so the old chain still
        // holds.
        if (!file->WriteTail(write.offset, block)) {
            file->Truncate(*length);
            return;
        }
    }
    for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
        if (it->offset >= *length) continue;
        fill(*it);
        if (!file->WriteAt(it->offset, block)) return;
    }
}

void CExtDataMirror::WriteTextFile(const ByteReader& reply, const RequestCopy& copy) {
    const std::uint16_t type = reply.U16(0).value_or(0);
    // Other texts may come without a contract, so a missing key becomes a blank one and does not
    // end the work.
    const CONTRACTKEY key = copy.Key(0).value_or(CONTRACTKEY{});
    // Only a stock text is named by its contract, which must have a code.
    if (type == 0x0B05 && key.code[0] == '\0') return;
    const auto path = MakeExternalTextPath(paths_, type, key.market, CodeOf(key));
    if (!path) return;
    const auto modified = MirrorFileModified(Native(*path));
    // A text is written at most once a day; a missing file has no time and goes on to be written.
    if (modified && WrittenToday(std::time_t(*modified), std::time(nullptr))) return;
    const auto claimed = reply.U32(34);
    if (!claimed) return;
    // The length is the four bytes at 34 and the text starts at 38. ClampCount bounds the claimed
    // length before the bytes are taken.
    ReplaceUnlessLocked(*path, reply.Bytes(38, reply.ClampCount(38, 1, *claimed)));
}

// Gives no name for a request type without a bar period or for a blank code, which callers take as
// nothing to write.
std::optional<std::string> CExtDataMirror::MakeBarFileName(const CONTRACTKEY& key, std::uint16_t requestType) const {
    const auto period = BarPeriodOf(requestType);
    if (!period || key.code[0] == '\0') return std::nullopt;
    return MakeExternalBarPath(paths_, key.market, CodeOf(key), *period);
}

bool CExtDataMirror::ReplaceUnlessLocked(const std::string& path, std::span<const std::uint8_t> bytes) {
    // A file that does not exist yet cannot be locked by anyone, so it goes straight to the
    // replacement.
    if (const auto old = CExtMirrorFile::Open(Native(path), false)) {
        const MirrorFileLock lock(*old);
        if (!lock.Held()) return false;
    }
    return ReplaceExternalFile(path, bytes);
}

void CExtDataMirror::MergeBars(const ByteReader& reply, const RequestCopy& copy) {
    const auto key = copy.Key(0);
    const auto path = key ? MakeBarFileName(*key, copy.Type()) : std::nullopt;
    if (!path) return;
    std::vector<EXTBAR> fresh;
    for (const BARRECORD& bar : BarsOfReply(reply, copy)) fresh.push_back(ToExtBar(bar));
    // Leaves before the open below, which would otherwise create an empty file for a reply without
    // bars.
    if (fresh.empty()) return;
    auto file = CExtMirrorFile::Open(Native(*path), true);
    if (!file) return;
    // Held in an optional so that it can be released before the rewrite at the end.
    std::optional<MirrorFileLock> lock(std::in_place, *file);
    const auto bytes = lock->Held() ? file->ReadAll() : std::nullopt;
    if (!bytes) return;
    // The division drops an incomplete record at the end of the file; such a file is then
    // rewritten whole, not appended to.
    std::vector<EXTBAR> stored(bytes->size() / sizeof(EXTBAR));
    if (!stored.empty()) std::memcpy(stored.data(), bytes->data(), stored.size() * sizeof(EXTBAR));
    // The first keep stored bars stay and write follows them. The namespace is named because this
    // method hides the free function of the same name.
    const BarMergePlan plan = extmirror::MergeBars(stored, fresh);
    if (!plan.changed) return;
    const auto written = BytesOf(plan.write.data(), plan.write.size() * sizeof(EXTBAR));
    // With 100 stored bars, all kept, and two to write, the two go at the end of the file. With
    // only 99 kept, the file is built anew from those 99 and the new ones.
    if (plan.keep == stored.size() && bytes->size() % sizeof(EXTBAR) == 0) {
        file->WriteTail(plan.keep * sizeof(EXTBAR), written);
        return;
    }
    // Anything but an append rewrites the file whole.
    std::vector<std::uint8_t> whole(bytes->begin(), bytes->begin() + std::ptrdiff_t(plan.keep * sizeof(EXTBAR)));
    whole.insert(whole.end(), written.begin(), written.end());
    // An flock belongs to one opening of a file, so the second opening in ReplaceUnlessLocked
    // would be refused by this lock. The lock goes first because it refers to the file.
    lock.reset();
    file.reset();
    ReplaceUnlessLocked(*path, whole);
}

void CExtDataMirror::WriteTend(const ByteReader& reply, const RequestCopy& copy) {
    const auto key = copy.Key(0);
    // The period comes from the minute-history type itself, not from the type of the request.
    const auto path = key ? MakeBarFileName(*key, kMinuteHistory) : std::nullopt;
    const auto record = TendRecordOfReply(reply);
    if (!path || !record) return;
    // The reply's own date: the request's cursor is an intraday time, never a day.
    EXTTENDRECORD head;
    std::memcpy(&head, record->data(), sizeof head);
    ExternalTendFile file;
    // The file holds one record per date added here: a date already present is left as it is.
    if (file.Open(*path) && !file.HasDate(head.date)) file.Append(*record);
}

// ---- progress ----

void CExtDataMirror::ShowProgress(std::uint64_t done, std::uint64_t total) {
    if (!progress_) {
        if (frame_) frame_->UpdateWindow();
        progress_ = new CInitDataFileDlg(&progress_, frame_);
        progress_->SetFraction(0);
        progressShown_ = done;
        ++progressCounts_.opened;
        progressCounts_.lastFraction = 0;
        return;
    }
    // The min keeps the unsigned difference at zero if done is below the last value shown.
    if (done - std::min(done, progressShown_) < kProgressStep || total == 0) return;
    progressShown_ = done;
    progress_->SetFraction(double(done) / double(total));
    ++progressCounts_.refreshed;
    progressCounts_.lastFraction = progress_->Fraction();
}

// Does nothing without a window, so Init can call it on success and failure alike, and the
// destructor once more.
void CExtDataMirror::CloseProgress() {
    if (progress_) progress_->DestroyWindow();
    progress_ = nullptr;
}
