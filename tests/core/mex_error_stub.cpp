/*
 * Raises each MEX error as a mex_error exception carrying the message text.
 */
#include "mex_error_stub.hpp"

extern "C" void mexErrMsgTxt(const char* message) { throw mex_error(message); }
