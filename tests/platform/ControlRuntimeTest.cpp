// What dialogs change on their controls while they run: the top entry of a
// list and entries taken out of a combo box.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/Controls.h"

using namespace platform;

namespace {

constexpr UINT kFirst = 11;

class Recorder : public Wnd {
public:
    // Each entry is the control's identifier from the low word and the notification code from the
    // high word.
    std::vector<std::pair<UINT, UINT>> notes;

protected:
    bool OnCommand(WPARAM wParam, LPARAM) override {
        notes.emplace_back(UINT(LOWORD(LPARAM(wParam))), UINT(HIWORD(LPARAM(wParam))));
        return true;
    }
};

class ControlRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.Create(nullptr, Rect{0, 0, 300, 200}, 0)); }
    Recorder parent;
};

TEST_F(ControlRuntimeTest, TheTopIndexOfAListStaysWithinItsEntries) {
    ListBox list;
    ASSERT_TRUE(list.Create(&parent, Rect{0, 0, 100, 60}, WS_CHILD | WS_VISIBLE | LBS_SORT, kFirst));
    std::vector<std::string> texts;
    // Texts run from 100 to 139, all three digits long, so sorting keeps the order in which they
    // were added.
    for (int i = 0; i < 40; ++i) texts.push_back(std::to_string(100 + i));
    list.SetStrings(texts);
    EXPECT_EQ(list.SetTopIndex(25), 0);
    EXPECT_EQ(list.GetTopIndex(), 25);
    // With 40 entries the last index is 39, so 40 is refused and the top entry stays at 25.
    // Emptying the list puts it back to 0.
    EXPECT_EQ(list.SetTopIndex(40), LB_ERR);
    EXPECT_EQ(list.GetTopIndex(), 25);
    list.ResetContent();
    EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(ControlRuntimeTest, AComboBoxEntryIsTakenOutByIndex) {
    ComboBox combo;
    ASSERT_TRUE(combo.Create(&parent, Rect{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, kFirst));
    for (const char* text : {"甲", "乙", "丙"}) combo.AddString(text);
    // The result is the number of entries left, 2, and the third entry moves up to index 1. Index
    // 2 is therefore out of range on the next try, and none of this notifies the parent.
    EXPECT_EQ(combo.DeleteString(1), 2);
    EXPECT_EQ(combo.GetLBText(1), "丙");
    EXPECT_EQ(combo.DeleteString(2), CB_ERR);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_TRUE(parent.notes.empty());
}

}  // namespace
