#pragma once
// The object type of our JSON values: members kept in the order they were added (files and answers
// are written in that order), found through a hash index once an object is large.
//
// It has the interface of nlohmann::ordered_map, which the JSON library expects of an object type,
// but where that map scans every member on each insert and lookup (quadratic parsing: a keyway
// table of 120,000 entries took minutes to read), this one keeps an open-addressing table of
// member positions beside the vector. Small objects, the vast majority, have no table and are
// scanned: that is as fast, and an empty object costs one pointer more than before.
//
// Members must be added and removed through this class's own functions, never through the vector
// it derives from (which the JSON library only iterates), or the index would go stale.
//
// A local named "slots" would be taken for the Qt keyword by code that includes Qt, hence "cells".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvik::core {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class IndexedMap : public std::vector<std::pair<const Key, T>, Allocator> {
public:
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    using key_compare = std::equal_to<>;

    IndexedMap() noexcept(noexcept(Container())) : Container{} {}
    explicit IndexedMap(const Allocator& alloc) noexcept(noexcept(Container(alloc))) : Container{alloc} {}
    template <class It>
    IndexedMap(It first, It last, const Allocator& alloc = Allocator()) : Container{first, last, alloc} {
        reindex();
    }
    IndexedMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
        : Container{init, alloc} {
        reindex();
    }
    IndexedMap(const IndexedMap& other) : Container(other), slots_(copy_of(other.slots_)) {}
    IndexedMap(IndexedMap&& other) noexcept = default;
    IndexedMap& operator=(const IndexedMap& other) {
        if (this != &other) {
            Container::operator=(other);
            slots_ = copy_of(other.slots_);
        }
        return *this;
    }
    IndexedMap& operator=(IndexedMap&& other) noexcept = default;
    ~IndexedMap() = default;

    // Keeps the member already there (and its value) when the key is taken, as ordered_map does.
    template <class KeyType>
    std::pair<iterator, bool> emplace(KeyType&& key, T&& value) {
        auto found = find(key);
        if (found != this->end()) return {found, false};
        append(std::forward<KeyType>(key), std::move(value));
        added_last();
        return {std::prev(this->end()), true};
    }

    template <class KeyType>
    T& operator[](KeyType&& key) {
        return emplace(std::forward<KeyType>(key), T{}).first->second;
    }
    template <class KeyType>
    const T& operator[](KeyType&& key) const {
        return at(key);
    }

    template <class KeyType>
    T& at(const KeyType& key) {
        auto found = find(key);
        if (found == this->end()) throw std::out_of_range("key not found");
        return found->second;
    }
    template <class KeyType>
    const T& at(const KeyType& key) const {
        auto found = find(key);
        if (found == this->end()) throw std::out_of_range("key not found");
        return found->second;
    }

    template <class KeyType>
    size_type count(const KeyType& key) const {
        return find(key) != this->end() ? 1 : 0;
    }

    template <class KeyType>
    iterator find(const KeyType& key) {
        return this->begin() + static_cast<std::ptrdiff_t>(position_of(key));
    }
    template <class KeyType>
    const_iterator find(const KeyType& key) const {
        return this->begin() + static_cast<std::ptrdiff_t>(position_of(key));
    }

    template <class KeyType>
    size_type erase(const KeyType& key) {
        auto found = find(key);
        if (found == this->end()) return 0;
        erase(found);
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    // The members after the erased ones move up (their keys are const, so they are rebuilt in
    // place rather than assigned), and the index is made again for the new positions.
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        const auto removed = std::distance(first, last);
        const auto offset = std::distance(this->begin(), first);
        for (auto it = first; std::next(it, removed) != this->end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        Container::resize(this->size() - static_cast<size_type>(removed));
        reindex();
        return this->begin() + offset;
    }

    void clear() noexcept {
        Container::clear();
        slots_.reset();
    }

    std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type& value) {
        auto found = find(value.first);
        if (found != this->end()) return {found, false};
        append(value);
        added_last();
        return {std::prev(this->end()), true};
    }
    template <class InputIt, class = typename std::enable_if<std::is_convertible<
                                 typename std::iterator_traits<InputIt>::iterator_category,
                                 std::input_iterator_tag>::value>::type>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it) insert(*it);
    }

private:
    // Objects up to this size are scanned: no table to build or to keep.
    static constexpr size_type kIndexFrom = 16;
    // Each slot holds a member's position + 1, or 0 when free; at most half of them are used.
    using Slots = std::vector<std::uint32_t>;

    static std::unique_ptr<Slots> copy_of(const std::unique_ptr<Slots>& cells) {
        return cells ? std::make_unique<Slots>(*cells) : nullptr;
    }

    static size_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // The position of `key`, or size() when no member has it.
    template <class KeyType>
    size_type position_of(const KeyType& key) const {
        const std::string_view wanted(key);
        const Container& members = *this;
        if (!slots_) {
            // Length and first character first: in a small object most keys differ in one of
            // them, and every member added is checked against all those before it.
            for (size_type i = 0; i < members.size(); ++i) {
                const std::string_view key(members[i].first);
                if (key.size() == wanted.size() && (key.empty() || key[0] == wanted[0]) && key == wanted) return i;
            }
            return members.size();
        }
        const Slots& cells = *slots_;
        const size_t mask = cells.size() - 1;
        for (size_t s = hash_of(wanted) & mask; cells[s] != 0; s = (s + 1) & mask) {
            if (std::string_view(members[cells[s] - 1].first) == wanted) return cells[s] - 1;
        }
        return this->size();
    }

    // Puts the member at `position` into the table; the first of equal keys keeps its slot.
    static void place(Slots& cells, const Container& members, size_type position) {
        const std::string_view key(members[position].first);
        const size_t mask = cells.size() - 1;
        size_t s = hash_of(key) & mask;
        for (; cells[s] != 0; s = (s + 1) & mask)
            if (std::string_view(members[cells[s] - 1].first) == key) return;
        cells[s] = static_cast<std::uint32_t>(position + 1);
    }

    // Adds a member at the end, growing the vector itself when it is full. Left to the vector,
    // growth copies every member, values and all: a pair with a const key cannot be moved without
    // the risk of a throw, so the vector copies it instead, and a map of 120,000 keyways was
    // copied entry by entry at each doubling. Here the values move; only the keys are copied.
    template <class... Args>
    void append(Args&&... args) {
        if (this->size() < this->capacity()) {
            Container::emplace_back(std::forward<Args>(args)...);
            return;
        }
        // Made before the members move: the arguments may refer to one of them.
        value_type member(std::forward<Args>(args)...);
        Container grown(this->get_allocator());
        grown.reserve(this->capacity() == 0 ? 1 : 2 * this->capacity());  // as the vector would
        Container& members = *this;
        try {
            for (auto& old : members) grown.emplace_back(old.first, std::move(old.second));
            grown.emplace_back(member.first, std::move(member.second));
        } catch (...) {
            // A key that could not be copied: the values go back where they were.
            for (size_type i = 0; i < grown.size() && i < members.size(); ++i)
                members[i].second = std::move(grown[i].second);
            throw;
        }
        Container::swap(grown);
    }

    // The table for the members as they are now (none for a small object).
    void reindex() {
        slots_.reset();
        if (this->size() < kIndexFrom) return;
        size_t capacity = 2 * kIndexFrom;
        while (capacity < 2 * this->size()) capacity *= 2;
        slots_ = std::make_unique<Slots>(capacity, 0);
        for (size_type i = 0; i < this->size(); ++i) place(*slots_, *this, i);
    }

    // Indexes the member just appended, growing the table when it would be more than half full.
    void added_last() {
        if (!slots_ || 2 * this->size() > slots_->size()) {
            if (this->size() >= kIndexFrom) reindex();
            return;
        }
        place(*slots_, *this, this->size() - 1);
    }

    std::unique_ptr<Slots> slots_;
};

}  // namespace tolvik::core
