#pragma once
// One after-hours transfer as the frame meets it: the package folder, the
// progress window, the transfer packets as they arrive (saved whole, one
// file per package) and the conversion of the saved packages once the end
// packet came. The conversion keeps the window responsive by pumping the
// event loop after every item, so everything here may be re-entered while it
// runs: it keeps its own window and stops when that window goes.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/Wnd.h"

class CTransferProgressDlg;

// Posted to the frame once the end packet came: convert the packages.
inline constexpr platform::UINT kConvertPackagesMessage = 0x46F;
// Progress records to the transfer window.
inline constexpr platform::UINT kTransferProgressMessage = 0x7E7;
inline constexpr const char* kPackageFolder = ".\\phtemp\\";
inline constexpr const char* kSecondIniFile = ".\\mwClient.ini";

class CDownloadTransfer {
public:
    struct Hooks {
        std::function<void()> disconnect;  // the frame's disconnect command
        std::function<void(const std::string&)> notify;  // a message box over the frame
    };
    CDownloadTransfer(platform::Wnd* frame, Hooks hooks);
    ~CDownloadTransfer();

    // Creates ".\phtemp\" or empties it; keeps its full path.
    bool PreparePackageFolder();
    const std::string& PackageFolder() const { return folder_; }

    // A transfer packet: `payload` holds the bytes received so far of a
    // message of `declared` bytes (all of them when complete).
    void OnTransferPacket(std::span<const std::uint8_t> payload, std::size_t declared);
    // The frame's 0x46F.
    void OnConvertTmpFiles();
    // The connection went: what arrived is dropped, nothing is converted.
    void OnConnectionClosed();
    // Stops a conversion (at its next pump) and closes the window.
    void Stop();

    // A transfer or a conversion is running: no new download meanwhile.
    bool Busy() const { return progress_ != nullptr || converting_; }
    bool Converting() const { return converting_; }
    CTransferProgressDlg* Progress() const { return progress_; }
    int SavedPackages() const { return saved_; }

private:
    // False when the package could not be saved whole (nothing of it stays).
    bool SavePackage(std::span<const std::uint8_t> payload);
    void SendStatus(std::uint16_t kind, const std::string& text, std::int32_t size, std::int32_t done);
    void DestroyProgress();

    platform::Wnd* frame_ = nullptr;
    Hooks hooks_;
    std::string folder_;
    CTransferProgressDlg* progress_ = nullptr;  // cleared by the window when it goes
    bool converting_ = false;
    bool ended_ = false;  // the end packet came: the conversion is due
    int nextNumber_ = 1;
    int saved_ = 0;
};
