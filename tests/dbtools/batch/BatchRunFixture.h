/*
 * Gives every batch engine test two fresh SQLite files in its own temporary directory, a source
 * holding SRC with three rows and a target holding an empty DST. SetUp opens both databases, then
 * points the source query and the target query and table at them by database name, and only then
 * creates the tables. The engine helper hands a definition to BatchEngine together with the three
 * datasets, and the row helpers read a table back as text so a whole table can be compared in one
 * expectation.
 */
#pragma once
// The fixture of the batch engine tests on SQLite: a source database with
// three rows in SRC, a target database with an empty DST, and the datasets
// a run works on.

#include "support/QueryRowTexts.h"
#include "dbtools/batch/BatchEngine.h"
#include "dbtools/batch/BatchTexts.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The function number is stored as its decimal text, so 9 becomes "9". The default condition "00"
// is a code that holds for any field value, so a relation built without one applies to every row.
inline TransferRelation rel(const char* source, int function, const char* target, const char* custom = "",
                     const char* condition = "00")
{
    TransferRelation r;
    r.sourceField = QString::fromUtf8(source);
    r.functionNumber = QString::number(function);
    r.targetField = QString::fromUtf8(target);
    r.setCustomValue(QString::fromUtf8(custom));
    r.condition = QString::fromUtf8(condition);
    return r;
}

// An Update Target definition: the source select, the target table, the
// two key texts and the relations.
inline BatchDefinition updateTarget(const QString& sourceSql, const QString& table, const QString& sourceKeys,
                                    const QString& targetKeys, std::vector<TransferRelation> relations)
{
    BatchDefinition d;
    d.mode = BatchMode::UpdateTarget;
    // The source select is kept as a list of lines, and here it holds the one statement.
    d.sourceSql = QStringList{sourceSql};
    d.targetTable = table;
    d.sourceKeyFields = sourceKeys;
    d.targetKeyFields = targetKeys;
    d.relations = std::move(relations);
    return d;
}

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database files are built from this directory's path, so the test stops here if the
        // directory could not be made.
        ASSERT_TRUE(dir.isValid());
        src = openDb(QStringLiteral("KQ_QVB10_BatchSrc"), dir.filePath(QStringLiteral("src.sqlite")));
        dst = openDb(QStringLiteral("KQ_QVB10_BatchDst"), dir.filePath(QStringLiteral("dst.sqlite")));
        // The datasets find their database by the name that openDb set, so both databases must
        // exist before these three calls.
        source.SetDatabaseName(src->DatabaseName());
        targetQuery.SetDatabaseName(dst->DatabaseName());
        targetTable.SetDatabaseName(dst->DatabaseName());
        src->Execute(QStringLiteral("CREATE TABLE SRC (ID INTEGER PRIMARY KEY, NAME TEXT, PRICE REAL, DAY TEXT)"));
        // The prices 50, 150 and 80 sit on either side of the thresholds the tests use, and the
        // dates are DD/MM/YYYY text.
        src->Execute(QStringLiteral("INSERT INTO SRC VALUES (1, 'apple', 50, '01/02/2024'), (2, 'pear', 150, "
                                    "'15/06/2024'), (3, 'plum', 80, '31/12/2023')"));
        // NAME is NOT NULL, so a row that would write a null NAME into DST is refused.
        dst->Execute(QStringLiteral("CREATE TABLE DST (ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL, PRICE REAL, "
                                    "SEQ INTEGER, TAG TEXT, WHEN_ TEXT)"));
    }

public:
    // Every setting is made before Open, which comes last; a missing file is created because of
    // SetCreateIfMissing. The returned database is open, and the result of Open is not checked
    // here.
    static std::unique_ptr<TDatabase> openDb(const QString& name, const QString& file)
    {
        auto db = std::make_unique<TDatabase>();
        db->SetDatabaseName(name);
        db->SetDriverName(QStringLiteral("SQLITE"));
        db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
        db->SetLoginPrompt(false);
        db->SetCreateIfMissing(true);
        db->Open();
        return db;
    }

protected:
    // Only the two selects and the relations are set; the mode is left as BatchDefinition's
    // default.
    BatchDefinition transfer(std::vector<TransferRelation> relations)
    {
        BatchDefinition d;
        d.sourceSql = QStringList{QStringLiteral("SELECT * FROM SRC ORDER BY ID")};
        d.targetSql = QStringList{QStringLiteral("SELECT * FROM DST")};
        d.relations = std::move(relations);
        return d;
    }

    // The datasets are passed in the order source, target query, target table.
    BatchEngine engine(const BatchDefinition& d) { return BatchEngine(d, {&source, &targetQuery, &targetTable}); }

public:
    // Rows joined by newlines compare as one std::string, so a failing test prints the whole
    // table.
    static std::string lines(const QStringList& rows) { return rows.join(QLatin1Char('\n')).toStdString(); }
    // Rows of a table as "a|b|c" lines in key order, one text.
    static std::string rows(TDatabase& db, const QString& sql) { return lines(rowList(db, sql)); }
    static QStringList rowList(TDatabase& db, const QString& sql)
    {
        // Null fields appear as "<null>" in the returned texts.
        return QueryRowTexts(db, sql, QStringLiteral("<null>"));
    }

protected:
    QTemporaryDir dir;
    std::unique_ptr<TDatabase> src, dst;
    TQuery source, targetQuery;
    TTable targetTable;
};

