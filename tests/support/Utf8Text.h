#pragma once
// A QString from a UTF-8 literal, short enough for tables of cases.

#include <QString>

inline QString S(const char* text) { return QString::fromUtf8(text); }
