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

/// Raster position of a site given by its offset (row first, then column).
template <typename T>
std::uint64_t raster_key(const image2d<T>& f, std::uint32_t offset) {
  const point2d p = f.point_at(offset);
  return (static_cast<std::uint64_t>(static_cast<std::uint16_t>(p.row)) << 16) |
         static_cast<std::uint16_t>(p.col);
}

/// Calls visit(offset, value) for every site in raster order. The buffer is
/// stored column by column, so a band of rows is first gathered row-major: each
/// column is then read one cache line at a time instead of one pixel per line.
template <typename T, typename F>
void for_each_raster(const image2d<T>& f, F&& visit) {
  const unsigned rows = f.nrows(), cols = f.ncols(), stride = f.stride();
  const unsigned band = std::max<unsigned>(1, 64 / sizeof(T));
  std::vector<T> gathered(static_cast<std::size_t>(std::min(band, rows)) * cols);
  for (unsigned r0 = 0; r0 < rows; r0 += band) {
    const unsigned height = std::min(band, rows - r0);
    for (unsigned c = 0; c < cols; ++c) {
      const T* column = &f.element(f.offset_of(static_cast<short>(r0), static_cast<short>(c)));
      for (unsigned i = 0; i < height; ++i) gathered[static_cast<std::size_t>(i) * cols + c] = column[i];
    }
    for (unsigned i = 0; i < height; ++i) {
      const T* row = &gathered[static_cast<std::size_t>(i) * cols];
      unsigned o = f.offset_of(static_cast<short>(r0 + i), 0);
      for (unsigned c = 0; c < cols; ++c, o += stride) visit(o, row[c]);
    }
  }
}

/// Counting sort over every value of an 8- or 16-bit type; within a value,
/// sites keep raster order.
template <typename T>
std::vector<std::uint32_t> counting_sort(const image2d<T>& f, bool decreasing) {
  static_assert(sizeof(T) <= 2, "a histogram of every value needs a narrow pixel type");
  constexpr std::size_t nbins = std::size_t(1) << (8 * sizeof(T));
  std::vector<std::uint32_t> next(nbins, 0);
  f.for_each_offset_by_column([&](unsigned o) { ++next[ordered_bits(f.element(o))]; });

  std::uint32_t position = 0;
  for (std::size_t i = 0; i < nbins; ++i) {
    const std::size_t bin = decreasing ? nbins - 1 - i : i;
    const std::uint32_t count = next[bin];
    next[bin] = position;
    position += count;
  }

  std::vector<std::uint32_t> sorted(f.nsites());
  for_each_raster(f, [&](unsigned o, T v) { sorted[next[ordered_bits(v)]++] = o; });
  return sorted;
}

/// Stable LSD radix sort, one byte at a time, of the raster-ordered sites by
/// increasing value: ties keep raster order.
template <typename T>
std::vector<std::uint32_t> radix_sort_increasing(const image2d<T>& f) {
  using U = std::make_unsigned_t<T>;
  struct item {
    U key;
    std::uint32_t offset;
  };
  std::vector<item> items;
  items.reserve(f.nsites());
  for_each_raster(f, [&](unsigned o, T v) { items.push_back({ordered_bits(v), o}); });

  std::vector<item> buffer(items.size());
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

  std::vector<std::uint32_t> sorted(items.size());
  std::transform(items.begin(), items.end(), sorted.begin(), [](const item& it) { return it.offset; });
  return sorted;
}

template <typename T>
std::vector<std::uint32_t> sort_increasing(const image2d<T>& f) {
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
    return va < vb || (va == vb && internal::raster_key(f, a) < internal::raster_key(f, b));
  }
};

/// Decreasing grey level, ties in reverse raster order.
template <typename T>
struct value_psite_greater_ {
  const image2d<T>& f;
  bool operator()(std::uint32_t a, std::uint32_t b) const {
    const T va = f.element(a), vb = f.element(b);
    return va > vb || (va == vb && internal::raster_key(f, a) > internal::raster_key(f, b));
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
    std::vector<std::uint32_t> sorted = internal::sort_increasing(f);
    std::reverse(sorted.begin(), sorted.end());
    return p_array<point2d>(std::move(sorted));
  }
}

}  // namespace data
}  // namespace mln
