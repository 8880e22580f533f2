// Test helpers: a private temporary folder and scoped environment variables.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace pinwall::test {

// A fresh folder under /tmp, removed with everything in it when the object goes.
struct ScratchFolder {
    std::string path;  // with a trailing "/"

    ScratchFolder() {
        std::string pattern = "/tmp/pinwall-test-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern + "/";
    }
    ~ScratchFolder() {
        if (path.empty()) return;
        std::error_code ec;
        // Folders a test made read-only must be writable again to be emptied.
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + name; }
};

// Sets (or with nullptr unsets) an environment variable until the object goes.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;

    ScopedEnv(const char* variable, const char* value) : name(variable) {
        if (const char* current = getenv(variable)) old = current;
        if (value)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    }
    ScopedEnv(const char* variable, const std::string& value) : ScopedEnv(variable, value.c_str()) {}
    ~ScopedEnv() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
};

// Makes folder the current folder until the object goes.
struct ScopedCurrentFolder {
    std::string old;
    bool ok = false;
    explicit ScopedCurrentFolder(const std::string& folder) {
        std::error_code ec;
        old = std::filesystem::current_path(ec).string();
        std::filesystem::current_path(folder, ec);
        ok = !ec;
    }
    ~ScopedCurrentFolder() {
        std::error_code ec;
        if (!old.empty()) std::filesystem::current_path(old, ec);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;
};

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Polls the condition until it holds or the time is up; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace pinwall::test
