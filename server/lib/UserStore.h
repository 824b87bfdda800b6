#pragma once
// The server's users: names with salted password hashes (libsodium's
// crypto_pwhash_str), one "name<TAB>hash" line each. A password is never kept
// or written in the clear. The file is replaced whole through a temporary
// file and a rename, so an interrupted write never leaves half a users file.

#include <map>
#include <string>
#include <string_view>

namespace qs {

class UserStore {
public:
    enum class Limits { Interactive, Minimum };  // Minimum only for tests: fast, weak

    UserStore();

    // A missing file is an empty store; a malformed line fails the load.
    bool Load(const std::string& path, std::string* error = nullptr);
    bool Save(const std::string& path, std::string* error = nullptr) const;

    // Adds the user or replaces their password; false for a name that cannot
    // be stored or when hashing fails.
    bool Add(std::string_view name, std::string_view password, Limits limits);
    bool Verify(std::string_view name, std::string_view password) const;
    // The stored hash of a user, or null; with VerifyHash a check can run
    // away from the store (on another thread).
    const std::string* HashOf(std::string_view name) const;
    static bool VerifyHash(const std::string& hash, std::string_view password);
    bool Contains(std::string_view name) const { return m_hashes.count(std::string(name)) != 0; }
    std::size_t Size() const { return m_hashes.size(); }

    static bool IsValidName(std::string_view name);

private:
    std::map<std::string, std::string, std::less<>> m_hashes;  // name -> crypto_pwhash_str text
};

}  // namespace qs
