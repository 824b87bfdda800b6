/*
 * Runs the update check against a small HTTP responder and checks what it decides, asks and opens.
 * The fixture writes the host names to km.cfg, serves a descriptor from a second thread and
 * answers message boxes through Automation, recording their texts. Most tests call RunUpdateCheck
 * with freshly read hosts; the later ones go through CMWClientApp to see the effect on program
 * start and on the recent file list. Hosts, descriptor and answers must be in place before the
 * check is called, since it runs to its end within that call.
 */
#include "download/UpdateCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "HttpResponder.h"
#include "UpdateSite.h"
#include "app/MWClientApp.h"
#include "platform/Automation.h"
#include "platform/HtmlView.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "support/Loopback.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

using namespace platform;

namespace {

// The maker's web side on a loopback address of the test's own, served from
// a thread while the terminal waits on its GUI thread.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears handlers and opened addresses of earlier tests, since both are kept outside the
        // fixture.
        Automation::Reset();
        Automation::SetEnabled(true);
        ClearOpenedUrlsForTests();
        host_ = LoopbackForTest();
        std::string error;
        ASSERT_TRUE(http_.Start(host_, 8080, &error)) << error;
        loop_ = std::thread([this] {
            while (!stop_) http_.Poll(10);
        });
        WriteHosts(host_ + ":8080");
    }
    // The thread uses http_ and stop_, so it has to end before the members are destroyed;
    // destroying a joinable std::thread would also terminate the process. The joinable test covers
    // a SetUp that stopped before the thread was started.
    void TearDown() override {
        stop_ = true;
        if (loop_.joinable()) loop_.join();
        Automation::Reset();
        Automation::SetEnabled(false);
        ClearOpenedUrlsForTests();
    }
    // Points descriptor, installer and site at the same host, so one responder stands for all
    // three.
    void WriteHosts(const std::string& host) {
        TempFolder::Put("km.cfg", "[Update]\r\nUpdateHost=" + host + "\r\nDownloadHost=" + host +
                                      "\r\nMakerSite=" + host + "\r\n");
    }
    // Serves before the poll thread reads: the responder's map is set up
    // while the thread waits in poll, and Serve only replaces an entry.
    void ServeDescriptor(const std::string& body, const std::string& type = "text/plain") {
        // The old thread is joined before Serve touches the responder, so nothing reads its map
        // during the change. It needs a running thread, hence a completed SetUp.
        stop_ = true;
        loop_.join();
        http_.Serve(kUpdateDescriptorPath, type, {body.begin(), body.end()});
        // Has to be false before the new thread starts, or its loop would end at once.
        stop_ = false;
        loop_ = std::thread([this] {
            while (!stop_) http_.Poll(10);
        });
    }
    // Answers the prompts in order and records their texts.
    void Answer(std::vector<int> answers) {
        // The handler outlives this call, so it holds its own copy of the answers.
        Automation::OnMessageBox([this, answers](const MessageBoxCall& call) {
            prompts_.push_back(call.text);
            EXPECT_EQ(call.caption, "发现新版本");
            // The count of recorded prompts selects the answer, so prompts_ must be empty when a
            // sequence begins. Prompts beyond the list get IDOK; the comparison of the texts then
            // shows them up.
            const std::size_t i = prompts_.size() - 1;
            return i < answers.size() ? answers[i] : IDOK;
        });
    }

    UserFolders user_;
    TempFolder work_;
    qs::HttpResponder http_;
    std::string host_;
    std::thread loop_;
    // Written by the test's thread and read by the polling one, hence atomic.
    std::atomic<bool> stop_{false};
    std::vector<std::string> prompts_;
};

constexpr const char* kOptional = "版本已升级!老版本还可以使用,现在就更新?";
constexpr const char* kForced = "版本已升级!老版本已不能使用,现在就更新?";

struct DecisionCase {
    const char* name;
    std::string descriptor;  // empty: nothing served (404)
    std::vector<int> answers;
    // The expected result of RunUpdateCheck: true lets the program go on starting.
    bool starts;
    std::vector<std::string> prompts;
    bool opensInstaller;
};

// Version 28 passes in silence, and another number prompts whether it is lower or higher. Status 1
// makes the update forced and a missing status counts as optional. Cancelling an optional update
// lets the program start; a forced one ends the start either way, with a second message that
// depends on the answer. A version that is missing or not a plain number, like 29abc, is treated
// as no update, even with status 1.
TEST_F(UpdateCheck, DecisionsByDescriptorAndAnswer) {
    const std::vector<DecisionCase> cases = {
        {"same version", qs::UpdateDescriptor({28, "0"}), {}, true, {}, false},
        {"older, cancelled", qs::UpdateDescriptor({27, "0"}), {IDCANCEL}, true, {kOptional}, false},
        {"newer, cancelled", qs::UpdateDescriptor({29, "0"}), {IDCANCEL}, true, {kOptional}, false},
        {"newer, taken", qs::UpdateDescriptor({29, "0"}), {IDOK}, false, {kOptional}, true},
        {"no status", "[版本]\r\nversion=29\r\n", {IDOK}, false, {kOptional}, true},
        {"forced, taken", qs::UpdateDescriptor({29, "1"}), {IDOK, IDCANCEL}, false, {kForced, "升级!"}, true},
        {"forced, refused", qs::UpdateDescriptor({29, "1"}), {IDCANCEL, IDOK}, false, {kForced, "只能退出!"}, false},
        {"missing version", "[版本]\r\n[List]\r\nUpdateStatus=1\r\n", {}, true, {}, false},
        {"version not a number", "[版本]\r\nversion=29abc\r\n", {}, true, {}, false},
        {"an HTML page", "<html><body>404 not here</body></html>", {}, true, {}, false},
        {"nothing served", "", {}, true, {}, false},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.descriptor.empty()) {
            ServeDescriptor("");
            // An empty body at the path: the responder still answers 200,
            // so take the path away from the site instead.
            WriteHosts(host_ + ":8081");
        } else {
            ServeDescriptor(c.descriptor);
            // Set again in each round, because a row without a descriptor leaves the hosts on the
            // port where nothing answers.
            WriteHosts(host_ + ":8080");
        }
        // Starts the next row's answers at index 0 again.
        prompts_.clear();
        ClearOpenedUrlsForTests();
        Answer(c.answers);
        EXPECT_EQ(RunUpdateCheck(ReadUpdateHosts()), c.starts);
        EXPECT_EQ(prompts_, c.prompts);
        std::vector<std::string> urls;
        if (c.opensInstaller) urls.push_back("http://" + host_ + ":8080/sy/download/kmoil.exe");
        if (c.descriptor.empty()) urls.clear();
        EXPECT_EQ(OpenedUrlsForTests(), urls);
    }
}

TEST_F(UpdateCheck, NoHostMeansNoRequest) {
    // A forced update is waiting on the site, so a request that did go out would turn the result
    // to false.
    ServeDescriptor(qs::UpdateDescriptor({29, "1"}));
    // Empty, a slash in the host, a blank, port 0, a port above 65535, and a path after the port.
    for (const char* host : {"", "a/b:80", "x y", "h:0", "h:99999", "h:80/x"}) {
        SCOPED_TRACE(host);
        WriteHosts(host);
        EXPECT_TRUE(RunUpdateCheck(ReadUpdateHosts()));
        EXPECT_FALSE(FileExists(kUpdateDescriptorFile));
    }
}

TEST_F(UpdateCheck, AFailedFetchKeepsTheOldDescriptor) {
    TempFolder::Put("update.ini", "[版本]\r\nversion=28\r\n");
    WriteHosts(host_ + ":8081");  // nobody listens
    EXPECT_TRUE(RunUpdateCheck(ReadUpdateHosts()));
    // The file from an earlier run must survive a failed fetch unchanged, not be emptied or
    // removed.
    EXPECT_EQ(TempFolder::Contents("update.ini"), "[版本]\r\nversion=28\r\n");
}

TEST_F(UpdateCheck, RefusedForcedUpdateEndsTheStartWithExitCodeZero) {
    ServeDescriptor(qs::UpdateDescriptor({29, "1"}));
    Answer({IDCANCEL, IDOK});
    CMWClientApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    // The check comes before the main window is created, so a refused start leaves no frame.
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(prompts_, (std::vector<std::string>{kForced, "只能退出!"}));
}

TEST_F(UpdateCheck, TheProfileIsSeededFromTheWorkingFolderOnce) {
    ServeDescriptor(qs::UpdateDescriptor({28, "0"}));
    // The list is read up to the first gap: File3 is missing, so File5 is not loaded.
    TempFolder::Put("mwClient.ini", "[Recent File List]\r\nFile1=a.scr\r\nFile2=b.scr\r\nFile5=e.scr\r\n");
    CMWClientApp app;
    EXPECT_TRUE(app.CheckForUpdate());
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"a.scr", "b.scr"}));
    // The working folder's file becomes the profile byte for byte, entries that are not loaded
    // included.
    EXPECT_EQ(TempFolder::Contents(ApplicationProfilePath()), TempFolder::Contents("mwClient.ini"));
    // A profile already there is not overwritten.
    TempFolder::Put("mwClient.ini", "[Recent File List]\r\nFile1=z.scr\r\n");
    // The profile exists by now and wins over the changed file in the working folder, so z.scr
    // does not appear.
    EXPECT_TRUE(app.CheckForUpdate());
    EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"a.scr", "b.scr"}));
}

TEST_F(UpdateCheck, WithoutAProfileTheRecentFilesAreNotLoaded) {
    ServeDescriptor(qs::UpdateDescriptor({28, "0"}));
    // An empty file does not seed a profile, so none is created and there is no list to load.
    TempFolder::Put("mwClient.ini", "");
    CMWClientApp app;
    EXPECT_TRUE(app.CheckForUpdate());
    EXPECT_FALSE(FileExists(ApplicationProfilePath()));
    EXPECT_TRUE(app.RecentFiles().empty());
}

}  // namespace
