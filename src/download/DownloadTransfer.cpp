/*
 * Carries a transfer from its start packet to the conversion of its packages. PreparePackageFolder
 * must succeed first, because packages are refused while folder_ is empty. OnTransferPacket then
 * opens the window, saves whole packages and, at the end packet, posts the message for
 * OnConvertTmpFiles. progress_, converting_ and ended_ are the shared state: they decide what is
 * ignored while a conversion pumps events, and whether a closed connection drops the window.
 */
#include "download/DownloadTransfer.h"

#include <cstring>

#include "download/DownloadRecords.h"
#include "download/PackageUnpacker.h"
#include "download/TransferProgressDlg.h"
#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "session/ByteReader.h"

using namespace platform;

CDownloadTransfer::CDownloadTransfer(Wnd* frame, Hooks hooks) : frame_(frame), hooks_(std::move(hooks)) {}

CDownloadTransfer::~CDownloadTransfer() { DestroyProgress(); }

bool CDownloadTransfer::PreparePackageFolder() {
    if (!MakeFolders(kPackageFolder)) return false;
    // Leftover files would be converted along with the new packages, so they go first; subfolders
    // are left alone.
    for (const DirEntry& entry : ListDirectory(std::string(kPackageFolder) + "*.*"))
        if (!entry.folder) RemoveFile(std::string(kPackageFolder) + entry.name);
    folder_ = WorkingFolder() + "/phtemp/";
    nextNumber_ = 1;
    saved_ = 0;
    return true;
}

void CDownloadTransfer::DestroyProgress() {
    if (progress_) progress_->DestroyWindow();
    progress_ = nullptr;
}

void CDownloadTransfer::OnTransferPacket(std::span<const std::uint8_t> payload, std::size_t declared) {
    const ByteReader reader(payload);
    const auto word = reader.U16(offsetof(DOWNLOADPACKAGE, kind));
    if (!word || !(*word & kPackageFlag)) return;
    const std::uint16_t kind = *word & ~kPackageFlag;
    const bool complete = payload.size() == declared;
    if (complete && kind == kTransferEnd) {
        // Set before the disconnect hook, which may lead to OnConnectionClosed: with ended_ false
        // that would destroy the window, and OnConvertTmpFiles does nothing without one.
        ended_ = true;
        if (GetPrivateProfileInt("System", "AutoCut", 0, kSecondIniFile) != 0 && hooks_.disconnect) hooks_.disconnect();
        // Posted rather than called, so the packet handler returns before the conversion starts
        // pumping events.
        frame_->PostMessage(kConvertPackagesMessage, 0, 0);
        return;
    }
    if (complete && kind == kTransferStart) {
        // A conversion still running keeps its own window; a new transfer
        // cannot start while it runs (the command is off), so this is only a
        // server that sent two starts.
        if (converting_) return;
        DestroyProgress();
        ended_ = false;
        progress_ = new CTransferProgressDlg(&progress_, frame_);
        return;
    }
    if (complete && kind == kTransferTotal) {
        if (progress_ && !converting_)
            progress_->SetMode(CTransferProgressDlg::kDownload, reader.I32(8).value_or(0));
        return;
    }
    if (kind >= kTransferStart) return;
    // A partial payload is not saved but counts as no failure, so it just moves the progress: 400
    // of 1000 bytes is reported as size 1000, done 400.
    const bool saved = !complete || SavePackage(payload);
    if (progress_ && !converting_)
        SendStatus(kind, saved ? "" : "数据包保存失败", std::int32_t(declared), std::int32_t(payload.size()));
}

bool CDownloadTransfer::SavePackage(std::span<const std::uint8_t> payload) {
    if (folder_.empty() || converting_) return false;
    std::string path;
    // Numbers whose file exists are skipped: starting at 1 with ph1.tmp and ph2.tmp present, the
    // package becomes ph3.tmp and nextNumber_ ends at 4.
    do {
        path = folder_ + "ph" + std::to_string(nextNumber_++) + ".tmp";
    } while (FileExists(path));
    if (WriteFileAtomic(path, {reinterpret_cast<const char*>(payload.data()), payload.size()})) {
        ++saved_;
        return true;
    }
    // Nothing half written stays behind to be converted.
    RemoveFile(path);
    return false;
}

void CDownloadTransfer::SendStatus(std::uint16_t kind, const std::string& text, std::int32_t size, std::int32_t done) {
    if (!progress_) return;
    TRANSFERSTATUS status;
    std::memcpy(status.text, text.data(), std::min(text.size(), sizeof status.text - 1));
    status.size = size;
    status.done = done;
    progress_->OnProgress(kind, status);
}

void CDownloadTransfer::OnConvertTmpFiles() {
    if (!progress_ || converting_ || folder_.empty()) return;
    // Events handled during the pump can close the window, so the conversion remembers the one it
    // started with. Once progress_ differs, status is dropped and pump returns false to tell the
    // unpacker to stop.
    CTransferProgressDlg* const mine = progress_;
    converting_ = true;
    ended_ = false;
    mine->SetMode(CTransferProgressDlg::kConversion, 0);
    UnpackContext context;
    context.progress = [this, mine](std::uint16_t kind, const std::string& text, std::int32_t size, std::int32_t done) {
        if (progress_ == mine) SendStatus(kind, text, size, done);
    };
    context.pump = [this, mine] {
        Application::ProcessPendingEvents();
        return progress_ == mine;
    };
    context.notify = hooks_.notify;
    UnpackDownloadFiles(folder_, context);
    converting_ = false;
    // Only the window this conversion began with is ours to close.
    if (progress_ == mine) DestroyProgress();
}

void CDownloadTransfer::OnConnectionClosed() {
    // A transfer cut short is dropped whole; one that ended converts anyway.
    if (!converting_ && !ended_) DestroyProgress();
}

void CDownloadTransfer::Stop() { DestroyProgress(); }
