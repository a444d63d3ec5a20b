// The attribute of every node of a tree, computed with an accumulator.
#pragma once

#include "../../accu/base.hpp"
#include "data.hpp"
#include "node_image.hpp"

#include <type_traits>

namespace mln {
namespace morpho {
namespace tree {

namespace internal {

/// Starts an accumulator from one site, with what its `when_pix` trait asks.
template <typename A, typename I>
void take_site_as_init(A& accu, const data<I>& tree, std::uint32_t offset) {
  using when_pix = typename trait::accumulator_<A>::when_pix;
  if constexpr (std::is_same_v<when_pix, trait::accumulator::when_pix::use_p>)
    accu.take_as_init(tree.f().point_at(offset));
  else if constexpr (std::is_same_v<when_pix, trait::accumulator::when_pix::use_v>)
    accu.take_as_init(tree.f().element(offset));
  else
    accu.take_as_init();
}

}  // namespace internal

/// The attribute of every node: the result of an accumulator that has taken
/// every site of the node's component.
///
/// Every site starts a copy of the prototype from itself; then, visiting the
/// sites from the leaves towards the root (s in reverse), each site's
/// accumulator is merged into its parent's, so that a child is complete before
/// its parent is merged further. Floating-point sums depend on that order,
/// which is why it is kept exactly: a node starts from its representative, and
/// takes its children and its other sites in reverse order of s. Only nodes
/// keep an accumulator; any other site is a single-site accumulator merged
/// straight into its node.
template <typename A, typename I>
node_image<typename A::result> compute_attribute_image(const Accumulator<A>& prototype, const data<I>& tree) {
  const A& proto = prototype.exact();
  const unsigned nnodes = tree.n_nodes();
  mln::internal::big_vector<A> accu(nnodes, proto);
  for (unsigned n = 0; n < nnodes; ++n) internal::take_site_as_init(accu[n], tree, tree.rep(n));

  // The sites come in no order of memory, so every lookup of a site's node
  // misses the cache. Looking up a batch of them first, in a loop that does
  // nothing else, lets those misses overlap.
  constexpr unsigned batch = 1024;
  std::uint32_t offsets[batch], nodes[batch];
  for (up_site_piter<I> p(tree); p.is_valid();) {
    unsigned count = 0;
    for (; count < batch && p.is_valid(); ++count, p.next()) {
      offsets[count] = p.offset();
      nodes[count] = tree.node_of(offsets[count]);
    }
    for (unsigned k = 0; k < count; ++k) {
      const std::uint32_t o = offsets[k];
      const unsigned n = nodes[k];
      if (o != tree.rep(n)) {
        A single = proto;
        internal::take_site_as_init(single, tree, o);
        accu[n].take(single);
      } else if (n != 0) {
        accu[tree.parent(n)].take(accu[n]);
      }
    }
  }

  node_image<typename A::result> attribute(nnodes);
  for (unsigned n = 0; n < nnodes; ++n) attribute[n] = accu[n].to_result();
  return attribute;
}

}  // namespace tree
}  // namespace morpho
}  // namespace mln
