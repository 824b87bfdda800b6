/*
 * Seals bytes with libsodium's secretbox under a key read from a file, writes the result as
 * prefixed Base64 text, and reverses this. Both directions get the key through UserKey, but only
 * protecting may create it. The sealed bytes start with the nonce, followed by the authentication
 * tag and the ciphertext, so opening needs nothing besides the key. Failures come back as nullopt,
 * which StoredSecret turns into an empty string.
 */
#include "platform/DataProtection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/Files.h"

namespace platform {
namespace {

using Key = std::vector<unsigned char>;

bool SodiumReady() {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static runs it once and keeps the answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool ReadKey(const std::string& path, Key& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // The key is the user's alone, whatever made the file readable to others.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    key.assign(crypto_secretbox_KEYBYTES, 0);
    const ssize_t got = ::read(fd, key.data(), key.size());
    // Reading one byte past the key detects a file that is too long; a short one shows in got.
    // Only a file of exactly the key's size is accepted.
    unsigned char extra = 0;
    const ssize_t more = ::read(fd, &extra, 1);
    ::close(fd);
    return got == ssize_t(key.size()) && more == 0;
}

bool CreateKey(const std::string& path, Key& key) {
    // O_EXCL makes the call fail when the file exists, so an existing key is never overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    key.assign(crypto_secretbox_KEYBYTES, 0);
    crypto_secretbox_keygen(key.data());
    const bool written = ::write(fd, key.data(), key.size()) == ssize_t(key.size());
    ::close(fd);
    // A partly written file would fail ReadKey and, because it exists, also keep UserKey from
    // creating a new key, so it is removed.
    if (!written) ::unlink(path.c_str());
    return written;
}

// The user's key; made on first use. A damaged key file is left alone (the
// secrets sealed with it are lost either way) and nothing is protected.
bool UserKey(bool create, Key& key) {
    if (!SodiumReady()) return false;
    const std::string path = NativePath(ProtectionKeyPath());
    if (ReadKey(path, key)) return true;
    if (!create || FileExists(ProtectionKeyPath())) return false;
    // If another process creates the file after the check above, CreateKey fails on O_EXCL and the
    // second read can pick up that process's key.
    return CreateKey(path, key) || ReadKey(path, key);
}

std::string ToBase64(const std::vector<unsigned char>& bytes) {
    // The encoded length includes a terminating zero: 3 bytes need 4 characters plus 1, and the
    // resize below drops the last.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
    // Decoded data is never longer than its Base64 text, so this buffer is large enough; length
    // then gives the real size.
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

}  // namespace

std::string ProtectionKeyPath() { return SystemFolder() + "/protect.key"; }

bool IsProtectedText(std::string_view text) { return text.substr(0, kProtectedPrefix.size()) == kProtectedPrefix; }

std::optional<std::string> ProtectForUser(std::string_view bytes) {
    Key key;
    if (!UserKey(true, key)) return std::nullopt;
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + bytes.size());
    unsigned char* nonce = sealed.data();
    // A fresh nonce for every call keeps the same key usable for many secrets, and makes equal
    // secrets give different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size(), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    return std::string(kProtectedPrefix) + ToBase64(sealed);
}

std::optional<std::string> UnprotectForUser(std::string_view text) {
    if (!IsProtectedText(text)) return std::nullopt;
    const auto sealed = FromBase64(text.substr(kProtectedPrefix.size()));
    // The size is checked before the subtractions below, which would wrap around on a shorter
    // input. An empty secret has exactly this minimum size.
    if (!sealed || sealed->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    Key key;
    if (!UserKey(false, key)) return std::nullopt;
    const unsigned char* nonce = sealed->data();
    const std::size_t cipherLength = sealed->size() - crypto_secretbox_NONCEBYTES;
    std::string bytes(cipherLength - crypto_secretbox_MACBYTES, '\0');
    const int failed = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(bytes.data()),
                                                  nonce + crypto_secretbox_NONCEBYTES, cipherLength, nonce, key.data());
    sodium_memzero(key.data(), key.size());
    if (failed) return std::nullopt;
    return bytes;
}

std::string StoredSecret(std::string_view stored) {
    if (!IsProtectedText(stored)) return std::string(stored);
    return UnprotectForUser(stored).value_or(std::string());
}

}  // namespace platform
