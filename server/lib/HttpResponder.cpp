/*
 * Serves a fixed set of in-memory files over HTTP on a loopback address, without threads of its
 * own. Serve fills the path table, Start opens the listener, and each call of Poll accepts clients
 * and moves the ready ones forward by one recv or send. A client is read from while its out string
 * is empty; Answer fills that string, which turns the client to writing, and the connection is
 * closed once all of it is sent. NewsBannerGif draws a picture in code that can be served this
 * way.
 */
#include "HttpResponder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

namespace qs {

namespace {

bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    // The flags already set are kept and O_NONBLOCK is added to them.
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string Response(int status, const char* reason, const std::string& type, const std::vector<std::uint8_t>& body) {
    std::string out = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
    out += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    // The body is appended by its length, so zero bytes in a picture survive.
    out.append(body.begin(), body.end());
    return out;
}

// LZW codes of a fixed width: a clear code before every two pixels keeps
// the table from growing, so no compression is needed to write valid data.
std::vector<std::uint8_t> FixedWidthLzw(const std::vector<std::uint8_t>& pixels) {
    // Four colours need two bits, which makes 4 the clear code, 5 the end code and 3 bits the
    // first code width. A decoder widens its codes once its table reaches 8 entries; two pixels
    // after a clear add only entry 6, so the width holds. Pixels must be 0 to 3.
    constexpr int kWidth = 3, kClear = 4, kEnd = 5;
    std::vector<std::uint8_t> bytes;
    std::uint32_t buffer = 0;
    int bits = 0;
    auto put = [&](int code) {
        // Codes are packed from the low bit up. Pixels 1 and 2 give the codes 4, 1, 2, 5 and come
        // out as the bytes 0x8C and 0x0A, the second one from the flush at the end.
        buffer |= std::uint32_t(code) << bits;
        bits += kWidth;
        while (bits >= 8) {
            bytes.push_back(std::uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0) put(kClear);
        put(pixels[i]);
    }
    put(kEnd);
    if (bits > 0) bytes.push_back(std::uint8_t(buffer));
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> NewsBannerGif() {
    constexpr int kW = 160, kH = 20;
    std::vector<std::uint8_t> pixels(kW * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Later tests override earlier ones, so the edge colour wins over the dashes in the
            // bottom row.
            std::uint8_t c = 0;                       // navy
            if (y >= 8 && y < 12) c = 1;              // an orange band
            if ((x / 8) % 2 == 0 && y >= 15) c = 2;   // a white dash line
            if (y == 0 || y == kH - 1) c = 3;          // grey edges
            pixels[std::size_t(y * kW + x)] = c;
        }
    // In 0xF1 the top bit announces a global palette and the low three bits, 1, give it four
    // entries, which the 12 palette bytes must match.
    const std::uint8_t header[] = {'G', 'I', 'F', '8', '9', 'a', kW & 0xFF, kW >> 8, kH, 0, 0xF1, 0, 0};
    const std::uint8_t palette[] = {0x10, 0x20, 0x50, 0xF0, 0x90, 0x20, 0xFF, 0xFF, 0xFF, 0x90, 0x90, 0x90};
    // The closing 2 is the LZW code size that FixedWidthLzw is built on; the two must change
    // together.
    const std::uint8_t descriptor[] = {0x2C, 0, 0, 0, 0, kW & 0xFF, kW >> 8, kH, 0, 0, 2};
    std::vector<std::uint8_t> gif;
    gif.reserve(sizeof header + sizeof palette + sizeof descriptor + pixels.size() + 16);
    gif.insert(gif.end(), std::begin(header), std::end(header));
    gif.insert(gif.end(), std::begin(palette), std::end(palette));
    gif.insert(gif.end(), std::begin(descriptor), std::end(descriptor));
    const std::vector<std::uint8_t> data = FixedWidthLzw(pixels);
    // GIF data comes in blocks of at most 255 bytes, each behind its length. The 3200 pixels make
    // 4801 codes or 1801 bytes: seven full blocks and one of 16. A zero length then ends the data.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        gif.push_back(std::uint8_t(n));
        gif.insert(gif.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    gif.push_back(0);
    gif.push_back(0x3B);
    return gif;
}

bool ParseHttpAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string h = text.substr(0, colon);
    in_addr address{};
    // inet_pton takes numeric addresses only, so "localhost" is refused like any address outside
    // 127.x.
    if (::inet_pton(AF_INET, h.c_str(), &address) != 1 || (ntohl(address.s_addr) >> 24) != 127) return false;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    std::uint16_t p = 0;
    const auto result = std::from_chars(begin, end, p);
    // The whole rest must be a number from 1 to 65535: "80x" stops before the end and 65536 is out
    // of range. The outputs are written only after every check has passed.
    if (result.ec != std::errc{} || result.ptr != end || p == 0) return false;
    host = h;
    port = p;
    return true;
}

HttpResponder::HttpResponder() = default;

HttpResponder::~HttpResponder() {
    for (auto& [fd, client] : clients_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
}

void HttpResponder::Serve(const std::string& path, std::string contentType, std::vector<std::uint8_t> body) {
    // A second call for the same path replaces the file. Responses already built hold their own
    // copy.
    files_[path] = {std::move(contentType), std::move(body)};
}

bool HttpResponder::Start(const std::string& host, std::uint16_t port, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string checked;
    std::uint16_t checkedPort = 0;
    // The address is checked before a socket exists, so a refused host or port 0 opens nothing.
    if (!ParseHttpAddress(host + ":" + std::to_string(port), checked, checkedPort))
        return fail("the HTTP responder listens on 127.x addresses only");
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return fail("socket failed");
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    // The listener must not block, because Poll calls accept until it fails.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0 ||
        !SetNonBlocking(listener_))
        return fail("cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno));
    return true;
}

void HttpResponder::Poll(int timeoutMs) {
    if (listener_ < 0) return;
    // The listener is entry 0, and the client loop below therefore starts at 1.
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    for (const auto& [fd, client] : clients_)
        fds.push_back({fd, short(client.out.empty() ? POLLIN : POLLOUT), 0});
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    if (fds[0].revents & POLLIN) {
        for (int fd; (fd = ::accept(listener_, nullptr, nullptr)) >= 0;) {
            // Clients beyond 64 are accepted and closed at once, which also takes them off the
            // listener's queue.
            if (!SetNonBlocking(fd) || clients_.size() >= 64) {
                ::close(fd);
                continue;
            }
            // This creates an empty client. It is not in fds yet, so its first read comes with a
            // later Poll.
            clients_[fd];
        }
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
        const int fd = fds[i].fd;
        auto it = clients_.find(fd);
        if (it == clients_.end() || !fds[i].revents) continue;
        Client& client = it->second;
        bool done = (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        if (!done && client.out.empty()) {
            char buffer[2048];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                done = true;
            } else {
                client.in.append(buffer, std::size_t(n));
                // A request is answered at the blank line that ends its headers, or once it passes
                // the limit, which bounds what a client can make the server store. The response
                // goes out from the next Poll on.
                if (client.in.find("\r\n\r\n") != std::string::npos || client.in.size() > kMaxRequestBytes) Answer(client);
            }
        } else if (!done) {
            // A send may take only part of the response; sent remembers where the next one
            // continues.
            const ssize_t n = ::send(fd, client.out.data() + client.sent, client.out.size() - client.sent, MSG_NOSIGNAL);
            if (n <= 0) done = true;
            else if ((client.sent += std::size_t(n)) == client.out.size()) done = true;
        }
        if (done) {
            ::close(fd);
            clients_.erase(it);
        }
    }
}

void HttpResponder::Answer(Client& client) {
    // Without a line end the whole input counts as the line, which happens only for a request over
    // the limit and so ends in the 400 below.
    const std::string line = client.in.substr(0, client.in.find("\r\n"));
    const auto space = line.find(' ');
    const auto second = space == std::string::npos ? std::string::npos : line.find(' ', space + 1);
    if (client.in.size() > kMaxRequestBytes || second == std::string::npos) {
        client.out = Response(400, "Bad Request", "text/plain", {});
        return;
    }
    const std::string method = line.substr(0, space);
    // For "GET /a.gif HTTP/1.0" the blanks are at 3 and 10, so six characters from 4 on give
    // "/a.gif". The path must equal a served one exactly, a query string included.
    const std::string path = line.substr(space + 1, second - space - 1);
    if (method != "GET") {
        client.out = Response(405, "Method Not Allowed", "text/plain", {});
        return;
    }
    const auto file = files_.find(path);
    if (file == files_.end()) {
        client.out = Response(404, "Not Found", "text/plain", {});
        return;
    }
    client.out = Response(200, "OK", file->second.first, file->second.second);
}

}  // namespace qs
