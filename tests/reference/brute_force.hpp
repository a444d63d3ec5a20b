// A brute-force model of the whole morphological profile, written from the
// definitions and sharing no tree, sort or filter code with the engine, so
// that the tests can check the engine against it. It is meant to be obviously
// right, not fast: level sets are labelled one grey level at a time, and every
// rule walks the path from a node to the root. Images up to about 100 x 100.
//
// Only the accumulator classes are shared with the engine; they are driven
// here in the same order as the engine drives them, so that even the rounding
// of float sums must agree.
#pragma once

#include "mln/accu/base.hpp"
#include "mln/core/point.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace reference {

enum class connectivity { c4, c8 };
enum class tree_kind { min_tree, max_tree };
enum class rule { min, max, direct, sub };

/// A grey-level image stored row by row: site (r, c) has index r * cols + c,
/// so increasing site indices are the raster order.
template <typename T>
struct image {
  unsigned rows = 0;
  unsigned cols = 0;
  std::vector<T> values;

  std::size_t size() const { return values.size(); }
  T operator[](std::size_t p) const { return values[p]; }
};

/// A component tree in canonical form: the parent of every site, and the
/// order of the sites from the root towards the leaves.
struct tree {
  std::vector<std::size_t> order;
  std::vector<std::size_t> parent;

  bool is_root(std::size_t p) const { return parent[p] == p; }
};

/// The rule named by one of the engine's four strings.
inline rule rule_named(const std::string& name) {
  if (name == "min") return rule::min;
  if (name == "max") return rule::max;
  if (name == "direct") return rule::direct;
  if (name == "sub") return rule::sub;
  throw std::invalid_argument("unknown rule " + name);
}

// ---------------------------------------------------------------------------
// Site order

/// The order in which the engine's sorts hand over the sites: towards the
/// leaves, i.e. decreasing grey level for the min-tree and increasing for the
/// max-tree. 8-bit images keep ties in raster order both ways (counting
/// sort); wider ones keep them in raster order when increasing and in reverse
/// raster order when decreasing (comparison sort of the raster list).
template <typename T>
std::vector<std::size_t> site_order(const image<T>& f, tree_kind kind) {
  std::vector<std::size_t> order(f.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (kind == tree_kind::max_tree) {
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return f[a] < f[b]; });
    return order;
  }
  if (sizeof(T) > 1) std::reverse(order.begin(), order.end());
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return f[a] > f[b]; });
  return order;
}

// ---------------------------------------------------------------------------
// Component tree

namespace detail {

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

inline std::vector<std::size_t> neighbours(unsigned rows, unsigned cols, std::size_t p,
                                           connectivity conn) {
  std::vector<std::size_t> result;
  const long r = static_cast<long>(p / cols), c = static_cast<long>(p % cols);
  for (long dr = -1; dr <= 1; ++dr)
    for (long dc = -1; dc <= 1; ++dc) {
      if (dr == 0 && dc == 0) continue;
      if (conn == connectivity::c4 && dr != 0 && dc != 0) continue;
      const long nr = r + dr, nc = c + dc;
      if (nr < 0 || nc < 0 || nr >= static_cast<long>(rows) || nc >= static_cast<long>(cols)) continue;
      result.push_back(static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(nc));
    }
  return result;
}

/// Labels the connected components of the sites where `in` holds, by BFS;
/// sites outside get `none`. Returns the number of components.
inline std::size_t label_components(unsigned rows, unsigned cols, const std::vector<bool>& in,
                                    connectivity conn, std::vector<std::size_t>& label) {
  label.assign(in.size(), none);
  std::size_t count = 0;
  for (std::size_t seed = 0; seed < in.size(); ++seed) {
    if (!in[seed] || label[seed] != none) continue;
    std::deque<std::size_t> queue{seed};
    label[seed] = count;
    while (!queue.empty()) {
      const std::size_t p = queue.front();
      queue.pop_front();
      for (std::size_t q : neighbours(rows, cols, p, conn))
        if (in[q] && label[q] == none) {
          label[q] = count;
          queue.push_back(q);
        }
    }
    ++count;
  }
  return count;
}

/// The distinct grey levels from the leaves towards the root: increasing for
/// the min-tree (lower level sets), decreasing for the max-tree.
template <typename T>
std::vector<T> levels_towards_root(const image<T>& f, tree_kind kind) {
  std::vector<T> levels(f.values);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  if (kind == tree_kind::max_tree) std::reverse(levels.begin(), levels.end());
  return levels;
}

}  // namespace detail

/// The component tree by its definition. For each grey level h, from the
/// leaves towards the root, the level set ({f <= h} for the min-tree,
/// {f >= h} for the max-tree) is labelled afresh. Its components that hold a
/// site of level h are the nodes of level h; a node is represented by its
/// level-h site that comes first in the site order, and every other level-h
/// site of it has that representative as parent. A node found earlier whose
/// component now lies in a node of level h gets that node's representative as
/// parent. The node left without a parent is the root, its own parent.
template <typename T>
tree component_tree(const image<T>& f, tree_kind kind, connectivity conn) {
  using detail::none;
  tree t;
  t.order = site_order(f, kind);
  t.parent.assign(f.size(), none);

  std::vector<std::size_t> position(f.size());
  for (std::size_t i = 0; i < t.order.size(); ++i) position[t.order[i]] = i;

  std::vector<std::size_t> waiting;  // representatives whose parent is not yet known
  std::vector<bool> in_level_set(f.size(), false);
  std::vector<std::size_t> label;
  for (T h : detail::levels_towards_root(f, kind)) {
    for (std::size_t p = 0; p < f.size(); ++p)
      if (f[p] == h) in_level_set[p] = true;
    const std::size_t ncomponents = detail::label_components(f.rows, f.cols, in_level_set, conn, label);

    std::vector<std::size_t> representative(ncomponents, none);
    for (std::size_t p = 0; p < f.size(); ++p) {
      if (f[p] != h) continue;
      std::size_t& rep = representative[label[p]];
      if (rep == none || position[p] < position[rep]) rep = p;
    }
    for (std::size_t p = 0; p < f.size(); ++p)
      if (f[p] == h && p != representative[label[p]]) t.parent[p] = representative[label[p]];

    std::vector<std::size_t> still_waiting;
    for (std::size_t r : waiting) {
      const std::size_t rep = representative[label[r]];
      if (rep == none)
        still_waiting.push_back(r);
      else
        t.parent[r] = rep;
    }
    for (std::size_t rep : representative)
      if (rep != none) still_waiting.push_back(rep);
    waiting = std::move(still_waiting);
  }
  if (waiting.size() != 1) throw std::logic_error("a component tree has exactly one root");
  t.parent[waiting.front()] = waiting.front();
  return t;
}

/// The representative of the node that a site belongs to.
template <typename T>
std::size_t node_of(const image<T>& f, const tree& t, std::size_t p) {
  return t.is_root(p) || f[t.parent[p]] != f[p] ? p : t.parent[p];
}

// ---------------------------------------------------------------------------
// Attributes

/// The attribute of every site's node, with the accumulators driven in the
/// engine's order: every site's accumulator is a copy of the prototype
/// initialised with that site (its point, its grey level or nothing, as the
/// accumulator's trait asks); then, in reverse site order, every site but the
/// root is merged into its parent; a site that is not a node takes its
/// node's accumulator.
template <typename T, typename A>
std::vector<typename A::result> attribute_image(const image<T>& f, const tree& t, const A& prototype) {
  using when_pix = typename mln::trait::accumulator_<A>::when_pix;
  std::vector<A> accu(f.size(), prototype);
  for (std::size_t p = 0; p < f.size(); ++p) {
    if constexpr (std::is_same_v<when_pix, mln::trait::accumulator::when_pix::use_p>)
      accu[p].take_as_init(mln::point2d(static_cast<short>(p / f.cols), static_cast<short>(p % f.cols)));
    else if constexpr (std::is_same_v<when_pix, mln::trait::accumulator::when_pix::use_v>)
      accu[p].take_as_init(f[p]);
    else
      accu[p].take_as_init();
  }
  for (auto it = t.order.rbegin(); it != t.order.rend(); ++it)
    if (!t.is_root(*it)) accu[t.parent[*it]].take(accu[*it]);

  std::vector<typename A::result> result(f.size());
  for (std::size_t p = 0; p < f.size(); ++p) result[p] = accu[node_of(f, t, p)].to_result();
  return result;
}

// ---------------------------------------------------------------------------
// Filtering rules

namespace detail {

/// The nodes from a site's node up to the root, both included.
template <typename T>
std::vector<std::size_t> path_to_root(const image<T>& f, const tree& t, std::size_t p) {
  std::vector<std::size_t> path{node_of(f, t, p)};
  while (!t.is_root(path.back())) path.push_back(t.parent[path.back()]);
  return path;
}

template <typename T>
std::uint64_t as_unsigned(T v) {
  return static_cast<std::uint64_t>(v);  // two's complement, modulo 2^64
}

/// The value of T whose two's-complement pattern modulo 2^64 is u; the value
/// is known to lie in T's range.
template <typename T>
T from_unsigned(std::uint64_t u) {
  if constexpr (std::is_unsigned_v<T>) {
    return static_cast<T>(u);
  } else {
    const std::int64_t v = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                               ? static_cast<std::int64_t>(u)
                               : -static_cast<std::int64_t>(~u) - 1;
    return static_cast<T>(v);
  }
}

/// min: the nodes at and below the topmost failing node take that node's
/// parent's value.
template <typename T>
T rule_min(const image<T>& f, const tree& t, const std::vector<std::size_t>& path,
           const std::vector<bool>& passes) {
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    if (!passes[*it]) return f[t.parent[*it]];
  return f[path.front()];
}

/// direct: a node takes the value of its nearest passing ancestor-or-self,
/// the root's when none passes.
template <typename T>
T rule_direct(const image<T>& f, const std::vector<std::size_t>& path, const std::vector<bool>& passes) {
  for (std::size_t node : path)
    if (passes[node]) return f[node];
  return f[path.back()];
}

/// max: a node takes the value of its nearest ancestor-or-self that has a
/// passing node in its subtree, the root's when there is none.
template <typename T>
T rule_max(const image<T>& f, const std::vector<std::size_t>& path, const std::vector<bool>& alive) {
  for (std::size_t node : path)
    if (alive[node]) return f[node];
  return f[path.back()];
}

/// sub: a node's value plus, for each failing node on its path below the
/// root, that node's parent's value minus its own. The sum is formed modulo
/// 2^64: partial sums may leave T's range, the result never does.
template <typename T>
T rule_sub(const image<T>& f, const tree& t, const std::vector<std::size_t>& path,
           const std::vector<bool>& passes) {
  std::uint64_t value = as_unsigned(f[path.front()]);
  for (std::size_t node : path)
    if (!passes[node] && !t.is_root(node)) value += as_unsigned(f[t.parent[node]]) - as_unsigned(f[node]);
  return from_unsigned<T>(value);
}

}  // namespace detail

/// The image filtered through a tree: a node passes when its attribute is at
/// least the threshold (never with a NaN on either side); every site takes
/// the value that the rule gives its node. Row-major, like the input.
template <typename T, typename V>
std::vector<T> filter(const image<T>& f, const tree& t, const std::vector<V>& attribute, V threshold,
                      rule r) {
  std::vector<bool> passes(f.size()), alive(f.size(), false);
  for (std::size_t p = 0; p < f.size(); ++p) passes[p] = attribute[p] >= threshold;
  for (std::size_t p = 0; p < f.size(); ++p)
    if (passes[p] && node_of(f, t, p) == p)
      for (std::size_t node : detail::path_to_root(f, t, p)) alive[node] = true;

  std::vector<T> result(f.size());
  for (std::size_t p = 0; p < f.size(); ++p) {
    const std::vector<std::size_t> path = detail::path_to_root(f, t, p);
    switch (r) {
      case rule::min: result[p] = detail::rule_min(f, t, path, passes); break;
      case rule::max: result[p] = detail::rule_max(f, path, alive); break;
      case rule::direct: result[p] = detail::rule_direct(f, path, passes); break;
      case rule::sub: result[p] = detail::rule_sub(f, t, path, passes); break;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Profile

namespace detail {

template <typename T>
void append_column_major(const image<T>& f, const std::vector<T>& plane, std::vector<T>& out) {
  for (unsigned j = 0; j < f.cols; ++j)
    for (unsigned i = 0; i < f.rows; ++i) out.push_back(plane[std::size_t{i} * f.cols + j]);
}

}  // namespace detail

/// The engine's whole output buffer: the min-tree filterings with the
/// thresholds from the last to the first, the input, the max-tree filterings
/// with the thresholds from the first to the last; each plane column-major.
template <typename T, typename A, typename V>
std::vector<T> profile(const image<T>& f, const A& prototype, connectivity conn,
                       const std::vector<V>& thresholds, rule r) {
  static_assert(std::is_same_v<typename A::result, V>, "thresholds have the attribute's type");
  std::vector<T> out;
  out.reserve((2 * thresholds.size() + 1) * f.size());

  const tree min_tree = component_tree(f, tree_kind::min_tree, conn);
  const std::vector<V> min_attribute = attribute_image(f, min_tree, prototype);
  for (auto it = thresholds.rbegin(); it != thresholds.rend(); ++it)
    detail::append_column_major(f, filter(f, min_tree, min_attribute, *it, r), out);

  detail::append_column_major(f, f.values, out);

  const tree max_tree = component_tree(f, tree_kind::max_tree, conn);
  const std::vector<V> max_attribute = attribute_image(f, max_tree, prototype);
  for (V threshold : thresholds)
    detail::append_column_major(f, filter(f, max_tree, max_attribute, threshold, r), out);
  return out;
}

}  // namespace reference
