// The plug-in loaded as MATLAB loads it on Windows.
#include "entry_point.hpp"

#include <windows.h>

#include <stdexcept>

stub_mex_function load_entry_point(const std::string& path) {
  const HMODULE plugin = LoadLibraryA(path.c_str());
  // LoadLibraryA gives no message text, so the error number from GetLastError is reported instead.
  if (!plugin) throw std::runtime_error("cannot load " + path + ": error " + std::to_string(GetLastError()));
  // Windows exports carry no symbol version, so the entry point is looked up by its plain name,
  // unlike the Linux loader's mexFunction@MEX.
  const FARPROC entry = GetProcAddress(plugin, "mexFunction");
  if (!entry) throw std::runtime_error(path + " exports no mexFunction");
  return reinterpret_cast<stub_mex_function>(reinterpret_cast<void (*)()>(entry));
}
