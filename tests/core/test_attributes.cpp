// Region attributes (bounding-box diagonal, moment of inertia, grey-level
// standard deviation) and the exact integer-to-float rounding they rely on.
// Every attribute value is compared bit for bit.
#include "attributes/deviation.hpp"
#include "attributes/diagonal.hpp"
#include "attributes/inertia.hpp"
#include "mln/accu/shape/bbox.hpp"
#include "mln/core/image2d.hpp"
#include "mln/math/round_to_float.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace {

using mln::point2d;
using std::int64_t;
using std::uint64_t;

// The expected value for results that overflow the float range, used both by the rounding tables
// and by the deviation table.
constexpr float inf = std::numeric_limits<float>::infinity();
// Given as the expected value, this makes expect_float accept any NaN instead of comparing bits.
constexpr double nan_expected = std::numeric_limits<double>::quiet_NaN();

// Narrows int coordinates to short, so callers keep to -32768 .. 32767; the tests use both ends of
// that range.
point2d site(int row, int col) { return point2d(static_cast<short>(row), static_cast<short>(col)); }

// Copying through memcpy reads the float's bits without breaking the aliasing rules. Comparing
// bits tells -0 from +0 and checks the rounding exactly, with no tolerance.
std::uint32_t bits_of(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

/// A float result against an expected value written as the double it
/// converts to exactly (NaN: any NaN). Bits are compared, so -0 is not 0.
void expect_float(float actual, double expected) {
  // NaN compares unequal to everything, so it is checked with isnan alone; its sign and payload
  // are not checked.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << "got " << actual;
    return;
  }
  // Guards the table itself. An expected value that is not exactly a float would make the bit
  // comparison meaningless, so ASSERT stops the test. For example, 0.2222222238779068 passes
  // because it is the float nearest 2/9, written out as a double.
  ASSERT_EQ(static_cast<double>(static_cast<float>(expected)), expected) << "expected value is not a float";
  EXPECT_EQ(bits_of(actual), bits_of(static_cast<float>(expected))) << "got " << actual << ", expected " << expected;
}

/// Two accumulators hold the same state, byte for byte. Only for
/// accumulators whose fields leave no padding.
template <typename A>
bool same_state(const A& a, const A& b) {
  // memcmp of the object bytes only means something for trivially copyable types. Padding could
  // still make equal states differ, and the static_assert cannot catch that.
  static_assert(std::is_trivially_copyable_v<A>, "state compared as bytes");
  return std::memcmp(&a, &b, sizeof(A)) == 0;
}

/// Stands for the tree's upward site iterator: not a site, but converts to
/// the site it stands on.
struct site_cursor {
  point2d p;
  // The conversion is implicit, so a take_as_init that expects a site accepts the cursor without a
  // cast.
  operator point2d() const { return p; }
};

/// Takes the sites one after another, the first through take_as_init.
template <typename A>
A take_all(const std::vector<point2d>& sites) {
  // The accumulator starts default-constructed. The first site goes through take_as_init and the
  // rest through take. An empty vector returns the fresh accumulator unchanged.
  A a;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    if (i == 0)
      a.take_as_init(site_cursor{sites[i]});
    else
      a.take(sites[i]);
  }
  return a;
}

/// Merges single-site accumulators of the sites, in order.
template <typename A>
A merge_singletons(const std::vector<point2d>& sites) {
  // The first singleton is copied in rather than merged; each later one is merged through
  // take(accumulator). InertiaTable compares this result byte for byte with take_all, so merging a
  // one-site accumulator must leave the same state as taking that site.
  A a;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    A one;
    one.take_as_init(site_cursor{sites[i]});
    if (i == 0)
      a = one;
    else
      a.take(one);
  }
  return a;
}

// Gives n sites along one row. For example, row_line(4, 0, 10) gives (4, 0) through (4, 9).
std::vector<point2d> row_line(int row, int first_col, int n) {
  std::vector<point2d> s;
  for (int c = first_col; c < first_col + n; ++c) s.push_back(site(row, c));
  return s;
}

// Gives n sites down one column, the transpose of row_line with the same arguments.
std::vector<point2d> col_line(int col, int first_row, int n) {
  std::vector<point2d> s;
  for (int r = first_row; r < first_row + n; ++r) s.push_back(site(r, col));
  return s;
}

/// The k x k block at (first, first), row by row.
std::vector<point2d> block_raster(int first, int k) {
  // The raster order matters to the inertia, whose results depend on the order of the takes. For
  // example, block_raster(0, 2) gives (0, 0), (0, 1), (1, 0), (1, 1).
  std::vector<point2d> s;
  for (int r = first; r < first + k; ++r)
    for (int c = first; c < first + k; ++c) s.push_back(site(r, c));
  return s;
}

// Takes its argument by value and reverses the copy, so the table's own vector is left untouched.
std::vector<point2d> reversed(std::vector<point2d> s) {
  std::reverse(s.begin(), s.end());
  return s;
}

// Swaps row and column in every site. The diagonal and the inertia are expected to give the same
// value either way.
std::vector<point2d> transposed(std::vector<point2d> s) {
  for (point2d& p : s) std::swap(p.row, p.col);
  return s;
}

using test::deviation_of;
using test::diagonal_of;
using test::inertia_of;

// True when the accumulator's trait says it is fed sites (use_p) or pixel values (use_v). The
// asserts below fix this input for each attribute, and also the result type: double for the
// diagonal, float for the inertia and the deviation.
template <typename A, typename W>
constexpr bool takes = std::is_same_v<typename mln::trait::accumulator_<A>::when_pix, W>;
static_assert(takes<diagonal_of<std::uint8_t>, mln::trait::accumulator::when_pix::use_p>);
static_assert(takes<inertia_of<std::int64_t>, mln::trait::accumulator::when_pix::use_p>);
static_assert(takes<deviation_of<std::uint16_t>, mln::trait::accumulator::when_pix::use_v>);
static_assert(std::is_same_v<diagonal_of<std::int8_t>::result, double>);
static_assert(std::is_same_v<inertia_of<std::int8_t>::result, float>);
static_assert(std::is_same_v<deviation_of<std::int8_t>::result, float>);

// ---------------------------------------------------------------------------
// Exact rounding of integers and of their squares.

TEST(RoundToFloat, WideProductIsExact) {
  // Each case satisfies a * b = hi * 2^64 + lo.
  struct product_case {
    uint64_t a, b, hi, lo;
  };
  // Worked rows: 2^32 * 2^32 = 2^64, which is hi 1 and lo 0. (2^64 - 1)^2 = 2^128 - 2^65 + 1,
  // which is hi 2^64 - 2 and lo 1. A zero factor gives zero in both words.
  const product_case cases[] = {
      {0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFEu, 0x1u},
      {0x100000000u, 0x100000000u, 0x1u, 0x0u},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0x0u, 0xFFFFFFFE00000001u},
      {0x123456789ABCDEF0u, 0x0FEDCBA987654321u, 0x0121FA00AD77D742u, 0x2236D88FE5618CF0u},
      {0x8000000000000001u, 0xFFFFFFFF00000001u, 0x7FFFFFFF80000001u, 0x7FFFFFFF00000001u},
      {0u, 0xFFFFFFFFFFFFFFFFu, 0u, 0u},
  };
  // std::hex prints the operands of a failing case in hexadecimal, like the table.
  for (const product_case& c : cases) {
    const mln::math::uint128 p = mln::math::mul_wide(c.a, c.b);
    EXPECT_EQ(p.hi, c.hi) << std::hex << c.a << " * " << c.b;
    EXPECT_EQ(p.lo, c.lo) << std::hex << c.a << " * " << c.b;
  }
}

TEST(RoundToFloat, WideMagnitudesRoundToNearestTiesToEven) {
  const uint64_t flt_max_hi = uint64_t{0xFFFFFF} << 40;  // (2^24 - 1) * 2^104
  struct wide_case {
    const char* name;
    uint64_t hi, lo;
    float expected;
  };
  // The magnitudes sit around ties. 2^24 + 1 lies halfway between 2^24 and 2^24 + 2, and ties to
  // even give 2^24. 2^24 + 3 lies halfway between 2^24 + 2 and 2^24 + 4, and goes up to 16777220.
  // A single set bit below the tie, even in the low word, breaks the tie upward.
  const wide_case cases[] = {
      {"zero", 0, 0, 0.0f},
      {"2^24 + 1, tie down to even", 0, 0x1000001u, 16777216.0f},
      {"2^24 + 3, tie up to even", 0, 0x1000003u, 16777220.0f},
      {"2^25 + 2, tie down", 0, 0x2000002u, 33554432.0f},
      {"2^25 + 6, tie up", 0, 0x2000006u, 33554440.0f},
      {"2^64 - 1", 0, 0xFFFFFFFFFFFFFFFFu, std::ldexp(1.0f, 64)},
      {"(2^24 + 1) * 2^100, tie down", uint64_t{0x1000001} << 36, 0, std::ldexp(1.0f, 124)},
      {"(2^24 + 1) * 2^100 + 1, just above the tie", uint64_t{0x1000001} << 36, 1,
       std::ldexp(16777218.0f, 100)},
      {"(2^24 + 1) * 2^64 + 1, sticky bit in the low word", 0x1000001u, 1, std::ldexp(16777218.0f, 64)},
      {"(2^24 + 3) * 2^80, tie up", uint64_t{0x1000003} << 16, 0, std::ldexp(16777220.0f, 80)},
      {"2^127 + 2^103, tie down (top bit in bit 63)", (uint64_t{1} << 63) | (uint64_t{1} << 39), 0,
       std::ldexp(1.0f, 127)},
      {"2^127 + 2^103 + 1", (uint64_t{1} << 63) | (uint64_t{1} << 39), 1, std::ldexp(8388609.0f, 104)},
      {"largest float", flt_max_hi, 0, std::numeric_limits<float>::max()},
      {"largest float + half an ulp - 1", flt_max_hi | ((uint64_t{1} << 39) - 1), 0xFFFFFFFFFFFFFFFFu,
       std::numeric_limits<float>::max()},
      {"largest float + half an ulp", flt_max_hi | (uint64_t{1} << 39), 0, inf},
      {"2^128 - 1", 0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFFu, inf},
  };
  // uint128 is filled member by member, so only its hi and lo fields are relied on.
  for (const wide_case& c : cases) {
    mln::math::uint128 m;
    m.hi = c.hi;
    m.lo = c.lo;
    EXPECT_EQ(bits_of(mln::math::round_to_float(m)), bits_of(c.expected)) << c.name;
  }
}

TEST(RoundToFloat, IntegersRoundToNearestTiesToEven) {
  struct integer_case {
    const char* name;
    float actual, expected;
  };
  // to_float is checked at both ends of each integer type. int32 max, 2^31 - 1, needs 31
  // significant bits and rounds up to 2^31. int64 min is exactly -2^63 and stays exact.
  const integer_case cases[] = {
      {"int8 min", mln::math::to_float(std::int8_t{-128}), -128.0f},
      {"uint8 max", mln::math::to_float(std::uint8_t{255}), 255.0f},
      {"int32 0 is +0", mln::math::to_float(std::int32_t{0}), 0.0f},
      {"int32 2^24 + 1", mln::math::to_float(std::int32_t{16777217}), 16777216.0f},
      {"int32 -(2^24 + 3)", mln::math::to_float(std::int32_t{-16777219}), -16777220.0f},
      {"int32 max", mln::math::to_float(std::numeric_limits<std::int32_t>::max()), 2147483648.0f},
      {"int32 min", mln::math::to_float(std::numeric_limits<std::int32_t>::min()), -2147483648.0f},
      {"uint32 max", mln::math::to_float(std::numeric_limits<std::uint32_t>::max()), 4294967296.0f},
      {"int64 max", mln::math::to_float(std::numeric_limits<int64_t>::max()), std::ldexp(1.0f, 63)},
      {"int64 min", mln::math::to_float(std::numeric_limits<int64_t>::min()), -std::ldexp(1.0f, 63)},
      {"uint64 max", mln::math::to_float(std::numeric_limits<uint64_t>::max()), std::ldexp(1.0f, 64)},
      {"uint64 2^63 + 2^39, tie down", mln::math::to_float((uint64_t{1} << 63) | (uint64_t{1} << 39)),
       std::ldexp(1.0f, 63)},
      {"uint64 2^63 + 2^39 + 1", mln::math::to_float((uint64_t{1} << 63) | (uint64_t{1} << 39) | 1u),
       std::ldexp(8388609.0f, 40)},
      {"int64 -(2^24 + 3) * 2^38, tie up", mln::math::to_float(-(int64_t{0x1000003} << 38)),
       -std::ldexp(16777220.0f, 38)},
  };
  for (const integer_case& c : cases) EXPECT_EQ(bits_of(c.actual), bits_of(c.expected)) << c.name;
}

TEST(RoundToFloat, SquaresAreExactThenRoundedOnce) {
  // The largest 64-bit value whose square rounds to the largest float; the
  // square of the next one reaches half an ulp above it and overflows.
  const uint64_t last_finite = 18446743798831642623u;
  struct square_case {
    const char* name;
    float actual, expected;
  };
  // Negative inputs square to the same value as their magnitudes. int64 min squares to exactly
  // 2^126. int64 max squares to 2^126 - 2^64 + 1, which also rounds to 2^126.
  const square_case cases[] = {
      {"int8 min", mln::math::square_to_float(std::int8_t{-128}), 16384.0f},
      {"4096, the last exact square", mln::math::square_to_float(std::int16_t{4096}), 16777216.0f},
      {"4097: 2^24 + 2^13 + 1 ties down", mln::math::square_to_float(std::int16_t{4097}), 16785408.0f},
      {"-4097", mln::math::square_to_float(std::int16_t{-4097}), 16785408.0f},
      {"65535", mln::math::square_to_float(std::uint16_t{65535}), 4294836224.0f},
      {"2^24 + 1", mln::math::square_to_float(std::int32_t{16777217}), 281475010265088.0f},
      {"2^32", mln::math::square_to_float(uint64_t{1} << 32), std::ldexp(1.0f, 64)},
      {"4097 * 2^30, a tie across both words", mln::math::square_to_float(uint64_t{4097} << 30),
       std::ldexp(16785408.0f, 60)},
      {"4097 * 2^30 + 1, just above the tie", mln::math::square_to_float((uint64_t{4097} << 30) + 1),
       std::ldexp(16785410.0f, 60)},
      {"int64 min", mln::math::square_to_float(std::numeric_limits<int64_t>::min()), std::ldexp(1.0f, 126)},
      {"int64 max", mln::math::square_to_float(std::numeric_limits<int64_t>::max()), std::ldexp(1.0f, 126)},
      {"last finite square", mln::math::square_to_float(last_finite), std::numeric_limits<float>::max()},
      {"first infinite square", mln::math::square_to_float(last_finite + 1), inf},
      {"uint64 max", mln::math::square_to_float(std::numeric_limits<uint64_t>::max()), inf},
  };
  for (const square_case& c : cases) EXPECT_EQ(bits_of(c.actual), bits_of(c.expected)) << c.name;
}

#if defined(__SIZEOF_INT128__)
// Cross-check against the compiler's own wide arithmetic: long double holds
// every 64-bit integer exactly, and unsigned __int128 every 64-bit square.
TEST(RoundToFloat, AgreesWithNativeWideArithmetic) {
  // The fixed seed makes any failure repeat with the same values.
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 400000; ++i) {
    // Every bit length, with long runs of ones and zeros near the rounding bit.
    uint64_t v = rng() >> (rng() % 64);
    // Every third value gets a run of low ones. This puts values just below a tie or a power of
    // two.
    if (i % 3 == 1) v |= (uint64_t{1} << (rng() % 64)) - 1;
    // Every third value, offset by one, has its low bits cleared. This gives exact ties and values
    // with trailing zeros.
    if (i % 3 == 2) v &= ~((uint64_t{1} << (rng() % 64)) - 1);
    // The same bits read as signed, so negative values and INT64_MIN are covered.
    const int64_t s = static_cast<int64_t>(v);

    // The reference rounds once, from the exact integer to float. ASSERT stops at the first
    // mismatch instead of reporting thousands of them.
    ASSERT_EQ(bits_of(mln::math::to_float(v)), bits_of(static_cast<float>(static_cast<long double>(v)))) << v;
    ASSERT_EQ(bits_of(mln::math::to_float(s)), bits_of(static_cast<float>(static_cast<long double>(s)))) << s;
    // v * v as unsigned __int128 is exact, so converting it to float is the single rounding to
    // compare against.
    const unsigned __int128 square = static_cast<unsigned __int128>(v) * v;
    ASSERT_EQ(bits_of(mln::math::square_to_float(v)), bits_of(static_cast<float>(square))) << v;
    // s * s in signed __int128 is never negative, so the unsigned conversion keeps the exact
    // square, including (-2^63)^2 = 2^126.
    const unsigned __int128 signed_square = static_cast<__int128>(s) * s;
    ASSERT_EQ(bits_of(mln::math::square_to_float(s)), bits_of(static_cast<float>(signed_square))) << s;
  }
}
#endif

// ---------------------------------------------------------------------------
// Bounding box and its diagonal.

using bbox2d = mln::accu::shape::bbox<point2d>;

// to_result answers even for an invalid box, so the tests can observe the corners an empty box
// still holds.
void expect_box(const bbox2d& a, point2d pmin, point2d pmax) {
  const mln::box2d b = a.to_result();
  EXPECT_EQ(b.pmin, pmin) << "pmin (" << b.pmin.row << ", " << b.pmin.col << ")";
  EXPECT_EQ(b.pmax, pmax) << "pmax (" << b.pmax.row << ", " << b.pmax.col << ")";
}

// A fresh box has pmin at plus infinity and pmax at minus infinity, so the first site taken
// replaces both corners.
TEST(Bbox, FreshIsInvalidWithTheDefaultCorners) {
  const bbox2d a;
  EXPECT_FALSE(a.is_valid());
  expect_box(a, point2d::plus_infty(), point2d::minus_infty());
}

TEST(Bbox, InitForgetsTheSitesButKeepsTheCorners) {
  bbox2d a;
  a.take(site(2, 3));
  a.take(site(-4, 7));
  // init marks the box empty but leaves its corners in place, as the next expectation shows.
  a.init();
  EXPECT_FALSE(a.is_valid());
  expect_box(a, site(-4, 3), site(2, 7));
  // The next site starts a new box instead of widening the stale one.
  a.take(site(10, 10));
  EXPECT_TRUE(a.is_valid());
  expect_box(a, site(10, 10), site(10, 10));
}

TEST(Bbox, MergeRules) {
  bbox2d stale;  // empty, with corners left over from earlier sites
  stale.take(site(-5, -5));
  stale.take(site(5, 5));
  stale.init();
  bbox2d held;
  held.take(site(1, 9));
  held.take(site(3, -2));

  {
    // Merging a fresh box or an emptied box into a held one changes nothing. The emptied box's
    // stale corners (-5, -5) and (5, 5) are not merged in.
    bbox2d a = held;
    a.take(bbox2d());
    a.take(stale);
    EXPECT_TRUE(a.is_valid());
    expect_box(a, site(1, -2), site(3, 9));
  }
  {
    // An emptied box takes the other box's corners outright, not their union with its stale ones.
    bbox2d a = stale;
    a.take(held);
    EXPECT_TRUE(a.is_valid());
    expect_box(a, site(1, -2), site(3, 9));
  }
  {
    // Two empty boxes stay empty, and the stale corners survive the merge.
    bbox2d a = stale;
    a.take(bbox2d());
    EXPECT_FALSE(a.is_valid());
    expect_box(a, site(-5, -5), site(5, 5));
  }
  {
    // One site, (2, 0), merged with held widens to their union: rows 1 .. 3 and columns -2 .. 9.
    bbox2d a;
    a.take(site(2, 0));
    a.take(held);
    expect_box(a, site(1, -2), site(3, 9));
  }
}

// The diagonal is sqrt(h * h + w * w), where h and w are the box sides counted in sites. The fresh
// corners give h = w = -32768 - 32767 + 1.
TEST(Diagonal, FreshAccumulator) {
  const diagonal_of<std::uint8_t> a;
  EXPECT_FALSE(a.is_valid());
  EXPECT_EQ(a.to_result(), 92679.07159655841);  // sides of -65534
}

// Sites (0, 0) and (2, 3) give sides 3 and 4 and a diagonal of 5. After init the box is invalid,
// but the value still comes from those corners.
TEST(Diagonal, InitKeepsAnsweringFromTheStaleCorners) {
  diagonal_of<std::int16_t> a = take_all<diagonal_of<std::int16_t>>({site(0, 0), site(2, 3)});
  EXPECT_TRUE(a.is_valid());
  a.init();
  EXPECT_FALSE(a.is_valid());
  EXPECT_EQ(a.to_result(), 5.0);
}

struct site_case {
  const char* name;
  std::vector<point2d> sites;
  double expected;
};

// Built once, as a static. A single site is a 1 x 1 box, which gives sqrt 2. The L shapes and the
// repeated site span the same 3 x 4 box as the full one, which gives 5. The full coordinate range
// has sides of 65536 and gives 65536 * sqrt 2.
const std::vector<site_case>& diagonal_cases() {
  static const std::vector<site_case> cases = {
      {"single site", {site(0, 0)}, 1.4142135623730951},
      {"single site at a corner of the range", {site(-32768, 32767)}, 1.4142135623730951},
      {"line of 10 in a row", row_line(4, 0, 10), 10.04987562112089},
      {"line of 10 in a column", col_line(4, 0, 10), 10.04987562112089},
      {"full 3 x 4 box", {site(0, 0), site(0, 1), site(0, 2), site(0, 3), site(1, 0), site(1, 1), site(1, 2),
                          site(1, 3), site(2, 0), site(2, 1), site(2, 2), site(2, 3)},
       5.0},
      {"L along two sides of a 3 x 4 box", {site(0, 0), site(1, 0), site(2, 0), site(2, 1), site(2, 2), site(2, 3)},
       5.0},
      {"L with a site inside and a repeated site",
       {site(0, 0), site(1, 0), site(2, 0), site(1, 1), site(2, 1), site(2, 2), site(0, 0), site(2, 3)},
       5.0},
      {"full coordinate range", {site(-32768, -32768), site(32767, 32767)}, 92681.90002368316},
      {"full coordinate range, anti-diagonal", {site(32767, -32768), site(-32768, 32767)}, 92681.90002368316},
  };
  return cases;
}

// The values are the exact doubles of the float results. They depend on the order of the sites and
// on their position, as the raster and reverse cases of the block at 30000 show. The table records
// what the computation gives, including the negative value for the block at 32000.
const std::vector<site_case>& inertia_cases() {
  static const std::vector<site_case> cases = {
      {"single site", {site(0, 0)}, 0.0},
      {"single site, squares rounded", {site(32767, 32767)}, 0.0},
      {"single site at the minimum", {site(-32768, -32768)}, 0.0},
      {"line of 2", row_line(0, 0, 2), 0.125},
      {"line of 3", row_line(0, 0, 3), 0.2222222238779068},
      {"line of 4", row_line(0, 0, 4), 0.3125},
      {"line of 10", row_line(0, 0, 10), 0.824999988079071},
      {"line of 100", row_line(0, 0, 100), 8.332500457763672},
      {"column of 10", col_line(0, 0, 10), 0.824999988079071},
      {"column of 100", col_line(0, 0, 100), 8.332500457763672},
      {"2 x 2 square", block_raster(0, 2), 0.125},
      {"3 x 3 square", block_raster(0, 3), 0.14814814925193787},
      {"10 x 10 square", block_raster(0, 10), 0.16500000655651093},
      {"10 x 10 block at 30000, raster order", block_raster(30000, 10), 0.8191999793052673},
      {"10 x 10 block at 30000, reverse order", reversed(block_raster(30000, 10)), 4.915200233459473},
      {"20 x 20 block at 32000, raster order", block_raster(32000, 20), -8.60159969329834},
      // The square of the count is no float any more: it must be formed in
      // double (value from an exact rational model of the steps).
      {"line of 4099", row_line(0, 0, 4099), 341.58416748046875},
  };
  return cases;
}

template <typename T>
class SiteAttributes : public ::testing::Test {};
// Each typed test runs once for every type in test::pixel_types. Site-based attributes must not
// depend on the pixel type.
TYPED_TEST_SUITE(SiteAttributes, test::pixel_types);

// The diagonal only sees the box: any order of takes and merges must give
// the value of the table.
TYPED_TEST(SiteAttributes, DiagonalTable) {
  using A = diagonal_of<TypeParam>;
  for (const site_case& c : diagonal_cases()) {
    // Each case runs in its own order, reversed and transposed. The braced list copies the three
    // vectors, so the temporaries live for the whole inner loop.
    for (const auto& sites : {c.sites, reversed(c.sites), transposed(c.sites)}) {
      const A taken = take_all<A>(sites);
      const A merged = merge_singletons<A>(sites);
      EXPECT_TRUE(taken.is_valid()) << c.name;
      EXPECT_EQ(taken.to_result(), c.expected) << c.name;
      // The merged accumulator is read through its conversion to double, which must match the
      // table as well.
      EXPECT_EQ(static_cast<double>(merged), c.expected) << c.name;
    }
  }
}

// The inertia is order- and position-dependent in single precision: the
// table fixes the order; swapping rows and columns must not matter.
TYPED_TEST(SiteAttributes, InertiaTable) {
  using A = inertia_of<TypeParam>;
  for (const site_case& c : inertia_cases()) {
    const A taken = take_all<A>(c.sites);
    expect_float(taken.to_result(), c.expected);
    // Transposing keeps the order of the sites but swaps their axes, and must give the same bits.
    expect_float(static_cast<float>(take_all<A>(transposed(c.sites))), c.expected);
    const A merged = merge_singletons<A>(c.sites);
    // The whole state is compared, not just the result. Merging singletons in the same order must
    // leave every byte equal to taking the sites.
    EXPECT_TRUE(same_state(taken, merged)) << c.name;
  }
}

TEST(Diagonal, AnyGroupingOfRandomSitesGivesTheBoundingBox) {
  using A = diagonal_of<std::uint32_t>;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-32768, 32767);
  for (int round = 0; round < 200; ++round) {
    // Rows are clamped to -32768 .. -32768 + spread. Some rounds therefore get narrow boxes, with
    // many sites on the clamp edge.
    const int spread = 1 + static_cast<int>(rng() % 65536);
    // Each round draws 1 to 40 sites.
    std::vector<point2d> sites(1 + rng() % 40);
    for (point2d& p : sites) p = site(std::clamp(coord(rng), -32768, -32768 + spread), coord(rng));

    // Starting from the opposite extremes, the min and max find the box of the drawn sites
    // independently of the accumulator.
    int rmin = 32767, rmax = -32768, cmin = 32767, cmax = -32768;
    for (const point2d& p : sites) {
      rmin = std::min<int>(rmin, p.row);
      rmax = std::max<int>(rmax, p.row);
      cmin = std::min<int>(cmin, p.col);
      cmax = std::max<int>(cmax, p.col);
    }
    // The sides count sites, so a single site gives 1, not 0.
    const double h = rmax - rmin + 1, w = cmax - cmin + 1;
    const double expected = std::sqrt(h * h + w * w);

    // Random groups, some empty, merged in random order.
    std::vector<A> groups(1 + rng() % 6);
    // Some groups may stay empty, and some take their first site with take on a fresh accumulator.
    for (const point2d& p : sites) groups[rng() % groups.size()].take(p);
    std::shuffle(groups.begin(), groups.end(), rng);
    A total;
    // total starts fresh and gets its first box from a merge. Empty groups merged in must change
    // nothing.
    for (const A& g : groups) total.take(g);
    ASSERT_TRUE(total.is_valid());
    ASSERT_EQ(total.to_result(), expected) << "round " << round;
  }
}

// ---------------------------------------------------------------------------
// Moment of inertia.

TEST(Inertia, FreshAccumulatorIsValidAndAnswersNaN) {
  // Unlike the diagonal and the deviation, a fresh inertia accumulator reports valid. Its result
  // is NaN.
  inertia_of<std::uint8_t> a;
  EXPECT_TRUE(a.is_valid());
  EXPECT_TRUE(std::isnan(a.to_result()));
  a.take(site(3, 4));
  a.take(site(9, 1));
  a.init();
  // init returns the accumulator to exactly the fresh state, byte for byte.
  EXPECT_TRUE(same_state(a, inertia_of<std::uint8_t>()));
  EXPECT_TRUE(std::isnan(static_cast<float>(a)));
}

// 2^24 + 1 sites: the count rounds in the single-precision quotients but not
// in the final normalisation (value from an exact rational model of the steps).
TEST(Inertia, CountBeyondSinglePrecisionNormalisesWithTheExactCount) {
  using A = inertia_of<std::uint16_t>;
  A a;
  a.take_as_init(site_cursor{site(0, 0)});
  // A(a) copies a before the merge, so a merges with its own former state and its site count
  // doubles. After 24 rounds it holds 2^24 copies of (0, 0). The site at column 4096 then makes
  // 2^24 + 1.
  for (int doubling = 0; doubling < 24; ++doubling) a.take(A(a));
  A last;
  last.take_as_init(site_cursor{site(0, 4096)});
  a.take(last);
  expect_float(a.to_result(), 5.960463411724959e-08);
}

TEST(Inertia, MergingAnEmptyAccumulatorChangesNothing) {
  using A = inertia_of<std::int32_t>;
  // The block at 30000 makes the sums large, so any change made by an empty merge would show.
  const A held = take_all<A>(block_raster(30000, 3));
  A a = held;
  a.take(A());
  EXPECT_TRUE(same_state(a, held));
  // Merging into a fresh accumulator must give the held state exactly, so the fresh state acts as
  // an identity on either side.
  A b;
  b.take(held);
  EXPECT_TRUE(same_state(b, held));
}

TEST(Inertia, TakeAsInitForgetsTheFormerSites) {
  using A = inertia_of<std::int64_t>;
  A a = take_all<A>(block_raster(100, 4));
  a.take_as_init(site_cursor{site(5, 6)});
  A fresh;
  // take on a fresh accumulator must equal take_as_init on one that already held 16 sites.
  fresh.take(site(5, 6));
  EXPECT_TRUE(same_state(a, fresh));
}

// ---------------------------------------------------------------------------
// Standard deviation of grey levels.

template <typename T>
deviation_of<T> take_levels(const std::vector<T>& levels) {
  // The grey-level counterpart of take_all: the first level goes through take_as_init.
  deviation_of<T> a;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i == 0)
      a.take_as_init(levels[i]);
    else
      a.take(levels[i]);
  }
  return a;
}

template <typename T>
deviation_of<T> merge_levels(const std::vector<T>& levels) {
  // Unlike merge_singletons, every singleton, the first included, is merged into the fresh
  // accumulator. This relies on the fresh state being an identity for merging.
  deviation_of<T> a;
  for (const T& v : levels) {
    deviation_of<T> one;
    one.take_as_init(v);
    a.take(one);
  }
  return a;
}

template <typename T>
float deviation_result(const std::vector<T>& levels) {
  return static_cast<float>(take_levels(levels));
}

struct level_case {
  const char* name;
  // A capture-free lambda converts to this plain function pointer. Each case builds its
  // accumulator only when run.
  float (*run)();
  double expected;
};

TEST(Deviation, Table) {
  using std::int32_t;
  using std::uint16_t;
  using std::uint32_t;
  using std::uint8_t;
  // Variance is the mean of the squares minus the square of the mean. For 5 1 5: the mean is 11/3,
  // the mean of squares is 51/3 = 17, so the variance is 17 - 121/9 = 32/9. The square root of
  // 32/9 is 1.8856. A negative variance gives NaN through the square root.
  const level_case cases[] = {
      {"5 1 5", [] { return deviation_result<uint8_t>({5, 1, 5}); }, 1.885617971420288},
      {"1 2", [] { return deviation_result<uint8_t>({1, 2}); }, 0.5},
      {"0 2", [] { return deviation_result<uint8_t>({0, 2}); }, 1.0},
      {"0 255", [] { return deviation_result<uint8_t>({0, 255}); }, 127.5},
      {"-128 127", [] { return deviation_result<std::int8_t>({-128, 127}); }, 127.5},
      {"65535 0", [] { return deviation_result<uint16_t>({65535, 0}); }, 32767.5},
      {"100000 0", [] { return deviation_result<int32_t>({100000, 0}); }, 50000.0},
      {"70000 0", [] { return deviation_result<uint32_t>({70000, 0}); }, 35000.0},
      {"2^24 + 1 alone", [] { return deviation_result<int32_t>({16777217}); }, 5792.61865234375},
      {"2^24 + 3 alone: negative variance", [] { return deviation_result<int32_t>({16777219}); }, nan_expected},
      {"2^31 - 1 alone", [] { return deviation_result<int32_t>({2147483647}); }, 0.0},
      {"2^24 and 2^24 + 1", [] { return deviation_result<int32_t>({16777216, 16777217}); }, 0.0},
      // A level that float cannot hold, taken after another: its square must
      // be rounded from the exact square, not formed from the rounded level.
      // Values from an exact rational model of the steps.
      {"0 then 2^24 + 1", [] { return deviation_result<int32_t>({0, 16777217}); }, 8388609.0},
      {"0 then 2^62 + 2^38 + 1",
       [] { return deviation_result<int64_t>({0, (int64_t{1} << 62) + (int64_t{1} << 38) + 1}); },
       2.305843009213694e+18},
      {"3 then 4097 * 2^30 + 1", [] { return deviation_result<uint64_t>({3, (uint64_t{4097} << 30) + 1}); },
       2199560388608.0},
      {"four int64 min", [] { return deviation_result<int64_t>(std::vector<int64_t>(4, INT64_MIN)); }, inf},
      {"uint64 max alone", [] { return deviation_result<uint64_t>({UINT64_MAX}); }, nan_expected},
  };
  // SCOPED_TRACE attaches the case name to every failure inside expect_float.
  for (const level_case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_float(c.run(), c.expected);
  }
}

TEST(Deviation, RepeatedGreyLevelOf255) {
  for (unsigned k = 1; k <= 261; ++k) {
    // The exact variance is always 0, but the float sums stop being exact. 258 * 65025 = 16776450
    // is still below 2^24. The 259th square takes the sum to 16841475, which float cannot hold, so
    // k = 259 gives 0.0625. By k = 261 the variance has gone negative and the result is NaN.
    const double expected = k == 259 ? 0.0625 : k == 261 ? nan_expected : 0.0;
    SCOPED_TRACE(k);
    expect_float(deviation_result(std::vector<std::uint8_t>(k, 255)), expected);
  }
  expect_float(deviation_result(std::vector<std::uint8_t>(1000, 255)), nan_expected);
}

TEST(Deviation, FreshAndInitAccumulatorsAreEmpty) {
  deviation_of<std::uint8_t> a;
  EXPECT_FALSE(a.is_valid());
  // An empty accumulator reports invalid and answers 0, not NaN.
  expect_float(a.to_result(), 0.0);
  a.take(7);
  EXPECT_TRUE(a.is_valid());
  a.take(9);
  a.init();
  EXPECT_FALSE(a.is_valid());
  // init returns the accumulator to the fresh state byte for byte, like the inertia.
  EXPECT_TRUE(same_state(a, deviation_of<std::uint8_t>()));
}

TEST(Deviation, TakeIntoAnEmptyAccumulatorIsTakeAsInit) {
  // The extremes INT64_MIN and INT64_MAX are included, since their squares need the full-width
  // rounding.
  for (const int64_t v : {int64_t{0}, int64_t{-3}, INT64_MIN, INT64_MAX}) {
    deviation_of<int64_t> taken;
    taken.take(v);
    // take_as_init on an accumulator holding three levels must drop them entirely.
    deviation_of<int64_t> reused = take_levels<int64_t>({11, 12, 13});
    reused.take_as_init(v);
    EXPECT_TRUE(same_state(taken, take_levels<int64_t>({v}))) << v;
    EXPECT_TRUE(same_state(reused, taken)) << v;
  }
}

TEST(Deviation, MergingSingletonsEqualsTakingInTheSameOrder) {
  // Values whose sums round, so that any change of grouping would show.
  const std::vector<std::int32_t> levels = {16777217, 3, -2147483647 - 1, 99999999, 16777219, 5, 2147483647, -7};
  const auto taken = take_levels(levels);
  EXPECT_TRUE(same_state(taken, merge_levels(levels)));
  // Even after rounded sums, merging an empty accumulator must leave every byte unchanged.
  auto with_empty = taken;
  with_empty.take(deviation_of<std::int32_t>());
  EXPECT_TRUE(same_state(with_empty, taken));
}

// While the sums stay exact (8-bit levels, at most 258 of them), any grouping
// gives the value computed from the exact integer sums.
TEST(Deviation, GroupingDoesNotMatterWhileSumsAreExact) {
  using A = deviation_of<std::uint8_t>;
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    // At most 258 levels of at most 255 each. The squares then sum to at most 258 * 65025 =
    // 16776450, which is below 2^24, so every float sum stays exact.
    std::vector<std::uint8_t> levels(1 + rng() % 258);
    std::uint64_t sum = 0, sum_of_squares = 0;
    for (std::uint8_t& v : levels) {
      v = static_cast<std::uint8_t>(rng());
      sum += v;
      sum_of_squares += std::uint64_t{v} * v;
    }
    const float n = static_cast<float>(levels.size());
    const float mean = static_cast<float>(sum) / n;
    // The reference applies the same float formula to the exact integer sums, so any grouping of
    // the takes must reproduce its bits.
    const float expected = std::sqrt(static_cast<float>(sum_of_squares) / n - mean * mean);

    std::vector<A> groups(1 + rng() % 5);
    for (const std::uint8_t v : levels) groups[rng() % groups.size()].take(v);
    std::shuffle(groups.begin(), groups.end(), rng);
    A total;
    // Groups are merged in shuffled order, and empty groups are included.
    for (const A& g : groups) total.take(g);
    ASSERT_EQ(bits_of(total.to_result()), bits_of(expected)) << "round " << round;
  }
}

template <typename T>
class GreyLevelAttributes : public ::testing::Test {};
TYPED_TEST_SUITE(GreyLevelAttributes, test::pixel_types);

// The same grey levels give the same state in every pixel type that holds them.
TYPED_TEST(GreyLevelAttributes, SameLevelsSameResult) {
  using T = TypeParam;
  expect_float(deviation_result<T>({5, 1, 5}), 1.885617971420288);
  expect_float(deviation_result<T>({0, 127}), 63.5);
  expect_float(deviation_result<T>({1, 2}), 0.5);
  expect_float(deviation_result<T>({42}), 0.0);
  // Negative levels are tried only where the pixel type can hold them.
  if constexpr (std::is_signed_v<T>) expect_float(deviation_result<T>({-5, -1, -5}), 1.885617971420288);
  const auto a = take_levels<T>({3, 100, 7, 127});
  const auto b = take_levels<std::uint8_t>({3, 100, 7, 127});
  // Levels that fit every pixel type leave byte-identical state, whatever type T is. The state
  // therefore does not depend on T for these levels.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  // The sizes must match, so the memcmp above reads no byte past either object.
  static_assert(sizeof a == sizeof b);
}

}  // namespace
