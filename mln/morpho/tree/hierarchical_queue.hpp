// A priority queue of sites over a known range of integer keys.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

namespace mln {
namespace morpho {
namespace tree {
namespace internal {

/// One stack of sites per key, all in one buffer: the stack of key k has room
/// for every site of key k, and a site is never queued twice at once. A
/// hierarchy of bit sets finds the lowest non-empty key in a few word scans.
class hierarchical_queue {
 public:
  /// `count[k]` is the number of sites of key k.
  explicit hierarchical_queue(const std::vector<std::uint32_t>& count)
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

  std::vector<std::uint32_t> sites_;
  std::vector<std::uint32_t> top_, bottom_;
  std::vector<std::vector<std::uint64_t>> nonempty_;  // level 0: one bit per key
};

}  // namespace internal
}  // namespace tree
}  // namespace morpho
}  // namespace mln
