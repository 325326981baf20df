#pragma once
// Memory tables filled from a column list and rows, for the export and
// print dialog's tests (the export tests' helpers, and a few more).
#include "../export/ExportTestSupport.h"
#include "platform/classlib/Variant.h"

#include <vector>

namespace exportprinttest {

using exporttest::define;
using exporttest::readFile;

inline void addRows(TMemoTable& table, const std::vector<std::vector<Variant>>& rows)
{
    for (const auto& row : rows)
        table.AppendRecord(row);
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace exportprinttest
