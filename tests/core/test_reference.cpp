// Sanity checks of the brute-force reference on examples worked by hand, so
// that the cross-check against the engine stands on something known.
#include "tests/reference/brute_force.hpp"

#include "attributes/inertia.hpp"
#include "mln/core/image2d.hpp"
#include "mln/morpho/attribute/card.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using reference::connectivity;
using reference::rule;
using reference::tree_kind;

using test::area_of;

const std::vector<rule> all_rules = {rule::min, rule::max, rule::direct, rule::sub};

// Ties at the root level: 8-bit images keep raster order in both sorts, wider
// ones reverse it in the decreasing sort, which moves the min-tree's root.
TEST(Reference, RepresentativeIsFirstLevelSiteInSiteOrder) {
  const reference::image<std::uint8_t> narrow{1, 3, {5, 1, 5}};
  const reference::image<std::uint16_t> wide{1, 3, {5, 1, 5}};
  using parents = std::vector<std::size_t>;

  EXPECT_EQ(reference::component_tree(narrow, tree_kind::min_tree, connectivity::c4).parent, (parents{0, 0, 0}));
  EXPECT_EQ(reference::component_tree(wide, tree_kind::min_tree, connectivity::c4).parent, (parents{2, 2, 2}));
  EXPECT_EQ(reference::component_tree(narrow, tree_kind::max_tree, connectivity::c4).parent, (parents{1, 1, 1}));
  EXPECT_EQ(reference::component_tree(wide, tree_kind::max_tree, connectivity::c4).parent, (parents{1, 1, 1}));
}

TEST(Reference, AreaOfEveryNode) {
  const reference::image<std::int8_t> f{1, 3, {5, 1, 5}};
  const auto min_tree = reference::component_tree(f, tree_kind::min_tree, connectivity::c4);
  const auto max_tree = reference::component_tree(f, tree_kind::max_tree, connectivity::c4);
  EXPECT_EQ(reference::attribute_image(f, min_tree, area_of<std::int8_t>()), (std::vector<std::uint32_t>{3, 1, 3}));
  EXPECT_EQ(reference::attribute_image(f, max_tree, area_of<std::int8_t>()), (std::vector<std::uint32_t>{1, 3, 1}));
}

TEST(Reference, ProfileOfOneRowUnderEveryRule) {
  const reference::image<std::uint8_t> f{1, 3, {5, 1, 5}};
  const std::vector<std::uint8_t> expected = {5, 5, 5, 5, 1, 5, 5, 1, 5, 5, 1, 5, 1, 1, 1};
  for (rule r : all_rules)
    EXPECT_EQ(reference::profile(f, area_of<std::uint8_t>(), connectivity::c4, std::vector<std::uint32_t>{1, 2}, r),
              expected);
}

// Column-major planes of the 2 x 2 image 1 0 / 0 1: the diagonal sites touch
// only through a corner.
TEST(Reference, DiagonalPairJoinsOnlyUnderEightConnectivity) {
  const reference::image<std::int16_t> f{2, 2, {1, 0, 0, 1}};
  const std::vector<std::uint32_t> threshold = {2};
  const std::vector<std::int16_t> c4 = {1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  const std::vector<std::int16_t> c8 = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
  for (rule r : all_rules) {
    EXPECT_EQ(reference::profile(f, area_of<std::int16_t>(), connectivity::c4, threshold, r), c4);
    EXPECT_EQ(reference::profile(f, area_of<std::int16_t>(), connectivity::c8, threshold, r), c8);
  }
}

// The tree's parent links, summed up by the accumulators, must give every
// site the size of its level-set component, counted here by a plain BFS.
TEST(Reference, AreaMatchesLevelSetComponentOnRandomImages) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    const unsigned rows = 1 + rng() % 7, cols = 1 + rng() % 7;
    reference::image<std::int32_t> f{rows, cols, {}};
    for (unsigned k = 0; k < f.rows * f.cols; ++k) f.values.push_back(static_cast<std::int32_t>(rng() % 4));
    for (tree_kind kind : {tree_kind::min_tree, tree_kind::max_tree})
      for (connectivity conn : {connectivity::c4, connectivity::c8}) {
        const auto t = reference::component_tree(f, kind, conn);
        const auto areas = reference::attribute_image(f, t, area_of<std::int32_t>());
        for (std::size_t p = 0; p < f.size(); ++p) {
          std::vector<bool> in(f.size());
          for (std::size_t q = 0; q < f.size(); ++q)
            in[q] = kind == tree_kind::min_tree ? f[q] <= f[p] : f[q] >= f[p];
          std::vector<std::size_t> label;
          reference::detail::label_components(f.rows, f.cols, in, conn, label);
          const auto size = std::count(label.begin(), label.end(), label[p]);
          ASSERT_EQ(areas[p], static_cast<std::uint32_t>(size)) << "round " << round << " site " << p;
        }
      }
  }
}

// A chain of four nodes with one failing node in the middle: the rules
// differ in how the failure spreads to the nodes below it.
struct rule_case {
  tree_kind kind;
  std::vector<std::uint32_t> attribute;  // threshold 1: 0 fails, 5 passes
  rule r;
  std::vector<int> expected;
};

TEST(Reference, RulesOnChainWithFailingMiddleNode) {
  const reference::image<int> f{1, 4, {1, 2, 3, 4}};
  const std::vector<rule_case> cases = {
      {tree_kind::min_tree, {5, 0, 5, 5}, rule::min, {3, 3, 3, 4}},
      {tree_kind::min_tree, {5, 0, 5, 5}, rule::direct, {1, 3, 3, 4}},
      {tree_kind::min_tree, {5, 0, 5, 5}, rule::max, {1, 2, 3, 4}},
      {tree_kind::min_tree, {5, 0, 5, 5}, rule::sub, {2, 3, 3, 4}},
      {tree_kind::max_tree, {5, 5, 0, 5}, rule::min, {1, 2, 2, 2}},
      {tree_kind::max_tree, {5, 5, 0, 5}, rule::direct, {1, 2, 2, 4}},
      {tree_kind::max_tree, {5, 5, 0, 5}, rule::max, {1, 2, 3, 4}},
      {tree_kind::max_tree, {5, 5, 0, 5}, rule::sub, {1, 2, 2, 3}},
      {tree_kind::max_tree, {5, 5, 0, 0}, rule::max, {1, 2, 2, 2}},
      {tree_kind::min_tree, {0, 0, 0, 0}, rule::sub, {4, 4, 4, 4}},
      {tree_kind::max_tree, {0, 0, 0, 0}, rule::direct, {1, 1, 1, 1}},
  };
  for (const rule_case& c : cases) {
    const auto t = reference::component_tree(f, c.kind, connectivity::c4);
    EXPECT_EQ(reference::filter(f, t, c.attribute, std::uint32_t{1}, c.r), c.expected)
        << "tree " << static_cast<int>(c.kind) << " rule " << static_cast<int>(c.r);
  }
}

// The same disagreement on a real attribute. Min-tree of 0 3 3 / 0 3 4 /
// 1 4 4 under c4: the nodes on the path of the top-left site are {f <= 0}, a
// column of 2 (inertia 0.125, fails 0.2), {f <= 1}, a column of 3 (0.222,
// passes), {f <= 3}, six sites (0.185, fails), and the root (0.148).
TEST(Reference, RulesDifferUnderInertia) {
  const reference::image<std::uint8_t> f{3, 3, {0, 3, 3, 0, 3, 4, 1, 4, 4}};
  const auto t = reference::component_tree(f, tree_kind::min_tree, connectivity::c4);
  const auto attribute = reference::attribute_image(f, t, mln::morpho::attribute::inertia<mln::image2d<std::uint8_t>>());
  using plane = std::vector<std::uint8_t>;
  EXPECT_EQ(reference::filter(f, t, attribute, 0.2f, rule::min), (plane{4, 4, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(reference::filter(f, t, attribute, 0.2f, rule::max), (plane{1, 3, 3, 1, 3, 4, 1, 4, 4}));
  EXPECT_EQ(reference::filter(f, t, attribute, 0.2f, rule::direct), (plane{1, 4, 4, 1, 4, 4, 1, 4, 4}));
  EXPECT_EQ(reference::filter(f, t, attribute, 0.2f, rule::sub), (plane{2, 4, 4, 2, 4, 4, 2, 4, 4}));
}

// The shifts of the subtractive rule overflow the pixel type on the way,
// the result does not.
TEST(Reference, SubtractiveRuleAtTypeExtremes) {
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  const reference::image<std::int64_t> s{1, 3, {lo, 0, hi}};
  const auto s_tree = reference::component_tree(s, tree_kind::min_tree, connectivity::c4);
  EXPECT_EQ(reference::filter(s, s_tree, std::vector<std::uint32_t>{5, 0, 5}, std::uint32_t{1}, rule::sub),
            (std::vector<std::int64_t>{-1, hi, hi}));
  EXPECT_EQ(reference::filter(s, s_tree, std::vector<std::uint32_t>{0, 0, 0}, std::uint32_t{1}, rule::sub),
            (std::vector<std::int64_t>{hi, hi, hi}));

  constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  const reference::image<std::uint64_t> u{1, 3, {top, 1, 0}};
  const auto u_tree = reference::component_tree(u, tree_kind::max_tree, connectivity::c4);
  EXPECT_EQ(reference::filter(u, u_tree, std::vector<std::uint32_t>{5, 0, 5}, std::uint32_t{1}, rule::sub),
            (std::vector<std::uint64_t>{top - 1, 0, 0}));
}

}  // namespace
