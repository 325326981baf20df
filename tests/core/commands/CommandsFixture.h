#pragma once
// A main window on temporary settings with a scripted UI service, the
// dataset layer's windows registered, and a project built directly in its
// model: a database object connected to a small SQLite file (table CUST),
// table objects on it and objects of the other folders.

#include "components/trees/MyTreeV.h"
#include "core/mainwin/FMain.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TDatabase;

void processEvents();

class CommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    TNorvexProject& project() { return *main->Project(); }
    // The project's folder of that text.
    TTreeNode* folder(const QString& text);
    // A database object "name" connected to the test's SQLite file.
    TTreeNode* addDatabase(const QString& name);
    TDatabase* databaseOf(TTreeNode* databaseNode);
    // A subfolder ("Tables", "Queries", "SQL Scripts") of a database node.
    static TTreeNode* subfolder(TTreeNode* databaseNode, const QString& text);
    // A table object on CUST, stored as its window writes it.
    TTreeNode* addTable(TTreeNode* databaseNode, const QString& name);
    TTreeNode* addObject(TTreeNode* folderNode, const QString& name, const QByteArray& settings = "stored");
    void select(TTreeNode* node);
    // The messages and confirmations asked since the last forgetQuestions().
    QStringList messages() const;
    QStringList confirmations() const;
    void forgetQuestions() { seenQuestions = ui.questions().size(); }

    QTemporaryDir dir;
    QString databaseFile;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    std::unique_ptr<TFormNorvexMain> main;
    size_t seenQuestions = 0;
};
