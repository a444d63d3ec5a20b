// Second moments of a set of points of the plane, in single precision.
#pragma once

#include "../mln/accu/base.hpp"
#include "../mln/math/round_to_float.hpp"
#include "../mln/math/strict_float.hpp"

#include <cstdint>

namespace mln {
namespace accu {
namespace shape {

/// Normalised moment of inertia of the points taken about their centre:
/// (mu20 + mu02) / n^2, the first of Hu's invariants.
///
/// The sums are single precision and every operation rounds on its own, so
/// far from the origin the result depends on the position of the points and
/// on the order in which they were added, and can even be negative.
template <typename P>
class inertia2d : public internal::base<float, inertia2d<P>> {
  static_assert(P::dim == 2, "inertia2d takes points of the plane");

 public:
  void init() {
    count_ = 0;
    for (unsigned i = 0; i < P::dim; ++i) {
      sum_[i] = 0.0f;
      sum_of_squares_[i] = 0.0f;
    }
  }

  void take(const P& p) {
    ++count_;
    const auto v = p.to_vec();
    for (unsigned i = 0; i < P::dim; ++i) sum_[i] += v[i];
    for (unsigned i = 0; i < P::dim; ++i) sum_of_squares_[i] += v[i] * v[i];
  }

  void take(const inertia2d& other) {
    count_ += other.count_;
    for (unsigned i = 0; i < P::dim; ++i) sum_[i] += other.sum_[i];
    for (unsigned i = 0; i < P::dim; ++i) sum_of_squares_[i] += other.sum_of_squares_[i];
  }

  /// NaN while no point has been taken (0 / 0).
  float to_result() const {
    const float n = math::to_float(count_);
    float total = 0.0f;
    for (unsigned i = 0; i < P::dim; ++i) {
      const float square_of_sum = sum_[i] * sum_[i];
      const float spread = sum_of_squares_[i] - square_of_sum / n;
      total += spread;
    }
    // The normalisation alone runs in double, rounded once to float at the end.
    const double n_double = static_cast<double>(count_);
    return static_cast<float>(static_cast<double>(total) / (n_double * n_double));
  }

  /// There is no invalid state: an empty accumulator answers NaN.
  bool is_valid() const { return true; }

 private:
  std::uint32_t count_ = 0;
  float sum_[P::dim] = {};             // row, then column
  float sum_of_squares_[P::dim] = {};  // each square rounded to float first
};

}  // namespace shape
}  // namespace accu

namespace trait {
template <typename P>
struct accumulator_<accu::shape::inertia2d<P>> {
  using when_pix = accumulator::when_pix::use_p;
};
}  // namespace trait

}  // namespace mln
