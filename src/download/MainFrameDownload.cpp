// The main frame's after-hours download operations and the maker's links.
#include "download/DownloadSetDlg.h"
#include "download/DownloadTransfer.h"
#include "download/UpdateCheck.h"
#include "frame/MainFrame.h"
#include "platform/HtmlView.h"
#include "platform/MessageBox.h"
#include "resource/ResourceIds.h"

using namespace platform;

// Creates the transfer object before the commands that use it are mapped. Its hooks capture this
// frame, so they must not be called after the frame is gone.
void CMainFrame::MapDownloadCommands() {
    CDownloadTransfer::Hooks hooks;
    hooks.disconnect = [this] { OnDisconnect(); };
    hooks.notify = [this](const std::string& text) { MessageBox(text, "", MB_OK, this); };
    download_ = std::make_unique<CDownloadTransfer>(this, std::move(hooks));
    MapCommand(ID_OPEN_MAKER_SITE, [this] { OnOpenMakerSite(); });
    MapCommand(ID_DOWNLOAD_DATA, [this] { OnDownloadData(); });
    // One transfer at a time: a second would mix its packages into the first.
    MapUpdate(ID_DOWNLOAD_DATA, [this](CmdUI& ui) { ui.Enable(!download_->Busy()); });
}

void CMainFrame::OnOpenMakerSite() {
    const std::string url = MakerSiteUrl(ReadUpdateHosts());
    if (!url.empty()) OpenUrl(url);
}

void CMainFrame::OnDownloadData() {
    if (download_->Busy()) return;
    CDownloadSetDlg dialog(tables_, this);
    if (dialog.DoModal() != IDOK) return;
    // The package folder is made ready before the request goes out, so that replies find it
    // prepared.
    download_->PreparePackageFolder();
    StartDownload(dialog.Request());
}

void CMainFrame::StartDownload(std::vector<std::uint8_t> request) {
    // An earlier request still waiting for a login is dropped, even when the new one is empty.
    pendingRequest_.clear();
    if (request.empty()) return;
    if (loggedIn_ && socket_.IsOpen()) {
        SendUnstamped(request);
        return;
    }
    // Without a logged-in connection the request is kept here and a login is started instead.
    pendingRequest_ = std::move(request);
    OnLoginServer();
}

void CMainFrame::OnTransferPacket(std::span<const std::uint8_t> payload, std::size_t declared) {
    download_->OnTransferPacket(payload, declared);
}

void CMainFrame::OnConvertTmpFiles() {
    download_->OnConvertTmpFiles();
    if (closeAfterConversion_) {
        // A close that waited for the conversion is carried out now. The flag is cleared first,
        // and the message is posted so that this handler returns before the window closes.
        closeAfterConversion_ = false;
        PostMessage(WM_CLOSE, 0, 0);
    }
}
