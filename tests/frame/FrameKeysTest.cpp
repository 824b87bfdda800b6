// Keys and text as the toolkit delivers them to a page: input-method text
// reaches the entry as GBK characters, whole or not at all; F10 and Alt stay
// with the program and never put the focus on the menu bar.
#include <gtest/gtest.h>

#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Codec.h"
#include "resource/ResourceIds.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"

// Last: Qt's keyword macros (slots, signals) would clash with the headers above.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <QWidget>

using namespace platform;

namespace {

class FrameKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"default.clr", "km.cfg", "mwClient.ini"}) folder.CopyData(f);
        frame = OpenTestFrame<CMainFrame>();
        ASSERT_NE(frame, nullptr);
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override { CloseTestFrame(frame); }

    QWidget* Page() { return frame->GetActiveView()->Widget(); }
    void Commit(const std::string& gbk) {
        QInputMethodEvent event;
        event.setCommitString(QString::fromStdString(GbkToUtf8(gbk)));
        QApplication::sendEvent(Page(), &event);
    }
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(Page(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(Page(), &release);
    }
    std::string Pane() {
        CInfoStatusBar& bar = frame->StatusBar();
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_CONNECTION));
    }

    TempFolder folder;
    CMainFrame* frame = nullptr;
};

TEST_F(FrameKeysTest, InputMethodTextEntersWholeCharacters) {
    ASSERT_TRUE(Page()->testAttribute(Qt::WA_InputMethodEnabled));
    Commit("原油");
    EXPECT_EQ(frame->EntryText(), "原油");
    EXPECT_EQ(Pane(), "原油");
    Commit("A");
    Commit("期");  // two bytes after five: it does not fit, and no half of it goes in
    EXPECT_EQ(frame->EntryText(), "原油A");
    Commit("B");
    EXPECT_EQ(frame->EntryText(), "原油AB");
    Press(Qt::Key_Backspace, Qt::NoModifier, QString(QChar(0x08)));
    Press(Qt::Key_Backspace, Qt::NoModifier, QString(QChar(0x08)));
    Press(Qt::Key_Backspace, Qt::NoModifier, QString(QChar(0x08)));
    EXPECT_EQ(frame->EntryText(), "原");
    EXPECT_EQ(Pane(), "原");
}

TEST_F(FrameKeysTest, AltAndF10NeverGiveTheMenuBarTheFocus) {
    auto* bar = frame->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar), 0);
    Press(Qt::Key_Alt, Qt::AltModifier);
    Press(Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_FALSE(bar->hasFocus());

    // F10 is a frame key: from the intraday page it opens the text page of the contract.
    PAGEPARAM intraday;
    intraday.kind = 96;
    intraday.market = 0x11;
    std::memcpy(intraday.code, "600000", 6);
    ASSERT_TRUE(frame->ShowPage(&intraday));
    Press(Qt::Key_F10);
    const auto* page = dynamic_cast<CBasePageView*>(frame->GetActiveView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::int32_t(page->PageParam().kind), 80);
    EXPECT_EQ(std::int32_t(page->PageParam().param), 96);
    EXPECT_EQ(std::string(page->PageParam().code, 6), "600000");
}

}  // namespace
