// Storage for the large per-site and per-node arrays.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace mln {
namespace internal {

/// An allocator that leaves elements uninitialised when constructed without
/// a value, and backs large blocks with huge pages where the system allows it.
/// The arrays of a profile span tens of megabytes and are filled right after
/// allocation: zeroing them first is a wasted pass, and touching them page by
/// page costs more than the pass itself on virtual machines.
template <typename T>
struct big_allocator {
  using value_type = T;

  big_allocator() = default;
  template <typename U>
  big_allocator(const big_allocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    void* p = nullptr;
#if defined(__linux__)
    constexpr std::size_t huge_page = std::size_t(1) << 21;
    if (bytes >= 2 * huge_page) {
      if (posix_memalign(&p, huge_page, bytes) != 0) throw std::bad_alloc();
      madvise(p, bytes, MADV_HUGEPAGE);
      return static_cast<T*>(p);
    }
#endif
    p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }

  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const big_allocator&, const big_allocator&) { return true; }
  friend bool operator!=(const big_allocator&, const big_allocator&) { return false; }
};

template <typename T>
using big_vector = std::vector<T, big_allocator<T>>;

}  // namespace internal
}  // namespace mln
