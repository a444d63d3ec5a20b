// Sites of the square grid: points, offsets between points and boxes.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace mln {

namespace grid {
/// The two-dimensional square grid; sites are (row, column).
struct square {};
}  // namespace grid

/// A site: row first, then column.
template <typename G, typename C>
struct point {
  static_assert(std::is_same_v<G, grid::square>, "only the square grid is provided");
  using coord = C;
  static constexpr unsigned dim = 2;

  C row = 0;
  C col = 0;

  constexpr point() = default;
  constexpr point(C r, C c) : row(r), col(c) {}

  constexpr C operator[](unsigned i) const { return i == 0 ? row : col; }
  constexpr C& operator[](unsigned i) { return i == 0 ? row : col; }

  /// The coordinates in single precision; exact for 16-bit coordinates.
  constexpr std::array<float, 2> to_vec() const {
    return {static_cast<float>(row), static_cast<float>(col)};
  }

  static constexpr point plus_infty() {
    return {std::numeric_limits<C>::max(), std::numeric_limits<C>::max()};
  }
  static constexpr point minus_infty() {
    return {std::numeric_limits<C>::min(), std::numeric_limits<C>::min()};
  }

  friend constexpr bool operator==(const point& a, const point& b) {
    return a.row == b.row && a.col == b.col;
  }
  friend constexpr bool operator!=(const point& a, const point& b) { return !(a == b); }
};

/// The site type of every image of the system.
using point2d = point<grid::square, short>;

/// An offset between two sites.
template <typename G, typename C>
struct dpoint {
  C row = 0;
  C col = 0;
};

using dpoint2d = dpoint<grid::square, short>;

/// A box of sites, both corners included. The default box is empty: its
/// corners are the two infinities of the site type.
template <typename P>
struct box {
  P pmin = P::plus_infty();
  P pmax = P::minus_infty();

  constexpr box() = default;
  constexpr box(const P& lo, const P& hi) : pmin(lo), pmax(hi) {}

  /// Number of sites along axis i (0: rows, 1: columns).
  constexpr unsigned len(unsigned i) const {
    return static_cast<unsigned>(static_cast<int>(pmax[i]) - static_cast<int>(pmin[i]) + 1);
  }
};

using box2d = box<point2d>;

}  // namespace mln
