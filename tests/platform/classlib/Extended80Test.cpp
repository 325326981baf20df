// Conversion between double and the 80-bit extended format.

#include "platform/classlib/Extended80.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <cstring>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

QByteArray hex(const extended80::Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())).toHex(' ');
}

extended80::Bytes fromHex(const char* text)
{
    const QByteArray raw = QByteArray::fromHex(text);
    extended80::Bytes b{};
    for (int i = 0; i < 10; ++i)
        b[std::size_t(i)] = static_cast<unsigned char>(raw[i]);
    return b;
}

} // namespace

TEST(Extended80, DoublesConvertExactlyAndBack)
{
    struct Case {
        double value;
        const char* bytes; // little-endian: mantissa, then sign and exponent
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, "00 00 00 00 00 00 00 00 00 00"},
        {-0.0, "00 00 00 00 00 00 00 00 00 80"},
        {1.0, "00 00 00 00 00 00 00 80 ff 3f"},
        {-2.5, "00 00 00 00 00 00 00 a0 00 c0"},
        {M_PI, "00 c0 68 21 a2 da 0f c9 00 40"},
        {1e308, "00 00 45 5e 2f 9c 67 8e fe 43"},
        {5e-324, "00 00 00 00 00 00 00 80 cd 3b"},              // smallest denormal, 2^-1074
        {std::numeric_limits<double>::max(), "00 f8 ff ff ff ff ff ff fe 43"},
        {std::numeric_limits<double>::min(), "00 00 00 00 00 00 00 80 01 3c"}, // 2^-1022
        {inf, "00 00 00 00 00 00 00 80 ff 7f"},
        {-inf, "00 00 00 00 00 00 00 80 ff ff"},
    };
    for (const Case& c : cases) {
        const auto bytes = extended80::fromDouble(c.value);
        EXPECT_EQ(hex(bytes), QByteArray(c.bytes)) << c.value;
        const double back = extended80::toDouble(bytes);
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.value;
    }

    const auto nan = extended80::fromDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan[9] & 0x7F, 0x7F);
    EXPECT_EQ(nan[8], 0xFF);
    EXPECT_TRUE(std::isnan(extended80::toDouble(nan)));
}

TEST(Extended80, DenormalDoublesKeepEveryBit)
{
    for (double v : {3 * 5e-324, std::numeric_limits<double>::denorm_min() * 0x12345, std::nextafter(std::numeric_limits<double>::min(), 0.0)})
        EXPECT_EQ(extended80::toDouble(extended80::fromDouble(v)), v);
}

TEST(Extended80, ExtendedOnlyValuesRoundOrClamp)
{
    const double max = std::numeric_limits<double>::max();
    // Pi with the full 64-bit mantissa rounds to the double pi.
    EXPECT_EQ(extended80::toDouble(fromHex("35 c2 68 21 a2 da 0f c9 00 40")), M_PI);
    // A tie rounds to even: 1 + 2^-53 -> 1, 1 + 3 * 2^-53 -> 1 + 2^-51.
    EXPECT_EQ(extended80::toDouble(fromHex("00 04 00 00 00 00 00 80 ff 3f")), 1.0);
    EXPECT_EQ(extended80::toDouble(fromHex("00 0c 00 00 00 00 00 80 ff 3f")), 1.0 + std::ldexp(1.0, -51));
    // Beyond the double range: the largest finite double, sign kept.
    EXPECT_EQ(extended80::toDouble(fromHex("00 00 00 00 00 00 00 80 00 44")), max);       // 2^1025
    EXPECT_EQ(extended80::toDouble(fromHex("00 00 00 00 00 00 00 80 fe ff")), -max);      // largest extended
    EXPECT_EQ(extended80::toDouble(fromHex("ff ff ff ff ff ff ff ff fe 43")), max);       // rounds past max
    // Below the smallest denormal: zero, sign kept.
    EXPECT_EQ(extended80::toDouble(fromHex("00 00 00 00 00 00 00 80 01 00")), 0.0);
    EXPECT_TRUE(std::signbit(extended80::toDouble(fromHex("01 00 00 00 00 00 00 00 00 80"))));
    // Half the smallest denormal is a tie and rounds to zero; a little more rounds up.
    EXPECT_EQ(extended80::toDouble(fromHex("00 00 00 00 00 00 00 80 cc 3b")), 0.0);
    EXPECT_EQ(extended80::toDouble(fromHex("00 00 00 00 00 00 00 c0 cc 3b")), 5e-324);
    // An unnormal (integer bit clear) is read for its value: 0.5 * 2^1 = 1.
    EXPECT_EQ(extended80::toDouble(fromHex("00 00 00 00 00 00 00 40 00 40")), 1.0);
    // Exponent 0x7FFF with fraction bits is NaN.
    EXPECT_TRUE(std::isnan(extended80::toDouble(fromHex("01 00 00 00 00 00 00 80 ff 7f"))));
}

// Where long double is the x87 extended format, the hardware conversion is
// an oracle for both directions on random bit patterns.
TEST(Extended80, AgreesWithTheHardwareExtendedFormat)
{
    if constexpr (std::numeric_limits<long double>::digits != 64) {
        GTEST_SKIP() << "long double is not the 80-bit extended format here";
    } else {
        QRandomGenerator random(1234);
        for (int i = 0; i < 20000; ++i) {
            const quint64 bits = random.generate64();
            double d;
            std::memcpy(&d, &bits, 8);
            const long double wide = d;
            unsigned char expected[sizeof(long double)] = {};
            std::memcpy(expected, &wide, sizeof wide);
            const auto bytes = extended80::fromDouble(d);
            if (std::isnan(d)) {
                EXPECT_TRUE(std::isnan(extended80::toDouble(bytes)));
                continue;
            }
            ASSERT_EQ(std::memcmp(bytes.data(), expected, 10), 0) << d;
        }
        for (int i = 0; i < 20000; ++i) {
            extended80::Bytes bytes{};
            const quint64 mantissa = random.generate64() | (quint64(1) << 63); // normal numbers
            std::memcpy(bytes.data(), &mantissa, 8);
            // Exponents around the double range, where rounding matters.
            const unsigned exponent = 16383 - 1100 + random.bounded(2200u);
            const unsigned signAndExponent = exponent | (random.bounded(2u) << 15);
            bytes[8] = static_cast<unsigned char>(signAndExponent);
            bytes[9] = static_cast<unsigned char>(signAndExponent >> 8);
            long double wide = 0;
            std::memcpy(&wide, bytes.data(), 10);
            double expected = double(wide);
            if (std::isinf(expected)) // where the hardware overflows we clamp
                expected = std::copysign(std::numeric_limits<double>::max(), expected);
            const double got = extended80::toDouble(bytes);
            ASSERT_EQ(got, expected) << QByteArray(reinterpret_cast<const char*>(bytes.data()), 10).toHex().constData();
            ASSERT_EQ(std::signbit(got), std::signbit(expected));
        }
    }
}
