#pragma once
// Functions for searches that ignore letter case by Unicode's rules,
// registered on every SQLite connection of the driver:
// - qv_fold(text): the text with its case folded (upper case first, so
//   that "ß" becomes "SS" as a search typed in capitals writes it, then
//   case folding); NULL stays NULL.
// - qv_like(text, pattern): qv_fold(text) LIKE qv_fold(pattern) ESCAPE '\',
//   without making the folded copy of an ASCII text: the pattern is folded
//   once per statement, and LIKE's own matching already ignores the case
//   of ASCII letters.

struct sqlite3;

void RegisterSqliteFoldFunctions(sqlite3* db);
