/*
 * Answers a download request by building the whole transfer at once and then sending it bit by
 * bit. ParseDownloadRequest turns the payload into parts, and BuildDownloadPackages gives each
 * part its own PackageCutter, which the bar, minute and text builders fill with items.
 * TransferPackets puts the control packets around the result, and AnswerDownload moves it into the
 * session's transfer queue. PushTransfer then drains that queue as the connection's send buffer
 * empties. The queue is also the busy mark: while it holds anything, a new request is dropped.
 */
#include "DownloadPackages.h"

#include <algorithm>
#include <cstring>

#include "BarHistory.h"
#include "QuoteReplies.h"
#include "Server.h"
#include "download/DownloadRecords.h"
#include "download/ExternalRecords.h"

namespace qs {

namespace {

// Package bytes, written by growing the buffer and copying in place (the
// general writer's vector inserts trip a false overflow warning of the
// optimiser at these sizes).
class PackageWriter {
public:
    explicit PackageWriter(std::size_t reserve = 0) { bytes_.reserve(reserve); }
    template <class T>
    PackageWriter& Record(const T& value) {
        // The value's memory is copied as it is, so T must be trivially copyable, and its packing
        // and the host's byte order decide what goes on the wire.
        return Bytes(&value, sizeof value);
    }
    PackageWriter& U8(std::uint8_t v) { return Record(v); }
    PackageWriter& U16(std::uint16_t v) { return Record(v); }
    PackageWriter& U32(std::uint32_t v) { return Record(v); }
    PackageWriter& Bytes(const void* data, std::size_t n) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + n);
        // An empty source may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n) std::memcpy(bytes_.data() + at, data, n);
        return *this;
    }
    PackageWriter& Zeros(std::size_t n) {
        bytes_.resize(bytes_.size() + n);
        return *this;
    }
    // A text cut or padded to `width` bytes.
    PackageWriter& Text(std::string_view text, std::size_t width, char pad) {
        const std::size_t at = bytes_.size();
        // The field is filled with the pad first and the text is laid over it: "60" in a width of
        // 6 with a blank pad becomes "60" and four blanks. The width counts bytes, not characters.
        bytes_.resize(at + width, std::uint8_t(pad));
        std::memcpy(bytes_.data() + at, text.data(), std::min(text.size(), width));
        return *this;
    }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }
    // Moves the buffer out, so the writer is spent afterwards.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

constexpr std::size_t kPartHead = sizeof(DOWNLOADITEM);
// One market byte and six code bytes, the same shape as ItemKey below.
constexpr std::size_t kKeyBytes = 7;

bool IsWholeMarket(const std::array<char, 7>& key) {
    // A key whose six code bytes are all zero names the market alone.
    return std::all_of(key.begin() + 1, key.end(), [](char c) { return c == 0; });
}

// The contracts a part names, in key order; whole markets in list order.
std::vector<std::size_t> PartContracts(const Universe& universe, const ContractKeys& keys, const DownloadPart& part) {
    std::vector<std::size_t> contracts;
    // Nothing removes duplicates: a contract named twice, or once by itself and once through its
    // market, is listed twice and gets two items. A key that matches no contract is passed over.
    for (const auto& key : part.keys) {
        // Plain char may be signed, and a market byte of 0x80 or more would then compare as a
        // negative number.
        const auto market = std::uint8_t(key[0]);
        if (IsWholeMarket(key)) {
            for (std::size_t i = 0; i < universe.Contracts().size(); ++i)
                if (universe.Contracts()[i].market == market) contracts.push_back(i);
            continue;
        }
        CONTRACTKEY wanted;
        wanted.market = market;
        std::memcpy(wanted.code, key.data() + 1, 6);
        if (auto found = keys.Find(wanted)) contracts.push_back(*found);
    }
    return contracts;
}

// Collects items into packages of at most kMaxPackageBytes.
class PackageCutter {
public:
    explicit PackageCutter(std::uint16_t kind) : kind_(std::uint16_t(kind | kPackageFlag)) {}
    void Add(std::vector<std::uint8_t> item) {
        // The first Add finds no buffer and flushes just to get a package head written. Later a
        // package is closed when the item would take it past the limit, or when its 16-bit item
        // count is full. Items are never split, so one item has to fit beside the head by itself;
        // kMaxItemBars sees to that for bars.
        if (current_.empty() || current_.size() + item.size() > kMaxPackageBytes || items_ == 0xFFFF) Flush();
        current_.insert(current_.end(), item.begin(), item.end());
        ++items_;
    }
    std::vector<Payload> Finish() {
        Flush();
        // The last package is closed by the flush. A cutter that was given no items returns an
        // empty list, so a part without data adds no package.
        return std::move(done_);
    }

private:
    void Flush() {
        if (items_ > 0) {
            // The item count is known only when the package closes, so it is written over the
            // field in the head that was copied in at the start.
            std::memcpy(current_.data() + offsetof(DOWNLOADPACKAGE, items), &items_, sizeof items_);
            done_.push_back(std::move(current_));
        }
        DOWNLOADPACKAGE head;
        head.kind = kind_;
        // The buffer may just have been moved from; assign gives it defined contents again,
        // starting with a fresh head.
        current_.assign(reinterpret_cast<const std::uint8_t*>(&head), reinterpret_cast<const std::uint8_t*>(&head) + sizeof head);
        items_ = 0;
    }

    std::uint16_t kind_;
    Payload current_;
    std::uint16_t items_ = 0;
    std::vector<Payload> done_;
};

#pragma pack(push, 1)
// Packed to 7 bytes because Record copies it whole. The code starts as blanks, so a code shorter
// than six characters is padded without further work.
struct ItemKey {
    std::uint8_t market = 0;
    char code[6] = {' ', ' ', ' ', ' ', ' ', ' '};
};
#pragma pack(pop)

// The item's market and blank-padded code; writers are sized up front, as
// every item's length is known before it is written.
PackageWriter ItemHead(const Instrument& contract, std::size_t length) {
    ItemKey key;
    key.market = contract.market;
    std::memcpy(key.code, contract.code.data(), std::min<std::size_t>(contract.code.size(), 6));
    // The length only reserves memory; the item grows by what is written to it.
    PackageWriter item(length);
    item.Record(key);
    return item;
}

EXTBAR ToExtBar(const BARRECORD& bar, std::int32_t date) {
    EXTBAR out;
    out.date = date;
    out.open = bar.open;
    out.high = bar.high;
    out.low = bar.low;
    out.close = bar.close;
    out.volume = bar.volume;
    return out;
}

// Bars of one contract that fit in a package with their item head.
constexpr std::size_t kMaxItemBars = (kMaxPackageBytes - sizeof(DOWNLOADPACKAGE) - kItemRecordsOffset) / sizeof(EXTBAR);

void AddBarItem(PackageCutter& cutter, const Instrument& contract, const std::vector<EXTBAR>& bars) {
    if (bars.empty()) return;
    // When a contract has more bars than one package can take, the oldest are dropped and the
    // count matches what is written. There is no second item for the rest.
    const std::size_t n = std::min(bars.size(), kMaxItemBars);
    PackageWriter item = ItemHead(contract, kItemRecordsOffset + n * sizeof(EXTBAR));
    item.U16(std::uint16_t(n));
    for (std::size_t i = bars.size() - n; i < bars.size(); ++i) item.Record(bars[i]);
    cutter.Add(item.Take());
}

BarHistory HistoryOf(Server& server) {
    return BarHistory(server.GetUniverse(), server.Prices(), server.History(), server.GetOptions().seed);
}

void DayBars(Server& server, const std::vector<std::size_t>& contracts, const DownloadPart& part,
             PackageCutter& cutter) {
    const Universe& universe = server.GetUniverse();
    const BarHistory history = HistoryOf(server);
    const std::time_t now = server.GetClock().Now();
    for (std::size_t c : contracts) {
        // Contracts of other markets are passed over even when the request names them, here and in
        // the two builders below.
        if (!Universe::IsStockMarket(universe.Contracts()[c].market)) continue;
        std::vector<EXTBAR> bars;
        for (const BARRECORD& bar : history.Bars(c, 8, 0, BarHistory::Times::Dates, now))
            if (bar.time >= part.first && bar.time <= part.last) bars.push_back(ToExtBar(bar, bar.time));
        AddBarItem(cutter, universe.Contracts()[c], bars);
    }
}

// The days of the range that have minute bars: the past days of the
// history and today.
std::vector<std::int32_t> MinuteDaysIn(Server& server, const BarHistory& history, const DownloadPart& part) {
    std::vector<std::int32_t> days = history.MinuteDays();
    // Today is added before the filter, so it too is kept only when it lies in the range. Both
    // ends of the range are included, and a range with its first day after its last leaves
    // nothing.
    days.push_back(server.GetUniverse().TradeDate());
    std::erase_if(days, [&](std::int32_t d) { return d < part.first || d > part.last; });
    return days;
}

// Five-minute bars of the range, dated MMDDhhmm as the bar replies date them.
void FiveMinuteBars(Server& server, const std::vector<std::size_t>& contracts, const DownloadPart& part,
                    PackageCutter& cutter) {
    const Universe& universe = server.GetUniverse();
    const BarHistory history = HistoryOf(server);
    const std::time_t now = server.GetClock().Now();
    std::vector<std::int32_t> monthDays;
    // Bar times carry no year, so days are compared by month and day. A day ending in 0315 becomes
    // 315, and a bar time of 3150935 divided by 10000 is 315 as well.
    for (std::int32_t day : MinuteDaysIn(server, history, part)) monthDays.push_back(day % 10000);
    // Without a day in the range no bar could match, so the history is not asked for any contract.
    if (monthDays.empty()) return;
    for (std::size_t c : contracts) {
        if (!Universe::IsStockMarket(universe.Contracts()[c].market)) continue;
        std::vector<EXTBAR> bars;
        for (const BARRECORD& bar : history.Bars(c, 3, 0, BarHistory::Times::Dates, now))
            if (std::find(monthDays.begin(), monthDays.end(), bar.time / 10000) != monthDays.end())
                bars.push_back(ToExtBar(bar, bar.time));
        AddBarItem(cutter, universe.Contracts()[c], bars);
    }
}

// The minute history of the range: one record per day and contract, an
// entry per axis point with the close and the cumulative volume.
void MinuteHistory(Server& server, const std::vector<std::size_t>& contracts, const DownloadPart& part,
                   PackageCutter& cutter) {
    const Universe& universe = server.GetUniverse();
    const BarHistory history = HistoryOf(server);
    const std::time_t now = server.GetClock().Now();
    const std::vector<std::int32_t> days = MinuteDaysIn(server, history, part);
    if (days.empty()) return;
    for (std::size_t c : contracts) {
        const Instrument& contract = universe.Contracts()[c];
        if (!Universe::IsStockMarket(contract.market)) continue;
        // The records go to a writer of their own because their count stands before them and is
        // known only after days without minutes have been skipped. The 250 entries per day are a
        // reservation, not a limit.
        PackageWriter records(days.size() * (sizeof(EXTTENDRECORD) + 250 * sizeof(EXTTENDENTRY)));
        std::uint16_t count = 0;
        for (std::int32_t day : days) {
            const std::vector<BARRECORD> minutes = history.DayMinutes(c, day, BarHistory::Times::Dates, now);
            if (minutes.empty()) continue;
            EXTTENDRECORD head;
            head.date = day;
            head.reference = history.Reference(c, day);
            // The loop below runs to this clamped count, so the head and the number of entries
            // after it agree.
            head.count = std::uint16_t(std::min<std::size_t>(minutes.size(), 0xFFFF));
            records.Record(head);
            std::int32_t volume = 0;
            for (std::size_t m = 0; m < head.count; ++m) {
                // The sum restarts for each day: minute volumes of 100, 50 and 30 are written as
                // 100, 150 and 180.
                volume += minutes[m].volume;
                EXTTENDENTRY entry;
                entry.price = minutes[m].close;
                entry.volume = volume;
                records.Record(entry);
            }
            ++count;
        }
        if (count == 0) continue;
        PackageWriter item = ItemHead(contract, kItemRecordsOffset + records.Size());
        item.U16(count).Bytes(records.Data().data(), records.Size());
        cutter.Add(item.Take());
    }
}

std::vector<std::uint8_t> TextItem(std::uint8_t market, const std::string& code, const std::string& text) {
    PackageWriter item(kTextOffset + text.size());
    // The text follows 17 bytes: the market, six of code, six zeros and a four-byte length. An
    // empty code is written as zeros, a short one is padded with blanks. The length counts bytes.
    item.U8(market).Text(code, 6, code.empty() ? '\0' : ' ').Zeros(6).U32(std::uint32_t(text.size()));
    item.Bytes(text.data(), text.size());
    return item.Take();
}

Payload ProgramPackage() {
    const std::string body = "mwclient data update 29\r\n";
    // This package carries no item count, so it is written here in full and does not pass through
    // a PackageCutter. The message and name fields have fixed widths, which keeps the size and the
    // body at fixed offsets.
    PackageWriter package(kProgramBytesOffset + body.size());
    package.U16(kDownloadType).U16(kProgramKind | kPackageFlag).Zeros(4);
    package.Text("新程序已下载到下载目录。", kProgramMessageBytes, '\0');
    package.Text(kProgramFileName, kProgramNameBytes, '\0');
    package.U32(std::uint32_t(body.size())).Bytes(body.data(), body.size());
    return package.Take();
}

Payload ControlPacket(std::uint16_t kind, std::uint32_t value = 0) {
    PackageWriter packet(sizeof(DOWNLOADPACKAGE) + 2);
    // Two, two, four and four bytes make 12, so a control packet stays clear of the 3-byte length
    // that the terminal reads as a login answer. The value stays zero where no number is passed.
    packet.U16(kDownloadType).U16(std::uint16_t(kind | kPackageFlag)).Zeros(4).U32(value);
    return packet.Take();
}

void AnswerDownload(Server& server, Connection& connection, const ByteReader& payload) {
    auto parts = ParseDownloadRequest(payload);
    // A malformed request, or one that comes while packets of an earlier transfer are waiting,
    // gets no answer. Appending to a half-sent transfer would put a second start packet behind the
    // first one's end.
    if (!parts || !connection.GetSession().transfer.empty()) return;
    for (Payload& packet : TransferPackets(BuildDownloadPackages(server, *parts)))
        connection.GetSession().transfer.push_back(std::move(packet));
}

// A few packages per poll, each behind a keep-alive, so the client's queue
// never holds a whole transfer and the connection stays lively.
void PushTransfer(Server&, Connection& connection, std::int64_t nowMs) {
    auto& transfer = connection.GetSession().transfer;
    // The queue is measured before each packet, so it can pass two full packages by the size of
    // the last one added. What remains waits for a later call.
    while (!transfer.empty() && connection.QueuedBytes() < 2 * kMaxPackageBytes) {
        connection.SendKeepAlive(nowMs);
        connection.SendMessage(transfer.front(), nowMs);
        transfer.pop_front();
    }
}

}  // namespace

std::optional<std::vector<DownloadPart>> ParseDownloadRequest(const ByteReader& payload) {
    const auto flag = payload.U16(offsetof(DOWNLOADREQUEST, flag));
    const auto count = payload.U16(offsetof(DOWNLOADREQUEST, parts));
    // The reads may come back empty on a short payload, so each is tested before it is
    // dereferenced. A request with zero parts is refused too.
    if (!flag || *flag != kDownloadRequestFlag || !count || *count == 0) return std::nullopt;
    std::vector<DownloadPart> parts;
    std::size_t at = sizeof(DOWNLOADREQUEST);
    for (std::uint16_t i = 0; i < *count; ++i) {
        const auto head = payload.Record<DOWNLOADITEM>(at);
        // The room for all keys is checked before the loop reads them, so the copies below stay
        // inside the payload whatever key count the request claims.
        if (!head || !payload.Fits(at + kPartHead, std::size_t(head->keys) * kKeyBytes)) return std::nullopt;
        DownloadPart part{head->kind, head->firstDate, head->lastDate, {}};
        for (std::size_t k = 0; k < head->keys; ++k) {
            std::array<char, 7> key{};
            std::memcpy(key.data(), payload.Bytes(at + kPartHead + k * kKeyBytes, kKeyBytes).data(), kKeyBytes);
            part.keys.push_back(key);
        }
        parts.push_back(std::move(part));
        at += kPartHead + std::size_t(head->keys) * kKeyBytes;
    }
    // The parts must end exactly at the end of the payload; left-over bytes make the whole request
    // invalid.
    if (at != payload.Size()) return std::nullopt;
    return parts;
}

std::vector<Payload> BuildDownloadPackages(Server& server, const std::vector<DownloadPart>& parts) {
    const Universe& universe = server.GetUniverse();
    const ContractKeys keys(universe);
    const std::int32_t today = universe.TradeDate();
    std::vector<Payload> packages;
    auto take = [&packages](PackageCutter& cutter) {
        for (Payload& p : cutter.Finish()) packages.push_back(std::move(p));
    };
    for (const DownloadPart& part : parts) {
        // A cutter per part means that two kinds never share a package and that the packages come
        // out in part order.
        PackageCutter cutter(part.kind);
        // The notice, letter and program kinds ignore the part's keys and dates. A kind not listed
        // adds nothing, and the other parts are still answered.
        switch (part.kind) {
            case kDayBarKind: DayBars(server, PartContracts(universe, keys, part), part, cutter); break;
            case kFiveMinuteKind: FiveMinuteBars(server, PartContracts(universe, keys, part), part, cutter); break;
            case kMinuteHistoryKind: MinuteHistory(server, PartContracts(universe, keys, part), part, cutter); break;
            case kShanghaiNewsKind: cutter.Add(TextItem(0x10, "", ExchangeNotice(true, today))); break;
            case kShenzhenNewsKind: cutter.Add(TextItem(0x20, "", ExchangeNotice(false, today))); break;
            case kBroker1Kind: cutter.Add(TextItem(0x10, "", BrokerLetter(1, today))); break;
            case kBroker2Kind: cutter.Add(TextItem(0x10, "", BrokerLetter(2, today))); break;
            case kStockInfoKind:
                for (std::size_t c : PartContracts(universe, keys, part)) {
                    const Instrument& contract = universe.Contracts()[c];
                    if (Universe::IsStockMarket(contract.market))
                        cutter.Add(TextItem(contract.market, contract.code, StockProfile(contract.code, contract.name)));
                }
                break;
            case kProgramKind: packages.push_back(ProgramPackage()); break;
            default: break;
        }
        take(cutter);
    }
    return packages;
}

std::vector<Payload> TransferPackets(std::vector<Payload> packages) {
    std::uint64_t total = 0;
    // The sizes have to be summed before the loop below moves the packages away. The control
    // packets are not counted.
    for (const Payload& p : packages) total += p.size();
    std::vector<Payload> packets;
    packets.push_back(ControlPacket(kTransferStart));
    // The clamp keeps the total within 32 bits and positive even for a reader that takes it as
    // signed.
    packets.push_back(ControlPacket(kTransferTotal, std::uint32_t(std::min<std::uint64_t>(total, 0x7FFFFFFF))));
    for (Payload& p : packages) packets.push_back(std::move(p));
    packets.push_back(ControlPacket(kTransferEnd));
    return packets;
}

std::string ExchangeNotice(bool shanghai, std::int32_t date) {
    const std::string exchange = shanghai ? "上海证券交易所" : "深圳证券交易所";
    return exchange + "公告 " + std::to_string(date) + "\r\n\r\n" +
           "一、本所会员单位应于收市后核对当日成交及清算数据。\r\n"
           "二、下一交易日集合竞价时间为9:15至9:25，连续竞价时间不变。\r\n"
           "三、请各市场参与者关注上市公司临时公告，审慎投资。\r\n";
}

std::string BrokerLetter(int which, std::int32_t date) {
    // Every value other than 1 gets the second letter.
    if (which == 1)
        return "券商信息 " + std::to_string(date) + "\r\n\r\n今日大盘震荡整理，成交量较前一交易日略有放大。"
               "石油化工板块表现活跃，建议投资者控制仓位，关注原油价格走势对相关个股的影响。\r\n";
    return "券商信息（二） " + std::to_string(date) + "\r\n\r\n本周策略：关注能源、交通运输板块的轮动机会；"
           "成品油调价窗口临近，炼化企业盈利或有改善。以上观点仅供参考。\r\n";
}

std::string StockProfile(const std::string& code, const std::string& name) {
    return "个股资料 " + code + " " + name + "\r\n\r\n公司概况：主营业务稳定，近三年营业收入保持增长。\r\n"
           "股本结构：总股本与流通股本以交易所公告为准。\r\n"
           "风险提示：以上资料仅供参考，不构成投资建议。\r\n";
}

void RegisterDownloadHandlers(Server& server) {
    // The request head is left unused, since a download request has fields of its own in those
    // bytes.
    server.Register(kDownloadType, [](Server& s, Connection& c, const REQUESTHEAD&, const ByteReader& payload) {
        AnswerDownload(s, c, payload);
    });
    server.AddPusher(PushTransfer);
}

}  // namespace qs
