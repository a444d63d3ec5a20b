// How the test host finds the plug-in's mexFunction. The build compiles one
// of the sources that define it: entry_point_dlopen.cpp and
// entry_point_loadlibrary.cpp load the plug-in as MATLAB does on Linux and
// on Windows, entry_point_linked.cpp takes the plug-in linked into the host.
#ifndef QORVEL_PLATFORMS_HOST_ENTRY_POINT_HPP
#define QORVEL_PLATFORMS_HOST_ENTRY_POINT_HPP

#include "stub_host.h"

#include <string>

/// The entry point of the plug-in at path. A loaded plug-in stays loaded
/// until the process ends.
stub_mex_function load_entry_point(const std::string& path);

#endif
