// The four tree filters. Each changes the values of the nodes of f, an image
// of the tree's nodes, by a predicate on the nodes; the root keeps its value.
#pragma once

#include "data.hpp"
#include "node_image.hpp"

#include <limits>
#include <type_traits>
#include <vector>

namespace mln {
namespace morpho {
namespace tree {
namespace filter {

// The filters' marks live for one filtering only: they are plain vectors, which
// the allocator recycles from one threshold to the next, where fresh huge
// pages would have to be cleared by the system every time.

namespace internal {

/// The integer of type T whose bits are those of u (two's complement).
template <typename T>
T from_bits(std::make_unsigned_t<T> u) {
  using U = std::make_unsigned_t<T>;
  if constexpr (std::is_signed_v<T>) {
    if (u > static_cast<U>(std::numeric_limits<T>::max()))
      return static_cast<T>(-static_cast<T>(static_cast<U>(~u)) - 1);
  }
  return static_cast<T>(u);
}

}  // namespace internal

/// Min: a node that fails, or whose parent was removed, is removed and takes
/// its parent's value: f(n) = f(parent(n)) if !pred(n) or removed(parent(n)).
template <typename I, typename V, typename P>
void min(const data<I>& tree, node_image<V>& f, const P& pred) {
  const unsigned nnodes = tree.n_nodes();
  std::vector<unsigned char> removed(nnodes, 0);
  removed[0] = !pred(0);
  // Selections rather than branches: whether a node passes is as good as
  // random, and mispredicted branches would cost more than the pass itself.
  for (unsigned n = 1; n < nnodes; ++n) {
    const unsigned parent = tree.parent(n);
    const bool remove = removed[parent] | !pred(n);
    removed[n] = remove;
    f[n] = remove ? f[parent] : f[n];
  }
}

/// Max: a node is kept when it or a node below it passes; any other node
/// takes its parent's value.
template <typename I, typename V, typename P>
void max(const data<I>& tree, node_image<V>& f, const P& pred) {
  const unsigned nnodes = tree.n_nodes();
  std::vector<unsigned char> kept(nnodes, 0);
  for (unsigned n = nnodes; n-- > 1;) {
    const bool keep = kept[n] | pred(n);
    kept[tree.parent(n)] |= keep;
    kept[n] = keep;
  }
  for (unsigned n = 1; n < nnodes; ++n) f[n] = kept[n] ? f[n] : f[tree.parent(n)];
}

/// Direct: a node that fails takes its parent's value; the nodes below it
/// are judged by themselves: f(n) = f(parent(n)) if !pred(n).
template <typename I, typename V, typename P>
void direct(const data<I>& tree, node_image<V>& f, const P& pred) {
  const unsigned nnodes = tree.n_nodes();
  for (unsigned n = 1; n < nnodes; ++n) f[n] = pred(n) ? f[n] : f[tree.parent(n)];
}

/// Subtractive (Salembier and Wilkinson): a node that fails is shifted with
/// everything below it by f(parent(n)) - f(n), so it takes its parent's value
/// and the nodes below keep their difference to it. Shifts add up from the
/// root down. A shifted value always lies between the node's value and the
/// root's, so modular arithmetic in the unsigned type of the same width gives
/// it exactly, also at the extremes of 64-bit types.
template <typename I, typename V, typename P>
void sub(const data<I>& tree, node_image<V>& f, const P& pred) {
  using U = std::make_unsigned_t<V>;
  const unsigned nnodes = tree.n_nodes();
  std::vector<U> shift(nnodes, 0);
  for (unsigned n = 1; n < nnodes; ++n) {
    const unsigned parent = tree.parent(n);
    shift[n] = pred(n) ? shift[parent]
                       : static_cast<U>(shift[parent] + static_cast<U>(static_cast<U>(f[parent]) - static_cast<U>(f[n])));
  }
  for (unsigned n = 1; n < nnodes; ++n)
    f[n] = internal::from_bits<V>(static_cast<U>(static_cast<U>(f[n]) + shift[n]));
}

}  // namespace filter
}  // namespace tree
}  // namespace morpho
}  // namespace mln
