#pragma once
// Fixtures of the calculator and mixer tests: memory tables filled from
// rows, a temporary SQLite database, and reading a column back as texts.

#include "datasets/memotab/MemoTab.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

struct ColumnDef {
    const char* name;
    TFieldType type;
    int size;
};

// A memory table with these columns, opened, holding `rows`.
void DefineMemoTable(TMemoTable& table, std::initializer_list<ColumnDef> columns,
                     const std::vector<std::vector<Variant>>& rows = {});

// The texts of a field over the whole dataset ("<null>" for Null); the
// position is kept.
QStringList ColumnTexts(TDataSet& ds, const QString& field);

// A temporary SQLite database named "ANALYSISDB".
class SqliteDb {
public:
    SqliteDb();
    ~SqliteDb();
    void exec(const QString& sql);
    std::unique_ptr<TQuery> query(const QString& sql);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDatabase> m_db;
};

inline Variant S(const char* text) { return Variant(QString::fromUtf8(text)); }
