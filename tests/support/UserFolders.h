#pragma once
// Points the per-user folders (the application profile's SystemFolder() and
// the data folder) into a fresh temporary folder for one test, and restores
// the environment afterwards, so a test never reads or writes the real
// user's profile or external tree.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class UserFolders {
public:
    UserFolders() {
        char pattern[] = "/tmp/mwuser.XXXXXX";
        path_ = mkdtemp(pattern);
        Set("XDG_CONFIG_HOME", config_, path_ + "/config");
        Set("XDG_DATA_HOME", data_, path_ + "/data");
    }
    ~UserFolders() {
        Restore("XDG_CONFIG_HOME", config_);
        Restore("XDG_DATA_HOME", data_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    const std::string& Path() const { return path_; }
    // The folder the external tree defaults to.
    std::string DefaultExternalRoot() const { return path_ + "/data/mwclient/external/"; }

private:
    static void Set(const char* name, std::optional<std::string>& saved, const std::string& value) {
        if (const char* old = std::getenv(name)) saved = old;
        setenv(name, value.c_str(), 1);
    }
    static void Restore(const char* name, const std::optional<std::string>& saved) {
        if (saved) setenv(name, saved->c_str(), 1);
        else unsetenv(name);
    }

    std::string path_;
    std::optional<std::string> config_;
    std::optional<std::string> data_;
};
