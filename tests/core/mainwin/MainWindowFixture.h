#pragma once
// A main window on temporary settings, with a scripted UI service and a
// project file maker.

#include "core/childwin/FChlVoid.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/MyTreeV.h"
#include "core/Stringhl.h"
#include "core/mainwin/FMain.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QApplication>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

void processEvents();
// Registers every class the tests' streams name.
void registerTestClasses();

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerTestClasses(); }
    void SetUp() override;
    void TearDown() override;

    QString settingsPath() const { return dir.filePath("settings.conf"); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // A new main window (the previous one is freed first).
    TFormNorvexMain& start(const QStringList& arguments = {});
    void stop();
    // Writes the settings the way a previous run would have left them.
    void writeSettings(const QString& lastProject, const QStringList& recent = {}, bool withMainLeft = true);
    // Makes a saved project file with one data form object; returns its path.
    QString makeProjectFile(const QString& name, const QString& projectName);
    // Opens a project through File > Open.
    void openProject(const QString& file);
    QStringList messages() const;

    QTemporaryDir dir;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    std::unique_ptr<TFormNorvexMain> main;
};

// A child window that records the broadcasts it gets.
class TRecordingChild : public TFormNVXChildVoid {
public:
    TRecordingChild() : TFormNVXChildVoid(nullptr, true) {}
    void AppNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    // Work that cannot be settled (changes the database refused) keeps it.
    bool SettlePendingEdits() override
    {
        ++settleAsked;
        return settles;
    }
    QStringList actions;
    bool settles = true;
    int settleAsked = 0;
};
