// The ratio and spread page against the in-process server: the set-up
// dialog from the menu command over km.cfg's pairs, both sides' requests
// (A's numbers even, B's the next, the contract-table form), their 0xC9xx
// replies reaching the chart, F8 and Tab, sides ended by short replies and
// never asked again, and a re-login asking again from scratch.
#include "SessionFixture.h"

#include <cstring>

#include "analysis/ArbitrageParam.h"
#include "analysis/ArbitrageSetDlg.h"
#include "analysis/DrawArbitrageChart.h"
#include "analysis/QhTechCompView.h"
#include "platform/Messages.h"
#include "resource/ResourceIds.h"

namespace {

class ArbitragePageTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        ResetArbitrageParam();
    }
    void TearDown() override {
        ResetArbitrageParam();
        SessionTest::TearDown();
    }
    std::size_t IndexOf(const char* code) {
        std::size_t index = 0;
        server->Call([&](qs::Server& s) {
            const auto& all = s.GetUniverse().Contracts();
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i].code == code) index = i;
        });
        return index;
    }
    static std::uint16_t Word(const CQhTechCompView& page, int side) {
        return std::uint16_t(page.Request(side)[0] | page.Request(side)[1] << 8);
    }
    static std::uint16_t Number(const CQhTechCompView& page, int side) {
        return std::uint16_t(page.Request(side)[2] | page.Request(side)[3] << 8);
    }
};

TEST_F(ArbitragePageTest, BrentAgainstWtiFromTheMenuToTheEndOfBothHistories) {
    StartServer();
    ASSERT_TRUE(LogIn());
    int dialogs = 0;
    platform::Automation::OnDialog(CArbitrageSetDlg::kTemplateId, [&](platform::Dialog& d) {
        ++dialogs;
        d.SendMessage(platform::WM_COMMAND, platform::IDOK, 0);
    });
    frame->SendMessage(platform::WM_COMMAND, ID_ARBITRAGE_CHART, 0);
    ASSERT_EQ(dialogs, 1);
    auto* page = dynamic_cast<CQhTechCompView*>(frame->GetActiveView());
    ASSERT_TRUE(page && page->Chart());
    const ARBITRAGEPARAM& setup = page->Setup();
    EXPECT_EQ(std::string(setup.keyA.code, 6), "BR0000");
    EXPECT_EQ(std::string(setup.keyB.code, 6), "CL0000");
    EXPECT_EQ(setup.period, 8);
    EXPECT_EQ(setup.formula, 1);
    // Both sides by contract index: word 0xC911, A even and B the next number.
    EXPECT_EQ(Word(*page, 0), 0xC911);
    EXPECT_EQ(Word(*page, 1), 0xC911);
    EXPECT_EQ(Number(*page, 0) % 2, 0);
    EXPECT_EQ(Number(*page, 1), Number(*page, 0) + 1);
    EXPECT_EQ(page->LastRequest(), Number(*page, 0));
    EXPECT_EQ(page->SecondRequest(), Number(*page, 1));
    const std::uint32_t brent = std::uint32_t(IndexOf("BR0000"));
    std::uint32_t sentIndex = 0;
    std::memcpy(&sentIndex, &page->Request(0)[13], 4);
    EXPECT_EQ(page->Request(0)[12], 0x01);
    EXPECT_EQ(sentIndex, brent);
    EXPECT_EQ(page->Request(0)[17], 0);
    CDrawArbitrageChart& chart = *page->Chart();
    ASSERT_TRUE(PumpUntil([&] { return chart.BarCount() > 0; }));
    EXPECT_GT(chart.countA, 0);
    EXPECT_GT(chart.countB, 0);
    EXPECT_EQ(ConnectionText(), "连接") << "the replies reach the page, not the status bar";
    const BARRECORD last = chart.Bars().back();
    EXPECT_NE(last.close, kMissingBarValue);
    EXPECT_EQ(last.time, chart.pairedA.back().time);

    // F8: the spread; Tab: the K-line panes of A and B shown, then hidden again.
    EXPECT_TRUE(page->OnKeyCommand(platform::VK_F8, 1, 0));
    EXPECT_EQ(chart.kind, arbitrage::kSpread);
    EXPECT_EQ(chart.priceRect.Height(), 0);
    EXPECT_TRUE(page->OnKeyCommand(platform::VK_TAB, 1, 0));
    EXPECT_GT(chart.priceRect.Height(), 0);
    EXPECT_GT(chart.volumeRect.Height(), 0);
    EXPECT_TRUE(page->OnKeyCommand(platform::VK_TAB, 1, 0));
    EXPECT_EQ(chart.priceRect.Height(), 0);

    // Left at the first record after full batches: older bars, until both histories end.
    for (int round = 0; chart.receivedA != -1 || chart.receivedB != -1; ++round) {
        ASSERT_LT(round, 40);
        const int before = chart.countA + chart.countB;
        chart.SetCursor(0, page);
        page->OnKeyCommand(platform::VK_LEFT, 1, 0);
        ASSERT_TRUE(PumpUntil([&] {
            return chart.countA + chart.countB > before || (chart.receivedA == -1 && chart.receivedB == -1);
        }, 5)) << round;
    }
    const auto& bars = chart.Bars();
    for (std::size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].time, bars[i].time) << i;
    const std::uint16_t number = page->LastRequest();
    chart.SetCursor(0, page);
    page->OnKeyCommand(platform::VK_LEFT, 1, 0);
    EXPECT_EQ(page->LastRequest(), number) << "ended sides are not asked again";

    // What the frame does after a re-login: both sides again from scratch.
    page->RequestData();
    EXPECT_NE(page->LastRequest(), number);
    EXPECT_EQ(Word(*page, 0), 0xC911);
    EXPECT_EQ(chart.BarCount(), 0);
    ASSERT_TRUE(PumpUntil([&] { return chart.BarCount() > 0; }));
}

TEST_F(ArbitragePageTest, APageWithoutASetUpIsEmptyAndAsksNothing) {
    StartServer();
    ASSERT_TRUE(LogIn());
    PAGEPARAM p;
    p.kind = CQhTechCompView::kPageKind;
    ASSERT_TRUE(frame->ShowPage(&p));
    auto* page = dynamic_cast<CQhTechCompView*>(frame->GetActiveView());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Chart(), nullptr);
    EXPECT_EQ(page->LastRequest(), 0);
    page->RequestData();
    EXPECT_TRUE(page->Objects().empty());
}

}  // namespace

namespace {

class ArbitrageSetupKeysTest : public ArbitragePageTest {
protected:
    // [跨市套利] with a listed 3-character code first and a too short one last.
    void ListPairs() {
        const std::string cfg = ".\\km.cfg";
        platform::WritePrivateProfileString("跨市套利", std::nullopt, std::nullopt, cfg);
        platform::WritePrivateProfileString("跨市套利", "布油合约", "1 BR2", cfg);
        platform::WritePrivateProfileString("跨市套利", "美油连续", "2 CL0000", cfg);
        platform::WritePrivateProfileString("跨市套利", "太短", "2 CL", cfg);
    }
    // Runs the set-up with the month text of A and the code text of B; the number of message boxes.
    int Run(const std::string& monthA, const std::string& codeB) {
        int boxes = 0;
        platform::Automation::OnMessageBox([&](const platform::MessageBoxCall& call) {
            if (call.text == "品种代码输入有误") ++boxes;
            return platform::IDOK;
        });
        platform::Automation::OnDialog(CArbitrageSetDlg::kTemplateId, [&](platform::Dialog& d) {
            d.Item<platform::ComboBox>(1033)->SetText(monthA);
            d.Item<platform::ComboBox>(1030)->SetText(codeB);
            d.SendMessage(platform::WM_COMMAND, platform::IDOK, 0);
            // A refused set-up leaves the dialog open: cancel it then.
            if (d.IsWindow()) d.SendMessage(platform::WM_COMMAND, platform::IDCANCEL, 0);
        });
        frame->SendMessage(platform::WM_COMMAND, ID_ARBITRAGE_CHART, 0);
        return boxes;
    }
};

TEST_F(ArbitrageSetupKeysTest, AThreeCharacterCodeTakesTheMonthAndAShortOneIsRefused) {
    StartServer();
    ASSERT_TRUE(LogIn());
    ListPairs();
    EXPECT_EQ(Run("703", "美油"), 0);
    EXPECT_EQ(std::string(TheArbitrageParam().keyA.code, 6), "BR2703");  // market, 3 code bytes, 3 month bytes
    EXPECT_EQ(std::string(TheArbitrageParam().keyB.code, 6), "CL0000");
    EXPECT_EQ(Run("", "美油"), 0);
    EXPECT_EQ(std::string(TheArbitrageParam().keyA.code, 6), "BR2701") << "the first contract of the code";
    const ARBITRAGEPARAM before = TheArbitrageParam();
    EXPECT_EQ(Run("", "太"), 1);
    EXPECT_EQ(std::memcmp(&TheArbitrageParam().keyB, &before.keyB, sizeof before.keyB), 0) << "a refusal keeps the set-up";
    EXPECT_EQ(Run("", "XYZ999"), 1) << "a code no contract has";
}

}  // namespace
