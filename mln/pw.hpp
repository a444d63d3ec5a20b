// Point-wise expressions: predicates on the nodes of a tree such as
// `pw::value(attribute) >= pw::cst(lambda)`.
#pragma once

namespace mln {

namespace pw {

/// The value of an image at a node.
template <typename I>
struct value_ {
  const I& ima;
  auto operator()(unsigned node) const { return ima[node]; }
};

/// A constant, the same at every node.
template <typename V>
struct cst_ {
  V v;
  V operator()(unsigned) const { return v; }
};

template <typename I>
value_<I> value(const I& ima) { return {ima}; }

template <typename V>
cst_<V> cst(V v) { return {v}; }

}  // namespace pw

namespace fun {
/// True where the left expression is at least the right one; false where
/// either is NaN.
template <typename L, typename R>
struct geq_v2b_expr_ {
  L left;
  R right;
  bool operator()(unsigned node) const { return left(node) >= right(node); }
};
}  // namespace fun

namespace pw {
template <typename I, typename V>
fun::geq_v2b_expr_<value_<I>, cst_<V>> operator>=(const value_<I>& left, const cst_<V>& right) {
  return {left, right};
}
}  // namespace pw

}  // namespace mln
