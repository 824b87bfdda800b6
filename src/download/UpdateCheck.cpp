/*
 * Decides at start-up whether the program may go on. ReadUpdateHosts filters the configured hosts,
 * then RunUpdateCheck fetches the descriptor to a file, reads it back and compares its version
 * with the built-in one. A missing update host, a failed fetch or an unreadable descriptor lets
 * the program start; a forced update or an accepted offer ends it. Seeding the profile is
 * independent of this.
 */
#include "download/UpdateCheck.h"

#include <cctype>
#include <charconv>

#include "platform/AtomicFile.h"
#include "platform/Download.h"
#include "platform/Files.h"
#include "platform/HtmlView.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resource/ProfileHelpers.h"

using namespace platform;

namespace {

constexpr const char* kCaption = "发现新版本";
constexpr const char* kWorkingProfile = ".\\mwClient.ini";

// host[:port] with a host of letters, digits, dots and dashes only, so the
// setting cannot turn into another address or a path.
bool IsHostAndPort(std::string_view text) {
    // Without a colon this is npos, and substr then takes the whole text as the host.
    const std::size_t colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    if (host.empty()) return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    if (colon == std::string_view::npos) return true;
    const std::string_view port = text.substr(colon + 1);
    unsigned value = 0;
    const auto result = std::from_chars(port.data(), port.data() + port.size(), value);
    // The number must use up the whole port text: "80x" and "80:1" stop early and fail, as do 0
    // and 65536.
    return !port.empty() && result.ec == std::errc{} && result.ptr == port.data() + port.size() && value > 0 &&
           value < 65536;
}

std::string ReadHost(const char* key) {
    std::string value;
    if (!ReadProfileString("Update", key, value)) return {};
    // A rejected value looks like a missing one; the code that uses a host tests for the empty
    // string.
    return IsHostAndPort(value) ? value : std::string();
}

std::optional<int> ParseVersion(std::string_view text) {
    int value = 0;
    // from_chars takes no leading blank or plus sign and reports overflow, so "28" gives 28 while
    // "28a" and " 28" give nullopt.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

int Ask(const char* text) { return MessageBox(text, kCaption, MB_OKCANCEL); }

void OpenInstaller(const UpdateHosts& hosts) {
    if (!hosts.download.empty()) OpenUrl("http://" + hosts.download + kInstallerPath);
}

}  // namespace

UpdateHosts ReadUpdateHosts() { return {ReadHost("UpdateHost"), ReadHost("DownloadHost"), ReadHost("MakerSite")}; }

std::optional<UpdateDescriptor> ReadUpdateDescriptor(const std::string& path) {
    std::optional<std::string> version = FindPrivateProfileString("版本", "version", path);
    if (!version) return std::nullopt;
    std::optional<int> number = ParseVersion(*version);
    if (!number) return std::nullopt;
    UpdateDescriptor descriptor;
    descriptor.version = *number;
    // A missing UpdateStatus reads as not forced.
    descriptor.forced = GetPrivateProfileString("List", "UpdateStatus", "", path) == "1";
    return descriptor;
}

bool RunUpdateCheck(const UpdateHosts& hosts) {
    if (hosts.update.empty()) return true;
    if (!DownloadToFile("http://" + hosts.update + kUpdateDescriptorPath, kUpdateDescriptorFile)) return true;
    std::optional<UpdateDescriptor> descriptor = ReadUpdateDescriptor(kUpdateDescriptorFile);
    // Equality is tested, not order: with 28 built in, 27 prompts just as 29 does.
    if (!descriptor || descriptor->version == kBuiltInVersion) return true;
    if (descriptor->forced) {
        if (Ask("版本已升级!老版本已不能使用,现在就更新?") == IDOK) {
            Ask("升级!");
            OpenInstaller(hosts);
        } else {
            Ask("只能退出!");
        }
        // Both answers end the program; the choice decides whether the installer address is opened
        // first.
        return false;
    }
    if (Ask("版本已升级!老版本还可以使用,现在就更新?") != IDOK) return true;
    OpenInstaller(hosts);
    return false;
}

bool CopyProfileToSystemFolder() {
    const std::string target = ApplicationProfilePath();
    if (FileExists(target)) return true;
    FilePtr source = OpenShared(kWorkingProfile, "rb", SH_DENYNO);
    if (!source) return false;
    std::string bytes;
    char buffer[8192];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, source.get())) > 0;) bytes.append(buffer, n);
    // An empty profile must not be written: the next call would find the file and take it as
    // present.
    if (bytes.empty()) return false;
    return WriteFileAtomic(target, bytes);
}

std::string MakerSiteUrl(const UpdateHosts& hosts) {
    return hosts.maker.empty() ? std::string() : "http://" + hosts.maker + "/";
}
