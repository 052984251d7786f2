/*
 * Holds a list of ints in the inline array until it outgrows kInline items, after which heap_ owns
 * a larger array; data() reads heap_ whenever it is set and the inline array otherwise. Copies go
 * through assign, which writes the items into the target's own storage. Moves hand over the heap
 * array, or copy the inline items, and leave the source empty with inline capacity.
 */
#pragma once
// A list of whole numbers that keeps its first few items inline. The engine holds millions of
// such short lists (the depths and wafers of every chamber of every cylinder); keeping them out
// of the heap makes pinning a large system several times cheaper.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tolvik::core {

class SmallInts {
public:
    static constexpr unsigned kInline = 6;

    SmallInts() = default;
    SmallInts(std::initializer_list<int> items) { assign(items.begin(), items.end()); }
    SmallInts(const std::vector<int>& items) { assign(items.data(), items.data() + items.size()); }
    SmallInts(const SmallInts& other) { assign(other.begin(), other.end()); }
    SmallInts(SmallInts&& other) noexcept { take(other); }
    SmallInts& operator=(const SmallInts& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    SmallInts& operator=(SmallInts&& other) noexcept {
        if (this != &other) {
            heap_.reset();
            take(other);
        }
        return *this;
    }

    void assign(const int* first, const int* last) {
        // size_ is zeroed before reserve so that growing does not copy old items that are about to
        // be overwritten. Storage never shrinks, so a short list assigned after a long one stays
        // on the heap.
        size_ = 0;
        reserve(static_cast<unsigned>(last - first));
        if (last != first) std::memcpy(data(), first, static_cast<size_t>(last - first) * sizeof(int));
        size_ = static_cast<unsigned>(last - first);
    }
    void reserve(unsigned wanted) {
        if (wanted <= capacity_) return;
        auto bigger = std::make_unique<int[]>(wanted);
        if (size_) std::memcpy(bigger.get(), data(), size_ * sizeof(int));
        heap_ = std::move(bigger);
        capacity_ = wanted;
    }
    void push_back(int value) {
        // Capacity doubles when full: the seventh push moves six inline items to a heap array of
        // 12, and the thirteenth moves them to one of 24.
        if (size_ == capacity_) reserve(capacity_ * 2);
        data()[size_++] = value;
    }
    void clear() { size_ = 0; }

    int* data() { return heap_ ? heap_.get() : inline_; }
    const int* data() const { return heap_ ? heap_.get() : inline_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int* begin() { return data(); }
    int* end() { return data() + size_; }
    const int* begin() const { return data(); }
    const int* end() const { return data() + size_; }
    int& operator[](size_t i) { return data()[i]; }
    int operator[](size_t i) const { return data()[i]; }
    int front() const { return data()[0]; }
    int back() const { return data()[size_ - 1]; }

    friend bool operator==(const SmallInts& a, const SmallInts& b) {
        // The four-iterator std::equal compares lengths too, so lists of different sizes are
        // unequal.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const SmallInts& a, const std::vector<int>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Moving heap_ out leaves the source's pointer null, so it falls back to its inline array and
    // can be reused. capacity_ is copied along, so an inline source gives kInline.
    void take(SmallInts& other) {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.heap_) {
            heap_ = std::move(other.heap_);
        } else {
            std::memcpy(inline_, other.inline_, size_ * sizeof(int));
        }
        other.size_ = 0;
        other.capacity_ = kInline;
    }

    int inline_[kInline] = {};
    unsigned size_ = 0;
    unsigned capacity_ = kInline;
    std::unique_ptr<int[]> heap_;
};

}  // namespace tolvik::core
