// The plug-in loaded as MATLAB loads it on Linux.
#include "entry_point.hpp"

#include <dlfcn.h>

#include <stdexcept>

stub_mex_function load_entry_point(const std::string& path) {
  void* const plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin) throw std::runtime_error(dlerror());
  // MATLAB finds the entry point under the symbol version MEX.
  void* const entry = dlvsym(plugin, "mexFunction", "MEX");
  if (!entry) throw std::runtime_error(path + " exports no mexFunction@MEX");
  return reinterpret_cast<stub_mex_function>(entry);
}
