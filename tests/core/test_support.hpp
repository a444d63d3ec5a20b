// What the core tests share: the eight pixel types, the four accumulators
// over images of each, and images written out inline.
#pragma once

#include "attributes/deviation.hpp"
#include "attributes/diagonal.hpp"
#include "attributes/inertia.hpp"
#include "mln/core/image2d.hpp"
#include "mln/morpho/attribute/card.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace test {

/// Every pixel type of the plug-in, for typed test suites.
using pixel_types = ::testing::Types<std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t,
                                     std::uint32_t, std::int64_t, std::uint64_t>;

template <typename T>
using area_of = mln::morpho::attribute::card<mln::image2d<T>>;
template <typename T>
using diagonal_of = mln::morpho::attribute::diagonal<mln::image2d<T>>;
template <typename T>
using inertia_of = mln::morpho::attribute::inertia<mln::image2d<T>>;
template <typename T>
using deviation_of = mln::morpho::attribute::deviation<mln::image2d<T>, float, float>;

/// A rows x cols image of the values given row by row.
template <typename T>
mln::image2d<T> make_image(unsigned rows, unsigned cols, const std::vector<T>& row_major) {
  mln::image2d<T> ima(rows, cols);
  for (unsigned r = 0; r < rows; ++r)
    for (unsigned c = 0; c < cols; ++c)
      mln::opt::at(ima, static_cast<short>(r), static_cast<short>(c)) = row_major[std::size_t{r} * cols + c];
  return ima;
}

}  // namespace test
