// Sorting the sites of an image by grey level.
//
// The order among sites of equal grey level decides which site represents a
// component-tree node and in which order accumulators are merged, so it is part
// of the result:
// - 8-bit pixels: counting sorts, ties in raster order in both directions;
// - wider pixels: increasing order of `value_psite_less_` (ties in raster
//   order); the decreasing order of `value_psite_greater_` is its exact
//   reverse (ties in reverse raster order).
#pragma once

#include "../core/big_vector.hpp"
#include "../core/image2d.hpp"
#include "../core/p_array.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace mln {

namespace trait {
namespace image {
namespace quant {
/// Pixel types whose values all fit in a small histogram.
template <typename T>
inline constexpr bool low = sizeof(T) == 1;
}  // namespace quant
}  // namespace image
}  // namespace trait

namespace data {

namespace internal {

/// Maps a grey level to an unsigned integer of the same width, preserving order.
template <typename T>
std::make_unsigned_t<T> ordered_bits(T v) {
  using U = std::make_unsigned_t<T>;
  if constexpr (std::is_signed_v<T>)
    return static_cast<U>(static_cast<U>(v) ^ (U(1) << (8 * sizeof(T) - 1)));
  else
    return v;
}

/// Counting sort over every value of an 8- or 16-bit type; within a value,
/// sites keep raster order.
template <typename T>
mln::internal::big_vector<std::uint32_t> counting_sort(const image2d<T>& f, bool decreasing) {
  static_assert(sizeof(T) <= 2, "a histogram of every value needs a narrow pixel type");
  constexpr std::size_t nbins = std::size_t(1) << (8 * sizeof(T));
  std::vector<std::uint32_t> next(nbins, 0);
  f.for_each_offset([&](unsigned o) { ++next[ordered_bits(f.element(o))]; });

  std::uint32_t position = 0;
  for (std::size_t i = 0; i < nbins; ++i) {
    const std::size_t bin = decreasing ? nbins - 1 - i : i;
    const std::uint32_t count = next[bin];
    next[bin] = position;
    position += count;
  }

  mln::internal::big_vector<std::uint32_t> sorted(f.nsites());
  f.for_each_offset([&](unsigned o) { sorted[next[ordered_bits(f.element(o))]++] = o; });
  return sorted;
}

/// Stable LSD radix sort, one byte at a time, of the raster-ordered sites by
/// increasing value: ties keep raster order.
template <typename T>
mln::internal::big_vector<std::uint32_t> radix_sort_increasing(const image2d<T>& f) {
  using U = std::make_unsigned_t<T>;
  struct item {
    U key;
    std::uint32_t offset;
  };
  mln::internal::big_vector<item> items;
  items.reserve(f.nsites());
  f.for_each_offset([&](unsigned o) { items.push_back({ordered_bits(f.element(o)), o}); });

  mln::internal::big_vector<item> buffer(items.size());
  for (unsigned shift = 0; shift < 8 * sizeof(T); shift += 8) {
    std::uint32_t next[256] = {};
    for (const item& it : items) ++next[(it.key >> shift) & 0xFF];
    if (std::find(std::begin(next), std::end(next), items.size()) != std::end(next))
      continue;  // every key has the same byte here: the pass would not move anything
    std::uint32_t position = 0;
    for (std::uint32_t& n : next) {
      const std::uint32_t count = n;
      n = position;
      position += count;
    }
    for (const item& it : items) buffer[next[(it.key >> shift) & 0xFF]++] = it;
    items.swap(buffer);
  }

  mln::internal::big_vector<std::uint32_t> sorted(items.size());
  std::transform(items.begin(), items.end(), sorted.begin(), [](const item& it) { return it.offset; });
  return sorted;
}

template <typename T>
mln::internal::big_vector<std::uint32_t> sort_increasing(const image2d<T>& f) {
  if constexpr (sizeof(T) <= 2)
    return counting_sort(f, false);
  else
    return radix_sort_increasing(f);
}

}  // namespace internal

namespace impl {

/// Increasing grey level, ties in raster order.
template <typename T>
struct value_psite_less_ {
  const image2d<T>& f;
  bool operator()(std::uint32_t a, std::uint32_t b) const {
    const T va = f.element(a), vb = f.element(b);
    return va < vb || (va == vb && a < b);
  }
};

/// Decreasing grey level, ties in reverse raster order.
template <typename T>
struct value_psite_greater_ {
  const image2d<T>& f;
  bool operator()(std::uint32_t a, std::uint32_t b) const {
    const T va = f.element(a), vb = f.element(b);
    return va > vb || (va == vb && a > b);
  }
};

/// Counting sort for low quantisation: increasing grey level, ties in raster order.
template <typename T>
p_array<point2d> sort_psites_increasing_(const image2d<T>& f) {
  static_assert(trait::image::quant::low<T>, "the counting sort serves 8-bit pixel types");
  return p_array<point2d>(internal::counting_sort(f, false));
}

/// Counting sort for low quantisation: decreasing grey level, ties in raster order.
template <typename T>
p_array<point2d> sort_psites_decreasing_(const image2d<T>& f) {
  static_assert(trait::image::quant::low<T>, "the counting sort serves 8-bit pixel types");
  return p_array<point2d>(internal::counting_sort(f, true));
}

}  // namespace impl

/// Every site of the image, by increasing grey level.
template <typename T>
p_array<point2d> sort_psites_increasing(const image2d<T>& f) {
  if constexpr (trait::image::quant::low<T>)
    return impl::sort_psites_increasing_(f);
  else
    return p_array<point2d>(internal::sort_increasing(f));
}

/// Every site of the image, by decreasing grey level.
template <typename T>
p_array<point2d> sort_psites_decreasing(const image2d<T>& f) {
  if constexpr (trait::image::quant::low<T>) {
    return impl::sort_psites_decreasing_(f);
  } else {
    mln::internal::big_vector<std::uint32_t> sorted = internal::sort_increasing(f);
    std::reverse(sorted.begin(), sorted.end());
    return p_array<point2d>(std::move(sorted));
  }
}

}  // namespace data
}  // namespace mln
