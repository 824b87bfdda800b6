/*
 * Drives the indicator parameter dialogs as a user would, by typing into their edits and pressing
 * keys, and then checks what reached km.cfg. A handler registered with Automation runs while
 * DoModal is open, so it has to be set before that call and has to end the dialog itself. Message
 * boxes are answered with OK and collected in the fixture, where the tests read their text,
 * caption and flags. Settings are kept by indicator and chart period as numbers that each end in a
 * semicolon, and the last tests check that format directly.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "analysis/IndicatorParamDlg.h"
#include "analysis/TechAnalysisObj.h"
#include "platform/Automation.h"
#include "platform/DataExchange.h"
#include "platform/Files.h"
#include "resource/IndicatorDialogTemplates.h"
#include "resource/ProfileHelpers.h"
#include "support/Keys.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

class IndicatorParamDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty file still counts as present: the dialogs show their defaults, and OK can
        // store. Without the file nothing would be stored.
        TempFolder::Put("km.cfg", "");
        Automation::SetEnabled(true);
        Automation::OnMessageBox([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
    }
    void TearDown() override {
        // The message box handler holds a pointer to this fixture, so it must not stay registered
        // after the test.
        Automation::Reset();
        Automation::SetEnabled(false);
    }
    // A key that was not stored gives an empty string, which tests use to show that nothing was
    // written. A stored list of no values is different: it reads as a single semicolon.
    static std::string Stored(const std::string& section, const std::string& key) {
        std::string value;
        ReadProfileString(section, key, value);
        return value;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MessageBoxCall& b : boxes) texts.push_back(b.text);
        return texts;
    }

    TempFolder folder;
    std::vector<MessageBoxCall> boxes;
};

// Replaces an edit's text by typing, as a user who selected it would.
void Retype(Dialog& d, UINT id, const std::string& text) {
    d.SetFocusTo(id);
    d.Item<Edit>(id)->SetSel(0, -1);
    // Typing an empty text would press no key and leave the selected text in place, so the
    // selection is deleted first.
    if (text.empty()) PressKey(d, Qt::Key_Backspace);
    TypeText(d, text);
}

std::vector<std::string> EditTexts(Dialog& d, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(d.GetDlgItemText(IDC_PARAM_FIRST + UINT(i)));
    return texts;
}

// isHidden tells whether the widget itself was hidden. isVisible would also be false while the
// window around it is not shown, and could not tell the two apart.
bool Shown(Dialog& d, UINT id) { return !d.GetDlgItem(id)->Widget()->isHidden(); }

// Every dialog by its indicator: template, caption, labels in value order
// and the defaults it opens with when nothing is stored.
TEST_F(IndicatorParamDlgTest, EachIndicatorsDialogShowsItsCaptionLabelsAndDefaults) {
    struct Case {
        std::string name;
        UINT id;
        std::string caption;
        std::vector<std::string> labels;
        std::vector<std::string> defaults;
    };
    const std::vector<Case> cases = {
        {"MACD", IDD_MACD_PARAM, "MACD技术指标参数修改", {"MACD快速EMA参数", "MACD慢速EMA参数", "MACD         DIF参数"}, {"12", "26", "9"}},
        {"DMI", IDD_DMI_PARAM, "DMI技术指标参数修改", {"DMI天数参数"}, {"7"}},
        {"DMA", IDD_DMA_PARAM, "DMA技术指标参数修改", {"DMA短天期参数", "DMA长天期参数"}, {"10", "50"}},
        {"EXPMA", IDD_EXPMA_PARAM, "EXPMA技术指标参数修改", {"EXPMA短天期参数", "EXPMA长天期参数"}, {"12", "50"}},
        {"TRIX", IDD_TRIX_PARAM, "TRIX技术指标参数修改", {"TRIX三重指数参数", "TRIX移动平均参数"}, {"12", "9"}},
        {"BRAR", IDD_BRAR_PARAM, "BRAR技术指标参数修改", {"BRAR天数参数"}, {"26"}},
        {"VR", IDD_VR_PARAM, "VR技术指标参数修改", {"VR天数参数"}, {"24"}},
        {"EMV", IDD_EMV_PARAM, "EMV技术指标参数修改", {"EMV天数  参数", "EMV平均线参数"}, {"14", "9"}},
        {"WVAD", IDD_WVAD_PARAM, "WVAD技术指标参数修改", {"WVAD天数参数"}, {"24"}},
        {"RSI", IDD_RSI_PARAM, "RSI技术指标参数修改", {"第一条RSI参数", "第二条RSI参数"}, {"6", "12"}},
        {"W%R", IDD_WR_PARAM, "W%R技术指标参数修改", {"第一条W%R参数", "第二条W%R参数", "第三条W%R参数 "}, {"10", "0", "0"}},
        {"KDJ", IDD_KDJ_PARAM, "KDJ技术指标参数修改", {"KDJ天数参数"}, {"9"}},
        {"CCI", IDD_CCI_PARAM, "CCI技术指标参数修改", {"CCI天数参数"}, {"14"}},
        {"ROC", IDD_ROC_PARAM, "ROC技术指标参数修改", {"ROC天数参数 "}, {"12"}},
        {"MIKE", IDD_MIKE_PARAM, "MIKE技术指标参数修改", {"MIKE天数参数"}, {"25"}},
        {"BOLL", IDD_BOLL_PARAM, "BOOL技术指标参数修改", {"布林线天数参数"}, {"20"}},
        {"VOL", IDD_VOLUME_MA_PARAM, "成交量平均参数修改", {"成交量平均天数A", "成交量平均天数B"}, {"5", "10"}},
        {"CR", IDD_CR_PARAM, "CR技术指标参数修改", {"CR天数参数", "CR参数A", "CR参数B", "CR参数C  ", "CR参数D"}, {"26", "10", "20", "40", "62"}},
        {"KLINE", IDD_KLINE_MA_PARAM, "K线平均参数修改", {"均线数", "均线1", "均线2", "均线3", "均线4", "均线5"}, {"5", "10", "20", "60", "120"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CIndicatorParamDlg> dialog = CreateIndicatorParamDlg(c.name, "日线");
        ASSERT_TRUE(dialog);
        const DialogTemplate* t = FindDialogTemplate(c.id);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->caption, c.caption);
        std::vector<std::string> labels;
        std::vector<std::string> buttons;
        // Labels and buttons are collected in template order and compared character by character,
        // runs of spaces included. A label that moves to another edit therefore fails here even if
        // its text is right.
        for (const DialogItem& item : t->items) {
            if (item.kind == DialogItemKind::Static) labels.push_back(item.text);
            if (item.kind == DialogItemKind::Button) buttons.push_back(item.text);
        }
        EXPECT_EQ(labels, c.labels);
        // The two dialogs for moving averages have no help text and so no third button.
        const bool help = c.name != "KLINE" && c.name != "VOL";
        EXPECT_EQ(buttons.size(), help ? 3u : 2u);
        EXPECT_EQ(buttons[0], "确 认");
        EXPECT_EQ(buttons[1], "取 消");
        Automation::OnDialog(c.id, [&](Dialog& d) {
            EXPECT_EQ(EditTexts(d, int(c.defaults.size())), c.defaults);
            d.PressEscape();
        });
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    }
    // Indicators without a parameter dialog get a null pointer, so callers have to check before
    // they open one.
    EXPECT_EQ(CreateIndicatorParamDlg("OBV", "日线"), nullptr);
    EXPECT_EQ(CreateIndicatorParamDlg("SAR", "日线"), nullptr);
    EXPECT_EQ(CreateIndicatorParamDlg("TICK", "日线"), nullptr);
}

// Stored values come over the defaults, and what OK stores goes to the
// dialog's period only.
TEST_F(IndicatorParamDlgTest, MacdShowsStoredValuesOverDefaultsAndStoresForItsPeriodOnly) {
    // Only two values are stored for this period, so the third edit shows its default of 9. The
    // weekly entry is there to show that OK leaves the other periods alone.
    WriteProfileString("MACD", "日线", "12;26;");
    WriteProfileString("MACD", "周线", "20;40;5;");
    CMACDParamDlg dialog("MACD", "日线");
    Automation::OnDialog(IDD_MACD_PARAM, [](Dialog& d) {
        EXPECT_EQ(EditTexts(d, 3), (std::vector<std::string>{"12", "26", "9"}));
        Retype(d, IDC_PARAM_FIRST + 2, "7");
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Stored("MACD", "日线"), "12;26;7;");
    EXPECT_EQ(Stored("MACD", "周线"), "20;40;5;");
    EXPECT_EQ(Stored("MACD", "5分钟"), "");
}

TEST_F(IndicatorParamDlgTest, CancelWritesNothing) {
    WriteProfileString("RSI", "日线", "5;10;");
    // The whole file is compared, not just the key, so a write to another section or a change of
    // layout would show too.
    const std::string before = TempFolder::Contents("km.cfg");
    CRSIParamDlg dialog("RSI", "日线");
    Automation::OnDialog(IDD_RSI_PARAM, [](Dialog& d) {
        Retype(d, IDC_PARAM_FIRST, "30");
        PressKey(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(TempFolder::Contents("km.cfg"), before);
}

TEST_F(IndicatorParamDlgTest, DmaRefusesALongPeriodShorterThanTheShortOne) {
    CDMAParamDlg dialog("DMA", "日线");
    Automation::OnDialog(IDD_DMA_PARAM, [&](Dialog& d) {
        Retype(d, IDC_PARAM_FIRST, "20");
        Retype(d, IDC_PARAM_FIRST + 1, "10");
        PressKey(d, Qt::Key_Return);
        EXPECT_FALSE(d.Ended());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "第二个参数必须大于第一个参数");
        EXPECT_EQ(boxes[0].caption, "DMA参数修改");
        // The mask keeps only the icon bits and leaves out the buttons.
        EXPECT_EQ(boxes[0].flags & 0xF0, MB_ICONHAND);
        EXPECT_EQ(Stored("DMA", "日线"), "");
        // Equal periods pass: only a second period smaller than the first is refused. The retyped
        // 10 and 10 are stored without another message.
        Retype(d, IDC_PARAM_FIRST, "10");
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Stored("DMA", "日线"), "10;10;");
}

TEST_F(IndicatorParamDlgTest, OutOfRangeAndNonNumericInputKeepTheDialogOpen) {
    struct Case {
        std::string typed;
        std::string message;
    };
    const std::string range = "请输入一个在 1 和 365 之间的整数。";
    for (const Case& c : {Case{"0", range}, Case{"366", range}, Case{"-4", range}, Case{"ab", kParseIntMessage},
                          Case{"", kParseIntMessage}}) {
        SCOPED_TRACE(c.typed);
        // The list belongs to the fixture and would otherwise still hold the message of the case
        // before.
        boxes.clear();
        CKDJParamDlg dialog("KDJ", "日线");
        Automation::OnDialog(IDD_KDJ_PARAM, [&](Dialog& d) {
            Retype(d, IDC_PARAM_FIRST, c.typed);
            PressKey(d, Qt::Key_Return);
            EXPECT_FALSE(d.Ended());
            // 365 is the upper limit and is accepted. The dialog that refused the first input
            // stays usable, and exactly one message has come up by the end.
            Retype(d, IDC_PARAM_FIRST, "365");
            PressKey(d, Qt::Key_Return);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Stored("KDJ", "日线"), "365;");
    }
}

// Lines two and three are off at 0: the dialog confirms as it opens, and a
// third period is stored with the others.
TEST_F(IndicatorParamDlgTest, WrConfirmsAsOpenedAndStoresAllThreePeriods) {
    // Zero lies outside the 1 to 365 allowed for the first period but is valid for the other two.
    // Without that exception the defaults 10, 0, 0 could not be confirmed unchanged.
    CWRParamDlg opened("W%R", "日线");
    Automation::OnDialog(IDD_WR_PARAM, [](Dialog& d) { PressKey(d, Qt::Key_Return); });
    EXPECT_EQ(opened.DoModal(), IDOK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Stored("W%R", "日线"), "10;0;0;");

    CWRParamDlg third("W%R", "日线");
    Automation::OnDialog(IDD_WR_PARAM, [&](Dialog& d) {
        Retype(d, IDC_PARAM_FIRST, "0");  // the first line cannot be switched off
        PressKey(d, Qt::Key_Return);
        EXPECT_FALSE(d.Ended());
        Retype(d, IDC_PARAM_FIRST, "14");
        Retype(d, IDC_PARAM_FIRST + 2, "28");
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(third.DoModal(), IDOK);
    EXPECT_EQ(Texts(), std::vector<std::string>{"请输入一个在 1 和 365 之间的整数。"});
    EXPECT_EQ(Stored("W%R", "日线"), "14;0;28;");
}

TEST_F(IndicatorParamDlgTest, KLineCountShowsAndHidesTheAverageEdits) {
    CKLineMAParamDlg dialog("KLINE", "日线");
    Automation::OnDialog(IDD_KLINE_MA_PARAM, [](Dialog& d) {
        auto shown = [&d] {
            std::vector<bool> s;
            for (int i = 0; i < 5; ++i) s.push_back(Shown(d, IDC_PARAM_FIRST + UINT(i)));
            return s;
        };
        EXPECT_EQ(d.GetDlgItemText(IDC_PARAM_MA_COUNT), "3");
        EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false, false}));
        Retype(d, IDC_PARAM_MA_COUNT, "5");
        EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true, true}));
        // There are five edits, so a count above five changes nothing: all of them stay shown.
        Retype(d, IDC_PARAM_MA_COUNT, "7");
        EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true, true}));
        Retype(d, IDC_PARAM_MA_COUNT, "2");
        EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false, false}));
        Retype(d, IDC_PARAM_FIRST + 1, "13");
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Only as many periods are stored as the count says. The hidden edits still have their text,
    // but it is left out.
    EXPECT_EQ(Stored("KLINE", "日线"), "5;13;");
}

// No averages is a choice that holds: stored as a list of none, and the
// dialog opens with it again.
TEST_F(IndicatorParamDlgTest, KLineCountZeroIsStoredAndKept) {
    CKLineMAParamDlg none("KLINE", "5分钟");
    Automation::OnDialog(IDD_KLINE_MA_PARAM, [](Dialog& d) {
        Retype(d, IDC_PARAM_MA_COUNT, "0");
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(none.DoModal(), IDOK);
    // The lone semicolon sets a chosen count of zero apart from a missing entry, for which the
    // dialog would open with its three default averages.
    EXPECT_EQ(Stored("KLINE", "5分钟"), ";");
    // Starts with a value so that the read has to clear it, rather than merely leave an empty list
    // empty.
    std::vector<std::int32_t> values = {1};
    EXPECT_TRUE(ReadIndicatorList("KLINE", "5分钟", values));
    EXPECT_TRUE(values.empty());

    CKLineMAParamDlg again("KLINE", "5分钟");
    EXPECT_EQ(again.Count(), 0);
    Automation::OnDialog(IDD_KLINE_MA_PARAM, [](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_PARAM_MA_COUNT), "0");
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(Shown(d, IDC_PARAM_FIRST + UINT(i)));
        PressKey(d, Qt::Key_Escape);
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
}

TEST_F(IndicatorParamDlgTest, HelpButtonShowsTheIndicatorsText) {
    CDMAParamDlg dma("DMA", "日线");
    Automation::OnDialog(IDD_DMA_PARAM, [](Dialog& d) {
        EXPECT_TRUE(d.ClickButton(IDC_PARAM_HELP));
        EXPECT_FALSE(d.Ended());
        PressKey(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dma.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "DMA指标\r\n利用两条不同期间的平均线，计算差值之后，再除以基期天数。\r\n买卖原则：\r\n"
              "1、实线向上交叉虚线，买进；实线向下交叉虚线，卖出。\r\n2、DMA也可观察与股价的背离。");
    EXPECT_EQ(boxes[0].flags & 0x0F, MB_OK);

    struct Case {
        std::string name;
        std::string title;
    };
    for (const Case& c : {Case{"MACD", "MACD指数平滑异同移动平均线为两条长、短的平滑平均线。其买卖原则为："},
                          Case{"RSI", "RSI指标"}, Case{"CCI", "CCI指标"}, Case{"BOLL", "BOLL指标"}, Case{"CR", "CR指标"}}) {
        const std::string help = CreateIndicatorParamDlg(c.name, "日线")->HelpText();
        // Only the text up to the first line break is compared. Without a line break find returns
        // npos, and substr then gives the whole text.
        EXPECT_EQ(help.substr(0, help.find("\r\n")), c.title) << c.name;
    }
    EXPECT_EQ(CreateIndicatorParamDlg("KLINE", "日线")->HelpText(), "");
    EXPECT_EQ(CreateIndicatorParamDlg("VOL", "日线")->HelpText(), "");
}

// Without km.cfg the dialog shows the defaults and OK creates nothing.
TEST_F(IndicatorParamDlgTest, MissingSettingsFileShowsDefaultsAndStoresNothing) {
    // OK still closes the dialog with IDOK, so the caller cannot tell from the result that nothing
    // was stored.
    std::filesystem::remove(NativePath("km.cfg"));
    CCCIParamDlg dialog("CCI", "日线");
    Automation::OnDialog(IDD_CCI_PARAM, [](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_PARAM_FIRST), "14");
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(FileExists("km.cfg"));
}

TEST_F(IndicatorParamDlgTest, StoredListsLoadOverDefaultsUpToTheirCount) {
    struct Case {
        std::string stored;
        std::vector<int> expected;
        int count;
    };
    // The count is the number of values taken, at most the room given: a fourth value is ignored,
    // and positions past the stored ones keep what they had, as the 3 in the first case. Text that
    // is no number reads as 0 and -5 comes through unchanged, so the loader does not check the
    // range.
    for (const Case& c : {Case{"12;26;", {12, 26, 3}, 2}, Case{"12;26;9;7;", {12, 26, 9}, 3}, Case{";", {1, 2, 3}, 0},
                          Case{"x;-5;", {0, -5, 3}, 2}}) {
        WriteProfileString("MACD", "日线", c.stored);
        int values[3] = {1, 2, 3};
        EXPECT_EQ(LoadIndicatorParams("MACD", "日线", values, 3), c.count) << c.stored;
        EXPECT_EQ(std::vector<int>(values, values + 3), c.expected) << c.stored;
    }
    int values[2] = {4, 5};
    // Nothing is stored for this period, so the count is 0 and the array keeps 4 and 5, as the
    // save that follows shows. Callers can therefore fill in the defaults first and load over
    // them.
    EXPECT_EQ(LoadIndicatorParams("MACD", "月线", values, 2), 0);
    SaveIndicatorParams("MACD", "月线", values, 2);
    EXPECT_EQ(Stored("MACD", "月线"), "4;5;");
}

}  // namespace
