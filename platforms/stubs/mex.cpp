// Stand-in for MATLAB's libmex, to test the plug-in without MATLAB: printed
// text is collected for the host, and an error jumps back to the
// stub_mex_call that made the call, as MATLAB regains control when a
// plug-in raises an error.
//
// This is a host whose errors need not unwind the C++ stack: glibc's
// longjmp skips the plug-in's frames without destroying their objects
// (64-bit Windows unwinds them). The gateway raises its own errors from
// mexFunction, where no object is left; an error raised deeper leaks what
// the skipped frames held.
#define QORVEL_BUILDING_LIBMEX
#include "stub_host.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string printed;
std::string error_message;
std::jmp_buf* active_call = nullptr;

}  // namespace

extern "C" {

int mexPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measured;
  va_copy(measured, args);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  if (length > 0) {
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    printed += text;
  }
  va_end(args);
  return length;
}

void mexErrMsgTxt(const char* message) {
  if (!active_call) {
    std::fprintf(stderr, "mexErrMsgTxt outside a call: %s\n", message);
    std::abort();
  }
  error_message = message;
  std::longjmp(*active_call, 1);
}

int stub_mex_call(stub_mex_function f, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  printed.clear();
  error_message.clear();
  std::jmp_buf call;
  if (setjmp(call) != 0) {
    active_call = nullptr;
    return 1;
  }
  active_call = &call;
  f(nlhs, plhs, nrhs, prhs);
  active_call = nullptr;
  return 0;
}

const char* stub_mex_error(void) { return error_message.c_str(); }
const char* stub_mex_printed(void) { return printed.c_str(); }

}  // extern "C"
