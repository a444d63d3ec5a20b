// Two-dimensional images with a border, sharing their pixel data between copies.
#pragma once

#include "point.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mln {

namespace border {
/// Width of the border that every image gets around its domain.
inline constexpr unsigned thickness = 3;
}  // namespace border

/// An image on the box (0, 0) .. (nrows - 1, ncols - 1) of the square grid,
/// with `border` extra pixels on every side.
///
/// Pixels are stored column by column, the way MATLAB stores arrays, so that
/// converting an array and writing an output plane are straight copies. A site
/// is addressed by its offset in that bordered buffer; neighbours are then a
/// fixed offset away and the border keeps every neighbour of a domain site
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
        stride_(nrows + 2 * border),
        nelements_(static_cast<std::size_t>(stride_) * (ncols + 2 * border)),
        pixels_(new T[nelements_]) {
    assert(nrows >= 1 && ncols >= 1);
    assert(nrows - 1 + border <= 32767 && ncols - 1 + border <= 32767);
  }

  const box2d& domain() const { return domain_; }
  unsigned nrows() const { return domain_.len(0); }
  unsigned ncols() const { return domain_.len(1); }
  unsigned border() const { return border_; }
  unsigned nsites() const { return nrows() * ncols(); }

  /// Distance in the buffer between two horizontally adjacent pixels.
  unsigned stride() const { return stride_; }
  /// Size of the buffer, border included.
  std::size_t nelements() const { return nelements_; }

  /// Offset of a site in the buffer.
  unsigned offset_of(short row, short col) const {
    return static_cast<unsigned>((col + static_cast<int>(border_)) * stride_ + row + static_cast<int>(border_));
  }
  unsigned offset_of(const site& p) const { return offset_of(p.row, p.col); }
  /// The site at an offset of the buffer.
  site point_at(unsigned offset) const {
    return site(static_cast<short>(static_cast<int>(offset % stride_) - static_cast<int>(border_)),
                static_cast<short>(static_cast<int>(offset / stride_) - static_cast<int>(border_)));
  }
  /// Offset of the first site of column `col`; its rows follow contiguously.
  unsigned column_start(unsigned col) const { return offset_of(0, static_cast<short>(col)); }

  T& element(unsigned offset) { return pixels_[offset]; }
  const T& element(unsigned offset) const { return pixels_[offset]; }
  T& operator()(const site& p) { return pixels_[offset_of(p)]; }
  const T& operator()(const site& p) const { return pixels_[offset_of(p)]; }

  T* buffer() { return pixels_.get(); }
  const T* buffer() const { return pixels_.get(); }

  /// Calls f(offset) for every site of the domain, in raster order (row by
  /// row, each row from left to right).
  template <typename F>
  void for_each_offset_raster(F&& f) const {
    const unsigned rows = nrows(), cols = ncols();
    for (unsigned r = 0; r < rows; ++r) {
      unsigned o = offset_of(static_cast<short>(r), 0);
      for (unsigned c = 0; c < cols; ++c, o += stride_) f(o);
    }
  }

  /// Calls f(offset) for every site of the domain, column by column, in
  /// buffer order.
  template <typename F>
  void for_each_offset_by_column(F&& f) const {
    const unsigned rows = nrows(), cols = ncols();
    for (unsigned c = 0; c < cols; ++c) {
      const unsigned start = column_start(c);
      for (unsigned o = start; o < start + rows; ++o) f(o);
    }
  }

 private:
  box2d domain_;
  unsigned border_ = 0;
  unsigned stride_ = 0;
  std::size_t nelements_ = 0;
  std::shared_ptr<T[]> pixels_;
};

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
