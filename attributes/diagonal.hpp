// Length of the diagonal of a component's bounding box, in pixels.
#pragma once

#include "../mln/accu/base.hpp"
#include "../mln/accu/shape/bbox.hpp"
#include "../mln/math/strict_float.hpp"

#include <cmath>

namespace mln {
namespace morpho {
namespace attribute {

/// sqrt(h^2 + w^2), where h and w are the numbers of rows and of columns that
/// the bounding box of the sites spans. Grey levels play no part.
template <typename I>
class diagonal : public accu::internal::base<double, diagonal<I>> {
 public:
  using argument = typename I::site;

  void init() { bbox_.init(); }
  void take(const argument& p) { bbox_.take(p); }
  void take(const diagonal& other) { bbox_.take(other.bbox_); }

  /// Answers from the corners as they stand, also while nothing is held.
  double to_result() const {
    const box<argument> b = bbox_.to_result();
    // Sides are whole numbers up to 65536, so their squares and the sum are
    // exact in double and only the square root rounds.
    double sum = 0.0;
    for (unsigned i = 0; i < argument::dim; ++i) {
      const double side = static_cast<double>(static_cast<int>(b.pmax[i]) - static_cast<int>(b.pmin[i])) + 1.0;
      sum += side * side;
    }
    return std::sqrt(sum);
  }

  bool is_valid() const { return bbox_.is_valid(); }

 private:
  accu::shape::bbox<argument> bbox_;
};

}  // namespace attribute
}  // namespace morpho

namespace trait {
template <typename I>
struct accumulator_<morpho::attribute::diagonal<I>> {
  using when_pix = accumulator::when_pix::use_p;
};
}  // namespace trait

}  // namespace mln
