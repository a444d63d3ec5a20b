// Standard deviation of the grey levels of a component.
#pragma once

#include "../mln/accu/base.hpp"
#include "../mln/accu/stat/variance.hpp"

#include <cmath>

namespace mln {
namespace morpho {
namespace attribute {

/// The population standard deviation of the grey levels taken, in single
/// precision. Where rounding makes the variance negative the result is NaN,
/// and a node with a NaN attribute passes no threshold.
template <typename I, typename S, typename R>
class deviation : public accu::internal::base<R, deviation<I, S, R>> {
 public:
  using argument = typename I::value;

  void init() { variance_.init(); }
  void take_as_init_(const argument& v) { variance_.take_as_init(v); }
  void take(const argument& v) { variance_.take(v); }
  void take(const deviation& other) { variance_.take(other.variance_); }

  /// 0 while empty.
  R to_result() const { return std::sqrt(variance_.to_result()); }
  bool is_valid() const { return variance_.is_valid(); }

 private:
  accu::stat::variance<argument, S, R> variance_;
};

}  // namespace attribute
}  // namespace morpho

namespace trait {
template <typename I, typename S, typename R>
struct accumulator_<morpho::attribute::deviation<I, S, R>> {
  using when_pix = accumulator::when_pix::use_v;
};
}  // namespace trait

}  // namespace mln
