// From the values of a tree's nodes to the values of all the image's sites.
#pragma once

#include "data.hpp"
#include "node_image.hpp"

namespace mln {
namespace morpho {
namespace tree {

/// The image of a tree's sites in which every site has the value of its node.
/// It is read in place, without storing a value per site.
template <typename I, typename V>
class propagated_image {
 public:
  using value = V;

  propagated_image(const data<I>& tree, const node_image<V>& nodes)
      : domain_(tree.f().domain()),
        border_(tree.f().border()),
        stride_(tree.f().stride()),
        node_of_(&tree.node_of(0)),
        nodes_(&nodes[0]) {}

  const box2d& domain() const { return domain_; }
  unsigned stride() const { return stride_; }
  unsigned offset_of(short row, short col) const {
    return (row + border_) * stride_ + col + border_;
  }
  V element(std::uint32_t offset) const { return nodes_[node_of_[offset]]; }

 private:
  box2d domain_;
  unsigned border_, stride_;
  const std::uint32_t* node_of_;
  const V* nodes_;
};

/// Gives every site that is not a node the value of its node.
template <typename I, typename V>
propagated_image<I, V> propagate_representative(const data<I>& tree, const node_image<V>& nodes) {
  return propagated_image<I, V>(tree, nodes);
}
/// The image reads the tree and the node values in place: temporaries would
/// be gone before it is read.
template <typename I, typename V>
void propagate_representative(const data<I>&& tree, const node_image<V>& nodes) = delete;
template <typename I, typename V>
void propagate_representative(const data<I>& tree, const node_image<V>&& nodes) = delete;

}  // namespace tree
}  // namespace morpho
}  // namespace mln
