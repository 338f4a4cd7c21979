// The layer's own objects and tables from the allocator seam (platform/memory.h), so that what a
// call like CreateWindow or SetTimer needs is an allocation the program may be refused, like any
// other, and a test refuses it by swapping the allocator rather than by naming the call. A
// refusal gives NULL or false, never an exception out of the layer. Private to src/platform.
#pragma once

#include "platform/memory.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <utility>

namespace platform {

// A T made in memory from the seam; NULL when the seam refuses it.
template <class T, class... Args> T *seamNew(Args &&...args) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "the seam aligns for any scalar");
    void *p = PlatformAlloc(sizeof(T));
    return p ? new (p) T(std::forward<Args>(args)...) : nullptr;
}

template <class T> void seamDelete(T *p) {
    if (!p)
        return;
    p->~T();
    std::free(p);
}

// For the standard containers, which can only say "refused" by throwing.
template <class T> struct SeamAllocator {
    typedef T value_type;
    SeamAllocator() = default;
    template <class U> SeamAllocator(const SeamAllocator<U> &) {}
    T *allocate(size_t nCount) {
        void *p = nCount <= (size_t)-1 / sizeof(T) ? PlatformAlloc(nCount * sizeof(T)) : nullptr;
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t) { std::free(p); }
    friend bool operator==(const SeamAllocator &, const SeamAllocator &) { return true; }
};

// The handles a call made and the layer must know again, each entry an allocation of its own:
// entering one is where such a call can be refused, before anything of it is in sight.
template <class T> class HandleTable {
  public:
    // False, and the table as it was, when the seam refuses the entry.
    bool insert(T h) {
        try {
            m_set.insert(h);
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    bool contains(T h) const { return m_set.count(h) != 0; }
    void erase(T h) { m_set.erase(h); }
    size_t size() const { return m_set.size(); }
    auto begin() const { return m_set.begin(); }
    auto end() const { return m_set.end(); }

  private:
    std::unordered_set<T, std::hash<T>, std::equal_to<T>, SeamAllocator<T>> m_set;
};

} // namespace platform
