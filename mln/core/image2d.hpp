// Two-dimensional images with a border, sharing their pixel data between copies.
#pragma once

#include "big_vector.hpp"
#include "point.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mln {

namespace internal {

/// Division of offsets by a fixed divisor, as a multiplication and a shift
/// (Granlund and Montgomery 1994): the attribute computation turns an offset
/// into a site for every site of the image, and a hardware division per site
/// would cost more than the rest of that work. Exact for every dividend below
/// 2^31 and every divisor from 1 to 2^16.
class divider {
 public:
  divider() = default;
  explicit divider(std::uint32_t d) {
    assert(d >= 1 && d <= (1u << 16));
    unsigned log2_ceil = 0;
    while ((std::uint64_t{1} << log2_ceil) < d) ++log2_ceil;
    shift_ = 31 + log2_ceil;
    magic_ = ((std::uint64_t{1} << shift_) + d - 1) / d;
  }
  std::uint32_t operator()(std::uint32_t n) const {
    assert(n < (1u << 31));
    return static_cast<std::uint32_t>((n * magic_) >> shift_);
  }

 private:
  std::uint64_t magic_ = 0;
  unsigned shift_ = 0;
};

}  // namespace internal

namespace border {
/// Width of the border that every image gets around its domain.
inline constexpr unsigned thickness = 3;
}  // namespace border

/// An image on the box (0, 0) .. (nrows - 1, ncols - 1) of the square grid,
/// with `border` extra pixels on every side.
///
/// Pixels are stored row by row. A site is addressed by its offset in that
/// bordered buffer: raster order is increasing offset order, neighbours are a
/// fixed offset away, and the border keeps every neighbour of a domain site
/// inside the buffer. Copies of an image share its pixels; `duplicate` makes
/// an independent copy.
template <typename T>
class image2d {
 public:
  using value = T;
  using site = point2d;

  image2d() = default;

  /// Builds an image without initial pixel values.
  image2d(unsigned nrows, unsigned ncols, unsigned border = border::thickness)
      : domain_(site(0, 0), site(static_cast<short>(nrows - 1), static_cast<short>(ncols - 1))),
        border_(border),
        stride_(ncols + 2 * border),
        nelements_(static_cast<std::size_t>(stride_) * (nrows + 2 * border)),
        row_of_(stride_),
        pixels_(internal::big_allocator<T>().allocate(nelements_), release{nelements_}) {
    assert(nrows >= 1 && ncols >= 1);
    assert(nrows - 1 + border <= 32767 && ncols - 1 + border <= 32767);
  }

  const box2d& domain() const { return domain_; }
  unsigned nrows() const { return domain_.len(0); }
  unsigned ncols() const { return domain_.len(1); }
  unsigned border() const { return border_; }
  unsigned nsites() const { return nrows() * ncols(); }

  /// Distance in the buffer between two vertically adjacent pixels.
  unsigned stride() const { return stride_; }
  /// Size of the buffer, border included.
  std::size_t nelements() const { return nelements_; }

  /// Offset of a site in the buffer.
  unsigned offset_of(short row, short col) const {
    return static_cast<unsigned>((row + static_cast<int>(border_)) * static_cast<int>(stride_) + col +
                                 static_cast<int>(border_));
  }
  unsigned offset_of(const site& p) const { return offset_of(p.row, p.col); }
  /// The site at an offset of the buffer.
  site point_at(unsigned offset) const {
    const unsigned row = row_of_(offset);
    return site(static_cast<short>(static_cast<int>(row) - static_cast<int>(border_)),
                static_cast<short>(static_cast<int>(offset - row * stride_) - static_cast<int>(border_)));
  }

  T& element(unsigned offset) { return pixels_[offset]; }
  const T& element(unsigned offset) const { return pixels_[offset]; }
  T& operator()(const site& p) { return pixels_[offset_of(p)]; }
  const T& operator()(const site& p) const { return pixels_[offset_of(p)]; }

  T* buffer() { return pixels_.get(); }
  const T* buffer() const { return pixels_.get(); }

  /// Calls f(first, last) with the offsets of every row of the domain: its
  /// sites are first .. last - 1.
  template <typename F>
  void for_each_row(F&& f) const {
    const unsigned rows = nrows(), cols = ncols();
    for (unsigned r = 0; r < rows; ++r) {
      const unsigned start = offset_of(static_cast<short>(r), 0);
      f(start, start + cols);
    }
  }

  /// Calls f(offset) for every site of the domain in raster order (row by
  /// row, each row from left to right), which is buffer order.
  template <typename F>
  void for_each_offset(F&& f) const {
    for_each_row([&f](unsigned first, unsigned last) {
      for (unsigned o = first; o < last; ++o) f(o);
    });
  }

 private:
  struct release {
    std::size_t n;
    void operator()(T* p) const { internal::big_allocator<T>().deallocate(p, n); }
  };

  box2d domain_;
  unsigned border_ = 0;
  unsigned stride_ = 0;
  std::size_t nelements_ = 0;
  internal::divider row_of_;
  std::shared_ptr<T[]> pixels_;
};

/// Calls f(row, col) for every site of a rows x cols domain, tile by tile and
/// down the columns within a tile. Copying between a row-major image and a
/// column-major array in this order reads and writes both a cache line at a
/// time, where a plain double loop would miss the cache on every element of
/// one side.
template <typename F>
void for_each_site_by_tiles(unsigned rows, unsigned cols, F&& f) {
  constexpr unsigned tile = 32;
  for (unsigned c0 = 0; c0 < cols; c0 += tile)
    for (unsigned r0 = 0; r0 < rows; r0 += tile) {
      const unsigned c1 = std::min(cols, c0 + tile), r1 = std::min(rows, r0 + tile);
      for (unsigned c = c0; c < c1; ++c)
        for (unsigned r = r0; r < r1; ++r) f(r, c);
    }
}

namespace opt {
/// The pixel at (row, col); no bounds test.
template <typename T>
T& at(image2d<T>& ima, short row, short col) {
  return ima.element(ima.offset_of(row, col));
}
template <typename T>
const T& at(const image2d<T>& ima, short row, short col) {
  return ima.element(ima.offset_of(row, col));
}
}  // namespace opt

/// A deep copy: same domain and border, pixels of its own.
template <typename T>
image2d<T> duplicate(const image2d<T>& ima) {
  image2d<T> copy(ima.nrows(), ima.ncols(), ima.border());
  std::copy(ima.buffer(), ima.buffer() + ima.nelements(), copy.buffer());
  return copy;
}

}  // namespace mln
