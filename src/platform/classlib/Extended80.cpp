#include "platform/classlib/Extended80.h"

#include <bit>
#include <cstring>
#include <limits>

namespace extended80 {

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;

Bytes pack(bool negative, unsigned exponent, std::uint64_t mantissa)
{
    Bytes out{};
    for (int i = 0; i < 8; ++i)
        out[std::size_t(i)] = static_cast<unsigned char>(mantissa >> (8 * i));
    const unsigned signAndExponent = (negative ? 0x8000u : 0u) | (exponent & 0x7FFFu);
    out[8] = static_cast<unsigned char>(signAndExponent);
    out[9] = static_cast<unsigned char>(signAndExponent >> 8);
    return out;
}

double fromBits(bool negative, std::uint64_t magnitudeBits)
{
    return std::bit_cast<double>(magnitudeBits | (negative ? kIntegerBit : 0));
}

// Shifts right by `shift` (1..64+) rounding to nearest, ties to even.
std::uint64_t shiftRightRounded(std::uint64_t value, int shift)
{
    if (shift <= 0)
        return value;
    if (shift > 64)
        return 0;
    const std::uint64_t kept = shift == 64 ? 0 : value >> shift;
    const std::uint64_t lostMask = shift == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << shift) - 1;
    const std::uint64_t lost = value & lostMask;
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    if (lost > half || (lost == half && (kept & 1)))
        return kept + 1;
    return kept;
}

} // namespace

Bytes fromDouble(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = bits >> 63;
    const unsigned exponent = unsigned(bits >> 52) & 0x7FFu;
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);

    if (exponent == 0x7FF) {
        if (fraction == 0)
            return pack(negative, 0x7FFF, kIntegerBit);
        // Quiet NaN, payload kept in the upper fraction bits.
        return pack(negative, 0x7FFF, kIntegerBit | (std::uint64_t(1) << 62) | (fraction << 11));
    }
    if (exponent == 0) {
        if (fraction == 0)
            return pack(negative, 0, 0);
        // Denormal double: normalise, the extended range holds it exactly.
        const int leading = std::countl_zero(fraction); // >= 12
        const std::uint64_t mantissa = fraction << leading;
        const int unbiased = -1022 - (leading - 11);
        return pack(negative, unsigned(unbiased + kExtendedBias), mantissa);
    }
    const int unbiased = int(exponent) - kDoubleBias;
    return pack(negative, unsigned(unbiased + kExtendedBias), kIntegerBit | (fraction << 11));
}

double toDouble(const unsigned char* tenBytes)
{
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | tenBytes[i];
    const unsigned signAndExponent = unsigned(tenBytes[8]) | (unsigned(tenBytes[9]) << 8);
    const bool negative = signAndExponent & 0x8000u;
    const int exponent = int(signAndExponent & 0x7FFFu);

    if (exponent == 0x7FFF) {
        if ((mantissa << 1) == 0)
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        // NaN: keep what fits of the payload, always quiet.
        const std::uint64_t payload = (mantissa << 1) >> 12; // fraction bits 62..11
        return fromBits(negative, (std::uint64_t(0x7FF) << 52) | (std::uint64_t(1) << 51) | payload);
    }
    if (mantissa == 0 || exponent == 0)
        return fromBits(negative, 0); // zero, or an extended denormal: far below any double

    // Normalise unnormals so that the integer bit is set.
    const int leading = std::countl_zero(mantissa);
    mantissa <<= leading;
    int unbiased = exponent - kExtendedBias - leading;

    const std::uint64_t largestFinite = 0x7FEFFFFFFFFFFFFFull;
    if (unbiased > kDoubleBias)
        return fromBits(negative, largestFinite);

    if (unbiased >= -1022) {
        std::uint64_t significand = shiftRightRounded(mantissa, 11); // 53 bits
        if (significand >> 53) { // rounding carried into a new bit
            significand >>= 1;
            ++unbiased;
            if (unbiased > kDoubleBias)
                return fromBits(negative, largestFinite);
        }
        const std::uint64_t fraction = significand & ((std::uint64_t(1) << 52) - 1);
        return fromBits(negative, (std::uint64_t(unbiased + kDoubleBias) << 52) | fraction);
    }

    // Denormal result: value = mantissa * 2^(unbiased - 63) = f * 2^-1074.
    const int shift = 11 + (-1022 - unbiased);
    const std::uint64_t f = shiftRightRounded(mantissa, shift);
    // f may round up to 2^52, which is exactly the smallest normal's bits.
    return fromBits(negative, f);
}

double toDouble(const Bytes& bytes)
{
    return toDouble(bytes.data());
}

} // namespace extended80
