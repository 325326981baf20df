#pragma once
// Helpers of the legacy table tests: an independent writer and reader of
// dBASE/FoxPro files (python3-dbf, run as a separate program), a folder
// database on a temporary folder, and rows of a query as texts.

#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include "support/QStringPrinter.h"

// Runs a Python 3 script with python3-dbf in `folder`; its standard output.
// Fails the test (and gives "") when it fails.
QString RunPython(const QString& folder, const QString& script);

// Every record of a table file as python3-dbf reads it, one line each:
// "D|" for deleted records, then the values joined by "|" (None as <null>,
// dates ISO, bytes in hex).
QStringList IndependentRows(const QString& folder, const QString& file);

// The rows of a query, one line each, values joined by "|": <null>, texts,
// numbers as QString::number, dates ISO, blobs in hex.
QStringList QueryRows(TDatabase& db, const QString& sql);

// Runs each statement, which must fail with a message that contains the
// text paired with it.
void ExpectEachRefused(TDatabase& db, const std::vector<std::pair<QString, QString>>& cases);

class LegacyFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Connects (again) to the folder; `readOnly` opens it read-only.
    void connect(bool readOnly = false);
    QStringList rows(const QString& sql) { return QueryRows(*db, sql); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList folderEntries() const;

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
};
