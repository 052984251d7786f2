#pragma once
// What the back end holds for the page under handles, one per project document (a design, a
// recorded system): the newest first, the least recently used dropped first once there are too
// many or they are too large together (the newest is held whatever its size). With each is kept,
// by name, what was worked out from it while the page reads its rows (an audit, an order). A
// handle whose entry was replaced or dropped is refused in the plain words the owner gives.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/json.h"
#include "core/values.h"

namespace tolvik::app {

// An argument that must be text (a handle, a document's name, a filter), or a type error naming `what`.
inline const std::string& text_argument(const core::Json& value, const char* what) {
    if (!value.is_string()) {
        core::fail(core::kTypeError, std::string(what) + " must be text, not " + core::type_name(value) + " " +
                                         core::describe(value));
    }
    return value.get_ref<const std::string&>();
}

// What every held entry has; an entry type adds its own value and says how large it is.
struct HeldEntry {
    std::string handle;
    std::string document;
    std::map<std::string, std::shared_ptr<const void>> kept;
};

template <class Entry>
class HeldStore {
public:
    // Handles are `prefix` and a number; `gone(handle)` words the refusal of one not held.
    HeldStore(std::string prefix, size_t most_documents, size_t most_size,
              std::function<std::string(const core::Json& handle)> gone)
        : prefix_(std::move(prefix)), most_documents_(most_documents), most_size_(most_size), gone_(std::move(gone)) {}

    // The entry `handle`, now the most recently used; a handle not held fails with kKeyError.
    std::shared_ptr<Entry> find(const core::Json& handle, const char* what) {
        const std::string& name = text_argument(handle, what);
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = held_.begin(); it != held_.end(); ++it) {
            if ((*it)->handle != name) continue;
            held_.splice(held_.begin(), held_, it);
            return held_.front();
        }
        core::fail(core::kKeyError, gone_(handle));
    }

    // Holds `entry` (its document set) under a new handle in place of what its document held.
    void put(const std::shared_ptr<Entry>& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entry->handle = prefix_ + std::to_string(++made_);
        held_.remove_if([&](const std::shared_ptr<Entry>& h) { return h->document == entry->document; });
        held_.push_front(entry);
        size_t size = 0;
        size_t count = 0;
        for (auto it = held_.begin(); it != held_.end();) {
            size += (*it)->size();
            ++count;
            if (count > 1 && (count > most_documents_ || size > most_size_)) it = held_.erase(it);
            else ++it;
        }
    }

    void keep(const std::shared_ptr<Entry>& entry, const std::string& name, std::shared_ptr<const void> value) {
        std::lock_guard<std::mutex> lock(mutex_);
        entry->kept[name] = std::move(value);
    }
    std::shared_ptr<const void> kept(const std::shared_ptr<Entry>& entry, const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = entry->kept.find(name);
        return it == entry->kept.end() ? nullptr : it->second;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.clear();
    }

    // Held while an entry's own caches change (the rows a filter keeps, labels taken).
    std::mutex& mutex() { return mutex_; }

private:
    std::string prefix_;
    size_t most_documents_;
    size_t most_size_;
    std::function<std::string(const core::Json&)> gone_;
    std::mutex mutex_;
    std::list<std::shared_ptr<Entry>> held_;  // most recently used first
    unsigned long long made_ = 0;
};

}  // namespace tolvik::app
