/*
 * Checks the helpers that read and write settings files, using real files in a temporary working
 * folder. Helpers without a file argument use km.cfg, while the From and To variants take a path.
 * Results are 1 for success and 0 for failure. Outputs start with a marker such as "kept" or 9,
 * which shows whether a call left them alone, appended or replaced.
 */
#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Automation.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resource/ProfileHelpers.h"

using namespace platform;

namespace {

// Each test runs in a fresh working folder that is removed afterwards.
class ProfileHelpersTest : public ::testing::Test {
protected:
    // Automation is shared by all tests in the process. Resetting it here also covers a test that
    // an ASSERT ended early.
    void TearDown() override {
        Automation::Reset();
        Automation::SetEnabled(false);
    }

    static void Put(const std::string& name, const std::string& bytes) { TempFolder::Put(name, bytes); }
    static std::string Contents(const std::string& name) { return TempFolder::Contents(name); }

    TempFolder temp_;
    // Initialised from temp_, so it has to stay declared after it.
    const std::string folder_ = temp_.Path();
};

TEST_F(ProfileHelpersTest, MissingSettingsFileFailsAndTouchesNothing) {
    std::vector<std::string> texts{"kept"};
    std::vector<int> numbers{9};
    std::string text = "kept";
    int number = 9;
    EXPECT_EQ(GetProfileSectionKeys("Setup", texts), 0);
    EXPECT_EQ(GetProfileSectionValues("Setup", texts), 0);
    EXPECT_EQ(ReadProfileString("Setup", "k", text), 0);
    EXPECT_EQ(ReadProfileInt("Setup", "k", number), 0);
    EXPECT_EQ(ReadProfileIntList("Setup", "k", numbers), 0);
    // Without km.cfg even writing fails, and it must not create the file; the last check of this
    // test confirms that.
    EXPECT_EQ(WriteProfileString("Setup", "k", "v"), 0);
    EXPECT_EQ(WriteProfileIntList("Setup", "k", {1}), 0);
    EXPECT_EQ(texts, std::vector<std::string>{"kept"});
    EXPECT_EQ(numbers, std::vector<int>{9});
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 9);
    EXPECT_FALSE(FileExists(kSettingsFile));
}

TEST_F(ProfileHelpersTest, EmptySettingsFile) {
    Put("km.cfg", "");
    int number = 9;
    // A key missing from an existing file is no failure for integers: the call succeeds and stores
    // 0 over the 9. Listing the keys of an empty file, however, does fail.
    EXPECT_EQ(ReadProfileInt("Setup", "小数划线", number), 1);
    EXPECT_EQ(number, 0);
    std::vector<std::string> keys;
    EXPECT_EQ(GetProfileSectionKeys("Setup", keys), 0);
    // A section that is not there is no failure once the file has content.
    Put("km.cfg", "[Users]\r\nUID=a\r\n");
    EXPECT_EQ(GetProfileSectionKeys("Setup", keys), 1);
    EXPECT_TRUE(keys.empty());
}

TEST_F(ProfileHelpersTest, SectionKeysAndValuesAppendInFileOrder) {
    const std::string longValue(300, 'v');
    // The section mixes in a comment line, a quoted value and a 300-byte value. The comment gives
    // no key, the quotes are removed and the long value must come back uncut.
    Put("km.cfg", "[自定版面]\r\n原油=1\r\nB=" + longValue + "\r\n; note\r\na=\"3\"\r\n[Other]\r\nz=0\r\n");
    std::vector<std::string> keys{"kept"};
    EXPECT_EQ(GetProfileSectionKeys("自定版面", keys), 1);
    EXPECT_EQ(keys, (std::vector<std::string>{"kept", "原油", "B", "a"}));
    std::vector<std::string> values{"kept"};
    EXPECT_EQ(GetProfileSectionValues("自定版面", values), 1);
    EXPECT_EQ(values, (std::vector<std::string>{"kept", "1", longValue, "3"}));
}

TEST_F(ProfileHelpersTest, ReadProfileStringFailsOnMissingOrEmptyAndReadsWhole) {
    const std::string value200(200, 'x');
    Put("km.cfg", "[Servers]\r\nAddr01=" + value200 + "\r\nEmpty=\r\n");
    std::string text = "kept";
    // An empty value is treated like a missing key: 0 is returned and text is untouched.
    EXPECT_EQ(ReadProfileString("Servers", "Missing", text), 0);
    EXPECT_EQ(ReadProfileString("Servers", "Empty", text), 0);
    EXPECT_EQ(text, "kept");
    // Section and key match whatever their case.
    EXPECT_EQ(ReadProfileString("servers", "ADDR01", text), 1);
    EXPECT_EQ(text, value200);
}

TEST_F(ProfileHelpersTest, ServerCountIsOneKeyWhateverItsCase) {
    Put("km.cfg", "[Servers]\r\nNum=1\r\n");
    // Unqualified, with the platform's application profile in view too.
    ASSERT_EQ(WriteProfileString("Servers", "NUM", "4"), 1);
    int count = 0;
    EXPECT_EQ(ReadProfileInt("Servers", "Num", count), 1);
    EXPECT_EQ(count, 4);
    // The write found Num although it was given NUM: the value changes in place, the key keeps its
    // spelling and no second key appears.
    EXPECT_EQ(Contents("km.cfg"), "[Servers]\r\nNum=4\r\n");
}

TEST_F(ProfileHelpersTest, IntListsReadAndWrite) {
    Put("km.cfg", "[MA]\r\nlist=3;;5;x;\r\nplain=7;8\r\n");
    std::vector<int> numbers{9};
    EXPECT_EQ(ReadProfileIntList("MA", "list", numbers), 1);
    // From "3;;5;x;" come 3, 5 and 0: the empty field is skipped, x reads as 0 and the final
    // semicolon adds nothing. The numbers are appended after the 9 already there.
    EXPECT_EQ(numbers, (std::vector<int>{9, 3, 5, 0}));
    numbers.clear();
    EXPECT_EQ(ReadProfileIntList("MA", "plain", numbers), 1);
    EXPECT_EQ(numbers, (std::vector<int>{7, 8}));

    EXPECT_EQ(WriteProfileIntList("MA", "list", {7, -2}), 1);
    EXPECT_EQ(WriteProfileIntList("MA", "plain", {}), 1);
    // A semicolon follows each number, the last included. An empty list leaves the key with an
    // empty value, which then reads back as a failure.
    EXPECT_EQ(Contents("km.cfg"), "[MA]\r\nlist=7;-2;\r\nplain=\r\n");
    numbers = {1};
    EXPECT_EQ(ReadProfileIntList("MA", "plain", numbers), 0);
    EXPECT_EQ(numbers, std::vector<int>{1});
}

TEST_F(ProfileHelpersTest, OtherIniFiles) {
    std::string text = "kept";
    EXPECT_EQ(ReadProfileStringFrom("Pane", "Num", text, ".\\a.scr"), 0);
    EXPECT_EQ(text, "kept");
    // Writing creates the file; km.cfg plays no part.
    EXPECT_EQ(WriteProfileStringTo("Pane", "Num", "2", ".\\a.scr"), 1);
    EXPECT_EQ(ReadProfileStringFrom("PANE", "num", text, ".\\a.scr"), 1);
    EXPECT_EQ(text, "2");
    EXPECT_FALSE(FileExists(kSettingsFile));
    const std::string value200(200, 'y');
    EXPECT_EQ(WriteProfileStringTo("版本", "List", value200, ".\\update.ini"), 1);
    EXPECT_EQ(ReadProfileStringFrom("版本", "List", text, ".\\update.ini"), 1);
    EXPECT_EQ(text, value200);
}

TEST_F(ProfileHelpersTest, WriteToMissingFolderTellsTheUser) {
    Automation::SetEnabled(true);
    // With Automation on, a message box without a handler throws, so the handler must be in place
    // before the failing write.
    Automation::OnMessageBox([](const MessageBoxCall&) { return IDOK; });
    EXPECT_EQ(WriteProfileStringTo("Pane", "Num", "2", ".\\nofolder\\a.scr"), 0);
    ASSERT_EQ(Automation::MessageBoxLog().size(), 1u);
    EXPECT_EQ(Automation::MessageBoxLog()[0].text, "屏幕文 件生成失败!");
    EXPECT_EQ(Automation::MessageBoxLog()[0].flags, MB_OK);
    // The failed write must not create the folder either.
    EXPECT_FALSE(FolderExists("nofolder"));
}

}  // namespace
