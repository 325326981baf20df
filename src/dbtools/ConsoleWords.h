#pragma once
// The word lists the SQL console gives its editor for colouring: the
// reserved words (lower case; db_key is listed twice) and the type words.

#include <QStringList>

QStringList ConsoleReservedWords();
QStringList ConsoleTypeWords();
