/*
 * Runs password checks on a pool of threads fed from one locked queue. Submit queues a job, a
 * worker checks it outside the lock, stores the result and signals the eventfd, and TakeResults
 * hands over what has gathered. Results can finish out of order, so the ticket ties each to its
 * request.
 */
#include "PasswordVerifier.h"

#include <sodium.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "Argon2Check.h"
#include "UserStore.h"

namespace qs {

PasswordVerifier::PasswordVerifier(std::size_t threads) : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // hardware_concurrency may return 0; at least 1 keeps the clamp's range valid. With threads 0
    // on two cores, the default of 4 becomes 2.
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t n = std::clamp<std::size_t>(threads == 0 ? kDefaultThreads : threads, 1, cores);
    if (!Ready()) return;
    for (std::size_t i = 0; i < n; ++i) m_threads.emplace_back([this] { Work(); });
}

PasswordVerifier::~PasswordVerifier() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        for (Job& job : m_jobs) sodium_memzero(job.password.data(), job.password.size());
        m_jobs.clear();  // checks nobody waits for any more
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
    // Closed only after the joins, since a worker may still be writing to it.
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void PasswordVerifier::Submit(std::uint64_t ticket, std::string hash, std::string password) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({ticket, std::move(hash), std::move(password)});
    }
    m_wake.notify_one();
}

std::vector<PasswordVerifier::Result> PasswordVerifier::TakeResults() {
    std::uint64_t count = 0;
    // Drained before the results are taken: a result stored later signals again, whereas draining
    // afterwards could swallow its wake-up.
    while (::read(m_wakeFd, &count, sizeof count) == sizeof count) {
    }
    std::lock_guard lock(m_mutex);
    return std::exchange(m_results, {});
}

void PasswordVerifier::Work() {
    Argon2Check check;  // this worker's own hash memory, kept between checks
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        const std::optional<bool> own = check.Verify(job.hash, job.password);
        // The fallback runs only when the worker's own check gives no verdict.
        const bool accepted = own ? *own : UserStore::VerifyHash(job.hash, job.password);
        sodium_memzero(job.password.data(), job.password.size());
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            m_results.push_back({job.ticket, accepted});
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}

}  // namespace qs
