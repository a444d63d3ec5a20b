// Speed of the core stages on large scenes, with two floors measured in the
// same binary: a plain counting sort and a plain column-major copy of a
// row-major plane.
#include "engine/compute_qorvel.hpp"
#include "images.hpp"
#include "attributes/deviation.hpp"
#include "attributes/diagonal.hpp"
#include "attributes/inertia.hpp"
#include "mln/morpho/attribute/card.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <vector>

// Times the core stages of the profile engine on synthetic scenes: sorting the sites, building a
// tree with an attribute, the attribute alone, and writing one filtered plane. Two floors run
// beside them: a counting sort and a plain column-major copy. Each benchmark reads the size and
// the scene kind from its arguments and takes the scene from a per-type cache, so building the
// scene stays out of the timing. Every benchmark reports its items as sites via set_sites.
// mexErrMsgTxt is defined here as an abort so that the engine's error path links in this binary.
extern "C" void mexErrMsgTxt(const char*) { std::abort(); }

namespace {

template <typename T>
const mln::image2d<T>& cached_scene(unsigned size, bench::scene kind) {
  // There is one cache per pixel type, keyed by size and scene kind. Scenes are built on first use
  // and kept until exit. std::map nodes do not move on emplace, so references returned earlier
  // stay valid.
  static std::map<std::pair<unsigned, int>, mln::image2d<T>> cache;
  auto key = std::make_pair(size, static_cast<int>(kind));
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, bench::make_scene<T>(size, kind)).first;
  return it->second;
}

void set_sites(benchmark::State& state, unsigned size) {
  // Items are sites per iteration: 10 iterations at size 1024 give 10 × 1024 × 1024 = 10,485,760
  // items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(size) * size);
}

template <typename T>
void floor_counting_sort(benchmark::State& state) {
  const unsigned size = state.range(0);
  const auto kind = static_cast<bench::scene>(state.range(1));
  const auto& ima = cached_scene<T>(size, kind);
  // The image as a plain array, sorted by a textbook counting sort.
  std::vector<T> plain(static_cast<std::size_t>(size) * size);
  // The mutable counter i fills plain in raster order, because for_each_offset visits only domain
  // sites and never the border.
  ima.for_each_offset([&, i = std::size_t(0)](unsigned o) mutable { plain[i++] = ima.element(o); });
  std::vector<std::uint32_t> sorted(plain.size());
  for (auto _ : state) {
    // There is one counter per possible value: 256 for 8-bit and 65536 for 16-bit. They are
    // allocated and zeroed inside the loop, so every iteration pays for that.
    std::vector<std::uint32_t> next(std::size_t(1) << (8 * sizeof(T)), 0);
    for (T v : plain) ++next[v];
    std::uint32_t position = 0;
    // An exclusive prefix sum turns counts into first positions; for example, counts 2, 0, 3
    // become 0, 2, 2.
    for (auto& n : next) { const auto c = n; n = position; position += c; }
    // Sites with equal values keep their raster order, and sorted holds raster indices ordered by
    // increasing value.
    for (std::size_t i = 0; i < plain.size(); ++i) sorted[next[plain[i]]++] = static_cast<std::uint32_t>(i);
    benchmark::DoNotOptimize(sorted.data());
  }
  set_sites(state, size);
}

template <typename T>
void floor_plane_copy(benchmark::State& state) {
  const unsigned size = state.range(0);
  // Every value is 7, so only the access pattern of the transposition varies.
  std::vector<T> row_major(static_cast<std::size_t>(size) * size, T(7)), column_major(row_major.size());
  for (auto _ : state) {
    for (unsigned j = 0; j < size; ++j)
      for (unsigned i = 0; i < size; ++i) column_major[i + std::size_t(size) * j] = row_major[std::size_t(i) * size + j];
    benchmark::DoNotOptimize(column_major.data());
  }
  set_sites(state, size);
}

template <typename T>
void site_sort(benchmark::State& state) {
  const unsigned size = state.range(0);
  const auto& ima = cached_scene<T>(size, static_cast<bench::scene>(state.range(1)));
  // Only the decreasing sort is timed here.
  for (auto _ : state) benchmark::DoNotOptimize(mln::data::sort_psites_decreasing(ima));
  set_sites(state, size);
}

template <typename T, template <typename> class A>
void tree_and_attribute(benchmark::State& state) {
  const unsigned size = state.range(0);
  const auto& ima = cached_scene<T>(size, static_cast<bench::scene>(state.range(1)));
  for (auto _ : state) {
    // The sort, the 4-connected tree and the attribute image are all built inside the timed loop.
    const auto s = mln::data::sort_psites_decreasing(ima);
    const mln::morpho::tree::data<mln::image2d<T>> tree(ima, s, mln::c4());
    benchmark::DoNotOptimize(mln::morpho::tree::compute_attribute_image(A<mln::image2d<T>>(), tree));
    // The counter is overwritten every iteration with the same value, since the scene does not
    // change.
    state.counters["nodes/site"] = double(tree.n_nodes()) / (double(size) * size);
  }
  set_sites(state, size);
}

// Fixes float sums and result, so that deviation fits the one-parameter template-template argument
// A.
template <typename I>
using deviation = mln::morpho::attribute::deviation<I, float, float>;

template <typename T, template <typename> class A>
void attribute_only(benchmark::State& state) {
  const unsigned size = state.range(0);
  const auto& ima = cached_scene<T>(size, static_cast<bench::scene>(state.range(1)));
  // The sort and the tree are built once, outside the loop, so only compute_attribute_image is
  // timed.
  const auto s = mln::data::sort_psites_decreasing(ima);
  const mln::morpho::tree::data<mln::image2d<T>> tree(ima, s, mln::c4());
  for (auto _ : state)
    benchmark::DoNotOptimize(mln::morpho::tree::compute_attribute_image(A<mln::image2d<T>>(), tree));
  set_sites(state, size);
}

template <typename T>
void filtered_plane(benchmark::State& state) {
  const unsigned size = state.range(0);
  const auto& ima = cached_scene<T>(size, static_cast<bench::scene>(state.range(1)));
  const auto s = mln::data::sort_psites_decreasing(ima);
  const mln::morpho::tree::data<mln::image2d<T>> tree(ima, s, mln::c4());
  // The area attribute is computed once; the loop times a single plane with threshold 100 and the
  // "min" rule.
  const auto area = mln::morpho::tree::compute_attribute_image(mln::morpho::attribute::card<mln::image2d<T>>(), tree);
  std::vector<T> out(ima.nsites());
  mln::morpho::tree::node_image<T> filtered;
  for (auto _ : state) {
    // The cursor is reset every iteration because write_filtered_plane advances it by nsites, and
    // out holds exactly one plane.
    T* cursor = out.data();
    detail::write_filtered_plane(tree, area, std::uint32_t(100), "min", filtered, cursor, ima.nsites());
    benchmark::DoNotOptimize(out.data());
  }
  set_sites(state, size);
}

void scenes(benchmark::internal::Benchmark* b) {
  // This gives four argument pairs: sizes 1024 and 4096, each with kind 0 (natural) and kind 1
  // (noise) as bench::scene values.
  for (int size : {1024, 4096})
    for (int kind : {0, 1}) b->Args({size, kind});
  b->ArgNames({"size", "noise"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(floor_counting_sort<std::uint8_t>)->Apply(scenes);
BENCHMARK(floor_counting_sort<std::uint16_t>)->Apply(scenes);
// The plane copy takes only a size, because it reads a constant array rather than a scene.
BENCHMARK(floor_plane_copy<std::uint8_t>)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(floor_plane_copy<std::uint16_t>)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(site_sort<std::uint8_t>)->Apply(scenes);
BENCHMARK(site_sort<std::uint16_t>)->Apply(scenes);
BENCHMARK(tree_and_attribute<std::uint8_t, mln::morpho::attribute::card>)->Apply(scenes);
BENCHMARK(tree_and_attribute<std::uint16_t, mln::morpho::attribute::card>)->Apply(scenes);
BENCHMARK(tree_and_attribute<std::uint8_t, mln::morpho::attribute::diagonal>)->Apply(scenes);
BENCHMARK(tree_and_attribute<std::uint16_t, mln::morpho::attribute::diagonal>)->Apply(scenes);
BENCHMARK(tree_and_attribute<std::uint8_t, mln::morpho::attribute::inertia>)->Apply(scenes);
BENCHMARK(tree_and_attribute<std::uint16_t, mln::morpho::attribute::inertia>)->Apply(scenes);
BENCHMARK(tree_and_attribute<std::uint8_t, deviation>)->Apply(scenes);
BENCHMARK(tree_and_attribute<std::uint16_t, deviation>)->Apply(scenes);
// The attribute alone is measured on 8-bit scenes only.
BENCHMARK(attribute_only<std::uint8_t, mln::morpho::attribute::card>)->Apply(scenes);
BENCHMARK(attribute_only<std::uint8_t, mln::morpho::attribute::diagonal>)->Apply(scenes);
BENCHMARK(attribute_only<std::uint8_t, mln::morpho::attribute::inertia>)->Apply(scenes);
BENCHMARK(attribute_only<std::uint8_t, deviation>)->Apply(scenes);
BENCHMARK(filtered_plane<std::uint8_t>)->Apply(scenes);
BENCHMARK(filtered_plane<std::uint16_t>)->Apply(scenes);

}  // namespace

BENCHMARK_MAIN();
