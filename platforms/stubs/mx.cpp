// Stand-in for MATLAB's libmx, to link and test the plug-in without MATLAB.
// Arrays are dense and real, of any class with elements of its own; the
// elements lie in one buffer in column-major order, and a character takes
// one byte. Dimensions follow MATLAB's rules: at least two, no trailing
// singleton beyond the second.
#define QORVEL_BUILDING_LIBMX
#include "stub_host.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

struct qorvel_mx_array {
  mxClassID class_id;
  std::vector<size_t> dims;
  std::vector<unsigned char> data;
};

namespace {

/// The element count of dims times element_size, or false when it does not
/// fit a size_t.
bool byte_count(const std::vector<size_t>& dims, size_t element_size, size_t& bytes) {
  bytes = element_size;
  for (const size_t d : dims) {
    if (d != 0 && bytes > std::numeric_limits<size_t>::max() / d) return false;
    bytes *= d;
  }
  return true;
}

mxArray* create_array(mxClassID class_id, std::vector<size_t> dims) {
  const size_t element_size = stub_mx_element_size(class_id);
  if (element_size == 0) return nullptr;
  while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
  while (dims.size() < 2) dims.push_back(1);
  size_t bytes = 0;
  if (!byte_count(dims, element_size, bytes)) return nullptr;
  try {
    return new qorvel_mx_array{class_id, std::move(dims), std::vector<unsigned char>(bytes)};
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool is_numeric_class(mxClassID class_id) { return mxDOUBLE_CLASS <= class_id && class_id <= mxUINT64_CLASS; }

/// The stand-in has no complex arrays.
mxArray* create_numeric_array(std::vector<size_t> dims, mxClassID class_id, mxComplexity complexity) {
  if (complexity != mxREAL || !is_numeric_class(class_id)) return nullptr;
  return create_array(class_id, std::move(dims));
}

size_t element_count(const mxArray* a, size_t first_dimension) {
  size_t count = 1;
  for (size_t k = first_dimension; k < a->dims.size(); ++k) count *= a->dims[k];
  return count;
}

}  // namespace

extern "C" {

size_t stub_mx_element_size(mxClassID class_id) {
  switch (class_id) {
    case mxLOGICAL_CLASS:
    case mxCHAR_CLASS:
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
      return 1;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
      return 2;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    default:
      return 0;
  }
}

mxArray* stub_mx_create_array(mxClassID class_id, size_t ndim, const size_t* dims) {
  return create_array(class_id, std::vector<size_t>(dims, dims + ndim));
}

void stub_mx_destroy_array(mxArray* a) { delete a; }

const size_t* stub_mx_dimensions(const mxArray* a, size_t* ndim) {
  *ndim = a->dims.size();
  return a->dims.data();
}

mxClassID mxGetClassID(const mxArray* a) { return a->class_id; }
size_t mxGetM(const mxArray* a) { return a->dims[0]; }
size_t mxGetN(const mxArray* a) { return element_count(a, 1); }
size_t mxGetNumberOfElements(const mxArray* a) { return element_count(a, 0); }
int mxGetNumberOfDimensions_700(const mxArray* a) { return static_cast<int>(a->dims.size()); }
size_t mxGetNumberOfDimensions_730(const mxArray* a) { return a->dims.size(); }

bool mxIsEmpty(const mxArray* a) { return mxGetNumberOfElements(a) == 0; }
bool mxIsChar(const mxArray* a) { return a->class_id == mxCHAR_CLASS; }
bool mxIsDouble(const mxArray* a) { return a->class_id == mxDOUBLE_CLASS; }
bool mxIsLogical(const mxArray* a) { return a->class_id == mxLOGICAL_CLASS; }
bool mxIsNumeric(const mxArray* a) { return is_numeric_class(a->class_id); }
// Every array of the stand-in is dense, so no caller reaches mxGetJc.
bool mxIsSparse(const mxArray*) { return false; }
int* mxGetJc_700(const mxArray*) { return nullptr; }
size_t* mxGetJc_730(const mxArray*) { return nullptr; }

double* mxGetPr(const mxArray* a) { return static_cast<double*>(mxGetData(a)); }
void* mxGetData(const mxArray* a) { return const_cast<unsigned char*>(a->data.data()); }

char* mxArrayToString(const mxArray* a) {
  if (!mxIsChar(a)) return nullptr;
  char* text = static_cast<char*>(std::malloc(a->data.size() + 1));
  if (!text) return nullptr;
  if (!a->data.empty()) std::memcpy(text, a->data.data(), a->data.size());
  text[a->data.size()] = '\0';
  return text;
}

void mxFree(void* p) { std::free(p); }

// A negative dimension counts as 0, as in MATLAB.
mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID class_id, mxComplexity complexity) {
  std::vector<size_t> sizes;
  for (int k = 0; k < ndim; ++k) sizes.push_back(dims[k] > 0 ? static_cast<size_t>(dims[k]) : 0);
  return create_numeric_array(std::move(sizes), class_id, complexity);
}

mxArray* mxCreateNumericArray_730(size_t ndim, const size_t* dims, mxClassID class_id,
                                  mxComplexity complexity) {
  return create_numeric_array(std::vector<size_t>(dims, dims + ndim), class_id, complexity);
}

}  // extern "C"
