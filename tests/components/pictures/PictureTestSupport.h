#pragma once
// Helpers shared by the picture decoders' tests: pixel comparison and the
// sweeps of damaged inputs.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include "support/QStringPrinter.h"

namespace picturetests {

// Compares colours pixel by pixel (formats may differ); names the first
// pixel that differs.
inline ::testing::AssertionResult samePixels(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height()
                                             << ", expected " << expected.width() << "x" << expected.height();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is " << std::hex << actual.pixel(x, y) << ", expected "
                    << expected.pixel(x, y);
    return ::testing::AssertionSuccess();
}

// Loads data into a fresh decoder; returns the message of the format's
// exception, or an empty text when the picture loaded. Any other exception
// escapes and fails the test.
template <typename Decoder, typename FormatException>
QString loadMessage(const QByteArray& data, QImage* image = nullptr)
{
    Decoder decoder;
    try {
        decoder.LoadFromMemory(data);
    } catch (const FormatException& e) {
        return e.message();
    }
    if (image)
        *image = decoder.Image();
    return {};
}

// Every prefix of a file (and a spread of single-byte changes) either loads
// or raises the format's exception; it never crashes, hangs or raises
// anything else. Returns how many of the inputs failed, so that a sweep
// that tests nothing is noticed.
template <typename Decoder, typename FormatException>
int sweepDamage(const QByteArray& good, quint32 seed, int mutations)
{
    int failures = 0;
    for (qsizetype n = 0; n < good.size(); ++n)
        if (!loadMessage<Decoder, FormatException>(good.left(n)).isEmpty())
            ++failures;
    quint32 state = seed;
    auto random = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < mutations; ++i) {
        QByteArray bad = good;
        const int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c)
            bad[qsizetype(random() % quint32(bad.size()))] = char(random() & 255);
        if (!loadMessage<Decoder, FormatException>(bad).isEmpty())
            ++failures;
    }
    return failures;
}

// The data with `bytes` written over it from `at` on.
inline QByteArray withBytes(QByteArray data, qsizetype at, const QByteArray& bytes)
{
    return data.replace(at, bytes.size(), bytes);
}

} // namespace picturetests
