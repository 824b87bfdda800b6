/*
 * Supplies the tests of the list dialogs with contracts, settings, answers to message boxes and
 * simulated input. SetUp turns automation on and installs the message box handler, which records
 * each text and takes its reply from the answer queue. LoadContracts and WriteSettings go through
 * real files, so the tables are filled by the program's own readers. The input helpers send their
 * events synchronously: when one returns, the control has handled the event and its effect can be
 * checked.
 */
#pragma once
// A working folder with a km.cfg, a contract table with its exchanges, and
// the user's hands: typed keys, double clicks and combobox keys go to the
// controls as real toolkit events; message boxes are answered from a queue.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Automation.h"
#include "platform/Codec.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resource/DialogTemplates.h"
#include "resource/ProfileHelpers.h"
#include "session/ContractTables.h"
#include "support/TempFolder.h"
#include "tables/HeadingFields.h"

class ListDialogFixture : public ::testing::Test {
protected:
    // The texts are borrowed pointers and must stay valid until LoadContracts has copied them.
    struct Contract {
        std::uint8_t market;
        const char* code;
        const char* name;
        const char* pinyin;
    };

    void SetUp() override {
        platform::Automation::SetEnabled(true);
        // The handler holds a pointer to this fixture, so TearDown has to reset the automation
        // before the fixture is destroyed.
        platform::Automation::OnMessageBox([this](const platform::MessageBoxCall& call) {
            messages.push_back(call.text);
            // Unless told otherwise the user agrees.
            const platform::UINT buttons = call.flags & 0xF;
            // The low four bits of the flags name the set of buttons. With an empty queue a yes/no
            // question gets Yes and a plain message gets OK.
            if (answers.empty())
                return buttons == platform::MB_YESNO || buttons == platform::MB_YESNOCANCEL ? platform::IDYES : platform::IDOK;
            // A queued answer is used up and returned whatever buttons the box has, so a test must
            // queue its answers in the order of the boxes.
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        platform::Automation::Reset();
        platform::Automation::SetEnabled(false);
        // The heading sets are global and would otherwise carry over into the next test.
        HeadingSets() = HeadingSetList{};
    }

    // Contracts 0 to 24: market 1, codes 600000, 600002, ... 600048, names
    // "名称00" ..., abbreviations MC00 ...; then 25: market 2; 26: market 3,
    // named as contract 0; 27: market 1, BR0001.
    static std::vector<Contract> StandardContracts() {
        // Static, because the contracts returned point into these strings. It is filled once, and
        // pointers are taken only when it is complete, as a growing vector may move its strings.
        static std::vector<std::string> texts;
        if (texts.empty())
            for (int i = 0; i < 25; ++i) {
                char code[8], name[16], pinyin[8];
                std::snprintf(code, sizeof code, "%06d", 600000 + 2 * i);
                std::snprintf(name, sizeof name, "名称%02d", i);
                std::snprintf(pinyin, sizeof pinyin, "MC%02d", i);
                texts.push_back(code);
                texts.push_back(name);
                texts.push_back(pinyin);
            }
        std::vector<Contract> contracts;
        // Three texts belong to each contract: number 5 uses texts 15, 16 and 17.
        for (int i = 0; i < 25; ++i)
            contracts.push_back({1, texts[std::size_t(3 * i)].c_str(), texts[std::size_t(3 * i + 1)].c_str(),
                                 texts[std::size_t(3 * i + 2)].c_str()});
        contracts.push_back({2, "CL0612", "纽约原油", "NYYY"});
        contracts.push_back({3, "600100", "名称00", "DUPL"});
        contracts.push_back({1, "BR0001", "布油", "BY"});
        return contracts;
    }

    // The contract table as the cached list holds it.
    void LoadContracts(const std::vector<Contract>& contracts) {
        std::string bytes;
        const KMCODEHEAD head{std::uint32_t(contracts.size()), 0};
        bytes.append(reinterpret_cast<const char*>(&head), sizeof head);
        for (const Contract& c : contracts) {
            CODERECORD r;
            r.market = c.market;
            // The text fields have a fixed width, padded with blanks and without a terminating
            // zero. Each text must fit its field, since its full length is copied.
            std::memset(r.code, ' ', sizeof r.code);
            std::memcpy(r.code, c.code, std::strlen(c.code));
            std::memset(r.shortName, ' ', sizeof r.shortName);
            std::memset(r.name, ' ', sizeof r.name);
            std::memcpy(r.name, c.name, std::strlen(c.name));
            std::memset(r.abbreviation, ' ', sizeof r.abbreviation);
            std::memcpy(r.abbreviation, c.pinyin, std::strlen(c.pinyin));
            // The length of a record in the file is kKmCodeRecordSize, not sizeof r.
            bytes.append(reinterpret_cast<const char*>(&r), kKmCodeRecordSize);
        }
        TempFolder::Put("kmcode.dat", bytes);
        ASSERT_TRUE(tables.LoadKmCode(platform::NativePath("kmcode.dat")));
    }

    // km.cfg as given, with the exchange list the frame would have read.
    void WriteSettings(const std::string& text) {
        TempFolder::Put(".\\km.cfg", text);
        LoadExchanges();
    }
    void LoadExchanges() {
        ExchangeSettings settings;
        // Keys and values are read into separate lists in which the same position means the same
        // line.
        GetProfileSectionKeys("交易所", settings.exchangeKeys);
        GetProfileSectionValues("交易所", settings.exchangeValues);
        GetProfileSectionKeys("自定版面", settings.layoutKeys);
        GetProfileSectionValues("自定版面", settings.layoutValues);
        tables.LoadExchangeList(settings);
    }

    // A section of km.cfg as "key=value;..." ("(none)" when missing).
    static std::string Section(const std::string& name) {
        // The names are searched first to tell a missing section, "(none)", from one without keys,
        // which gives an empty text.
        const std::vector<std::string> sections = platform::GetPrivateProfileSectionNames(kSettingsFile);
        bool found = false;
        for (const std::string& s : sections) found = found || platform::EqualsNoCase(s, name);
        if (!found) return "(none)";
        std::string text;
        for (const std::string& key : platform::GetPrivateProfileKeys(name, kSettingsFile))
            text += key + "=" + platform::GetPrivateProfileString(name, key, "", kSettingsFile) + ";";
        return text;
    }

    // ---- the user's hands ----
    static void Type(platform::Control* control, const std::string& gbk) {
        // A failed assertion leaves just this helper; the calling test goes on.
        ASSERT_NE(control, nullptr);
        // One key press for each UTF-16 unit, carrying the character as its text, so a Chinese
        // character of two GBK bytes arrives as one key.
        for (QChar c : QString::fromStdU16String(platform::GbkToUtf16(gbk))) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(control->Widget(), &press);
        }
    }
    static void Key(platform::Control* control, int key) {
        ASSERT_NE(control, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(control->Widget(), &press);
    }
    // Typing into whatever control has the dialog's focus.
    static void TypeInFocus(platform::Dialog& d, const std::string& gbk) { Type(d.GetDlgItem(d.FocusedItem()), gbk); }
    static void DoubleClick(platform::Control* control) {
        ASSERT_NE(control, nullptr);
        // A fixed point near the top left corner, whatever line is meant. Callers select the line
        // beforehand.
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonDblClick, at, control->Widget()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control->Widget(), &press);
    }
    // Picks entry `index` of a combobox as the user does, with the arrow keys.
    static void Choose(platform::ComboBox* combo, int index) {
        ASSERT_NE(combo, nullptr);
        // The limit of 100 keys turns a combobox that does not move into a failed assertion
        // instead of an endless loop.
        for (int keys = 0; keys < 100 && combo->GetCurSel() > index; ++keys) Key(combo, Qt::Key_Up);
        for (int keys = 0; keys < 100 && combo->GetCurSel() < index; ++keys) Key(combo, Qt::Key_Down);
        ASSERT_EQ(combo->GetCurSel(), index);
    }
    static void Focus(platform::Control* control, bool in) {
        // Delivers the event alone; the toolkit's own focus stays where it is.
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control->Widget(), &event);
    }
    static std::vector<std::string> Items(platform::ListBox* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetText(i));
        return texts;
    }
    static std::vector<std::string> Entries(platform::ComboBox* combo) {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->GetCount(); ++i) texts.push_back(combo->GetLBText(i));
        return texts;
    }

    // Declared first, so the folder exists before the other members and is destroyed after them.
    TempFolder folder;
    CContractTables tables;
    // Message box texts in the order shown, until a test clears them.
    std::vector<std::string> messages;
    std::deque<int> answers;
};
