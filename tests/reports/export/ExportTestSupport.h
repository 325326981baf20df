#pragma once
// A memory table filled from a column list and rows, for the export tests.
#include "datasets/memotab/MemoTab.h"

#include <QFile>
#include <QString>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace exporttest {

struct Column {
    const char* name;
    TFieldType type;
    int size = 0;
};

inline void define(TMemoTable& table, std::initializer_list<Column> columns)
{
    table.Close();
    table.FieldDefs().Clear();
    for (const Column& c : columns)
        table.FieldDefs().Add(QString::fromLatin1(c.name), c.type, c.size);
    table.RebuildFields();
    table.Open();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace exporttest
