// The main frame's after-hours download operations and the maker's links.
#include "download/UpdateCheck.h"
#include "frame/MainFrame.h"
#include "platform/HtmlView.h"
#include "resource/ResourceIds.h"

using namespace platform;

void CMainFrame::MapDownloadCommands() {
    MapCommand(ID_OPEN_MAKER_SITE, [this] { OnOpenMakerSite(); });
}

void CMainFrame::OnOpenMakerSite() {
    const std::string url = MakerSiteUrl(ReadUpdateHosts());
    if (!url.empty()) OpenUrl(url);
}
