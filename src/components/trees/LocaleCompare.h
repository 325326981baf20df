#pragma once
// Compares texts as the user's language orders them, letter case counting
// only where the texts are otherwise equal ("alpha" < "Alpha" < "Bravo").
// Under the plain C locale, where the system orders by character code,
// the common root order of the languages is used instead.

#include <QString>

int localeCompare(const QString& a, const QString& b);
