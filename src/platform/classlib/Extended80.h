#pragma once
// Conversion between double and the 80-bit extended floating-point format
// that component streams store: 64-bit mantissa with an explicit integer
// bit, 15-bit exponent (bias 16383) and a sign bit, little-endian, ten bytes.
//
// double -> extended is exact for every double (zero, denormals, infinities
// and NaN included; a NaN becomes a quiet NaN keeping its payload bits).
//
// extended -> double rounds the 64-bit mantissa to 53 bits, to nearest with
// ties to even. Values the double cannot hold are clamped:
//   - magnitudes above the largest double become +/- the largest finite
//     double (a stored finite number never turns into an infinity);
//   - magnitudes below the smallest denormal become +/- 0;
//   - extended denormals (all far below the double range) become +/- 0;
//   - unnormal encodings (integer bit clear with a non-zero exponent) are
//     read for the value they denote;
//   - exponent 0x7FFF is infinity when the fraction bits are zero, NaN
//     otherwise.

#include <array>
#include <cstdint>

namespace extended80 {

using Bytes = std::array<unsigned char, 10>;

Bytes fromDouble(double value);
double toDouble(const Bytes& bytes);
double toDouble(const unsigned char* tenBytes);

} // namespace extended80
