#pragma once
// The recorded systems the page works on, held in the back end as designs are: the page sends a
// project's record once per change and gets a summary under a handle, then reads the rows in sight
// (a window of the key tree, of the locks), so a record of a hundred thousand keys never crosses
// back to the page whole. A handle whose record was replaced or dropped is refused in plain words.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "core/json.h"

namespace tolvik::app {

struct Surveyed;

class HeldSurveys {
public:
    // At most this many project documents hold a record at once, and together at most this many
    // keys and locks (the newest record is held whatever its size); the least recently used goes first.
    static constexpr size_t kMostDocuments = 3;
    static constexpr size_t kMostEntries = 1'000'000;
    // The summary names at most this many of the things missing from the record (and counts them all).
    static constexpr size_t kIncompleteShown = 100;
    // A lock's row names at most this many of its keys and of the keys its stacks fail to turn.
    static constexpr size_t kKeysShown = 24;

    HeldSurveys();
    ~HeldSurveys();

    // survey_held(document, project): reads `project`'s record (its keyway looked up in `keyways`)
    // for the project document named `document`, replacing the record it held, and answers its
    // summary under a new handle.
    std::string hold(const core::Json& keyways, const core::Json& document, const core::Json& project);
    // survey_held_keys(handle, query): a window of the keys in tree order the query's filter keeps.
    std::string keys(const core::Json& handle, const core::Json& query);
    // survey_held_locks(handle, query): a window of the locks in record order the filter keeps.
    std::string locks(const core::Json& handle, const core::Json& query);

    // The record `handle` itself, for what is worked out from it (an audit, a lost key); it stays
    // valid while used even if the record is dropped meanwhile.
    std::shared_ptr<const Surveyed> held(const core::Json& handle);
    // What is worked out from a record and kept with it while the page reads its rows, by name.
    void keep(const core::Json& handle, const std::string& name, std::shared_ptr<const void> value);
    // What is kept under `name` with the record `handle`, or null when nothing is.
    std::shared_ptr<const void> kept(const core::Json& handle, const std::string& name);
    template <class T>
    std::shared_ptr<const T> kept_as(const core::Json& handle, const std::string& name) {
        return std::static_pointer_cast<const T>(kept(handle, name));
    }

    // Forgets every record (the keyway table changed).
    void clear();

    struct Held;

private:
    std::shared_ptr<Held> find(const core::Json& handle);
    void make_room();

    std::mutex mutex_;
    std::list<std::shared_ptr<Held>> held_;  // most recently used first
    unsigned long long made_ = 0;
};

}  // namespace tolvik::app
