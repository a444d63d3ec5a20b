// The tests' own MEX error raising: the engine's one error arrives as an
// exception carrying the message.
#pragma once

#include <stdexcept>
#include <string>

struct mex_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};
