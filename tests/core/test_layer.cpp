#include "mln/core/image2d.hpp"
#include <gtest/gtest.h>
TEST(Layer, Placeholder) { SUCCEED(); }
