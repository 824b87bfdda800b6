#pragma once
// The maker's web side as the terminal meets it: the update descriptor the
// start-up version check reads, placeholders at the installer addresses and
// the maker's home page. Served by the HTTP responder.

#include <string>

#include "HttpResponder.h"

namespace qs {

struct UpdateSite {
    int version = 28;                 // "version" of the descriptor
    std::string updateStatus = "0";   // "UpdateStatus": "1" forces the update
};

inline constexpr const char* kUpdateDescriptorPath = "/qdupdate/updateoil.ini";
inline constexpr const char* kInstallerPath = "/sy/download/kmoil.exe";
inline constexpr const char* kMakerInstallerPath = "/sy/download/kmxh.exe";

// The descriptor's bytes (GBK ini text).
std::string UpdateDescriptor(const UpdateSite& site);
// Serves the descriptor, the two installer placeholders and the home page.
void ServeUpdateSite(HttpResponder& http, const UpdateSite& site);

}  // namespace qs
