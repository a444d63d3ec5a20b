// The plug-in linked into the host, for a build that loads nothing at run
// time: the 32-bit x86 build is one static program, run under qemu-i386.
// There PLUGIN names the host program itself, which holds the plug-in.
#include "entry_point.hpp"

stub_mex_function load_entry_point(const std::string& /*path*/) { return mexFunction; }
