// The date pop-ups and the owner-drawn tabs of the download settings, driven
// as a user drives them: keys on the focused control and clicks on the
// spin's arrows, in windows on the screen.
#include "download/DateInputDlg.h"

#include <gtest/gtest.h>

#include "download/DownloadPanels.h"
#include "download/DownloadSetDlg.h"
#include "download/DownloadTemplates.h"
#include "download/SelfdrawButton.h"
#include "platform/Application.h"
#include "platform/Automation.h"
#include "session/ContractTables.h"
#include "support/Keys.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

using namespace platform;

namespace {

std::tm Local(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

// Packs a local date into one number: 31 December 2026 has tm_year 126 and tm_mon 11, which gives
// 2026 * 10000 + 12 * 100 + 31 = 20261231.
std::string Ymd(std::time_t when) {
    const std::tm t = Local(when);
    return std::to_string((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

// Automation is on during each test and is reset afterwards, so a dialog handler set by one test
// does not reach the next.
class DownloadDialogs : public ::testing::Test {
protected:
    void SetUp() override { Automation::SetEnabled(true); }
    void TearDown() override {
        Automation::Reset();
        Automation::SetEnabled(false);
    }

    // Clicks the spin's top (up) or bottom (down) arrow.
    static void ClickSpin(CDateInputDlg& popup, bool up) {
        // The arrows are parts of one widget, so the height of the click picks the arrow: 2 pixels
        // below the top for up, 3 pixels short of the full height for down.
        QWidget* bar = popup.GetDlgItem(IDC_DATE_SPIN)->Widget();
        const QPointF at(bar->width() / 2.0, up ? 2.0 : bar->height() - 3.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        // Qt's button state describes what is held after the event, so the release carries
        // NoButton where the press carries the left button.
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }
    // Key presses go to the focused control, so the window is activated and the events are given a
    // moment to run before a test types.
    static void Show(Dialog& d) {
        d.ShowWindow(SW_SHOW);
        d.Widget()->activateWindow();
        Application::PumpEvents(0.05);
    }

    TempFolder folder;
    UserFolders user;
};

TEST_F(DownloadDialogs, TheDatePopUpReadsWhatTheUserTypes) {
    CDownloadDayDlg day(nullptr);
    ASSERT_TRUE(day.Create(true));
    Show(day);
    day.SetFocusTo(IDC_DAY_BARS);
    // Space ticks the day-bar check, which enables the date pop-ups; until then they take no
    // input.
    PressKey(day, Qt::Key_Space);
    CDateInputDlg& popup = *day.DatePopup(0);
    EXPECT_EQ(popup.GetDlgItemText(IDC_DATE_YEAR).size(), 2u);
    EXPECT_EQ(Ymd(popup.GetDate()), Ymd(std::time(nullptr)));
    // The pop-up's date is midnight local time, not the moment it was opened.
    EXPECT_EQ(Local(popup.GetDate()).tm_hour, 0);

    struct Case {
        const char *year, *month, *day, *expected;
    };
    // Each part falls back on its own: an empty or non-numeric year gives 1980 and keeps month and
    // day, month 13 or 00 gives 01, day 32 gives 01. So 26/13/05 reads as 20260105.
    const Case cases[] = {
        {"07", "03", "05", "20070305"}, {"75", "01", "02", "19750102"}, {"31", "06", "30", "20310630"},
        {"", "06", "30", "19800630"},   {"ab", "06", "30", "19800630"}, {"26", "13", "05", "20260105"},
        {"26", "00", "05", "20260105"}, {"26", "02", "32", "20260201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month + "/" + c.day);
        const std::pair<UINT, const char*> fields[] = {{IDC_DATE_YEAR, c.year}, {IDC_DATE_MONTH, c.month}, {IDC_DATE_DAY, c.day}};
        for (const auto& [id, text] : fields) {
            popup.SetFocusTo(id);
            // The old text is selected and deleted first, since a field takes two characters at
            // most and would refuse the new ones.
            popup.Item<Edit>(id)->SetSel(0, -1);
            PressKey(popup, Qt::Key_Delete);
            TypeText(popup, text);
            ASSERT_EQ(popup.GetDlgItemText(id), text);
        }
        EXPECT_EQ(Ymd(popup.GetDate()), c.expected);
    }
    // Two characters at most.
    popup.SetFocusTo(IDC_DATE_DAY);
    // The last case left 32 in the day field, so this third character must be refused.
    TypeText(popup, "9");
    EXPECT_EQ(popup.GetDlgItemText(IDC_DATE_DAY), "32");
}

TEST_F(DownloadDialogs, TheSpinMovesTheDateADayAtATime) {
    CDownloadDayDlg day(nullptr);
    ASSERT_TRUE(day.Create(true));
    Show(day);
    // The two dates sit at a year's end and just after a February, so that single steps have to
    // carry into other months and years.
    day.SetDates("2026/12/31", "2026/03/01");
    CDateInputDlg& first = *day.DatePopup(0);
    CDateInputDlg& last = *day.DatePopup(1);
    // Disabled with the day-bar check off, as the panel opens.
    EXPECT_FALSE(first.GetDlgItem(IDC_DATE_SPIN)->IsWindowEnabled());
    day.SetFocusTo(IDC_DAY_BARS);
    PressKey(day, Qt::Key_Space);
    ASSERT_TRUE(first.GetDlgItem(IDC_DATE_SPIN)->IsWindowEnabled());
    ASSERT_TRUE(first.GetDlgItem(IDC_DATE_YEAR)->IsWindowEnabled());

    // One day up from 2026/12/31 carries through day, month and year, and the fields show 27, 01
    // and 01.
    ClickSpin(first, true);
    EXPECT_EQ(Ymd(first.GetDate()), "20270101");
    EXPECT_EQ(first.GetDlgItemText(IDC_DATE_YEAR) + first.GetDlgItemText(IDC_DATE_MONTH) + first.GetDlgItemText(IDC_DATE_DAY),
              "270101");
    // Two steps down from 2027/01/01 pass 2026/12/31 and end at 2026/12/30.
    ClickSpin(first, false);
    ClickSpin(first, false);
    EXPECT_EQ(Ymd(first.GetDate()), "20261230");
    // 2026 is no leap year, so the day before 1 March is 28 February. The first pop-up must not
    // move along.
    ClickSpin(last, false);
    EXPECT_EQ(Ymd(last.GetDate()), "20260228");
    EXPECT_EQ(Ymd(first.GetDate()), "20261230");

    // A field that holds no valid value steps from today's.
    first.SetDlgItemText(IDC_DATE_YEAR, "");
    first.SetDlgItemText(IDC_DATE_MONTH, "06");
    first.SetDlgItemText(IDC_DATE_DAY, "30");
    // Only the year is missing here, so stepping takes today's year and keeps 30 June, which
    // becomes 1 July. GetDate differs: it reads an empty year as 1980.
    first.StepDays(+1);
    char thisYear[8];
    std::snprintf(thisYear, sizeof thisYear, "%02d", (Local(std::time(nullptr)).tm_year + 1900) % 100);
    EXPECT_EQ(first.GetDlgItemText(IDC_DATE_YEAR) + first.GetDlgItemText(IDC_DATE_MONTH) + first.GetDlgItemText(IDC_DATE_DAY),
              std::string(thisYear) + "0701");

    // Off again: nothing of the pop-up takes input.
    day.SetFocusTo(IDC_DAY_BARS);
    PressKey(day, Qt::Key_Space);
    EXPECT_FALSE(first.IsWindowEnabled());
    EXPECT_FALSE(first.GetDlgItem(IDC_DATE_DAY)->IsWindowEnabled());
}

// A tab's foot: open (the face's grey) when it is the selected tab, the
// panel's edge (black, then white) when it is not.
struct Foot {
    QRgb bottom, aboveEdge;
};
// Reads the middle column of the tab as drawn, on its last row and two rows above that. The mask
// drops the alpha byte, because the colour constants below have none.
Foot FootOf(CSelfdrawButton& tab) {
    const QImage image = tab.Widget()->grab().toImage();
    const int x = image.width() / 2, h = image.height();
    return {image.pixel(x, h - 1) & 0xFFFFFF, image.pixel(x, h - 3) & 0xFFFFFF};
}
constexpr QRgb kFace = 0xC0C0C0, kWhite = 0xFFFFFF, kBlack = 0x000000;

TEST_F(DownloadDialogs, TabsSelectThemselvesWithTheFocusAndShowTheirPanelWhenPressed) {
    CContractTables tables;
    CDownloadSetDlg dialog(tables, nullptr);
    // The handler runs while DoModal below is active, and its final click on Cancel ends that
    // call. Capturing the local dialog by reference works because it outlives DoModal.
    Automation::OnDialog(IDD_DOWNLOAD_SET, [&](Dialog& d) {
        Show(d);
        CSelfdrawButton& day = *dialog.Tab(IDC_TAB_DAY);
        CSelfdrawButton& program = *dialog.Tab(IDC_TAB_PROGRAM);
        CSelfdrawButton& info = *dialog.Tab(IDC_TAB_STOCK_INFO);
        EXPECT_EQ(FootOf(day).bottom, kFace);
        EXPECT_EQ(FootOf(program).bottom, kWhite);
        EXPECT_EQ(FootOf(program).aboveEdge, kBlack);

        // Back from OK past the auto-disconnect check to the last tab.
        ASSERT_EQ(d.FocusedItem(), UINT(IDOK));
        // The limit of ten keeps the loop from running for ever if the focus never reaches the
        // tab; the ASSERT after it then reports that.
        for (int i = 0; i < 10 && d.FocusedItem() != IDC_TAB_PROGRAM; ++i) PressKey(d, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(d.FocusedItem(), IDC_TAB_PROGRAM);
        // The feet are read from the drawn image, so pending events, repaints among them, get time
        // to run first.
        Application::PumpEvents(0.05);
        EXPECT_EQ(dialog.SelectedTab(), IDC_TAB_PROGRAM);
        EXPECT_TRUE(program.DrawnSelected());
        EXPECT_EQ(FootOf(program).bottom, kFace);
        EXPECT_EQ(FootOf(day).bottom, kWhite);
        EXPECT_EQ(FootOf(day).aboveEdge, kBlack);
        // The focus alone selects; the panel changes when the tab is pressed.
        EXPECT_EQ(dialog.ShownPanel(), &dialog.DayPanel());
        PressKey(d, Qt::Key_Space);
        EXPECT_EQ(dialog.ShownPanel(), &dialog.ProgramPanel());
        // The stocks button follows the shown panel: disabled with the program panel, enabled
        // again with the stock information panel further down.
        EXPECT_FALSE(dialog.GetDlgItem(IDC_DOWNLOAD_STOCKS)->IsWindowEnabled());

        PressKey(d, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(d.FocusedItem(), IDC_TAB_STOCK_INFO);
        PressKey(d, Qt::Key_Space);
        EXPECT_EQ(dialog.ShownPanel(), &dialog.KindPanel(2));
        EXPECT_TRUE(dialog.GetDlgItem(IDC_DOWNLOAD_STOCKS)->IsWindowEnabled());
        Application::PumpEvents(0.05);
        EXPECT_EQ(FootOf(info).bottom, kFace);
        EXPECT_EQ(FootOf(program).bottom, kWhite);
        d.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
