// Area of a component: its number of sites.
#pragma once

#include "../../accu/base.hpp"

#include <cstdint>

namespace mln {
namespace morpho {
namespace attribute {

template <typename I>
class card : public accu::internal::base<std::uint32_t, card<I>> {
 public:
  void init() { count_ = 0; }
  /// Counts one site.
  void take() { ++count_; }
  void take(const card& other) { count_ += other.count_; }
  std::uint32_t to_result() const { return count_; }
  bool is_valid() const { return true; }

 private:
  std::uint32_t count_ = 0;
};

}  // namespace attribute
}  // namespace morpho

namespace trait {
template <typename I>
struct accumulator_<morpho::attribute::card<I>> {
  using when_pix = accumulator::when_pix::use_none;
};
}  // namespace trait

}  // namespace mln
