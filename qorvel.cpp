// qorvel: MEX plug-in that computes the morphological profile of a 2-D integer
// image by attribute filtering through its min-tree and its max-tree.
//
// This file is the gateway between the host and the engine: it checks the
// inputs, converts the image, creates the output array, picks the
// neighbourhood and the accumulator, converts the thresholds and runs the
// engine.
//
// A failed check travels back to mexFunction as a message text, and the host's
// error is raised there, from the outermost frame, once every object of the
// call has been destroyed: hosts whose mexErrMsgTxt does not unwind the C++
// stack then leak nothing. Exceptions of the standard library are turned into
// messages the same way, so that none escapes into the host.

#include "mex.h"

#include "attributes/deviation.hpp"
#include "attributes/diagonal.hpp"
#include "attributes/inertia.hpp"
#include "engine/compute_qorvel.hpp"
#include "mln/core/image2d.hpp"
#include "mln/core/neighb.hpp"
#include "mln/morpho/attribute/card.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

enum input_slot { IN_IMAGE, IN_ATTRIBUTE, IN_LAMBDA, IN_CONN, IN_RULE };
enum output_slot { OUT_PROFILE };

/// A message to raise through mexErrMsgTxt, or no_error.
using error_text = const char*;
constexpr error_text no_error = nullptr;

namespace message {
constexpr error_text wrong_input_count = "Wrong number of inputs.\n";
constexpr error_text bad_rule = "Input 5 has to be either a string or empty.";
constexpr error_text bad_connectivity = "Input 4 has to be either a scalar double or empty.";
constexpr error_text bad_image = "Input 1 has to be a numeric 1D or 2D array.";
constexpr error_text too_many_dimensions = "Input 1. Data with more than two dimensions are not supported.";
constexpr error_text bad_attribute_name = "Input 2 has to be a string.";
constexpr error_text no_thresholds = "Input 3 has not to be empty.";
constexpr error_text unsupported_class =
    "Data type not supported.\n Please convert the input data to either one of the following types: "
    "uint8, int8, uint16, int16, uint32, int32, uint64, int64.";
constexpr error_text no_connectivity_rule =
    "This value of connectivity does not match any connectivity rule for 2d images.";
constexpr error_text unsupported_attribute = "Attribute not supported.";
constexpr error_text bad_thresholds = "Input 3 has to be a 1xN array of double.";

// Limits of this implementation.
constexpr error_text image_too_large = "Input 1 is too large: at most 32765 rows and 32765 columns are supported.";
constexpr error_text too_many_thresholds =
    "Input 3 has too many values: at most 1073741823 thresholds are supported.";
constexpr error_text output_too_large = "The output array would be too large to be addressed.";
constexpr error_text out_of_memory = "Out of memory: the profile could not be computed.";
constexpr error_text internal_error = "Internal error: the computation raised an unexpected exception.";
}  // namespace message

// ---------------------------------------------------------------------------
// Usage text

constexpr const char* usage_lines[] = {
    " Qorvel - Sinopsys\n",
    "\n",
    "   QV = QORVEL(I, A, L)\n",
    "   QV = QORVEL(I, A, L, C)\n",
    "   QV = QORVEL(I, A, L, C, F)\n",
    "\n",
    " INPUT\n",
    "     I:  2D input image. Data type supported: uint8, int8, uint16, int16, uint32, int32, uint64, int64.\n",
    "     A:  Attribute type. String.\n",
    "         Attribute supported:\n",
    "             Area: 'a', 'area';\n",
    "             Length of the diagonal of the bounding box: 'd', 'diagonal';\n",
    "             Moment of inertia: 'i', 'inertia';\n",
    "             Standard deviation: 's', 'std'.\n",
    "     L:  Values of lambda. Array of double.\n",
    "     C:  Connectivity. Scalar. Either 4 (default) or 8.\n",
    "     F:  Filtering rule. String.\n",
    "         Rules supported:\n",
    "             Min: 'min' (default for attributes 'a', 'd');\n",
    "             Max: 'max';\n",
    "             Direct: 'direct';\n",
    "             Sub: 'sub' (default for attributes 'i', 's').\n",
    "\n",
    " OUTPUT\n",
    "     QV: Qorvel. Array of 2D images of the same data type of the input image.\n",
    "\n",
    "--\n",
    " Version 1.0\n",
    " 14 May 2010\n",
    " The qorvel developers\n",
    " Contact: see README.md of the qorvel project\n",
};

// No line holds a per-cent sign, so each one is its own format.
void print_usage() {
  for (const char* line : usage_lines) mexPrintf(line);
}

// ---------------------------------------------------------------------------
// Reading the inputs

struct host_free {
  void operator()(char* text) const { mxFree(text); }
};

/// The text of a character array, up to its first character 0. The host's
/// copy of the text is released at once.
std::string string_of(const mxArray* a) {
  const std::unique_ptr<char, host_free> text(mxArrayToString(a));
  if (!text) throw std::bad_alloc();
  return std::string(text.get());
}

/// The real part of the one element of a double array. A sparse array holds
/// no value for an element that is 0, so its storage may be empty.
double scalar_value(const mxArray* a) {
  if (mxIsSparse(a)) return mxGetJc(a)[1] > 0 ? mxGetPr(a)[0] : 0.0;
  return mxGetPr(a)[0];
}

/// x truncated toward zero; INT32_MIN for NaN, the infinities and every value
/// whose truncation lies outside the range of int32. The range test comes
/// first because converting such a value is undefined.
std::int32_t truncate_to_int32(double x) {
  const bool truncation_fits = x > -2147483649.0 && x < 2147483648.0;  // false for NaN
  return truncation_fits ? static_cast<std::int32_t>(x) : std::numeric_limits<std::int32_t>::min();
}

// ---------------------------------------------------------------------------
// Threshold conversions, one per attribute value type

/// Area: x truncated toward zero to int64, modulo 2^32. NaN, the infinities
/// and magnitudes of 2^63 or more give INT64_MIN, whose low 32 bits are 0.
std::uint32_t area_threshold(double x) {
  constexpr double two_to_63 = 9223372036854775808.0;
  const bool truncation_fits = x >= -two_to_63 && x < two_to_63;  // false for NaN
  const std::int64_t truncated =
      truncation_fits ? static_cast<std::int64_t>(x) : std::numeric_limits<std::int64_t>::min();
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncated));
}

/// Diagonal: the double itself.
double unchanged(double x) { return x; }

/// Inertia and deviation: x rounded to the nearest float, ties to even.
/// Magnitudes from the midpoint between FLT_MAX and 2^128 upwards round to
/// infinity; they are mapped explicitly since converting a double beyond the
/// float range is undefined in C++. NaN stays NaN.
float nearest_float(double x) {
  static_assert(std::numeric_limits<float>::is_iec559, "IEEE 754 single precision is assumed");
  constexpr double overflow_threshold = 0x1.ffffffp127;
  constexpr float infinity = std::numeric_limits<float>::infinity();
  if (std::fabs(x) >= overflow_threshold) return x < 0 ? -infinity : infinity;
  return static_cast<float>(x);
}

// ---------------------------------------------------------------------------
// Pixel types

/// A pixel type and the MATLAB class bound to it.
template <typename T, mxClassID id>
struct pixel_class {
  using type = T;
  static constexpr mxClassID class_id = id;
};

/// The bindings between pixel types and classes, written once for both
/// directions.
template <typename... P>
struct pixel_class_table {
  /// The class bound to pixel type T; mxUNKNOWN_CLASS for any other type.
  template <typename T>
  static constexpr mxClassID class_of() {
    mxClassID id = mxUNKNOWN_CLASS;
    ((std::is_same_v<T, typename P::type> ? void(id = P::class_id) : void()), ...);
    return id;
  }

  /// f called with a value of the pixel type bound to class id, or
  /// `otherwise` when no pixel type is bound to it.
  template <typename R, typename F>
  static R dispatch(mxClassID id, R otherwise, F&& f) {
    R result = otherwise;
    ((id == P::class_id && (result = f(typename P::type{}), true)) || ...);
    return result;
  }
};

using pixel_classes =
    pixel_class_table<pixel_class<std::int8_t, mxINT8_CLASS>, pixel_class<std::uint8_t, mxUINT8_CLASS>,
                      pixel_class<std::int16_t, mxINT16_CLASS>, pixel_class<std::uint16_t, mxUINT16_CLASS>,
                      pixel_class<std::int32_t, mxINT32_CLASS>, pixel_class<std::uint32_t, mxUINT32_CLASS>,
                      pixel_class<std::int64_t, mxINT64_CLASS>, pixel_class<std::uint64_t, mxUINT64_CLASS>>;

template <typename T>
mxClassID define_image_type(T) {
  constexpr mxClassID id = pixel_classes::class_of<T>();
  static_assert(id != mxUNKNOWN_CLASS, "T is not one of the eight pixel types");
  return id;
}

/// The image of a 2-D array whose elements have type S, as pixels of type T:
/// pixel (i, j) holds element i + j * rows. The array must fit the site
/// coordinates (fits_site_coordinates).
template <typename T, typename S>
mln::image2d<T> mxArray2mln_image(const mxArray* a) {
  const std::size_t rows = mxGetM(a), cols = mxGetN(a);
  const S* data = static_cast<const S*>(mxGetData(a));
  mln::image2d<T> ima(static_cast<unsigned>(rows), static_cast<unsigned>(cols));
  // The array is column-major and the image row-major: the tiled order keeps
  // both sides in cache.
  mln::for_each_site_by_tiles(ima.nrows(), ima.ncols(), [&](unsigned i, unsigned j) {
    mln::opt::at(ima, static_cast<short>(i), static_cast<short>(j)) = data[i + j * rows];
  });
  return ima;
}

/// True when rows or columns 0 .. extent - 1, widened by the border, keep
/// within the 16-bit signed site coordinates.
bool fits_site_coordinates(std::size_t extent) {
  return extent <= std::size_t{std::numeric_limits<short>::max()} + 1 - mln::border::thickness;
}

/// The largest N for which 2N+1 planes fit a signed 32-bit dimension.
constexpr std::size_t max_thresholds = (std::numeric_limits<std::int32_t>::max() - 1) / 2;

/// True when the output's byte count can be addressed. With rows and columns
/// within the site coordinates (below 2^15 each) and fewer than 2^31 planes,
/// the element count stays below 2^61 and the byte count below 2^64.
template <typename T>
bool output_is_addressable(std::uint64_t rows, std::uint64_t cols, std::uint64_t planes) {
  const std::uint64_t bytes = rows * cols * planes * sizeof(T);
  return bytes <= static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
}

// ---------------------------------------------------------------------------
// Attribute dispatch

bool is_row_of_doubles(const mxArray* a) {
  // Sparse storage holds no value per column: it cannot be read as a row.
  return mxGetClassID(a) == mxDOUBLE_CLASS && mxGetM(a) == 1 && !mxIsSparse(a);
}

/// Runs the engine with accumulator A on thresholds converted from input 3.
template <typename A, typename I, typename N, typename T, typename V>
error_text filter_by(const I& ima, T*& cursor, const N& nbh, const mxArray* lambdas_in, std::string rule,
                     const char* default_rule, V (*convert)(double)) {
  static_assert(std::is_same_v<typename A::result, V>, "thresholds have the attribute's value type");
  if (!is_row_of_doubles(lambdas_in)) return message::bad_thresholds;

  const double* values = mxGetPr(lambdas_in);
  const auto count = static_cast<std::uint32_t>(mxGetN(lambdas_in));
  std::vector<V> lambdas;
  for (std::uint32_t i = 0; i < count; ++i) lambdas.push_back(convert(values[i]));

  if (rule.empty()) rule = default_rule;
  // The engine's own check of the rule comes back as a result rather than a
  // raised error, so that it too is raised with nothing left to release.
  const A accu;
  return write_profile(ima, cursor, accu, nbh, lambdas, rule) ? no_error : rule_message;
}

/// Picks the accumulator, the threshold conversion and the default rule by
/// the attribute's name, then runs the engine.
template <typename I, typename N, typename T>
error_text compute_qorvel(const I& ima, T*& cursor, std::string attribute, const N& nbh,
                          const mxArray* lambdas_in, std::string rule) {
  namespace attr = mln::morpho::attribute;
  if (attribute == "a" || attribute == "area")
    return filter_by<attr::card<I>>(ima, cursor, nbh, lambdas_in, std::move(rule), "min", area_threshold);
  if (attribute == "d" || attribute == "diagonal")
    return filter_by<attr::diagonal<I>>(ima, cursor, nbh, lambdas_in, std::move(rule), "min", unchanged);
  if (attribute == "i" || attribute == "inertia")
    return filter_by<attr::inertia<I>>(ima, cursor, nbh, lambdas_in, std::move(rule), "sub", nearest_float);
  if (attribute == "s" || attribute == "std")
    return filter_by<attr::deviation<I, float, float>>(ima, cursor, nbh, lambdas_in, std::move(rule), "sub",
                                                       nearest_float);
  return message::unsupported_attribute;
}

// ---------------------------------------------------------------------------
// Per-class driver

/// The neighbourhood of a connectivity, 0 standing for "none given"; null
/// when no rule matches.
const mln::neighb2d* neighbourhood_of(std::int32_t connectivity) {
  if (connectivity == 4) return &mln::c4();
  if (connectivity == 8) return &mln::c8();
  if (connectivity == 0) return &mln::c4();
  return nullptr;
}

/// Converts the image, creates the output array in the first output slot,
/// then checks the connectivity and dispatches on the attribute.
template <typename T>
error_text compute_qorvel(const mxArray* image_in, mxArray*& profile, std::string attribute,
                          std::int32_t connectivity, const mxArray* lambdas_in, std::string rule) {
  // The limits of this implementation are checked before anything is built.
  if (!fits_site_coordinates(mxGetM(image_in)) || !fits_site_coordinates(mxGetN(image_in)))
    return message::image_too_large;
  const std::size_t nlambdas = mxGetN(lambdas_in);
  if (nlambdas > max_thresholds) return message::too_many_thresholds;
  const std::uint32_t planes = 2 * static_cast<std::uint32_t>(nlambdas) + 1;
  if (!output_is_addressable<T>(mxGetM(image_in), mxGetN(image_in), planes)) return message::output_too_large;

  const mln::image2d<T> ima = mxArray2mln_image<T, T>(image_in);
  const std::uint32_t rows = ima.domain().len(0), cols = ima.domain().len(1);
  const mwSize dims[3] = {static_cast<mwSize>(rows), static_cast<mwSize>(cols), static_cast<mwSize>(planes)};
  // The output belongs to the host from here on, also when a later check fails.
  profile = mxCreateNumericArray(3, dims, define_image_type(T(0)), mxREAL);
  if (!profile) return message::out_of_memory;
  T* cursor = static_cast<T*>(mxGetData(profile));

  const mln::neighb2d* nbh = neighbourhood_of(connectivity);
  if (!nbh) return message::no_connectivity_rule;
  return compute_qorvel(ima, cursor, std::move(attribute), *nbh, lambdas_in, std::move(rule));
}

error_text dispatch_on_class(const mxArray* image_in, mxArray*& profile, const std::string& attribute,
                             std::int32_t connectivity, const mxArray* lambdas_in, const std::string& rule) {
  return pixel_classes::dispatch(mxGetClassID(image_in), message::unsupported_class, [&](auto pixel) {
    return compute_qorvel<decltype(pixel)>(image_in, profile, attribute, connectivity, lambdas_in, rule);
  });
}

// ---------------------------------------------------------------------------
// Entry point

/// The checks of the inputs, in their fixed order, then the class dispatch.
error_text check_and_dispatch(mxArray*& profile, int nrhs, const mxArray* prhs[]) {
  if (nrhs != 0 && (nrhs < 3 || nrhs > 5)) return message::wrong_input_count;
  if (nrhs == 0) {
    print_usage();
    return no_error;
  }

  std::string rule;
  if (nrhs > IN_RULE && !mxIsEmpty(prhs[IN_RULE])) {
    if (!mxIsChar(prhs[IN_RULE])) return message::bad_rule;
    rule = string_of(prhs[IN_RULE]);
    mexPrintf("Filtering Rule: %s\n", rule.c_str());
  }

  std::int32_t connectivity = 0;
  if (nrhs > IN_CONN && !mxIsEmpty(prhs[IN_CONN])) {
    const mxArray* conn = prhs[IN_CONN];
    if (!mxIsDouble(conn) || mxGetNumberOfElements(conn) != 1) return message::bad_connectivity;
    connectivity = truncate_to_int32(scalar_value(conn));
  }

  const mxArray* image_in = prhs[IN_IMAGE];
  if (mxIsEmpty(image_in) || !(mxIsNumeric(image_in) || mxIsLogical(image_in))) return message::bad_image;
  if (mxGetNumberOfDimensions(image_in) > 2) return message::too_many_dimensions;

  if (mxIsEmpty(prhs[IN_ATTRIBUTE]) || !mxIsChar(prhs[IN_ATTRIBUTE])) return message::bad_attribute_name;
  const std::string attribute = string_of(prhs[IN_ATTRIBUTE]);

  if (mxIsEmpty(prhs[IN_LAMBDA])) return message::no_thresholds;

  return dispatch_on_class(image_in, profile, attribute, connectivity, prhs[IN_LAMBDA], rule);
}

/// True when the dynamic type of e is one of the standard library's own
/// exception classes. Some hosts raise their errors as exceptions derived
/// from a standard class (GNU Octave derives them from std::runtime_error);
/// those belong to the host and must reach it untouched.
bool raised_by_standard_library(const std::exception& e) {
  static const std::type_info* const standard_types[] = {
      &typeid(std::exception),        &typeid(std::logic_error),  &typeid(std::length_error),
      &typeid(std::out_of_range),     &typeid(std::invalid_argument), &typeid(std::domain_error),
      &typeid(std::runtime_error),    &typeid(std::range_error),  &typeid(std::overflow_error),
      &typeid(std::underflow_error),
  };
  return std::any_of(std::begin(standard_types), std::end(standard_types),
                     [&](const std::type_info* t) { return typeid(e) == *t; });
}

/// The whole call, with the standard library's exceptions turned into
/// messages. Everything the call built is destroyed before this returns.
error_text guarded_call(mxArray*& profile, int nrhs, const mxArray* prhs[]) {
  try {
    return check_and_dispatch(profile, nrhs, prhs);
  } catch (const std::bad_alloc&) {
    return message::out_of_memory;
  } catch (const std::exception& e) {
    if (!raised_by_standard_library(e)) throw;
    return message::internal_error;
  }
}

}  // namespace

extern "C" void mexFunction(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (const error_text failure = guarded_call(plhs[OUT_PROFILE], nrhs, prhs)) mexErrMsgTxt(failure);
}

/// The MEX version stub that the host may query.
extern "C" const char* mexVersion() { return "MATLAB R14 native"; }
