// Writing one image as one plane of the output array.
#pragma once

#include "../mln/core/image2d.hpp"

#include <algorithm>
#include <cstddef>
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
  const std::uint32_t rows = ima.domain().len(0), cols = ima.domain().len(1), stride = ima.stride();
  E* const plane = cursor;
  // Tile by tile, down the columns within a tile: the writes are sequential
  // and the rows read stay in cache from one column to the next.
  constexpr std::uint32_t tile = 32;
  for (std::uint32_t j0 = 0; j0 < cols; j0 += tile)
    for (std::uint32_t i0 = 0; i0 < rows; i0 += tile) {
      const std::uint32_t j1 = std::min(cols, j0 + tile), height = std::min(rows - i0, tile);
      for (std::uint32_t j = j0; j < j1; ++j) {
        E* column = plane + i0 + std::size_t(rows) * j;
        std::uint32_t o = ima.offset_of(static_cast<short>(i0), static_cast<short>(j));
        for (std::uint32_t i = 0; i < height; ++i, o += stride) column[i] = static_cast<E>(ima.element(o));
      }
    }
}
