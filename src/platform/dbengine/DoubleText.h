#pragma once
// A double as the shortest text that reads back as the same double, in the
// form QByteArray::number(value, 'g', QLocale::FloatingPointShortest)
// gives (plain digits unless the exponent form is shorter, "e+05" with two
// exponent digits at least, zero without a sign), written into a buffer
// of the caller's without an allocation.

#include <cstddef>

// Room enough for any double's text.
inline constexpr std::size_t ShortestDoubleRoom = 32;

// Writes the text of `value` into `out` (ShortestDoubleRoom bytes) and
// returns its length; -1 for infinities and NaN, which have no such form.
int ShortestDoubleText(double value, char* out);
