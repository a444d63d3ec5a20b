// Population variance of integer grey levels, from single-precision sums.
#pragma once

#include "../../math/round_to_float.hpp"
#include "../../math/strict_float.hpp"
#include "../base.hpp"

#include <cstdint>
#include <type_traits>

namespace mln {
namespace accu {
namespace stat {

/// Variance of the values of type T taken: the mean of the squares minus the
/// square of the mean, with the number of values as divisor. The sums have
/// type S and the result type R.
///
/// Every value and every square enters its sum rounded once to S from its
/// exact value, so the state depends only on the values, never on the width
/// of T or on how a platform converts wide integers.
template <typename T, typename S, typename R>
class variance : public internal::base<R, variance<T, S, R>> {
  static_assert(std::is_integral_v<T>, "variance takes integer values");
  static_assert(std::is_same_v<S, float> && std::is_same_v<R, float>,
                "variance is provided with single-precision sums and result only");

 public:
  void init() {
    count_ = 0;
    sum_ = 0;
    sum_of_squares_ = 0;
  }

  /// Holds v alone, whatever was held before.
  void take_as_init_(const T& v) {
    count_ = 1;
    sum_ = math::to_float(v);
    sum_of_squares_ = math::square_to_float(v);
  }

  void take(const T& v) {
    if (count_ == 0) {
      take_as_init_(v);
      return;
    }
    ++count_;
    sum_ += math::to_float(v);
    sum_of_squares_ += math::square_to_float(v);
  }

  void take(const variance& other) {
    count_ += other.count_;
    sum_ += other.sum_;
    sum_of_squares_ += other.sum_of_squares_;
  }

  /// 0 when empty. Rounding can make it negative where the values are equal
  /// or nearly so, and +infinity or NaN beyond the range of S.
  R to_result() const {
    if (count_ == 0) return R(0);
    const S n = math::to_float(count_);
    const S mean = sum_ / n;
    const S mean_of_squares = sum_of_squares_ / n;
    const S square_of_mean = mean * mean;
    return mean_of_squares - square_of_mean;
  }

  bool is_valid() const { return count_ != 0; }

 private:
  std::uint32_t count_ = 0;
  S sum_ = 0;
  S sum_of_squares_ = 0;
};

}  // namespace stat
}  // namespace accu

namespace trait {
template <typename T, typename S, typename R>
struct accumulator_<accu::stat::variance<T, S, R>> {
  using when_pix = accumulator::when_pix::use_v;
};
}  // namespace trait

}  // namespace mln
