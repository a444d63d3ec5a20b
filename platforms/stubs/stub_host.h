/* What our stand-ins for MATLAB's libmx and libmex offer the test host
   besides the MEX interface: creating and inspecting arrays of any class,
   and calling a plug-in's mexFunction so that an error it raises returns to
   the caller. */
#ifndef QORVEL_PLATFORMS_STUBS_STUB_HOST_H
#define QORVEL_PLATFORMS_STUBS_STUB_HOST_H

#include "mex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new array of zeros, with the dimensions as given; NULL for a class
   without elements of its own (cell, struct) or when memory runs out.
   Character arrays hold one byte per character. */
QORVEL_MX_FUNCTION mxArray* stub_mx_create_array(mxClassID class_id, size_t ndim, const size_t* dims);
QORVEL_MX_FUNCTION void stub_mx_destroy_array(mxArray* a);
QORVEL_MX_FUNCTION const size_t* stub_mx_dimensions(const mxArray* a, size_t* ndim);
/* Bytes per element; 0 for a class without elements of its own. */
QORVEL_MX_FUNCTION size_t stub_mx_element_size(mxClassID class_id);

typedef void (*stub_mex_function)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

/* Calls f. Returns 0 when f returns and 1 when it raised an error through
   mexErrMsgTxt, whose message stub_mex_error then gives. stub_mex_printed
   gives what the call printed through mexPrintf. */
QORVEL_MEX_FUNCTION int stub_mex_call(stub_mex_function f, int nlhs, mxArray* plhs[], int nrhs,
                                      const mxArray* prhs[]);
QORVEL_MEX_FUNCTION const char* stub_mex_error(void);
QORVEL_MEX_FUNCTION const char* stub_mex_printed(void);

#ifdef __cplusplus
}
#endif

#endif
