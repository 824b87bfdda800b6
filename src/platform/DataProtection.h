#pragma once
// Protection of a secret (the stored password) for the current user: the
// bytes are sealed with a random key kept in the user's settings folder
// (readable by the user only) and stored as text carrying a prefix. A stored
// value without the prefix is a clear password from an older settings file
// and is taken as it is.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The prefix of a protected text.
inline constexpr std::string_view kProtectedPrefix = "MWP1:";

// The protected text of `bytes`; nullopt when no key can be had.
std::optional<std::string> ProtectForUser(std::string_view bytes);
// The bytes of a protected text; nullopt when it is not one, or it was
// sealed with another key, or it was changed.
std::optional<std::string> UnprotectForUser(std::string_view text);
bool IsProtectedText(std::string_view text);
// What a stored value stands for: a protected text unprotected (empty when
// that fails), any other text as it is.
std::string StoredSecret(std::string_view stored);

// The key file in SystemFolder().
std::string ProtectionKeyPath();

}  // namespace platform
