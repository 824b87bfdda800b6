/*
 * Runs a server's poll loop on its own thread and passes work to it through a queue guarded by a
 * mutex. Call blocks until the loop has run its closure between two polls; with no thread running,
 * it runs the work directly.
 */
#include "ServerThread.h"

#include <future>

namespace qs {

namespace {
constexpr int kPollMs = 5;
}

bool ServerThread::Start(std::string* error) {
    if (m_thread.joinable()) return true;
    if (!m_server.Start(error)) return false;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void ServerThread::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void ServerThread::Call(const std::function<void(Server&)>& work) {
    if (!m_thread.joinable()) {
        work(m_server);
        return;
    }
    std::promise<void> done;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back([&] {
            work(m_server);
            done.set_value();
        });
    }
    done.get_future().wait();
}

void ServerThread::Run() {
    while (!m_stop) {
        m_server.Poll(kPollMs);
        std::vector<std::function<void()>> calls;
        {
            // Swapping the queue out keeps the lock short: the calls run without it, so other
            // threads can queue more meanwhile.
            std::lock_guard lock(m_mutex);
            calls.swap(m_calls);
        }
        for (auto& call : calls) call();
    }
}

}  // namespace qs
