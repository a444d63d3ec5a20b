/* The part of MATLAB's MEX interface that the qorvel gateway uses, declared
   by us from the interface's documented behaviour. MATLAB's libmx and libmex
   provide the functions at run time; on Windows they are imported from
   libmx.dll and libmex.dll.

   The build chooses the array-dimension API by defining QORVEL_MX_API:
     700  dimensions and indices are signed 32-bit integers
          (the Linux and 32-bit Windows builds);
     730  dimensions and indices are size_t (the 64-bit Windows build).
   libmx exports every function that takes or gives dimensions or indices
   under both versioned names; the unversioned name the gateway calls is
   mapped onto the one of the chosen API, so the gateway source is the same
   for every build. */
#ifndef QORVEL_PLATFORMS_MATLAB_MEX_H
#define QORVEL_PLATFORMS_MATLAB_MEX_H

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if !defined(QORVEL_MX_API)
#error "QORVEL_MX_API must be defined as 700 or 730"
#elif QORVEL_MX_API == 700
typedef int mwSize;
typedef int mwIndex;
#define mxGetNumberOfDimensions mxGetNumberOfDimensions_700
#define mxCreateNumericArray mxCreateNumericArray_700
#define mxGetJc mxGetJc_700
#elif QORVEL_MX_API == 730
typedef size_t mwSize;
typedef size_t mwIndex;
#define mxGetNumberOfDimensions mxGetNumberOfDimensions_730
#define mxCreateNumericArray mxCreateNumericArray_730
#define mxGetJc mxGetJc_730
#else
#error "QORVEL_MX_API must be 700 or 730"
#endif

/* On Windows the plug-in calls the functions through the import libraries
   of libmx.dll and libmex.dll. Our stand-ins for those DLLs define
   QORVEL_BUILDING_LIBMX or QORVEL_BUILDING_LIBMEX to export them. */
#if defined(_WIN32) && defined(QORVEL_BUILDING_LIBMX)
#define QORVEL_MX_FUNCTION __declspec(dllexport)
#else
#define QORVEL_MX_FUNCTION
#endif

#if defined(_WIN32) && defined(QORVEL_BUILDING_LIBMEX)
#define QORVEL_MEX_FUNCTION __declspec(dllexport)
#else
#define QORVEL_MEX_FUNCTION
#endif

/* The plug-in's entry point: the one export of a Windows build. The Linux
   build selects its exports with a linker version script. */
#if defined(_WIN32)
#define QORVEL_MEX_ENTRY_POINT __declspec(dllexport)
#else
#define QORVEL_MEX_ENTRY_POINT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A MATLAB array. Only the host knows its layout. */
typedef struct qorvel_mx_array mxArray;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* Queries. mxGetN counts the columns times every further dimension. */
QORVEL_MX_FUNCTION mxClassID mxGetClassID(const mxArray* a);
QORVEL_MX_FUNCTION size_t mxGetM(const mxArray* a);
QORVEL_MX_FUNCTION size_t mxGetN(const mxArray* a);
QORVEL_MX_FUNCTION size_t mxGetNumberOfElements(const mxArray* a);
QORVEL_MX_FUNCTION int mxGetNumberOfDimensions_700(const mxArray* a);
QORVEL_MX_FUNCTION size_t mxGetNumberOfDimensions_730(const mxArray* a);
QORVEL_MX_FUNCTION bool mxIsEmpty(const mxArray* a);
QORVEL_MX_FUNCTION bool mxIsChar(const mxArray* a);
QORVEL_MX_FUNCTION bool mxIsDouble(const mxArray* a);
QORVEL_MX_FUNCTION bool mxIsNumeric(const mxArray* a);
QORVEL_MX_FUNCTION bool mxIsLogical(const mxArray* a);
QORVEL_MX_FUNCTION bool mxIsSparse(const mxArray* a);

/* Data. mxGetPr gives the real part of a double array, mxGetData the
   elements of any numeric array. mxGetJc gives the column starts of a
   sparse array. */
QORVEL_MX_FUNCTION double* mxGetPr(const mxArray* a);
QORVEL_MX_FUNCTION void* mxGetData(const mxArray* a);
QORVEL_MX_FUNCTION int* mxGetJc_700(const mxArray* a);
QORVEL_MX_FUNCTION size_t* mxGetJc_730(const mxArray* a);

/* A NUL-terminated copy of a character array, to be released by mxFree;
   NULL when the array is not a character array or memory runs out. */
QORVEL_MX_FUNCTION char* mxArrayToString(const mxArray* a);
QORVEL_MX_FUNCTION void mxFree(void* p);

/* A new array of zeros with the given dimensions and class. */
QORVEL_MX_FUNCTION mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID class_id,
                                                     mxComplexity complexity);
QORVEL_MX_FUNCTION mxArray* mxCreateNumericArray_730(size_t ndim, const size_t* dims, mxClassID class_id,
                                                     mxComplexity complexity);

/* Raises the message as a MATLAB error: control goes back to MATLAB and the
   call does not return. */
QORVEL_MEX_FUNCTION void mexErrMsgTxt(const char* message);
/* printf to the MATLAB command window. */
QORVEL_MEX_FUNCTION int mexPrintf(const char* format, ...);

/* Implemented by the plug-in, called by MATLAB. */
QORVEL_MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#ifdef __cplusplus
}
#endif

#endif
