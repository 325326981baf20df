#pragma once
// How GoogleTest shows a QString in a failure message: the text in quotes.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
