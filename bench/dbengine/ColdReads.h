#pragma once
// The reads the benchmark runs each in a fresh process (a child of the
// benchmark program), so that nothing warmed by an earlier run (heap,
// row-block pool, statement cache) helps a later one. Each prints its
// figures for ChildFigures: "seconds" (open to close, timed inside the
// child) and "rows".

#include <QString>

namespace coldread {

// The query both sides of every SQLite case run.
QString Sql();

// Opens the query through a dataset and reads every row: Next and every
// field's Value.
int DatasetFullRead(const QString& file);
// The same rows through sqlite3 prepare and step, every column read in its
// own C type (the raw step loop).
int RawFullRead(const QString& file);
// Every field's DisplayText (what the grid shows) of every row, written to
// standard output as comma-separated lines the way the sqlite3 shell's
// -csv mode writes them (a line a row, quotes where the shell puts them).
int DatasetDisplayCsv(const QString& file);

} // namespace coldread
