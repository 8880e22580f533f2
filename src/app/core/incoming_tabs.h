// Transfer texts that other board windows sent, waiting for the next frame. The message thread
// adds; the main thread takes.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pinwall {

struct IncomingTabs {
    mutable std::mutex lock;
    std::vector<std::string> texts;

    void Add(std::string text) {
        std::lock_guard<std::mutex> g(lock);
        texts.push_back(std::move(text));
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(lock);
        return std::exchange(texts, {});
    }
    bool Waiting() const {
        std::lock_guard<std::mutex> g(lock);
        return !texts.empty();
    }
};

}  // namespace pinwall
