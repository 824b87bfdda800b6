#pragma once
// A Server on a thread of its own, for tests whose client (a blocking test
// client, or the terminal on its GUI thread) runs on the calling thread. The
// server's state stays on its one thread: everything that touches it goes through Call,
// which runs on the server's thread. Only the clock is shared directly
// (Advance is safe from any thread).

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Server.h"

namespace qs {

class ServerThread {
public:
    explicit ServerThread(const Options& options) : m_server(options) {}
    ~ServerThread() { Stop(); }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    // Listens on the calling thread (so a failure is reported here), then serves.
    bool Start(std::string* error = nullptr);
    void Stop();

    Clock& GetClock() { return m_server.GetClock(); }
    // Runs work on the server's thread and waits for it.
    void Call(const std::function<void(Server&)>& work);

private:
    void Run();

    Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_calls;
};

}  // namespace qs
