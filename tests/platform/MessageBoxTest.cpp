// The real message box, shown modally with automation off: its buttons,
// their words and the answer each gives.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "platform/MessageBox.h"
#include "platform/WndWidget.h"

using namespace platform;

namespace {

struct BoxCase {
    UINT flags;
    std::vector<std::string> words;  // GBK, in the order the box lays them out
    std::string pressed;             // the button the user presses
    int result;
};

class MessageBoxButtonsTest : public ::testing::TestWithParam<BoxCase> {};

QMessageBox* OpenBox() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    return nullptr;
}

TEST_P(MessageBoxButtonsTest, ButtonsSpeakTheSystemsWordsAndAnswerTheirResult) {
    std::vector<std::string> seen;
    bool found = false;
    // Once the box runs its own loop, read its buttons and press one.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = OpenBox();
        if (!box) return;
        found = true;
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            const std::string word = FromQString(button->text());
            seen.push_back(word);
            if (word == GetParam().pressed) chosen = button;
        }
        if (chosen) chosen->click();
        else box->reject();
    });
    const int result = MessageBox("正文", "标题", GetParam().flags);
    ASSERT_TRUE(found);
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> expected = GetParam().words;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Flags, MessageBoxButtonsTest, ::testing::Values(
    BoxCase{MB_OK, {"确定"}, "确定", IDOK},
    BoxCase{MB_OKCANCEL, {"确定", "取消"}, "取消", IDCANCEL},
    BoxCase{MB_YESNO | MB_ICONQUESTION, {"是", "否"}, "否", IDNO},
    BoxCase{MB_YESNOCANCEL, {"是", "否", "取消"}, "是", IDYES},
    BoxCase{MB_RETRYCANCEL | MB_ICONWARNING, {"重试", "取消"}, "重试", IDRETRY}));

}  // namespace
