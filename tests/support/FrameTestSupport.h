#pragma once
// Opening and closing a whole main frame in a test: the tables of the
// resources and the global registries are set up and reset around it.

#include <filesystem>
#include <string>

#include "frame/MainFrame.h"
#include "frame/PaneTable.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "resource/AppResources.h"
#include "resource/SysControl.h"

// Turns automation on and creates the frame (of a test's own subclass).
// The news menu file of a fresh working folder, unless the test has its own.
inline void ProvideNewsMenu() {
    if (!platform::FileExists("KmNews.cfg"))
        std::filesystem::copy_file(std::string(MW_SOURCE_DIR) + "/data/KmNews.cfg", platform::NativePath("KmNews.cfg"));
}

template <class Frame>
Frame* OpenTestFrame(const char* title = "test") {
    ProvideNewsMenu();
    ResetPaneGrid();
    RegisterAppResources();
    platform::Automation::SetEnabled(true);
    auto* frame = new Frame;
    if (!frame->Create(title)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

// Closes the frame (answering its exit question), deletes it and resets the
// globals it touched.
inline void CloseTestFrame(CMainFrame* frame) {
    if (frame && frame->IsWindow()) {
        platform::Automation::OnMessageBox([](const platform::MessageBoxCall&) { return platform::IDYES; });
        frame->SendMessage(platform::WM_CLOSE);
    }
    delete frame;
    platform::Automation::Reset();
    platform::Automation::SetEnabled(false);
    TheSysControl().Clear();
    ResetPaneGrid();
}
