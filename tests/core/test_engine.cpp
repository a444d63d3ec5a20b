// The engine on small images whose profiles are worked out by hand.
#include "engine/compute_qorvel.hpp"
#include "mex_error_stub.hpp"
#include "mln/morpho/attribute/card.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using test::make_image;

/// Runs the engine with the area attribute; returns the planes, each column-major.
template <typename T>
std::vector<T> area_profile(const mln::image2d<T>& ima, const mln::neighb2d& nbh, std::vector<std::uint32_t> lambdas,
                            const std::string& rule) {
  const std::size_t plane = ima.nsites();
  std::vector<T> out(plane * (2 * lambdas.size() + 1));
  T* cursor = out.data();
  _compute_qorvel(ima, cursor, test::area_of<T>(), nbh, lambdas, rule);
  EXPECT_EQ(cursor, out.data() + out.size());
  return out;
}

TEST(Engine, OneRowFiveOneFive) {
  const auto ima = make_image<std::uint8_t>(1, 3, {5, 1, 5});
  const std::vector<std::uint8_t> expected = {5, 5, 5, 5, 1, 5, 5, 1, 5, 5, 1, 5, 1, 1, 1};
  for (const char* rule : {"min", "max", "direct", "sub"})
    EXPECT_EQ(area_profile(ima, mln::c4(), {1, 2}, rule), expected) << rule;
}

TEST(Engine, DiagonalPairDependsOnConnectivity) {
  const auto ima = make_image<std::int16_t>(2, 2, {1, 0, 0, 1});
  // Column-major planes: the input is 1 0 0 1 in both orders.
  EXPECT_EQ(area_profile(ima, mln::c4(), {2}, "min"), (std::vector<std::int16_t>{1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(area_profile(ima, mln::c8(), {2}, "min"), (std::vector<std::int16_t>{1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}));
}

TEST(Engine, UnknownRuleRaisesBeforeAnyPlane) {
  const auto ima = make_image<std::uint8_t>(1, 3, {5, 1, 5});
  for (const char* rule : {"MIN", "min ", "subtractive", ""}) {
    std::vector<std::uint8_t> out(9, 42);
    std::uint8_t* cursor = out.data();
    try {
      _compute_qorvel(ima, cursor, test::area_of<std::uint8_t>(), mln::c4(),
                      std::vector<std::uint32_t>{1}, rule);
      ADD_FAILURE() << "no error for rule '" << rule << "'";
    } catch (const mex_error& e) {
      EXPECT_STREQ(e.what(), "The filtering rule must be one of the following strings: 'min', 'max', 'direct', 'sub'.\n");
    }
    EXPECT_EQ(cursor, out.data());
    EXPECT_EQ(out, std::vector<std::uint8_t>(9, 42));
  }
}

TEST(Engine, NoThresholdWritesOnlyTheInputWhateverTheRule) {
  const auto ima = make_image<std::uint8_t>(2, 2, {3, 7, 1, 9});
  EXPECT_EQ(area_profile(ima, mln::c4(), {}, "not a rule"), (std::vector<std::uint8_t>{3, 1, 7, 9}));
}

}  // namespace

namespace {

// Shifting MIN up to MAX overflows a signed 64-bit difference, and 0 to MAX an
// unsigned one going down; the results are in range and must be exact.
template <typename T>
void expect_extremes_through_sub() {
  const T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max(), mid = T(hi / 2);
  const auto ima = make_image<T>(1, 3, {lo, mid, hi});
  const std::vector<T> expected = {hi, hi, hi, lo, mid, hi, lo, lo, lo};
  EXPECT_EQ(area_profile(ima, mln::c4(), {3}, "sub"), expected);
}

TEST(Engine, SubtractiveRuleIsExactAtSixtyFourBitExtremes) {
  expect_extremes_through_sub<std::int64_t>();
  expect_extremes_through_sub<std::uint64_t>();
}

TEST(Engine, ThinImagesWritePlanesInOrder) {
  // One row: plane k is c consecutive elements, left to right; one column:
  // top to bottom. Threshold 2 flattens the single-site minimum and the
  // single-site maximum on the left, but not the pair of maxima on the right.
  const std::vector<std::uint16_t> values = {3, 0, 3, 3};
  const std::vector<std::uint16_t> expected = {3, 3, 3, 3, 3, 0, 3, 3, 0, 0, 3, 3};
  EXPECT_EQ(area_profile(make_image<std::uint16_t>(1, 4, values), mln::c8(), {2}, "direct"), expected);
  EXPECT_EQ(area_profile(make_image<std::uint16_t>(4, 1, values), mln::c8(), {2}, "direct"), expected);
}

}  // namespace
