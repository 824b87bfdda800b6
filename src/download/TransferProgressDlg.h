#pragma once
// The modeless window that follows a download (mode 1) and the conversion of
// its packages (mode 2): a bar for the current package, one for the whole
// transfer, the kind and status texts and the byte counts. It deletes
// itself when destroyed and then clears its owner's pointer to it.

#include <cstdint>
#include <string>

#include "download/DownloadRecords.h"
#include "platform/Brush.h"
#include "platform/Dialog.h"

// The text of a download kind ("未知" for an unknown family, "" for an
// unknown bar period or text kind).
std::string GetTransferKindText(std::uint16_t kind);

class CTransferProgressDlg : public platform::Dialog {
public:
    static constexpr int kDownload = 1;
    static constexpr int kConversion = 2;

    // Creates the window at once; `ownerSlot` is cleared when it goes.
    CTransferProgressDlg(CTransferProgressDlg** ownerSlot, platform::Wnd* parent);

    void SetMode(int mode, std::int32_t total);
    // A progress record; kind 0 keeps the kind shown.
    void OnProgress(std::uint16_t kind, const TRANSFERSTATUS& status);

    int Mode() const { return mode_; }
    std::int64_t Total() const { return total_; }
    std::int64_t CompletedBytes() const { return completed_; }
    const TRANSFERSTATUS& Status() const { return status_; }

    bool OnInitDialog() override;
    void OnCancel() override;

protected:
    void OnPaint(platform::Dc& dc) override;
    void PostNcDestroy() override;

private:
    void PaintBar(platform::Dc& dc, platform::UINT id, double fraction);
    void ShowIfChanged(platform::UINT id, const std::string& text);

    TRANSFERSTATUS status_;
    int mode_ = 0;
    std::int64_t total_ = 0;
    std::int64_t completed_ = 0;  // bytes of completed packages
    bool cancelPressed_ = false;
    std::uint16_t kindShown_ = 0xFFFF;
    CTransferProgressDlg** ownerSlot_ = nullptr;
    platform::Brush doneBrush_{platform::RGB(0, 0, 255)};
};
