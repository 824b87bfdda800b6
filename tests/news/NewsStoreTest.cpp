// The title store on a real temporary file: appends, merges, the backward
// scan's chunks, a partial record and a write that fails halfway.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "news/NewsStore.h"
#include "session/ByteWriter.h"
#include "support/TempFolder.h"

namespace {

// The text is "T", the serial and the tag, for example "T20a". The tag tells two versions of one
// serial apart, so a test can see which of them the store kept.
NEWSTITLE Title(std::int32_t serial, char tag = 'a') {
    NEWSTITLE t;
    std::snprintf(t.title, sizeof t.title, "T%d%c", serial, tag);
    std::memcpy(t.dateTime, "2612181030", 10);
    t.serial = serial;
    t.category = std::uint16_t(serial % 7);
    t.contentStart = serial * 100;
    t.contentEnd = serial * 100 + 50;
    return t;
}

// The claimed number of titles is separate from the records really sent, so a test can make the
// two disagree.
std::vector<std::uint8_t> Reply(const std::vector<NEWSTITLE>& titles, std::uint32_t claimed) {
    ByteWriter w;
    w.U16(0x0A01).Zeros(32).U32(claimed);
    for (const NEWSTITLE& t : titles) w.Record(t);
    return w.Take();
}
std::vector<std::uint8_t> Reply(const std::vector<NEWSTITLE>& titles) {
    return Reply(titles, std::uint32_t(titles.size()));
}

// The store file read back: serials and tags.
std::string Stored() {
    // Reads the file itself and not through the store, in steps of one 108-byte record. An
    // incomplete record at the end is skipped.
    const std::string bytes = TempFolder::Contents("kmnews.dat");
    std::string out;
    for (std::size_t at = 0; at + 108 <= bytes.size(); at += 108) {
        NEWSTITLE t;
        std::memcpy(&t, bytes.data() + at, 108);
        out += std::string(t.title) + " ";
    }
    return out;
}

std::vector<NEWSTITLE> Serials(std::initializer_list<int> serials, char tag = 'a') {
    std::vector<NEWSTITLE> v;
    for (int s : serials) v.push_back(Title(s, tag));
    return v;
}

}  // namespace

TEST(NewsStore, RecordLayout) {
    // The record is packed: 82 bytes of title, the date from byte 82, and the serial at the odd
    // offset 93, where normal alignment would not put it. Replies and the file hold these raw
    // bytes, so a moved field would break both. The serial's distinct bytes show that the lowest
    // comes first.
    NEWSTITLE t = Title(0x01020304);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&t);
    EXPECT_EQ(b[93], 0x04);
    EXPECT_EQ(b[96], 0x01);
    EXPECT_EQ(b[82], '2');
}

// The first serials are stored with tag 'a', then the second ones with secondTag; stored is the
// file's whole expected content. The name becomes part of the test's name, where GoogleTest allows
// no blanks.
struct MergeCase {
    const char* name;
    std::vector<int> first;
    std::vector<int> second;
    char secondTag;
    const char* stored;
};

class NewsMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(NewsMerge, StoresInSerialOrder) {
    TempFolder folder;
    CNewsStore store;
    ASSERT_TRUE(store.Open("kmnews.dat"));
    const MergeCase& c = GetParam();
    std::vector<NEWSTITLE> first;
    for (int s : c.first) first.push_back(Title(s));
    // A reply without titles is refused with false, so the empty case skips this step and starts
    // from an empty file.
    if (!first.empty()) {
        ASSERT_TRUE(store.StoreNewsTitles(Reply(first)));
    }
    std::vector<NEWSTITLE> second;
    for (int s : c.second) second.push_back(Title(s, c.secondTag));
    ASSERT_TRUE(store.StoreNewsTitles(Reply(second)));
    EXPECT_EQ(Stored(), c.stored);
}

// The tags show where a record came from. In SameSerialNewBytes the new 20 takes the place of the
// old one, giving T20z and no second record. In Interleaved 15 and 16 fall into the same gap,
// between 10 and 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewsMerge,
    ::testing::Values(MergeCase{"Empty", {}, {3, 5, 9}, 'a', "T3a T5a T9a "},
                      MergeCase{"NewerAppended", {3, 5}, {7, 8}, 'b', "T3a T5a T7b T8b "},
                      MergeCase{"Interleaved", {10, 20, 30}, {5, 15, 16, 25}, 'b', "T5b T10a T15b T16b T20a T25b T30a "},
                      MergeCase{"OverlappingTail", {10, 20, 30}, {25, 30, 31, 32}, 'b', "T10a T20a T25b T30b T31b T32b "},
                      MergeCase{"SameSerialNewBytes", {10, 20, 30}, {20}, 'z', "T10a T20z T30a "},
                      MergeCase{"SameSerialSameBytes", {10, 20, 30}, {10, 20}, 'a', "T10a T20a T30a "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NewsStore, PartialRecordIsIgnoredAndOverwritten) {
    TempFolder folder;
    {
        NEWSTITLE a = Title(1), b = Title(2);
        // One whole record and 50 bytes of the next, 158 bytes in all. The store counts only whole
        // records, so its length is 108 and the next title is written at 108 over the fragment,
        // which gives 216 bytes.
        std::string bytes(reinterpret_cast<char*>(&a), 108);
        bytes += std::string(reinterpret_cast<char*>(&b), 50);
        TempFolder::Put("kmnews.dat", bytes);
    }
    CNewsStore store;
    ASSERT_TRUE(store.Open("kmnews.dat"));
    EXPECT_EQ(store.RoundedLength(), 108);
    ASSERT_TRUE(store.StoreNewsTitles(Reply(Serials({4}))));
    EXPECT_EQ(TempFolder::Contents("kmnews.dat").size(), 216u);
    EXPECT_EQ(Stored(), "T1a T4a ");
    // Goes between 1 and 4, which shows that inserting also works after the fragment was
    // overwritten.
    ASSERT_TRUE(store.StoreNewsTitles(Reply(Serials({3}))));
    EXPECT_EQ(Stored(), "T1a T3a T4a ");
}

TEST(NewsStore, LyingCountIsClampedAndEmptyReplyIgnored) {
    TempFolder folder;
    CNewsStore store;
    ASSERT_TRUE(store.Open("kmnews.dat"));
    // 1000 titles are claimed but two are there; the bytes present decide, and both are stored.
    EXPECT_TRUE(store.StoreNewsTitles(Reply(Serials({1, 2}), 1000)));
    EXPECT_EQ(Stored(), "T1a T2a ");
    EXPECT_FALSE(store.StoreNewsTitles(Reply({}, 5)));
    auto truncated = Reply(Serials({3}));
    // One byte short of its only record, so no whole title is left. The reply is refused and the
    // file stays as it was.
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(store.StoreNewsTitles(truncated));
    EXPECT_EQ(Stored(), "T1a T2a ");
    EXPECT_EQ(store.HighestSerial(), 2);
}

TEST(NewsStore, FindAcrossChunks) {
    TempFolder folder;
    CNewsStore store;
    ASSERT_TRUE(store.Open("kmnews.dat"));
    std::int32_t found = 0, next = 0;
    // The result is the byte offset of the record, or the place where it would be inserted. found
    // is the highest stored serial not above the wanted one and next the one after it; -1 means
    // there is none. In an empty store the place is 0.
    EXPECT_EQ(store.FindNewsRecord(5, found, next), 0);
    EXPECT_EQ(found, -1);
    std::vector<NEWSTITLE> many;
    // 250 records take three chunks of the backward scan, so the low serials are found only in the
    // last chunk read.
    for (int s = 1; s <= 250; ++s) many.push_back(Title(s * 2));  // 2, 4, ... 500
    ASSERT_TRUE(store.StoreNewsTitles(Reply(many)));
    NEWSTITLE copy;
    // Serial 20 is the tenth record, so it starts at 9 * 108 = 972. The missing 21 would go right
    // behind it, at 1080, between the neighbours 20 and 22.
    EXPECT_EQ(store.FindNewsRecord(20, found, next, &copy), 9 * 108);
    EXPECT_EQ(found, 20);
    EXPECT_EQ(next, 22);
    EXPECT_STREQ(copy.title, "T20a");
    EXPECT_EQ(store.FindNewsRecord(21, found, next), 10 * 108);
    EXPECT_EQ(found, 20);
    EXPECT_EQ(next, 22);
    EXPECT_EQ(store.FindNewsRecord(1, found, next), 0);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(store.FindNewsRecord(999, found, next), 250 * 108);
    EXPECT_EQ(found, 500);
    EXPECT_EQ(next, -1);
    // A scan that wants to stop still sees its whole chunk.
    int seen = 0;
    // The callback asks to stop at its first record, yet it is still called for the rest of the
    // chunk of 100. Callers must therefore expect further records after asking to stop.
    store.ScanBackward([&](const NEWSTITLE&, std::int64_t) {
        ++seen;
        return CNewsStore::Scan::StopAfterChunk;
    });
    EXPECT_EQ(seen, 100);
}

TEST(NewsStore, FailedInsertLeavesTheStoreAsItWas) {
    TempFolder folder;
    CNewsStore store;
    ASSERT_TRUE(store.Open("kmnews.dat"));
    ASSERT_TRUE(store.StoreNewsTitles(Reply(Serials({10, 20, 30}))));
    // A file-size limit just above the store: the first run's insert fits,
    // the second one's growth fails, as on a full disk.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Crossing the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the store can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Room for five records, with three stored. Serial 5 makes four and fits. 15 and 16 go in as
    // one run and would make six, so that growth fails.
    limited.rlim_cur = 5 * 108;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool stored = store.StoreNewsTitles(Reply(Serials({5, 15, 16, 25}, 'b')));
    // The limit and the signal handler hold for the whole process, so they are put back before any
    // check; otherwise later file writes would fail too.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(stored);
    // The run finished before the failure stays, and the failed one leaves no trace or shifted
    // record. 25 is missing as well although it would still have fitted, so nothing is tried after
    // the failure.
    EXPECT_EQ(Stored(), "T5b T10a T20a T30a ");
    // Whatever the failure left out comes in with the next reply.
    EXPECT_TRUE(store.StoreNewsTitles(Reply(Serials({15, 16, 25}, 'b'))));
    EXPECT_EQ(Stored(), "T5b T10a T15b T16b T20a T25b T30a ");
}

TEST(NewsStore, InsertMovesALongTailInChunks) {
    TempFolder folder;
    CNewsStore store;
    ASSERT_TRUE(store.Open("kmnews.dat"));
    std::vector<NEWSTITLE> many;
    for (int s = 1; s <= 230; ++s) many.push_back(Title(s * 10));
    ASSERT_TRUE(store.StoreNewsTitles(Reply(many)));
    // Both titles go in front of all 230 records, so the whole tail has to move by 216 bytes. It
    // is longer than two chunks of 100, and a wrong copying order would overwrite records not yet
    // moved.
    ASSERT_TRUE(store.StoreNewsTitles(Reply(Serials({5, 6}, 'n'))));
    const std::string bytes = TempFolder::Contents("kmnews.dat");
    ASSERT_EQ(bytes.size(), 232u * 108);
    std::int32_t previous = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 108) {
        NEWSTITLE t;
        std::memcpy(&t, bytes.data() + at, 108);
        // Copied out first because EXPECT_GT takes its arguments by reference, which cannot bind
        // to a field of a packed record.
        const std::int32_t serial = t.serial;
        // Strictly rising serials together with the exact file size show that no record was lost
        // or doubled in the move.
        EXPECT_GT(serial, previous);
        previous = serial;
    }
}

TEST(NewsStore, DeleteRemovesTheFile) {
    TempFolder folder;
    CNewsStore store;
    ASSERT_TRUE(store.Open("kmnews.dat"));
    EXPECT_TRUE(platform::FileExists("kmnews.dat"));
    store.Delete();
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(platform::FileExists("kmnews.dat"));
    std::int32_t found, next;
    // A closed store answers -1, which differs from the 0 of an open but empty one.
    EXPECT_EQ(store.FindNewsRecord(1, found, next), -1);
}
