// Writing one image as one plane of the output array.
#pragma once

#include "../mln/core/image2d.hpp"

#include <cstdint>

/// Writes every site of ima at the cursor in MATLAB's column-major order: the
/// site at row i, column j goes to cursor[i + rows * j]. The border never
/// reaches the output, and the cursor itself does not move.
///
/// ima is an image2d or a tree's propagated image: anything with a domain,
/// offsets of its sites and an element at each offset.
template <typename I, typename E>
void mln_image2mxPtr(const I& image, E*& cursor) {
  // A local copy that the stores cannot alias: byte-wide stores may alias
  // anything reachable through a reference and would force reloads.
  const I ima = image;
  const std::uint32_t rows = ima.domain().len(0), cols = ima.domain().len(1);
  E* const plane = cursor;
  mln::for_each_site_by_tiles(rows, cols, [&](std::uint32_t i, std::uint32_t j) {
    plane[i + rows * j] = static_cast<E>(ima.element(ima.offset_of(static_cast<short>(i), static_cast<short>(j))));
  });
}
