// Synthetic test scenes for the benchmarks.
#pragma once

#include "mln/core/image2d.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace bench {

enum class scene { natural, noise };

/// A smooth landscape of overlapping waves and blobs with a little noise, like
/// a natural photograph, or pure uniform noise; values fill the type's range.
template <typename T>
mln::image2d<T> make_scene(unsigned size, scene kind, unsigned seed = 1) {
  mln::image2d<T> ima(size, size);
  std::mt19937 rng(seed);
  const double top = static_cast<double>(std::numeric_limits<T>::max());
  std::uniform_real_distribution<double> noise(-0.03, 0.03), unit(0.0, 1.0);
  const double scale = 2.0 * 3.141592653589793 / size;
  for (unsigned c = 0; c < size; ++c)
    for (unsigned r = 0; r < size; ++r) {
      double v;
      if (kind == scene::noise) {
        v = unit(rng);
      } else {
        v = 0.5 + 0.18 * std::sin(3.1 * r * scale + 0.7) * std::cos(2.3 * c * scale) +
            0.12 * std::sin(7.9 * (r + c) * scale) + 0.08 * std::cos(17.0 * r * scale - 11.0 * c * scale) +
            noise(rng);
        v = std::min(1.0, std::max(0.0, v));
      }
      mln::opt::at(ima, static_cast<short>(r), static_cast<short>(c)) = static_cast<T>(v * top);
    }
  return ima;
}

}  // namespace bench
