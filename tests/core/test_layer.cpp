// The image layer: site sorts, component trees, attribute images, filters.
#include "mln/core/image2d.hpp"
#include "mln/core/neighb.hpp"
#include "mln/data/sort_psites.hpp"
#include "mln/morpho/attribute/card.hpp"
#include "mln/morpho/tree/compute_attribute_image.hpp"
#include "mln/morpho/tree/data.hpp"
#include "mln/morpho/tree/filter.hpp"
#include "mln/morpho/tree/hierarchical_queue.hpp"
#include "mln/morpho/tree/propagate_representative.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using mln::image2d;
using mln::point2d;
using test::make_image;

template <typename T>
std::vector<point2d> points(const image2d<T>& ima, const mln::p_array<point2d>& s) {
  std::vector<point2d> out;
  for (unsigned i = 0; i < s.nsites(); ++i) out.push_back(ima.point_at(s[i]));
  return out;
}

// ---------------------------------------------------------------- site sorts

template <typename T>
class SiteSort : public ::testing::Test {};
TYPED_TEST_SUITE(SiteSort, test::pixel_types);

/// Random images with many ties and the type's extremes.
template <typename T>
image2d<T> random_image(std::mt19937& rng, unsigned rows, unsigned cols) {
  const T choices[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1), T(2),
                       static_cast<T>(std::numeric_limits<T>::max() / 2), static_cast<T>(std::numeric_limits<T>::min() / 3)};
  std::vector<T> pixels(rows * cols);
  for (T& v : pixels) v = choices[rng() % std::size(choices)];
  return make_image(rows, cols, pixels);
}

/// Raster positions, sorted by value with ties in raster order (or reversed).
template <typename T>
std::vector<point2d> expected_order(const image2d<T>& ima, bool decreasing, bool ties_reversed) {
  std::vector<point2d> sites;
  for (short r = 0; r < static_cast<short>(ima.nrows()); ++r)
    for (short c = 0; c < static_cast<short>(ima.ncols()); ++c) sites.push_back({r, c});
  if (ties_reversed) std::reverse(sites.begin(), sites.end());
  std::stable_sort(sites.begin(), sites.end(), [&](const point2d& a, const point2d& b) {
    return decreasing ? ima(a) > ima(b) : ima(a) < ima(b);
  });
  return sites;
}

TYPED_TEST(SiteSort, OrdersByValueWithTheTieOrderOfEachWidth) {
  using T = TypeParam;
  std::mt19937 rng(7);
  // 8-bit types keep raster order among ties in both directions; wider ones
  // reverse it when sorting by decreasing value.
  const bool decreasing_ties_reversed = sizeof(T) > 1;
  for (unsigned trial = 0; trial < 20; ++trial) {
    const auto ima = random_image<T>(rng, 1 + trial % 5, 1 + trial % 7);
    EXPECT_EQ(points(ima, mln::data::sort_psites_increasing(ima)), expected_order(ima, false, false));
    EXPECT_EQ(points(ima, mln::data::sort_psites_decreasing(ima)),
              expected_order(ima, true, decreasing_ties_reversed));
  }
}

TYPED_TEST(SiteSort, WiderTypesFollowTheValuePsiteComparators) {
  using T = TypeParam;
  if constexpr (sizeof(T) > 1) {
    std::mt19937 rng(11);
    const auto ima = random_image<T>(rng, 9, 13);
    const auto increasing = mln::data::sort_psites_increasing(ima), decreasing = mln::data::sort_psites_decreasing(ima);
    const auto &inc = increasing.offsets(), &dec = decreasing.offsets();
    EXPECT_TRUE(std::is_sorted(inc.begin(), inc.end(), mln::data::impl::value_psite_less_<T>{ima}));
    EXPECT_TRUE(std::is_sorted(dec.begin(), dec.end(), mln::data::impl::value_psite_greater_<T>{ima}));
  }
}

TEST(SiteSort, ToPArrayIsRasterOrder) {
  const auto ima = make_image<std::uint8_t>(2, 3, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(points(ima, mln::convert::to_p_array(ima)),
            (std::vector<point2d>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
}

// ------------------------------------------------------------ component trees

struct tree_shape {
  std::vector<unsigned> rep_column;  // per node, the column of its representative
  std::vector<unsigned> parent;      // per node
  std::vector<unsigned> node_of;     // per site, left to right
  std::vector<std::uint32_t> area;   // per node
};

template <typename T>
tree_shape shape_of(const image2d<T>& ima, const mln::p_array<point2d>& s) {
  const mln::morpho::tree::data<image2d<T>> tree(ima, s, mln::c4());
  const auto area = mln::morpho::tree::compute_attribute_image(test::area_of<T>(), tree);
  tree_shape shape;
  for (unsigned n = 0; n < tree.n_nodes(); ++n) {
    shape.rep_column.push_back(ima.point_at(tree.rep(n)).col);
    shape.parent.push_back(tree.parent(n));
    shape.area.push_back(area[n]);
  }
  for (short c = 0; c < static_cast<short>(ima.ncols()); ++c) shape.node_of.push_back(tree.node_of(ima.offset_of(0, c)));
  return shape;
}

// The row 2 1 2 0 2. Min-tree: the root (all five sites, level 2) and the two
// single-site minima. Max-tree: the root (level 0), the component {0, 1, 2}
// at level 1, and the three single-site maxima; the right one hangs from the
// root directly, since no site of level 1 joins it.
TEST(ComponentTree, MinTreeNodesFollowTheSiteOrder) {
  const auto ima = make_image<std::uint8_t>(1, 5, {2, 1, 2, 0, 2});
  const tree_shape t = shape_of(ima, mln::data::sort_psites_decreasing(ima));
  EXPECT_EQ(t.rep_column, (std::vector<unsigned>{0, 1, 3}));  // ties in raster order: the leftmost 2
  EXPECT_EQ(t.parent, (std::vector<unsigned>{0, 0, 0}));
  EXPECT_EQ(t.node_of, (std::vector<unsigned>{0, 1, 0, 2, 0}));
  EXPECT_EQ(t.area, (std::vector<std::uint32_t>{5, 1, 1}));
}

TEST(ComponentTree, WiderTypesTakeTheLastTieAsRootOfTheMinTree) {
  const auto ima = make_image<std::int16_t>(1, 5, {2, 1, 2, 0, 2});
  const tree_shape t = shape_of(ima, mln::data::sort_psites_decreasing(ima));
  EXPECT_EQ(t.rep_column, (std::vector<unsigned>{4, 1, 3}));  // ties in reverse raster order
  EXPECT_EQ(t.parent, (std::vector<unsigned>{0, 0, 0}));
}

TEST(ComponentTree, MaxTreeSkipsLevelsWithoutSites) {
  const auto ima = make_image<std::uint8_t>(1, 5, {2, 1, 2, 0, 2});
  const tree_shape t = shape_of(ima, mln::data::sort_psites_increasing(ima));
  EXPECT_EQ(t.rep_column, (std::vector<unsigned>{3, 1, 0, 2, 4}));
  EXPECT_EQ(t.parent, (std::vector<unsigned>{0, 0, 1, 1, 0}));
  EXPECT_EQ(t.node_of, (std::vector<unsigned>{2, 1, 3, 0, 4}));
  EXPECT_EQ(t.area, (std::vector<std::uint32_t>{5, 3, 1, 1, 1}));
}

TEST(ComponentTree, SingleSiteAndConstantImagesHaveOnlyARoot) {
  for (const auto& ima : {make_image<std::uint8_t>(1, 1, {9}), make_image<std::uint8_t>(3, 2, {4, 4, 4, 4, 4, 4})}) {
    for (const auto& s : {mln::data::sort_psites_decreasing(ima), mln::data::sort_psites_increasing(ima)}) {
      const tree_shape t = shape_of(ima, s);
      EXPECT_EQ(t.parent, std::vector<unsigned>{0});
      EXPECT_EQ(t.area, std::vector<std::uint32_t>{ima.nsites()});
    }
  }
}

// A neighbourhood whose steps change when rows and columns are swapped: the
// 4-neighbourhood with jumps of two columns, or of two rows. The two 5s lie
// two columns (or rows) apart among 0s, so they form a single node of the
// max-tree.
TEST(ComponentTree, NeighbourStepsKeepRowsAndColumnsApart) {
  using mln::dpoint2d;
  struct jump_case {
    unsigned rows, cols;
    point2d first_five, second_five;
    mln::neighb2d nbh;
  };
  const std::vector<jump_case> cases = {
      {3, 5, {0, 1}, {0, 3}, mln::neighb2d({{-1, 0}, {0, -2}, {0, -1}, {0, 1}, {0, 2}, {1, 0}})},
      {5, 3, {1, 0}, {3, 0}, mln::neighb2d({{-2, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 0}, {2, 0}})},
  };
  for (const jump_case& c : cases) {
    auto ima = make_image(c.rows, c.cols, std::vector<std::uint8_t>(c.rows * c.cols, 0));
    ima(c.first_five) = ima(c.second_five) = 5;
    const auto s = mln::data::sort_psites_increasing(ima);
    const mln::morpho::tree::data<image2d<std::uint8_t>> tree(ima, s, c.nbh);
    const auto area = mln::morpho::tree::compute_attribute_image(test::area_of<std::uint8_t>(), tree);
    EXPECT_EQ(tree.n_nodes(), 2u) << c.rows << "x" << c.cols;
    EXPECT_EQ(tree.node_of(ima.offset_of(c.first_five)), tree.node_of(ima.offset_of(c.second_five)));
    EXPECT_EQ(area[1], 2u);
  }
}

template <typename Tree, typename Nodes, typename = void>
struct can_propagate : std::false_type {};
template <typename Tree, typename Nodes>
struct can_propagate<Tree, Nodes,
                     std::void_t<decltype(mln::morpho::tree::propagate_representative(std::declval<Tree>(),
                                                                                      std::declval<Nodes>()))>>
    : std::true_type {};

// The tree keeps the address of its site array, and the upward iterator and
// the propagated image keep addresses in a tree: none of them may be built
// from a temporary, which would be gone before they are used.
TEST(ComponentTree, KeepsNoAddressOfATemporary) {
  using I = image2d<std::uint8_t>;
  using tree = mln::morpho::tree::data<I>;
  using sites = mln::p_array<point2d>;
  using nodes = mln::morpho::tree::node_image<std::uint8_t>;
  EXPECT_TRUE((std::is_constructible_v<tree, const I&, const sites&, const mln::neighb2d&>));
  EXPECT_FALSE((std::is_constructible_v<tree, const I&, sites&&, const mln::neighb2d&>));
  EXPECT_TRUE((std::is_constructible_v<mln::morpho::tree::up_site_piter<I>, const tree&>));
  EXPECT_FALSE((std::is_constructible_v<mln::morpho::tree::up_site_piter<I>, tree&&>));
  EXPECT_TRUE((can_propagate<const tree&, const nodes&>::value));
  EXPECT_FALSE((can_propagate<tree&&, const nodes&>::value));
  EXPECT_FALSE((can_propagate<const tree&, nodes&&>::value));
}

// ------------------------------------------------------------------- filters

// On the max-tree of 2 1 2 0 2, with node 1 (level 1) and node 3 (the middle
// maximum) failing and the two outer maxima passing, the four rules differ.
TEST(TreeFilters, FourRulesGiveFourResults) {
  using I = image2d<std::uint8_t>;
  const auto ima = make_image<std::uint8_t>(1, 5, {2, 1, 2, 0, 2});
  const auto s = mln::data::sort_psites_increasing(ima);
  const mln::morpho::tree::data<I> tree(ima, s, mln::c4());
  const auto pred = [](unsigned node) { return node != 1 && node != 3; };

  const auto filtered_row = [&](auto filter) {
    auto values = mln::duplicate(tree.levels());
    filter(tree, values, pred);
    const auto plane = mln::morpho::tree::propagate_representative(tree, values);
    std::vector<int> row;
    for (short c = 0; c < 5; ++c) row.push_back(plane.element(ima.offset_of(0, c)));
    return row;
  };
  namespace filter = mln::morpho::tree::filter;
  using P = decltype(pred);
  EXPECT_EQ(filtered_row(filter::min<I, std::uint8_t, P>), (std::vector<int>{0, 0, 0, 0, 2}));
  EXPECT_EQ(filtered_row(filter::max<I, std::uint8_t, P>), (std::vector<int>{2, 1, 1, 0, 2}));
  EXPECT_EQ(filtered_row(filter::direct<I, std::uint8_t, P>), (std::vector<int>{2, 0, 0, 0, 2}));
  EXPECT_EQ(filtered_row(filter::sub<I, std::uint8_t, P>), (std::vector<int>{1, 0, 0, 0, 2}));
}

// ----------------------------------------------------------- the flood's queue

TEST(HierarchicalQueue, PopsTheLowestKeyAcrossEveryLevelOfItsBitSets) {
  const std::uint32_t nkeys = 70000;  // three levels of 64-bit words
  std::vector<std::uint32_t> count(nkeys, 0);
  const std::vector<std::uint32_t> keys = {69999, 5, 64, 4096, 4095, 262, 5};
  for (auto k : keys) ++count[k];
  mln::morpho::tree::internal::hierarchical_queue queue(count);
  for (std::uint32_t i = 0; i < keys.size(); ++i) queue.push(keys[i], i);

  std::vector<std::uint32_t> popped_keys;
  while (!queue.empty()) {
    const auto k = queue.lowest_key();
    queue.pop(k);
    popped_keys.push_back(k);
  }
  auto sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(popped_keys, sorted);
}

}  // namespace

namespace {

TEST(Divider, MatchesHardwareDivisionForEveryStride) {
  std::mt19937 rng(3);
  for (std::uint32_t d : {1u, 2u, 3u, 7u, 9u, 64u, 4102u, 32771u, 65535u, 65536u}) {
    const mln::internal::divider div(d);
    for (std::uint32_t k : {0u, 1u, 2u, 1000u, (1u << 31) / d - 1, (1u << 31) / d})
      for (std::int64_t delta : {-1, 0, 1}) {
        const std::int64_t n = std::int64_t(k) * d + delta;
        if (n < 0 || n >= (std::int64_t(1) << 31)) continue;
        EXPECT_EQ(div(static_cast<std::uint32_t>(n)), static_cast<std::uint32_t>(n) / d) << n << " / " << d;
      }
    for (int i = 0; i < 100000; ++i) {
      const std::uint32_t n = rng() >> 1;
      ASSERT_EQ(div(n), n / d) << n << " / " << d;
    }
  }
}

TEST(Image2d, SitesAndOffsetsCorrespond) {
  const image2d<std::uint8_t> ima(5, 3);
  for (short r = 0; r < 5; ++r)
    for (short c = 0; c < 3; ++c) EXPECT_EQ(ima.point_at(ima.offset_of(r, c)), (point2d{r, c}));
}

TEST(Image2d, CopiesShareAndDuplicatesDoNot) {
  auto ima = make_image<std::int32_t>(1, 2, {1, 2});
  const auto shared = ima;
  const auto copy = mln::duplicate(ima);
  mln::opt::at(ima, 0, 1) = 7;
  EXPECT_EQ(mln::opt::at(shared, 0, 1), 7);
  EXPECT_EQ(mln::opt::at(copy, 0, 1), 2);
}

}  // namespace

namespace {

TEST(Accumulators, ConvertToTheirResult) {
  test::area_of<std::uint8_t> area, other;
  area.take_as_init();
  other.take_as_init();
  area.take(other);
  const std::uint32_t count = area;
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(area.subj_(), 2u);
}

}  // namespace
