#pragma once
// A minimal HTTP responder for the terminal's web needs (the news image):
// GET only, one small answer per connection, then the connection closes.
// It binds to loopback addresses only (127.x.y.z).
//
//   qs::HttpResponder http;
//   if (!http.Start("127.0.0.1", 8080, &error)) ...;
//   for (;;) http.Poll(50);

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qs {

class HttpResponder {
public:
    static constexpr std::size_t kMaxRequestBytes = 8192;

    HttpResponder();
    ~HttpResponder();
    HttpResponder(const HttpResponder&) = delete;
    HttpResponder& operator=(const HttpResponder&) = delete;

    bool Start(const std::string& host, std::uint16_t port, std::string* error = nullptr);
    void Poll(int timeoutMs);

    // The files served, by path.
    void Serve(const std::string& path, std::string contentType, std::vector<std::uint8_t> body);

private:
    struct Client {
        std::string in;
        std::string out;
        std::size_t sent = 0;
    };
    void Answer(Client& client);

    int listener_ = -1;
    std::map<int, Client> clients_;
    std::map<std::string, std::pair<std::string, std::vector<std::uint8_t>>> files_;
};

// The banner of the news stories: a small GIF image.
std::vector<std::uint8_t> NewsBannerGif();
// "ADDR:PORT" with a 127.x address; false otherwise.
bool ParseHttpAddress(const std::string& text, std::string& host, std::uint16_t& port);

}  // namespace qs
