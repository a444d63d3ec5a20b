// A priority queue of sites over a known range of integer keys.
#pragma once

#include "../../core/big_vector.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

namespace mln {
namespace morpho {
namespace tree {
namespace internal {

/// A set of sites of a buffer, one bit each.
class site_set {
 public:
  site_set(std::size_t nsites, bool full) : words_((nsites + 63) / 64, full ? ~std::uint64_t(0) : 0) {}

  bool has(std::uint32_t o) const { return (words_[o / 64] >> (o % 64)) & 1; }
  void insert(std::uint32_t o) { words_[o / 64] |= std::uint64_t(1) << (o % 64); }
  /// Removes the sites first .. last - 1.
  void erase(std::uint32_t first, std::uint32_t last) {
    while (first < last) {
      const std::uint32_t bits = std::min<std::uint32_t>(64 - first % 64, last - first);
      const std::uint64_t mask = bits == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << bits) - 1) << (first % 64);
      words_[first / 64] &= ~mask;
      first += bits;
    }
  }

 private:
  mln::internal::big_vector<std::uint64_t> words_;
};

/// One stack of sites per key, all in one buffer: the stack of key k has room
/// for every site of key k, and a site is never queued twice at once. A
/// hierarchy of bit sets finds the lowest non-empty key in a few word scans.
class hierarchical_queue {
 public:
  /// `count[k]` is the number of sites of key k.
  template <typename Counts>
  explicit hierarchical_queue(const Counts& count)
      : top_(count.size()), bottom_(count.size()) {
    std::uint32_t position = 0;
    for (std::size_t k = 0; k < count.size(); ++k) {
      top_[k] = bottom_[k] = position;
      position += count[k];
    }
    sites_.resize(position);
    std::size_t bits = count.size();
    do {
      bits = (bits + 63) / 64;
      nonempty_.emplace_back(bits, 0);
    } while (bits > 1);
  }

  bool empty() const { return nonempty_.back()[0] == 0; }
  bool has(std::uint32_t key) const { return top_[key] != bottom_[key]; }

  void push(std::uint32_t key, std::uint32_t site) {
    assert(top_[key] < (key + 1 < top_.size() ? bottom_[key + 1] : sites_.size()));
    if (!has(key)) mark(key);
    sites_[top_[key]++] = site;
  }

  std::uint32_t pop(std::uint32_t key) {
    assert(has(key));
    const std::uint32_t site = sites_[--top_[key]];
    if (!has(key)) unmark(key);
    return site;
  }

  /// The lowest key with a queued site; the queue must not be empty.
  std::uint32_t lowest_key() const {
    std::uint64_t index = 0;
    for (std::size_t level = nonempty_.size(); level-- > 0;)
      index = index * 64 + static_cast<unsigned>(__builtin_ctzll(nonempty_[level][index]));
    return static_cast<std::uint32_t>(index);
  }

 private:
  void mark(std::uint32_t key) {
    std::uint64_t index = key;
    for (auto& level : nonempty_) {
      level[index / 64] |= std::uint64_t(1) << (index % 64);
      index /= 64;
    }
  }

  void unmark(std::uint32_t key) {
    std::uint64_t index = key;
    for (auto& level : nonempty_) {
      std::uint64_t& word = level[index / 64];
      word &= ~(std::uint64_t(1) << (index % 64));
      if (word != 0) return;
      index /= 64;
    }
  }

  mln::internal::big_vector<std::uint32_t> sites_;
  std::vector<std::uint32_t> top_, bottom_;
  std::vector<std::vector<std::uint64_t>> nonempty_;  // level 0: one bit per key
};

}  // namespace internal
}  // namespace tree
}  // namespace morpho
}  // namespace mln
