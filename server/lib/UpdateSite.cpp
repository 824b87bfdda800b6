#include "UpdateSite.h"

namespace qs {

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::string UpdateDescriptor(const UpdateSite& site) {
    return "[版本]\r\nversion=" + std::to_string(site.version) + "\r\n[List]\r\nUpdateStatus=" + site.updateStatus +
           "\r\n";
}

void ServeUpdateSite(HttpResponder& http, const UpdateSite& site) {
    http.Serve(kUpdateDescriptorPath, "text/plain", Bytes(UpdateDescriptor(site)));
    // The installers are not part of the simulation: a text says so, and
    // nothing at these addresses is a program.
    const std::string placeholder = "This simulated server offers no installer.\r\n";
    http.Serve(kInstallerPath, "application/octet-stream", Bytes(placeholder));
    http.Serve(kMakerInstallerPath, "application/octet-stream", Bytes(placeholder));
    http.Serve("/", "text/html; charset=GBK",
               Bytes("<html><head><title>瀚鸥财讯</title></head><body><h1>瀚鸥财讯</h1>"
                     "<p>原油及成品油行情分析终端</p></body></html>"));
}

}  // namespace qs
