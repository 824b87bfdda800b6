/*
 * Feeds hand-built download packages to DispatchDownloadPackage and looks at the files, progress
 * steps and notes that result. The builders write the byte layout of bar and program packages, and
 * the fixture supplies the context: tree paths plus callbacks that record what they are given. One
 * test runs whole package files from a folder through UnpackDownloadFiles, and two tables check
 * program names and the text shown for a transfer kind.
 */
#include "download/PackageUnpacker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "download/DownloadRecords.h"
#include "download/ExternalRecords.h"
#include "download/TransferProgressDlg.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "session/ByteWriter.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The callbacks capture this and fill steps_ and notes_, so the context must not be used beyond
// the test that owns it.
class Unpacker : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the paths are loaded, because they take their root from this string.
        WriteProfileString("System", "DizeVazuPath", work_.Path() + "/tree/");
        context_.paths = LoadExternalTreePaths(ExternalTreeLayout::Download);
        context_.progress = [this](std::uint16_t kind, const std::string& text, std::int32_t size, std::int32_t done) {
            steps_.push_back({kind, text, size, done});
        };
        context_.pump = [] { return true; };
        context_.notify = [this](const std::string& text) { notes_.push_back(text); };
    }
    void TearDown() override { FailExternalWritesAfter(std::nullopt); }
    std::string Tree(const std::string& relative) { return work_.Path() + "/tree/" + relative; }

    // One progress call as received. At the end of a package done has to reach size.
    struct Step {
        std::uint16_t kind;
        std::string text;
        std::int32_t size, done;
    };
    UserFolders user_;
    TempFolder work_;
    UnpackContext context_;
    std::vector<Step> steps_;
    std::vector<std::string> notes_;
};

// The package head is 10 bytes (type, kind, four zeros, item count), each item head 9 (market, six
// code bytes, bar count), and each bar 40. Whatever items says, a single item is written, which
// lets a test announce more than there is. The code must have six characters.
Bytes BarPackage(std::uint16_t period, const char* code, std::initializer_list<std::int32_t> dates, std::uint16_t items = 1) {
    ByteWriter w;
    w.U16(kDownloadType).U16(std::uint16_t(0x8100 | period)).Zeros(4).U16(items);
    w.U8(0x11).Bytes(code, 6).U16(std::uint16_t(dates.size()));
    for (std::int32_t date : dates) {
        EXTBAR bar;
        bar.date = date;
        bar.close = date % 100;
        w.Record(bar);
    }
    return w.Take();
}

// After an 8-byte head come the note for the user in 128 bytes, the file name in 32, both padded
// with zeros, then the length and the body.
Bytes Program(const std::string& name, const std::string& body) {
    ByteWriter w;
    w.U16(kDownloadType).U16(0x8800).Zeros(4).Text("新程序已下载", 128, '\0').Text(name, 32, '\0');
    w.U32(std::uint32_t(body.size())).Bytes(body.data(), body.size());
    return w.Take();
}

TEST_F(Unpacker, BarsMergeIntoTheirFileAndProgressReachesTheLength) {
    EXPECT_TRUE(DispatchDownloadPackage(BarPackage(0x10, "600000", {20261216, 20261217}), context_));
    EXPECT_TRUE(DispatchDownloadPackage(BarPackage(0x10, "600000", {20261215, 20261217}), context_));
    // The second package covers the 15th to the 17th, so the stored 16th is displaced although the
    // package has no bar for it. That leaves the 15th and the 17th.
    EXPECT_EQ(std::filesystem::file_size(Tree("data/shase/day/600000.day")), 2 * sizeof(EXTBAR));
    ASSERT_FALSE(steps_.empty());
    // The package kind was 0x8110; progress reports it without the top bit.
    EXPECT_EQ(steps_.front().kind, 0x0110);
    EXPECT_EQ(steps_.back().done, steps_.back().size);
    EXPECT_EQ(steps_[1].text, "600000");
}

TEST_F(Unpacker, OneMinuteBarsWriteNothingButTheProgressMoves) {
    // Period 0xB0 has no bar file. The package must still be read to its end, since its bytes
    // count towards the progress.
    const Bytes package = BarPackage(0xB0, "600000", {202612180});
    EXPECT_TRUE(DispatchDownloadPackage(package, context_));
    EXPECT_FALSE(std::filesystem::exists(Tree("data")));
    EXPECT_EQ(steps_.back().done, std::int32_t(package.size()));
}

TEST_F(Unpacker, ACountBeyondTheBytesStopsAtTheMisfit) {
    // Three items are announced and one is there, with its second bar missing 20 of 40 bytes. The
    // item's bar count no longer fits the remaining bytes, so its first, complete bar is not
    // written either. The dispatch still returns true.
    Bytes package = BarPackage(0x10, "600000", {20261216, 20261217}, 3);
    package.resize(package.size() - 20);  // the last bar is cut
    EXPECT_TRUE(DispatchDownloadPackage(package, context_));
    EXPECT_FALSE(std::filesystem::exists(Tree("data/shase/day/600000.day")));
}

TEST_F(Unpacker, AWriteThatFailsLeavesTheOldFileWhole) {
    ASSERT_TRUE(DispatchDownloadPackage(BarPackage(0x10, "600000", {20261216, 20261217}), context_));
    const std::string before = TempFolder::Contents(Tree("data/shase/day/600000.day"));
    // Less than one 40-byte bar. The newer date below would be an append and the older one a
    // rewrite of the whole file, and neither may leave a trace.
    FailExternalWritesAfter(30);
    DispatchDownloadPackage(BarPackage(0x10, "600000", {20261218}), context_);
    DispatchDownloadPackage(BarPackage(0x10, "600000", {20261201}), context_);
    EXPECT_EQ(TempFolder::Contents(Tree("data/shase/day/600000.day")), before);
}

TEST_F(Unpacker, ProgramFilesArePlainNamesWrittenAsData) {
    WriteProfileString("System", "DownLoadPath", work_.Path() + "/down");
    ASSERT_TRUE(MakeFolders(work_.Path() + "/down"));
    TempFolder::Put(work_.Path() + "/down/kmoil29.dat", "old");
    ::chmod(NativePath(work_.Path() + "/down/kmoil29.dat").c_str(), 0755);
    // The old file is executable. The new one must end up with mode 0644 and not inherit the
    // execute bits from the file it replaces.
    DispatchDownloadPackage(Program("kmoil29.dat", "new bytes"), context_);
    EXPECT_EQ(TempFolder::Contents(work_.Path() + "/down/kmoil29.dat"), "new bytes");
    struct stat info {};
    ASSERT_EQ(::stat(NativePath(work_.Path() + "/down/kmoil29.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(notes_, (std::vector<std::string>{"新程序已下载"}));
    // The program's length runs past the package: nothing is written.
    Bytes cut = Program("other.dat", "0123456789");
    // Seven of the ten announced bytes remain.
    cut.resize(cut.size() - 3);
    DispatchDownloadPackage(cut, context_);
    EXPECT_FALSE(FileExists(work_.Path() + "/down/other.dat"));
    EXPECT_EQ(notes_.back(), "更新失败!");
}

// Letters, digits, dash, underscore and dots inside the name pass. Refused are empty names, a
// leading dot, separators, colons, blanks and non-ASCII letters, but also names that look plain
// and belong to the program's own files, such as km.cfg in upper or lower case and mwClient.ini.
TEST(ProgramNames, PlainNamesOnly) {
    for (const char* good : {"kmoil29.dat", "a-b_c.9", "X"}) EXPECT_TRUE(IsPlainProgramName(good)) << good;
    for (const char* bad : {"", ".hidden", "../km.cfg", "a/b", "a\\b", "c:x", "km.cfg", "KM.CFG", "mwClient.ini",
                            "default.clr", "day.scr", "ph1.tmp", "名字.dat", "a b"})
        EXPECT_FALSE(IsPlainProgramName(bad)) << bad;
}

// As text "ph10" sorts before "ph2", so the files have to be ordered by their number for the later
// download to win.
TEST_F(Unpacker, PackagesConvertByNumberAndEmptyOnesGo) {
    ASSERT_TRUE(MakeFolders(".\\phtemp"));
    // ph10 holds the later bars: converted after ph2 they win.
    TempFolder::Put("phtemp/ph2.tmp", std::string(reinterpret_cast<const char*>(BarPackage(0x10, "600000", {20261217}).data()), 10 + 9 + 40));
    const Bytes later = BarPackage(0x10, "600000", {20261217});
    Bytes changed = later;
    // 10 bytes of package head, 9 of item head and 16 into the bar make offset 35. The close was
    // 17, which fits in the low byte, so changing that one byte makes it 99.
    changed[10 + 9 + 16] = 99;  // the close
    TempFolder::Put("phtemp/ph10.tmp", std::string(changed.begin(), changed.end()));
    TempFolder::Put("phtemp/ph3.tmp", "");
    EXPECT_TRUE(UnpackDownloadFiles(work_.Path() + "/phtemp/", context_));
    EXTBAR bar;
    const std::string bytes = TempFolder::Contents(Tree("data/shase/day/600000.day"));
    ASSERT_EQ(bytes.size(), sizeof bar);
    std::memcpy(&bar, bytes.data(), sizeof bar);
    // Both packages hold the same date and the later one replaces the bar. Converting in text
    // order would leave 17 here.
    EXPECT_EQ(bar.close, 99);
    // Converted packages are deleted, and so is the empty ph3, which must not stop the run.
    EXPECT_TRUE(ListDirectory(".\\phtemp\\*.*").empty());
}

TEST_F(Unpacker, TextsByKind) {
    for (std::uint16_t kind : {0x8303, 0x8304}) {
        ByteWriter w;
        // One text item: market, six code bytes, six more bytes, the length and the text. The code
        // can stay zero because the broker files are named by kind alone: 0x8303 goes to qsxx2.txt
        // and 0x8304 to qsxx.txt.
        w.U16(kDownloadType).U16(kind).Zeros(4).U16(1).U8(0x10).Zeros(6).Zeros(6).U32(3).Bytes("abc", 3);
        DispatchDownloadPackage(w.Data(), context_);
    }
    EXPECT_EQ(TempFolder::Contents(Tree("data/qsinfo/qsxx2.txt")), "abc");
    EXPECT_EQ(TempFolder::Contents(Tree("data/qsinfo/qsxx.txt")), "abc");
}

// The top bit is ignored, so 0x8110 reads like 0x0110. An unknown sub-kind of a known family gives
// an empty text, as 0x01A0 and 0x0307 do, while an unknown family such as 0x0500 gives the word
// for unknown.
TEST(TransferKindText, ByFamilyAndSubKind) {
    const std::vector<std::pair<std::uint16_t, std::string>> cases = {
        {0x0110, "日线数据..."}, {0x0120, "日线数据..."}, {0x0130, "5分钟数据..."}, {0x01B0, "1分钟数据..."},
        {0x01A0, ""}, {0x0200, "历史分时数据..."}, {0x0303, "券商信息2..."}, {0x0307, ""},
        {0x0800, "新程序..."}, {0x0500, "未知"}, {0x8110, "日线数据..."},
    };
    for (const auto& [kind, text] : cases) EXPECT_EQ(GetTransferKindText(kind), text) << kind;
}

}  // namespace
