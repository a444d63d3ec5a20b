// Test helper, built only for the tests: the brute-force profile of
// tests/reference as a MEX function, so that the Octave tests can compare the
// plug-in's whole output with it.
//
//   P = qorvel_reference(I, A, L, C, F)
//
// I: a 2-D array of one of the eight integer classes; A: 'area', 'diagonal',
// 'inertia' or 'std'; L: a row of doubles, each exactly representable in the
// attribute's value type (the caller rounds them first); C: 4 or 8; F: a rule.
// The thresholds go to the reference untouched apart from that exact type
// change, so the comparison does not depend on the plug-in's conversions.

#include "mex.h"

#include "attributes/deviation.hpp"
#include "attributes/diagonal.hpp"
#include "attributes/inertia.hpp"
#include "mln/core/image2d.hpp"
#include "mln/morpho/attribute/card.hpp"
#include "tests/reference/brute_force.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

enum input_slot { IN_IMAGE, IN_ATTRIBUTE, IN_LAMBDA, IN_CONN, IN_RULE, IN_COUNT };

std::string string_of(const mxArray* a) {
  char* text = mxArrayToString(a);
  std::string s = text ? text : "";
  mxFree(text);
  return s;
}

template <typename T>
reference::image<T> row_major_image(const mxArray* a) {
  reference::image<T> f;
  f.rows = static_cast<unsigned>(mxGetM(a));
  f.cols = static_cast<unsigned>(mxGetN(a));
  const T* data = static_cast<const T*>(mxGetData(a));
  f.values.resize(std::size_t{f.rows} * f.cols);
  for (unsigned i = 0; i < f.rows; ++i)
    for (unsigned j = 0; j < f.cols; ++j) f.values[std::size_t{i} * f.cols + j] = data[i + std::size_t{j} * f.rows];
  return f;
}

/// True when x has an exact value of type V (NaN counts for floating V).
template <typename V>
bool exact_in(double x) {
  if constexpr (std::is_integral_v<V>)
    return x >= 0 && x <= static_cast<double>(std::numeric_limits<V>::max()) && x == std::floor(x);
  else
    return std::isnan(x) || std::isinf(x) ||
           (std::fabs(x) <= std::numeric_limits<V>::max() && static_cast<double>(static_cast<V>(x)) == x);
}

/// The thresholds in the value type V; throws when one is not exact in V.
template <typename V>
std::vector<V> thresholds_of(const mxArray* a) {
  const double* values = mxGetPr(a);
  std::vector<V> thresholds;
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    if (!exact_in<V>(values[i])) throw std::invalid_argument("threshold not exact in the attribute's type");
    thresholds.push_back(static_cast<V>(values[i]));
  }
  return thresholds;
}

template <typename A, typename T>
std::vector<T> profile_with(const reference::image<T>& f, const mxArray* lambdas, reference::connectivity conn,
                            reference::rule r) {
  return reference::profile(f, A(), conn, thresholds_of<typename A::result>(lambdas), r);
}

template <typename T>
mxArray* reference_profile(const mxArray* const prhs[]) {
  using I = mln::image2d<T>;
  namespace attr = mln::morpho::attribute;
  const reference::image<T> f = row_major_image<T>(prhs[IN_IMAGE]);
  const std::string attribute = string_of(prhs[IN_ATTRIBUTE]);
  const double c = mxGetScalar(prhs[IN_CONN]);
  if (c != 4 && c != 8) throw std::invalid_argument("connectivity must be 4 or 8");
  const auto conn = c == 4 ? reference::connectivity::c4 : reference::connectivity::c8;
  const reference::rule r = reference::rule_named(string_of(prhs[IN_RULE]));
  const mxArray* lambdas = prhs[IN_LAMBDA];

  std::vector<T> out;
  if (attribute == "area")
    out = profile_with<attr::card<I>>(f, lambdas, conn, r);
  else if (attribute == "diagonal")
    out = profile_with<attr::diagonal<I>>(f, lambdas, conn, r);
  else if (attribute == "inertia")
    out = profile_with<attr::inertia<I>>(f, lambdas, conn, r);
  else if (attribute == "std")
    out = profile_with<attr::deviation<I, float, float>>(f, lambdas, conn, r);
  else
    throw std::invalid_argument("unknown attribute " + attribute);

  const mwSize dims[3] = {f.rows, f.cols, static_cast<mwSize>(2 * mxGetNumberOfElements(lambdas) + 1)};
  mxArray* result = mxCreateNumericArray(3, dims, mxGetClassID(prhs[IN_IMAGE]), mxREAL);
  std::copy(out.begin(), out.end(), static_cast<T*>(mxGetData(result)));
  return result;
}

mxArray* dispatch(const mxArray* const prhs[]) {
  switch (mxGetClassID(prhs[IN_IMAGE])) {
    case mxINT8_CLASS: return reference_profile<std::int8_t>(prhs);
    case mxUINT8_CLASS: return reference_profile<std::uint8_t>(prhs);
    case mxINT16_CLASS: return reference_profile<std::int16_t>(prhs);
    case mxUINT16_CLASS: return reference_profile<std::uint16_t>(prhs);
    case mxINT32_CLASS: return reference_profile<std::int32_t>(prhs);
    case mxUINT32_CLASS: return reference_profile<std::uint32_t>(prhs);
    case mxINT64_CLASS: return reference_profile<std::int64_t>(prhs);
    case mxUINT64_CLASS: return reference_profile<std::uint64_t>(prhs);
    default: throw std::invalid_argument("the image must have an integer class");
  }
}

}  // namespace

extern "C" void mexFunction(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  std::string failure;
  if (nrhs != IN_COUNT) {
    failure = "usage: P = qorvel_reference(I, A, L, C, F)";
  } else {
    try {
      plhs[0] = dispatch(prhs);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (!failure.empty()) mexErrMsgTxt(failure.c_str());
}

extern "C" const char* mexVersion() { return "MATLAB R14 native"; }
