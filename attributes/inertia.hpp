// Normalised moment of inertia of a component's sites.
#pragma once

#include "../mln/accu/base.hpp"
#include "inertia2d.hpp"

namespace mln {
namespace morpho {
namespace attribute {

/// The moment of inertia of the sites of a component about their centre,
/// divided by the square of their number (see accu::shape::inertia2d).
/// Grey levels play no part.
template <typename I>
class inertia : public accu::internal::base<float, inertia<I>> {
 public:
  using argument = typename I::site;

  void init() { moments_.init(); }
  void take(const argument& p) { moments_.take(p); }
  void take(const inertia& other) { moments_.take(other.moments_); }

  /// t is a site or anything that converts to one, such as a site iterator.
  template <typename T>
  void take_as_init_(const T& t) {
    const argument& p = t;
    moments_.take_as_init(p);
  }

  float to_result() const { return moments_.to_result(); }
  bool is_valid() const { return moments_.is_valid(); }

 private:
  accu::shape::inertia2d<argument> moments_;
};

}  // namespace attribute
}  // namespace morpho

namespace trait {
template <typename I>
struct accumulator_<morpho::attribute::inertia<I>> {
  using when_pix = accumulator::when_pix::use_p;
};
}  // namespace trait

}  // namespace mln
