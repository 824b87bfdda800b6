#pragma once
// Checks login passwords on a few worker threads, so the event thread never
// waits for a hash (Argon2: tens of milliseconds and about 64 MB a check).
// Each worker runs one check at a time in hash memory of its own, kept
// between checks (Argon2Check), so the pool never holds more than its size
// times one check's memory and never remaps memory under the event thread. The event thread
// submits a check with a ticket, polls WakeFd and collects the results; it
// alone touches the connections.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qs {

class PasswordVerifier {
public:
    struct Result {
        std::uint64_t ticket = 0;
        bool accepted = false;
    };

    // threads is clamped to 1 .. the number of cores; 0 takes the default.
    explicit PasswordVerifier(std::size_t threads);
    ~PasswordVerifier();
    PasswordVerifier(const PasswordVerifier&) = delete;
    PasswordVerifier& operator=(const PasswordVerifier&) = delete;

    // False when the wake-up descriptor could not be made (the pool is unusable).
    bool Ready() const { return m_wakeFd >= 0; }
    std::size_t Threads() const { return m_threads.size(); }
    // Readable while results wait.
    int WakeFd() const { return m_wakeFd; }

    // hash is a crypto_pwhash_str text; the password is wiped once checked.
    void Submit(std::uint64_t ticket, std::string hash, std::string password);
    std::vector<Result> TakeResults();

    // A few checks at once: each holds one check's memory while it runs.
    static constexpr std::size_t kDefaultThreads = 4;

private:
    struct Job {
        std::uint64_t ticket = 0;
        std::string hash;
        std::string password;
    };
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<Result> m_results;
    bool m_stop = false;
    int m_wakeFd = -1;
    std::vector<std::thread> m_threads;
};

}  // namespace qs
