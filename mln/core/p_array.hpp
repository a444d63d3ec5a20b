// Arrays of sites.
#pragma once

#include "big_vector.hpp"
#include "image2d.hpp"

#include <cstdint>
#include <vector>

namespace mln {

/// An ordered array of sites of one image, each held as its offset in that
/// image's buffer (`image2d::offset_of`, `image2d::point_at`).
template <typename P>
class p_array {
 public:
  p_array() = default;
  explicit p_array(internal::big_vector<std::uint32_t> offsets) : offsets_(std::move(offsets)) {}

  unsigned nsites() const { return static_cast<unsigned>(offsets_.size()); }
  /// Offset of the i-th site.
  std::uint32_t operator[](unsigned i) const { return offsets_[i]; }

  const internal::big_vector<std::uint32_t>& offsets() const { return offsets_; }

 private:
  internal::big_vector<std::uint32_t> offsets_;
};

namespace convert {
/// All sites of the image's domain in raster order (row by row).
template <typename T>
p_array<point2d> to_p_array(const image2d<T>& ima) {
  internal::big_vector<std::uint32_t> offsets;
  offsets.reserve(ima.nsites());
  ima.for_each_offset([&](unsigned o) { offsets.push_back(o); });
  return p_array<point2d>(std::move(offsets));
}
}  // namespace convert

}  // namespace mln
