#pragma once
// Whether an SQL text only reads: one statement whose first word is SELECT,
// or WITH whose main statement is SELECT and whose parts change nothing.
// Words are read through the SQL tokenizer, so names, strings and comments
// that merely hold "UPDATE" (a field UPDATED, a column LAST_UPDATE) pass.

#include <QString>

bool IsSelectOnly(const QString& sql);
