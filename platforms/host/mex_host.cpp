// Test host for the MATLAB builds of qorvel: loads a plug-in the way MATLAB
// does, or has it linked in (see entry_point.hpp), with our stand-ins for
// libmx and libmex behind it, calls its mexFunction once per case of a file
// and writes down what every call printed, raised and returned.
//
//   qorvel_mex_host PLUGIN CASES RESULTS
//
// Both files hold little-endian unsigned 32-bit integers and raw bytes.
//   array:   class id, number of dimensions, the dimensions, then the
//            elements in column-major order (a character is one byte)
//   text:    length, then the bytes
//   CASES:   number of cases; per case the number of inputs, then the inputs
//            as arrays
//   RESULTS: per case the printed text; 1 if the call raised an error, else
//            0; the message as text (empty if none); 1 if the first output
//            slot holds an array, else 0; then that array
// Every call gets one output slot, as from MATLAB.

#include "entry_point.hpp"
#include "stub_host.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct array_deleter {
  void operator()(mxArray* a) const { stub_mx_destroy_array(a); }
};
using array_ptr = std::unique_ptr<mxArray, array_deleter>;

class reader {
 public:
  explicit reader(const std::string& path) : path_(path), in_(path, std::ios::binary) {
    if (!in_) throw std::runtime_error("cannot open " + path);
  }

  void bytes(void* to, size_t count) {
    if (count != 0 && !in_.read(static_cast<char*>(to), static_cast<std::streamsize>(count)))
      throw std::runtime_error(path_ + " is truncated");
  }

  std::uint32_t u32() {
    unsigned char b[4];
    bytes(b, sizeof b);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  }

 private:
  std::string path_;
  std::ifstream in_;
};

class writer {
 public:
  explicit writer(const std::string& path) : path_(path), out_(path, std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot create " + path);
  }

  void bytes(const void* from, size_t count) {
    if (count != 0) out_.write(static_cast<const char*>(from), static_cast<std::streamsize>(count));
  }

  void u32(size_t value) {
    if (value > std::numeric_limits<std::uint32_t>::max())
      throw std::runtime_error(std::to_string(value) + " does not fit the results file");
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    bytes(b, sizeof b);
  }

  void text(const char* s) {
    const size_t length = std::strlen(s);
    u32(length);
    bytes(s, length);
  }

  void close() {
    out_.close();
    if (!out_) throw std::runtime_error("cannot write " + path_);
  }

 private:
  std::string path_;
  std::ofstream out_;
};

size_t byte_size(const mxArray* a) { return mxGetNumberOfElements(a) * stub_mx_element_size(mxGetClassID(a)); }

array_ptr read_array(reader& in) {
  constexpr std::uint32_t max_dimensions = 32;
  const std::uint32_t class_number = in.u32();
  if (class_number > mxUINT64_CLASS) throw std::runtime_error("an input has class " + std::to_string(class_number));
  const auto class_id = static_cast<mxClassID>(class_number);
  const std::uint32_t ndim = in.u32();
  if (ndim > max_dimensions) throw std::runtime_error("an input has " + std::to_string(ndim) + " dimensions");
  std::vector<size_t> dims(ndim);
  for (size_t& d : dims) d = in.u32();
  array_ptr a(stub_mx_create_array(class_id, dims.size(), dims.data()));
  if (!a) throw std::runtime_error("cannot create an input of class " + std::to_string(class_id));
  in.bytes(mxGetData(a.get()), byte_size(a.get()));
  return a;
}

void write_array(writer& out, const mxArray* a) {
  size_t ndim = 0;
  const size_t* dims = stub_mx_dimensions(a, &ndim);
  out.u32(static_cast<size_t>(mxGetClassID(a)));
  out.u32(ndim);
  for (size_t k = 0; k < ndim; ++k) out.u32(dims[k]);
  out.bytes(mxGetData(a), byte_size(a));
}

void run_case(stub_mex_function mex_function, reader& in, writer& out) {
  std::vector<array_ptr> inputs(in.u32());
  for (array_ptr& input : inputs) input = read_array(in);
  std::vector<const mxArray*> prhs;
  for (const array_ptr& input : inputs) prhs.push_back(input.get());

  mxArray* plhs[1] = {nullptr};
  const int failed = stub_mex_call(mex_function, 1, plhs, static_cast<int>(prhs.size()), prhs.data());
  const array_ptr output(plhs[0]);

  out.text(stub_mex_printed());
  out.u32(static_cast<size_t>(failed));
  out.text(failed ? stub_mex_error() : "");
  out.u32(output ? 1 : 0);
  if (output) write_array(out, output.get());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qorvel_mex_host PLUGIN CASES RESULTS\n");
    return 2;
  }
  try {
    const stub_mex_function mex_function = load_entry_point(argv[1]);
    reader in(argv[2]);
    writer out(argv[3]);
    const std::uint32_t cases = in.u32();
    for (std::uint32_t k = 0; k < cases; ++k) run_case(mex_function, in, out);
    out.close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qorvel_mex_host: %s\n", e.what());
    return 1;
  }
  return 0;
}
