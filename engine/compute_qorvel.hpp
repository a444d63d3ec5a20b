// The profile engine: every plane of the output for one image.
#pragma once

#include "../mln/core/image2d.hpp"
#include "../mln/core/p_array.hpp"
#include "../mln/data/sort_psites.hpp"
#include "../mln/morpho/tree/compute_attribute_image.hpp"
#include "../mln/morpho/tree/data.hpp"
#include "../mln/morpho/tree/filter.hpp"
#include "../mln/morpho/tree/propagate_representative.hpp"
#include "../mln/pw.hpp"
#include "plane_writer.hpp"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Raises a message as an error of the MEX host; does not return.
extern "C" void mexErrMsgTxt(const char* message);

/// The engine's one error: a rule other than the four.
inline constexpr const char* rule_message =
    "The filtering rule must be one of the following strings: 'min', 'max', 'direct', 'sub'.\n";

namespace detail {

/// Filters the tree's node values with one threshold and rule and writes the
/// plane at the cursor, which then advances by n. False for an unknown rule.
/// `filtered` is scratch storage, kept from one threshold to the next.
template <typename Tree, typename R, typename V, typename T>
bool write_filtered_plane(const Tree& tree, const mln::morpho::tree::node_image<R>& attribute, V lambda,
                          const std::string& rule, mln::morpho::tree::node_image<T>& filtered, T*& cursor,
                          std::uint32_t n) {
  namespace filter = mln::morpho::tree::filter;
  const auto pred = mln::pw::value(attribute) >= mln::pw::cst(lambda);
  filtered = tree.levels();
  if (rule == "min")
    filter::min(tree, filtered, pred);
  else if (rule == "max")
    filter::max(tree, filtered, pred);
  else if (rule == "direct")
    filter::direct(tree, filtered, pred);
  else if (rule == "sub")
    filter::sub(tree, filtered, pred);
  else
    return false;
  mln_image2mxPtr(mln::morpho::tree::propagate_representative(tree, filtered), cursor);
  cursor += n;
  return true;
}

/// One half of the profile: the tree of the sites s, its attribute image, and
/// one plane per threshold, taken from the last to the first or the reverse.
template <typename I, typename T, typename A, typename N, typename V>
bool write_half(const I& input, const mln::p_array<mln::point2d>& s, T*& cursor, const A& accu, const N& nbh,
                const std::vector<V>& lambdas, bool last_to_first, const std::string& rule, std::uint32_t n) {
  const mln::morpho::tree::data<I> tree(input, s, nbh);
  const auto attribute = mln::morpho::tree::compute_attribute_image(accu, tree);
  const auto count = static_cast<std::uint32_t>(lambdas.size());
  mln::morpho::tree::node_image<T> filtered;
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t i = last_to_first ? count - 1 - k : k;
    if (!write_filtered_plane(tree, attribute, lambdas.at(i), rule, filtered, cursor, n)) return false;
  }
  return true;
}

}  // namespace detail

/// Writes the 2N+1 planes of the profile of `input` at the cursor, like
/// `_compute_qorvel`, but reports an unknown rule by returning false instead
/// of raising: nothing has been written then, and everything the engine built
/// is already released. A caller can so raise the message from its own
/// outermost frame, where nothing else is left to release either.
///
/// Each half's sites, tree and attribute image are released when the half is
/// done: the two trees never exist at once.
template <typename I, typename T, typename A, typename N, typename V>
bool write_profile(const I& input, T*& cursor, const mln::Accumulator<A>& accu, const N& nbh,
                   std::vector<V> lambdas, std::string rule) {
  static_assert(std::is_same_v<typename A::result, V>, "thresholds have the accumulator's result type");
  static_assert(std::is_same_v<typename I::value, T>, "the output has the input's pixel type");
  std::uint32_t n;
  {
    const auto s = mln::data::sort_psites_decreasing(input);
    n = s.nsites();
    if (!detail::write_half(input, s, cursor, accu.exact(), nbh, lambdas, true, rule, n)) return false;
  }
  mln_image2mxPtr(input, cursor);
  cursor += n;
  const auto s = mln::data::sort_psites_increasing(input);
  return detail::write_half(input, s, cursor, accu.exact(), nbh, lambdas, false, rule, n);
}

/// Writes the 2N+1 planes of the profile of `input` at the cursor, advancing
/// it by rows * columns per plane: the min-tree filterings with the thresholds
/// from the last to the first, the input, then the max-tree filterings with
/// the thresholds from the first to the last.
///
/// An unknown rule raises its message before any plane is written. The engine
/// releases everything it holds before raising it, so nothing leaks on a host
/// whose errors do not unwind the stack.
template <typename I, typename T, typename A, typename N, typename V>
void _compute_qorvel(const I& input, T*& cursor, const mln::Accumulator<A>& accu, const N& nbh,
                     std::vector<V> lambdas, std::string rule) {
  if (!write_profile(input, cursor, accu, nbh, std::move(lambdas), std::move(rule)))
    mexErrMsgTxt(rule_message);
}
