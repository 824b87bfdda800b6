/*
 * Prints a page under automation, where the handler given to OnPrint replaces the print dialog and
 * names the PDF to write.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "page/BasePageView.h"
#include "platform/Automation.h"
#include "platform/Dc.h"
#include "platform/Print.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

class PrintedPage : public CBasePageView {
public:
    bool printing = false;
    void DrawContents(Dc* dc) override {
        // Once set, the flag stays set, so a later drawing to the screen cannot hide that the page
        // was printed.
        printing = printing || dc->IsPrinting();
        dc->TextOut(10, 10, "伦敦原油 62.35");
    }
};

}  // namespace

TEST(PrintTest, UnderAutomationThePagePrintsToTheNamedPdf) {
    TempFolder folder;
    auto* page = new PrintedPage;
    ASSERT_TRUE(page->Create(nullptr, Rect{0, 0, 300, 200}, WS_POPUP));
    Automation::SetEnabled(true);
    // Without a handler there is no answer to the dialog, and printing throws.
    EXPECT_THROW(PrintView(*page), AutomationError);
    Automation::OnPrint([&] { return std::optional<std::string>(folder.Path() + "/page.pdf"); });
    ASSERT_TRUE(PrintView(*page));
    std::ifstream pdf(folder.Path() + "/page.pdf", std::ios::binary);
    std::string head(4, '\0');
    pdf.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    EXPECT_TRUE(page->printing);

    // An empty optional stands for cancelling.
    Automation::OnPrint([] { return std::optional<std::string>(); });
    EXPECT_FALSE(PrintView(*page)) << "a cancelled print dialog prints nothing";
    // The handler and the automation mode are shared by the process, so they are cleared for later
    // tests.
    Automation::Reset();
    Automation::SetEnabled(false);
    page->DestroyWindow();
}
