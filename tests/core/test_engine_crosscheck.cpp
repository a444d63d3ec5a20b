// The engine against the brute-force reference: whole output buffers compared
// element for element, on many small random images of every pixel type, both
// connectivities, every rule and every attribute. Thresholds sit on the
// reference's own attribute values and just beside them, so that an attribute
// one unit or one ulp off flips a plane.
#include "tests/reference/brute_force.hpp"

#include "attributes/deviation.hpp"
#include "attributes/diagonal.hpp"
#include "attributes/inertia.hpp"
#include "engine/compute_qorvel.hpp"
#include "mln/core/image2d.hpp"
#include "mln/core/neighb.hpp"
#include "mln/morpho/attribute/card.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using reference::connectivity;
using reference::tree_kind;

using test::area_of;
using test::deviation_of;
using test::diagonal_of;
using test::inertia_of;

const std::vector<std::string> rule_names = {"min", "max", "direct", "sub"};

const mln::neighb2d& engine_neighbourhood(connectivity conn) {
  return conn == connectivity::c4 ? mln::c4() : mln::c8();
}

// ---------------------------------------------------------------------------
// Failure reports: enough to replay the case by hand.

template <typename T>
auto printable(T v) {
  if constexpr (std::is_floating_point_v<T>)
    return v;
  else
    return +v;  // 8-bit values as numbers, not characters
}

template <typename T, typename V>
std::string describe(const reference::image<T>& f, connectivity conn, const std::string& rule,
                     const std::vector<V>& thresholds) {
  std::ostringstream s;
  s << std::setprecision(std::numeric_limits<double>::max_digits10);
  s << f.rows << "x" << f.cols << " image (row-major):";
  for (std::size_t p = 0; p < f.size(); ++p) s << (p % f.cols == 0 ? "\n  " : " ") << printable(f[p]);
  s << "\nconnectivity " << (conn == connectivity::c4 ? 4 : 8) << ", rule " << rule << ", thresholds:";
  for (V v : thresholds) s << " " << printable(v);
  return s.str();
}

/// Where two output buffers first differ: plane (with its tree and
/// threshold), row and column.
template <typename T, typename V>
std::string first_difference(const reference::image<T>& f, const std::vector<V>& thresholds,
                             const std::vector<T>& expected, const std::vector<T>& actual) {
  const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin());
  if (mismatch.first == expected.end()) return {};
  const std::size_t k = static_cast<std::size_t>(mismatch.first - expected.begin());
  const std::size_t plane = k / f.size(), within = k % f.size(), n = thresholds.size();
  std::ostringstream s;
  s << std::setprecision(std::numeric_limits<double>::max_digits10) << "plane " << plane;
  if (plane < n)
    s << " (min-tree, threshold " << printable(thresholds[n - 1 - plane]) << ")";
  else if (plane > n)
    s << " (max-tree, threshold " << printable(thresholds[plane - n - 1]) << ")";
  else
    s << " (the input)";
  s << ", row " << within % f.rows << ", column " << within / f.rows << ": expected "
    << printable(*mismatch.first) << ", engine wrote " << printable(*mismatch.second);
  return s.str();
}

// ---------------------------------------------------------------------------
// The comparison

/// Runs the engine on f and compares its whole output with the reference's,
/// and the cursor's advance with the buffer's size. The buffer starts with
/// every element different from the expected one, so a missed write shows.
template <typename T, typename A, typename V>
void expect_engine_matches_reference(const reference::image<T>& f, const A& prototype, connectivity conn,
                                     const std::vector<V>& thresholds, const std::string& rule) {
  const std::vector<T> expected =
      reference::profile(f, prototype, conn, thresholds, reference::rule_named(rule));
  std::vector<T> actual(expected.size());
  std::transform(expected.begin(), expected.end(), actual.begin(), [](T v) { return static_cast<T>(~v); });

  T* cursor = actual.data();
  _compute_qorvel(test::make_image(f.rows, f.cols, f.values), cursor, prototype, engine_neighbourhood(conn),
                  thresholds, rule);

  EXPECT_EQ(cursor - actual.data(), static_cast<std::ptrdiff_t>(expected.size()))
      << describe(f, conn, rule, thresholds);
  EXPECT_TRUE(expected == actual) << first_difference(f, thresholds, expected, actual) << "\n"
                                  << describe(f, conn, rule, thresholds);
}

/// Thresholds on and beside every attribute value of both trees, plus some
/// that every node reaches or none does.
template <typename T, typename A>
std::vector<typename A::result> thresholds_for(const reference::image<T>& f, const A& prototype,
                                               connectivity conn) {
  using V = typename A::result;
  std::vector<V> values;
  for (tree_kind kind : {tree_kind::min_tree, tree_kind::max_tree}) {
    const auto attribute = reference::attribute_image(f, reference::component_tree(f, kind, conn), prototype);
    values.insert(values.end(), attribute.begin(), attribute.end());
  }
  std::vector<V> thresholds;
  if constexpr (std::is_floating_point_v<V>) {
    constexpr V inf = std::numeric_limits<V>::infinity();
    for (V v : values) thresholds.insert(thresholds.end(), {v, std::nextafter(v, inf), std::nextafter(v, -inf)});
    thresholds.insert(thresholds.end(), {V(0), inf, -inf});
  } else {
    for (V v : values) thresholds.insert(thresholds.end(), {v, V(v + 1), V(v - 1)});
    thresholds.insert(thresholds.end(), {V(0), V(f.size() + 1), std::numeric_limits<V>::max()});
  }
  // Keep each value once. NaN has no place in the sort order: it is set aside
  // and put back once.
  if constexpr (std::is_floating_point_v<V>)
    thresholds.erase(std::remove_if(thresholds.begin(), thresholds.end(), [](V v) { return std::isnan(v); }),
                     thresholds.end());
  std::sort(thresholds.begin(), thresholds.end());
  thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
  if constexpr (std::is_floating_point_v<V>) thresholds.push_back(std::numeric_limits<V>::quiet_NaN());
  return thresholds;
}

// ---------------------------------------------------------------------------
// Random images

enum class value_style { plateaus, extremes, near_top };

/// Values from a small range, so that plateaus and equal neighbours abound,
/// or from the ends of T's range, where sums of differences overflow.
template <typename T>
T random_value(std::mt19937& rng, value_style style, unsigned spread) {
  constexpr T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  switch (style) {
    case value_style::plateaus:
      return static_cast<T>(rng() % spread);
    case value_style::near_top:
      return static_cast<T>(hi - static_cast<T>(rng() % spread));
    case value_style::extremes:
      break;
  }
  const T ends[] = {lo, static_cast<T>(lo + 1), T(1), static_cast<T>(hi - 1), hi};
  return ends[rng() % 5];
}

template <typename T>
reference::image<T> random_image(std::mt19937& rng, unsigned rows, unsigned cols, value_style style) {
  const unsigned spread = 2 + rng() % 4;
  reference::image<T> f{rows, cols, {}};
  for (unsigned k = 0; k < rows * cols; ++k) f.values.push_back(random_value<T>(rng, style, spread));
  return f;
}

/// Image shapes: random ones up to 9 x 9, and single rows, single columns and
/// a single pixel.
std::vector<std::pair<unsigned, unsigned>> random_shapes(std::mt19937& rng) {
  std::vector<std::pair<unsigned, unsigned>> shapes = {{1, 1}, {1, 7}, {8, 1}, {1, 2}, {3, 1}};
  for (int k = 0; k < 10; ++k) shapes.emplace_back(1 + rng() % 9, 1 + rng() % 9);
  return shapes;
}

/// The engine against the reference on random images of T, both
/// connectivities and every rule.
template <typename T, typename A>
void check_random_images(const A& prototype, unsigned seed) {
  std::mt19937 rng(seed);
  for (value_style style : {value_style::plateaus, value_style::extremes, value_style::near_top})
    for (const auto& [rows, cols] : random_shapes(rng)) {
      const reference::image<T> f = random_image<T>(rng, rows, cols, style);
      for (connectivity conn : {connectivity::c4, connectivity::c8}) {
        const auto thresholds = thresholds_for(f, prototype, conn);
        for (const std::string& rule : rule_names) expect_engine_matches_reference(f, prototype, conn, thresholds, rule);
      }
    }
}

template <typename T>
class EngineCrossCheck : public ::testing::Test {};

TYPED_TEST_SUITE(EngineCrossCheck, test::pixel_types);

TYPED_TEST(EngineCrossCheck, Area) { check_random_images<TypeParam>(area_of<TypeParam>(), 1); }
TYPED_TEST(EngineCrossCheck, Diagonal) { check_random_images<TypeParam>(diagonal_of<TypeParam>(), 2); }
TYPED_TEST(EngineCrossCheck, Inertia) { check_random_images<TypeParam>(inertia_of<TypeParam>(), 3); }
TYPED_TEST(EngineCrossCheck, Deviation) { check_random_images<TypeParam>(deviation_of<TypeParam>(), 4); }

// ---------------------------------------------------------------------------
// Fixtures where the rules part ways

/// Attributes that need not grow towards the root let a failing node sit
/// above a passing one, and there the four rules disagree. The fixtures were
/// found with the reference: at their threshold each gives four different
/// planes in one tree.
struct diverging_case {
  reference::image<std::uint8_t> f;
  tree_kind kind;
  float threshold;
};

template <typename A>
void expect_four_planes_and_engine_agrees(const diverging_case& c, const A& prototype) {
  const auto t = reference::component_tree(c.f, c.kind, connectivity::c4);
  const auto attribute = reference::attribute_image(c.f, t, prototype);
  std::vector<std::vector<std::uint8_t>> planes;
  for (const std::string& rule : rule_names) {
    planes.push_back(reference::filter(c.f, t, attribute, c.threshold, reference::rule_named(rule)));
    expect_engine_matches_reference(c.f, prototype, connectivity::c4, std::vector<float>{c.threshold}, rule);
  }
  std::sort(planes.begin(), planes.end());
  EXPECT_EQ(std::unique(planes.begin(), planes.end()), planes.end()) << "two rules gave the same plane";
}

TEST(EngineCrossCheckRules, FourRulesGiveFourPlanesAndEngineFollows) {
  {
    SCOPED_TRACE("inertia");
    expect_four_planes_and_engine_agrees({{3, 3, {0, 3, 3, 0, 3, 4, 1, 4, 4}}, tree_kind::min_tree, 0.2f},
                                         inertia_of<std::uint8_t>());
  }
  {
    SCOPED_TRACE("deviation");
    expect_four_planes_and_engine_agrees({{3, 4, {3, 2, 1, 1, 3, 1, 1, 0, 2, 1, 2, 4}}, tree_kind::max_tree, 1.0f},
                                         deviation_of<std::uint8_t>());
  }
}

// ---------------------------------------------------------------------------
// Order of the float sums

/// A 100 x 100 image of large blocks of four grey levels with some scattered
/// pixels: components of thousands of sites make the coordinate square sums
/// pass 2^24, and plateaus of hundreds of extreme grey levels do the same to
/// the sums of squared grey levels, so that the rounding of the attributes
/// depends on which site represents a node and in which order the sites are
/// merged.
template <typename T>
reference::image<T> blocky_image() {
  constexpr int levels[] = {0, 60, 200, 255};
  constexpr int offset = std::is_same_v<T, std::int8_t> ? -128 : 0;
  std::mt19937 rng(11);
  std::vector<int> block_level(100);
  for (int& level : block_level) level = levels[rng() % 4];
  reference::image<T> f{100, 100, {}};
  for (unsigned r = 0; r < 100; ++r)
    for (unsigned c = 0; c < 100; ++c) {
      const int level = rng() % 16 == 0 ? levels[rng() % 4] : block_level[(r / 10) * 10 + c / 10];
      f.values.push_back(static_cast<T>(level + offset));
    }
  return f;
}

/// The attributes of the largest nodes of both trees and their neighbouring
/// floats: where the sums are inexact, these are the thresholds that a
/// different order of additions would flip.
template <typename T, typename A>
std::vector<float> thresholds_at_largest_nodes(const reference::image<T>& f, const A& prototype, connectivity conn) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  std::vector<float> thresholds;
  for (tree_kind kind : {tree_kind::min_tree, tree_kind::max_tree}) {
    const auto t = reference::component_tree(f, kind, conn);
    const auto areas = reference::attribute_image(f, t, area_of<T>());
    const auto attribute = reference::attribute_image(f, t, prototype);
    std::vector<std::size_t> nodes;
    for (std::size_t p = 0; p < f.size(); ++p)
      if (reference::node_of(f, t, p) == p) nodes.push_back(p);
    std::sort(nodes.begin(), nodes.end(), [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
    nodes.resize(std::min<std::size_t>(nodes.size(), 15));
    for (std::size_t node : nodes) {
      const float v = attribute[node];
      thresholds.insert(thresholds.end(), {v, std::nextafter(v, inf), std::nextafter(v, -inf)});
    }
  }
  return thresholds;
}

template <typename T>
class EngineCrossCheckOrder : public ::testing::Test {};
TYPED_TEST_SUITE(EngineCrossCheckOrder, test::pixel_types);

TYPED_TEST(EngineCrossCheckOrder, InexactSumsOnLargeComponents) {
  const reference::image<TypeParam> f = blocky_image<TypeParam>();
  for (connectivity conn : {connectivity::c4, connectivity::c8}) {
    {
      SCOPED_TRACE("inertia");
      expect_engine_matches_reference(f, inertia_of<TypeParam>(), conn,
                                      thresholds_at_largest_nodes(f, inertia_of<TypeParam>(), conn), "sub");
    }
    {
      SCOPED_TRACE("deviation");
      expect_engine_matches_reference(f, deviation_of<TypeParam>(), conn,
                                      thresholds_at_largest_nodes(f, deviation_of<TypeParam>(), conn), "sub");
    }
  }
}

}  // namespace
