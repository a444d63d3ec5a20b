// Writing one image as one plane of the output array.
#pragma once

#include <cstdint>

/// Writes every site of ima at the cursor in MATLAB's column-major order: the
/// site at row i, column j goes to cursor[i + rows * j]. The border never
/// reaches the output, and the cursor itself does not move.
///
/// ima is an image2d or a tree's propagated image: anything with a domain
/// whose columns start at `column_start(j)` in its buffer, rows following.
template <typename I, typename E>
void mln_image2mxPtr(const I& ima, E*& cursor) {
  const std::uint32_t rows = ima.domain().len(0), cols = ima.domain().len(1);
  E* column = cursor;
  for (std::uint32_t j = 0; j < cols; ++j, column += rows) {
    const std::uint32_t start = ima.column_start(j);
    for (std::uint32_t i = 0; i < rows; ++i) column[i] = static_cast<E>(ima.element(start + i));
  }
}
