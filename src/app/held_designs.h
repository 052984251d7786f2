#pragma once
// The designs the page works on, held in the back end: the page asks for a design's summary once
// per change of the system and then for the rows it shows (a window of the schedule's keys, of the
// pinning's locks, of a key's children), so a system of a million keys never crosses to the page
// whole. Each design answers under a handle; a handle whose design was replaced or dropped is
// refused in plain words, never answered with another design's rows.
#include <cstddef>
#include <memory>
#include <string>

#include "app/held_store.h"
#include "core/json.h"

namespace tolvik::profile {
struct Design;
}

namespace tolvik::app {

class HeldDesigns {
public:
    // At most this many project documents hold a design at once, and together at most this many
    // keys (the newest design is held whatever its size); the least recently used goes first.
    static constexpr size_t kMostDocuments = 4;
    static constexpr size_t kMostKeys = 1'000'000;

    HeldDesigns();
    ~HeldDesigns();

    // design(document, system[, labels]): designs `system` (its keyway looked up in `keyways`) for
    // the project document named `document`, replacing the design it held, and answers its summary
    // under a new handle.
    std::string design(const core::Json& keyways, const core::Json& document, const core::Json& system,
                       const core::Json* labels);
    // design_labels(handle, labels): the labels the filter and the orders read from now on.
    std::string set_labels(const core::Json& handle, const core::Json& labels);
    // design_keys(handle, query): a window of the keys the query keeps, in its order.
    std::string keys(const core::Json& handle, const core::Json& query);
    // design_locks(handle, query): a window of the entry doors, then the room cylinders, the filter keeps.
    std::string locks(const core::Json& handle, const core::Json& query);
    // design_children(handle, key, query): a window of the keys directly beneath key number `key`.
    std::string children(const core::Json& handle, const core::Json& key, const core::Json& query);
    // label_moves(handle, system, labels): the labelled keys of the design `handle` that a change to
    // `system` would give another id or stamp or take out of the system, each label following the
    // key of its bitting; and why `system` has no keys, when it cannot be worked out.
    std::string label_moves(const core::Json& keyways, const core::Json& handle, const core::Json& system,
                            const core::Json& labels);

    // The design `handle` itself, for what is worked out from it (an audit, an order); it stays
    // valid while used even if the design is dropped meanwhile. A handle not held is refused as
    // every window's is.
    std::shared_ptr<const profile::Design> held_design(const core::Json& handle);
    // What is worked out from a design and kept with it while the page reads its rows (an audit's
    // locks, an order's lines): kept under `name` with the design `handle`, replacing what was kept
    // there, and dropped with the design.
    void keep(const core::Json& handle, const std::string& name, std::shared_ptr<const void> value);
    // What is kept under `name` with the design `handle`, or null when nothing is.
    std::shared_ptr<const void> kept(const core::Json& handle, const std::string& name);
    template <class T>
    std::shared_ptr<const T> kept_as(const core::Json& handle, const std::string& name) {
        return std::static_pointer_cast<const T>(kept(handle, name));
    }

    // Forgets every design (the keyway table changed: every design may differ now).
    void clear();

    struct Held;

private:
    std::shared_ptr<Held> find(const core::Json& handle);

    HeldStore<Held> store_;
};

}  // namespace tolvik::app
