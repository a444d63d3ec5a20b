// The component tree of an image: the min-tree or the max-tree.
#pragma once

#include "../../core/big_vector.hpp"
#include "../../core/image2d.hpp"
#include "../../core/neighb.hpp"
#include "../../core/p_array.hpp"
#include "../../data/sort_psites.hpp"
#include "hierarchical_queue.hpp"
#include "node_image.hpp"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace mln {
namespace morpho {
namespace tree {

/// The component tree of image f over its sites sorted by grey level, s.
///
/// Sorted by decreasing grey level, s gives the min-tree (components of the
/// lower level sets, leaves at the regional minima); sorted by increasing grey
/// level, the max-tree. A node is a component together with the grey level at
/// which it appears; its representative is the first of its sites at that
/// level in s. The sites of a node at its level belong to it; every other site
/// belongs to a node below it.
///
/// Nodes are numbered in the order of their representatives in s: the root is
/// node 0 and every parent comes before its children, so one forward pass over
/// the nodes goes from the root to the leaves and one backward pass from the
/// leaves to the root.
///
/// The tree is built by flooding (Salembier et al. 1998; the linear-time
/// variant of Nistér and Stewénius 2008): from one site, the lowest queued
/// level is always processed next, so the front stays spatially coherent and
/// nearly every memory access is close to the previous one. The result is the
/// same as that of the union-find over s (Berger et al. 2007): the components
/// do not depend on the construction, and representatives and numbering are
/// taken from s.
template <typename I>
class data {
 public:
  using image = I;
  using value = typename I::value;
  using site = typename I::site;

  /// The tree keeps the address of s, which must outlive it; f is kept as a
  /// copy, which shares its pixels. The neighbourhood must connect the domain
  /// and reach no further than the image's border.
  template <typename N>
  data(const I& f, const p_array<site>& s, const N& nbh) : f_(f), s_(&s) {
    assert(s.nsites() == f.nsites() && s.nsites() >= 1);
    node_of_.resize(f.nelements());
    const auto parent = flood_components(neighbour_offsets(nbh));
    number_nodes_in_site_order(parent);
  }
  /// A temporary site array would be gone before the tree is used.
  template <typename N>
  data(const I& f, p_array<site>&& s, const N& nbh) = delete;

  const I& f() const { return f_; }
  /// The sites in the order the tree was built from.
  const p_array<site>& domain() const { return *s_; }

  unsigned n_nodes() const { return static_cast<unsigned>(parent_.size()); }
  /// Parent of a node; the root, node 0, is its own parent.
  const std::uint32_t& parent(unsigned node) const { return parent_[node]; }
  /// Offset of a node's representative site.
  const std::uint32_t& rep(unsigned node) const { return rep_[node]; }
  /// The node a site (given by its offset) belongs to.
  const std::uint32_t& node_of(std::uint32_t offset) const { return node_of_[offset]; }
  /// The grey level of every node.
  const node_image<value>& levels() const { return levels_; }

 private:
  static constexpr std::uint32_t unseen = 0xFFFFFFFF;

  template <typename N>
  std::vector<std::int64_t> neighbour_offsets(const N& nbh) const {
    std::vector<std::int64_t> offsets;
    for (const auto& dp : nbh.win().dpoints()) {
      assert(std::abs(dp.row) <= static_cast<int>(f_.border()) && std::abs(dp.col) <= static_cast<int>(f_.border()));
      // Rows are stride apart in the buffer, columns adjacent.
      offsets.push_back(static_cast<std::int64_t>(dp.row) * f_.stride() + dp.col);
    }
    return offsets;
  }

  bool built_from_increasing_order() const {
    return f_.element((*s_)[0]) < f_.element((*s_)[s_->nsites() - 1]);
  }

  /// Labels every site with its component (node_of_) and returns the parent of
  /// every component, both numbered in order of creation.
  mln::internal::big_vector<std::uint32_t> flood_components(const std::vector<std::int64_t>& offsets) {
    if constexpr (sizeof(value) <= 2) {
      // The flood climbs from the leaves: up the grey levels for the
      // min-tree, down them for the max-tree.
      constexpr std::uint32_t top = (std::uint32_t(1) << (8 * sizeof(value))) - 1;
      const std::uint32_t flip = built_from_increasing_order() ? top : 0;  // top ^ bits == top - bits
      const value* pixels = f_.buffer();
      return flood(offsets, top + 1, [pixels, flip](std::uint32_t o) {
        return mln::data::internal::ordered_bits(pixels[o]) ^ flip;
      });
    } else {
      // Too many grey levels for a queue per level: flood over their ranks,
      // counted from the leaves' end of s.
      mln::internal::big_vector<std::uint32_t> rank(f_.nelements());
      std::uint32_t r = 0;
      for (unsigned i = s_->nsites(); i-- > 0;) {
        const std::uint32_t o = (*s_)[i];
        if (i + 1 < s_->nsites() && f_.element(o) != f_.element((*s_)[i + 1])) ++r;
        rank[o] = r;
      }
      return flood(offsets, r + 1, [&rank](std::uint32_t o) { return rank[o]; });
    }
  }

  /// The flood proper, over keys 0 .. nkeys - 1 that grow from the leaves
  /// towards the root. A stack holds the open components of increasing keys;
  /// a site goes to the component on top when all its neighbours have been
  /// queued, and reaching a higher key closes the components below it.
  template <typename KeyOf>
  mln::internal::big_vector<std::uint32_t> flood(const std::vector<std::int64_t>& offsets, std::uint32_t nkeys,
                                   const KeyOf& key) {
    mln::internal::big_vector<std::uint32_t> count(nkeys, 0);
    f_.for_each_offset([&](unsigned o) { ++count[key(o)]; });
    internal::hierarchical_queue queue(count);

    struct open_component {
      std::uint32_t key, id;
    };
    mln::internal::big_vector<std::uint32_t> parent;
    std::vector<open_component> stack{{nkeys, unseen}};  // sentinel above every key
    const auto open = [&](std::uint32_t k) {
      stack.push_back({k, static_cast<std::uint32_t>(parent.size())});
      parent.push_back(unseen);
    };
    const auto close_up_to = [&](std::uint32_t k) {
      for (;;) {
        const open_component done = stack.back();
        stack.pop_back();
        if (k < stack.back().key) {
          open(k);
          parent[done.id] = stack.back().id;
          return;
        }
        parent[done.id] = stack.back().id;
        if (k == stack.back().key) return;
      }
    };

    // One bit per site of the buffer, set once the site is queued; set from
    // the start on the border, which is never entered. Much denser than the
    // labels, it keeps the front of the flood in cache.
    internal::site_set seen(f_.nelements(), true);
    f_.for_each_row([&](std::uint32_t first, std::uint32_t last) { seen.erase(first, last); });

    std::uint32_t p = f_.offset_of(0, 0);
    std::uint32_t current = key(p);
    seen.insert(p);
    open(current);
    for (;;) {
      for (std::size_t i = 0; i < offsets.size();) {
        const auto q = static_cast<std::uint32_t>(p + offsets[i++]);
        if (seen.has(q)) continue;
        seen.insert(q);
        const std::uint32_t kq = key(q);
        if (kq >= current) {
          queue.push(kq, q);
          continue;
        }
        // A lower neighbour: descend into it first, come back to p later.
        queue.push(current, p);
        p = q;
        current = kq;
        open(current);
        i = 0;
      }
      node_of_[p] = stack.back().id;
      if (queue.empty()) break;
      const std::uint32_t k = queue.has(current) ? current : queue.lowest_key();
      p = queue.pop(k);
      if (k != current) {
        close_up_to(k);
        current = k;
      }
    }
    assert(stack.size() == 2);
    parent[stack.back().id] = stack.back().id;
    return parent;
  }

  /// Renumbers the components in the order in which s meets them, so that each
  /// node's representative is its first site in s.
  void number_nodes_in_site_order(const mln::internal::big_vector<std::uint32_t>& component_parent) {
    const auto nnodes = static_cast<std::uint32_t>(component_parent.size());
    mln::internal::big_vector<std::uint32_t> number(nnodes, unseen);
    rep_.resize(nnodes);
    std::uint32_t next = 0;
    for (const std::uint32_t o : s_->offsets()) {
      std::uint32_t& n = number[node_of_[o]];
      if (n == unseen) {
        n = next++;
        rep_[n] = o;
      }
    }
    assert(next == nnodes);
    parent_.resize(nnodes);
    for (std::uint32_t c = 0; c < nnodes; ++c) parent_[number[c]] = number[component_parent[c]];
    f_.for_each_offset([&](unsigned o) { node_of_[o] = number[node_of_[o]]; });

    levels_ = node_image<value>(nnodes);
    for (std::uint32_t n = 0; n < nnodes; ++n) levels_[n] = f_.element(rep_[n]);
  }

  I f_;
  const p_array<site>* s_;
  mln::internal::big_vector<std::uint32_t> node_of_;  // per site of the buffer; border sites unused
  mln::internal::big_vector<std::uint32_t> parent_;   // per node
  mln::internal::big_vector<std::uint32_t> rep_;      // per node
  node_image<value> levels_;
};

/// Visits the sites from the leaves towards the root: s in reverse.
template <typename I>
class up_site_piter {
 public:
  explicit up_site_piter(const data<I>& tree) : s_(tree.domain()), f_(tree.f()) { start(); }
  /// The iterator refers to the tree's sites, which a temporary tree would take along.
  explicit up_site_piter(const data<I>&& tree) = delete;

  void start() { i_ = s_.nsites(); }
  bool is_valid() const { return i_ > 0; }
  void next() { --i_; }

  std::uint32_t offset() const { return s_[i_ - 1]; }
  operator typename I::site() const { return f_.point_at(offset()); }

 private:
  const p_array<typename I::site>& s_;
  const I& f_;
  unsigned i_ = 0;
};

}  // namespace tree
}  // namespace morpho
}  // namespace mln
