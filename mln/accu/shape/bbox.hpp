// Bounding box of a set of sites.
#pragma once

#include <algorithm>

#include "../../core/point.hpp"
#include "../base.hpp"

namespace mln {
namespace accu {
namespace shape {

/// The smallest box that holds every site taken or merged. While nothing has
/// been taken the accumulator is invalid and its corners mean nothing: they
/// are those of the default box, or whatever they held before `init()`.
template <typename P>
class bbox : public internal::base<box<P>, bbox<P>> {
 public:
  /// Forgets the sites; the corners are left as they are.
  void init() { is_valid_ = false; }

  void take(const P& p) {
    if (!is_valid_) {
      b_ = box<P>(p, p);
      is_valid_ = true;
      return;
    }
    // A coordinate that lowers pmin cannot raise pmax: the box already held
    // a site at pmax, which is not below pmin. So both corners can be moved
    // without branching, which the tree's merges would mispredict.
    for (unsigned i = 0; i < P::dim; ++i) {
      b_.pmin[i] = std::min(b_.pmin[i], p[i]);
      b_.pmax[i] = std::max(b_.pmax[i], p[i]);
    }
  }

  void take(const bbox& other) {
    if (!other.is_valid_) return;
    if (!is_valid_) {
      *this = other;
      return;
    }
    for (unsigned i = 0; i < P::dim; ++i) {
      b_.pmin[i] = std::min(b_.pmin[i], other.b_.pmin[i]);
      b_.pmax[i] = std::max(b_.pmax[i], other.b_.pmax[i]);
    }
  }

  /// The box, whether or not it holds any site.
  box<P> to_result() const { return b_; }
  bool is_valid() const { return is_valid_; }

 private:
  bool is_valid_ = false;
  box<P> b_;
};

}  // namespace shape
}  // namespace accu

namespace trait {
template <typename P>
struct accumulator_<accu::shape::bbox<P>> {
  using when_pix = accumulator::when_pix::use_p;
};
}  // namespace trait

}  // namespace mln
