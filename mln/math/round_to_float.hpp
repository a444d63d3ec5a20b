// Correctly rounded single-precision values of integers and of their exact
// squares, for every integer type up to 64 bits.
//
// The square of a 64-bit grey level needs 128 bits. The product and the
// rounding are written on 64-bit words so that they behave the same on every
// target, 32-bit ones without a 128-bit integer type included, and do not
// depend on how a compiler converts wide integers to float.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace mln {
namespace math {

/// An unsigned 128-bit integer: hi * 2^64 + lo.
struct uint128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

/// The exact product of two unsigned 64-bit integers.
inline uint128 mul_wide(std::uint64_t a, std::uint64_t b);

/// The single-precision value nearest to m (ties to even); +infinity when m
/// is beyond the single-precision range.
inline float round_to_float(uint128 m);
inline float round_to_float(std::uint64_t m);

/// The single-precision value nearest to the integer v (ties to even).
template <typename T>
float to_float(T v);

/// The exact square v * v rounded once to single precision (ties to even,
/// +infinity beyond the range).
template <typename T>
float square_to_float(T v);

namespace detail {

constexpr std::uint64_t low32 = 0xFFFFFFFFu;
constexpr int mantissa_bits = 24;  // significand width of float, hidden bit included
constexpr int max_exponent = 127;  // largest unbiased exponent of a finite float
constexpr std::uint32_t exponent_bias = 127;

/// Index of the highest set bit of m; m must not be 0.
inline int highest_bit(std::uint64_t m) { return 63 - __builtin_clzll(m); }

inline float float_from_bits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

inline float plus_infinity() { return float_from_bits(0x7F800000u); }

/// m * 2^scale rounded to single precision, for m != 0 and scale >= 0.
/// Whatever lies below the rounding bit only matters as "not zero", so a
/// caller that drops low bits may fold them into bit 0 of m (a sticky bit).
inline float round_scaled(std::uint64_t m, int scale) {
  const int top = highest_bit(m);
  int exponent = top + scale;
  std::uint64_t significand;
  if (top < mantissa_bits) {
    significand = m << (mantissa_bits - 1 - top);
  } else {
    const int dropped = top - (mantissa_bits - 1);
    significand = m >> dropped;
    const std::uint64_t rest = m & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (significand & 1u))) {
      ++significand;
      if (significand >> mantissa_bits) {  // carried into a new binade
        significand >>= 1;
        ++exponent;
      }
    }
  }
  if (exponent > max_exponent) return plus_infinity();
  const std::uint32_t fraction = static_cast<std::uint32_t>(significand) & ((1u << (mantissa_bits - 1)) - 1);
  return float_from_bits(((static_cast<std::uint32_t>(exponent) + exponent_bias) << (mantissa_bits - 1)) | fraction);
}

inline std::uint32_t bits_of(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

inline float negate(float f) { return float_from_bits(bits_of(f) ^ 0x80000000u); }

template <typename T>
bool is_negative(T v) {
  if constexpr (std::is_signed_v<T>)
    return v < 0;
  else
    return false;
}

/// |v| as an unsigned 64-bit integer; defined for the most negative value too.
template <typename T>
std::uint64_t magnitude(T v) {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 8, "integers of at most 64 bits only");
  const std::uint64_t bits = static_cast<std::uint64_t>(v);  // modulo 2^64 for negative v
  return is_negative(v) ? std::uint64_t{0} - bits : bits;
}

}  // namespace detail

inline uint128 mul_wide(std::uint64_t a, std::uint64_t b) {
  // Schoolbook product on 32-bit limbs: every partial product fits in 64 bits,
  // and so does the sum of the three terms of weight 2^32.
  const std::uint64_t a0 = a & detail::low32, a1 = a >> 32;
  const std::uint64_t b0 = b & detail::low32, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & detail::low32) + (p10 & detail::low32);
  uint128 r;
  r.lo = (middle << 32) | (p00 & detail::low32);
  r.hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
  return r;
}

inline float round_to_float(std::uint64_t m) {
  // Below 2^24 every integer is a float: the conversion is exact.
  if (m < (std::uint64_t{1} << detail::mantissa_bits)) return static_cast<float>(static_cast<std::uint32_t>(m));
  return detail::round_scaled(m, 0);
}

inline float round_to_float(uint128 m) {
  if (m.hi == 0) return round_to_float(m.lo);
  // Bring the top 64 significant bits into one word; the bits shifted out
  // only decide ties, so they survive as a sticky bit.
  const int shift = 63 - detail::highest_bit(m.hi);
  const std::uint64_t top = shift == 0 ? m.hi : (m.hi << shift) | (m.lo >> (64 - shift));
  const std::uint64_t lost = m.lo << shift;
  return detail::round_scaled(top | (lost != 0 ? 1u : 0u), 64 - shift);
}

template <typename T>
float to_float(T v) {
  const float f = round_to_float(detail::magnitude(v));
  return detail::is_negative(v) ? detail::negate(f) : f;
}

template <typename T>
float square_to_float(T v) {
  const std::uint64_t m = detail::magnitude(v);
  if (m <= detail::low32) return round_to_float(m * m);  // the square fits 64 bits
  return round_to_float(mul_wide(m, m));
}

}  // namespace math
}  // namespace mln
