// Neighbourhoods of the square grid: the 4- and the 8-neighbourhood.
#pragma once

#include "point.hpp"

#include <vector>

namespace mln {

/// A set of offsets between sites.
template <typename D>
class window {
 public:
  window() = default;
  window(std::initializer_list<D> dps) : dps_(dps) {}
  const std::vector<D>& dpoints() const { return dps_; }
  unsigned size() const { return static_cast<unsigned>(dps_.size()); }

 private:
  std::vector<D> dps_;
};

/// A neighbourhood: a symmetric window without the centre.
template <typename W>
class neighb {
 public:
  explicit neighb(W win) : win_(std::move(win)) {}
  const W& win() const { return win_; }

 private:
  W win_;
};

using neighb2d = neighb<window<dpoint2d>>;

/// The 4-neighbourhood; built on first use and kept until unload.
inline const neighb2d& c4() {
  static const neighb2d nbh(window<dpoint2d>{{-1, 0}, {0, -1}, {0, 1}, {1, 0}});
  return nbh;
}

/// The 8-neighbourhood; built on first use and kept until unload.
inline const neighb2d& c8() {
  static const neighb2d nbh(window<dpoint2d>{
      {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}});
  return nbh;
}

}  // namespace mln
