#pragma once
// Helpers of the dataset window tests: the classes registered, a temporary
// SQLite database with a customer table, scripted user answers, and table
// and query windows on it.

#include "datasets/FQueries.h"
#include "datasets/FTables.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

void RegisterWindowTestClasses();

class DataSetWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window on the customer table (not opened); its caption is `caption`.
    template <class W>
    std::unique_ptr<W> makeWindow(const QString& caption)
    {
        auto w = std::make_unique<W>();
        w->SetCaption(caption);
        w->QueryMaster()->SetDatabaseName(QStringLiteral("WINTEST"));
        w->QueryMaster()->ZFrom()->Add(QStringLiteral("CUST"));
        w->QueryMaster()->ZOrderBy()->Add(QStringLiteral("ID"));
        return w;
    }
    // Adds a personal filter and returns its leaf.
    static TTreeNode* addPersonal(TFormNVXChildDataSet& w, const QString& name, const QStringList& conditions);
    // Checks leaves without raising the tree's event.
    static void check(TFormNVXChildDataSet& w, TTreeNode* node, bool on = true);
    // The NAME of every record the window's query shows.
    static QStringList names(TFormNVXChildDataSet& w);
    // Moves the window's query to the record with that ID.
    static void moveTo(TFormNVXChildDataSet& w, int id);
    // The messages shown so far.
    QStringList messages() const;

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormatSettingsOverride> format;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> uiOverride;
};
