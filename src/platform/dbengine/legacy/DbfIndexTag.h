#pragma once
// A tag of a dBASE or FoxPro index file (.MDX, .CDX) as its header
// describes it: what the catalog lists for the table.

#include <QString>
#include <vector>

namespace legacy {

struct DbfIndexTag {
    QString name;
    QString expression; // the key expression as the file stores it
    QString filter;     // the FOR condition, "" when none
    bool unique = false;
    bool descending = false;
};

using DbfIndexTags = std::vector<DbfIndexTag>;

// A tag name or expression of an index header: the bytes up to the first
// zero (at most `limit`), blanks trimmed, into `out`. False when they are
// not printable ASCII (a damaged header).
bool IndexHeaderText(const unsigned char* p, size_t limit, QString& out);

} // namespace legacy
