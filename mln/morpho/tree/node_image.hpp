// Values attached to the nodes of a component tree.
#pragma once

#include "../../core/big_vector.hpp"

#include <cstdint>

namespace mln {
namespace morpho {
namespace tree {

/// One value per node of a tree, indexed by node number. A node's value is
/// the value of every site that belongs to it, so a tree's attribute images
/// and filtered images are held per node rather than per site.
template <typename V>
class node_image {
 public:
  using value = V;

  node_image() = default;
  explicit node_image(unsigned nnodes) : values_(nnodes) {}

  unsigned n_nodes() const { return static_cast<unsigned>(values_.size()); }
  V& operator[](unsigned node) { return values_[node]; }
  const V& operator[](unsigned node) const { return values_[node]; }

 private:
  mln::internal::big_vector<V> values_;
};

}  // namespace tree
}  // namespace morpho

/// A deep copy of a node image.
template <typename V>
morpho::tree::node_image<V> duplicate(const morpho::tree::node_image<V>& ima) {
  return ima;
}

}  // namespace mln
