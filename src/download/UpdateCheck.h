#pragma once
// The start-up version check and the maker's links. The update descriptor is
// fetched from the update host and names the current version; a different
// one offers (or, with UpdateStatus 1, insists on) the new version, whose
// installer address is handed to the desktop browser. Nothing downloaded is
// ever run here, and no shell line is built.

#include <optional>
#include <string>

// The version built into this program.
inline constexpr int kBuiltInVersion = 28;

inline constexpr const char* kUpdateDescriptorFile = ".\\update.ini";
inline constexpr const char* kUpdateDescriptorPath = "/qdupdate/updateoil.ini";
inline constexpr const char* kInstallerPath = "/sy/download/kmoil.exe";
inline constexpr const char* kMakerInstallerPath = "/sy/download/kmxh.exe";

// km.cfg [Update]: "UpdateHost", "DownloadHost", "MakerSite", each host[:port].
// A host that is empty or not a plain host name and port is empty here.
struct UpdateHosts {
    std::string update;
    std::string download;
    std::string maker;
};
UpdateHosts ReadUpdateHosts();

// What the descriptor says; nullopt when "version" of "版本" is missing or
// not a decimal integer (an error page, a truncated file).
struct UpdateDescriptor {
    int version = 0;
    bool forced = false;  // "UpdateStatus" of "List" is "1"
};
std::optional<UpdateDescriptor> ReadUpdateDescriptor(const std::string& path);

// The whole check: fetch, compare, prompt ("发现新版本"), open the installer
// address. False when the program is to end (exit code 0) instead of
// starting.
bool RunUpdateCheck(const UpdateHosts& hosts);

// Seeds the application profile from ".\mwClient.ini" when the profile is
// missing. False when the profile is still missing afterwards (no working
// folder copy, an empty one, or the copy failed).
bool CopyProfileToSystemFolder();

// The maker's home page, "http://" + MakerSite; empty when none is set.
std::string MakerSiteUrl(const UpdateHosts& hosts);
