/*
 * Keeps user names with their password hashes in a sorted map and moves them to and from a text
 * file. Load fills the map, Add hashes a password into it, and Verify checks a password against
 * the stored hash. Changes stay in memory until Save writes the whole map back, so editing an
 * existing file means loading it first.
 */
#include "UserStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qs {

namespace {

constexpr std::size_t kMaxNameBytes = 99;  // the login frame's two length digits

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// A write may take part of the text or be interrupted by a signal, so the loop resumes at done
// until the text is out.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

UserStore::UserStore() {
    if (sodium_init() < 0) std::abort();
}

bool UserStore::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    // Tab and newline delimit the file, so control characters are refused; the unsigned type lets
    // bytes from 0x80 up pass.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool UserStore::Load(const std::string& path, std::string* error) {
    m_hashes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        // The hash needs at least one character after the tab. One bad line empties the map, so a
        // failed load leaves no partial list.
        if (tab == std::string::npos || !IsValidName(line.substr(0, tab)) || tab + 1 >= line.size()) {
            m_hashes.clear();
            SetError(error, path + ": malformed line " + std::to_string(number));
            return false;
        }
        // A name listed twice keeps the hash of its later line.
        m_hashes[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return true;
}

bool UserStore::Save(const std::string& path, std::string* error) const {
    std::ostringstream text;
    for (const auto& [name, hash] : m_hashes) text << name << '\t' << hash << '\n';
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetError(error, temp + ": " + std::strerror(errno));
        return false;
    }
    // fsync comes before the rename, so the data is flushed before the new file takes the old
    // one's place.
    const bool written = WriteAll(fd, text.str()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, path + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool UserStore::Add(std::string_view name, std::string_view password, Limits limits) {
    if (!IsValidName(name)) return false;
    const bool minimum = limits == Limits::Minimum;
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    m_hashes[std::string(name)] = hash;
    return true;
}

bool UserStore::Verify(std::string_view name, std::string_view password) const {
    const std::string* hash = HashOf(name);
    return hash && VerifyHash(*hash, password);
}

// The pointer leads into the map: a later Add for the same name changes the text behind it, and
// Load discards it.
const std::string* UserStore::HashOf(std::string_view name) const {
    const auto it = m_hashes.find(name);
    return it == m_hashes.end() ? nullptr : &it->second;
}

// The hash text carries its own salt and limits, so hashes made with either Limits value can be
// checked here.
bool UserStore::VerifyHash(const std::string& hash, std::string_view password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace qs
