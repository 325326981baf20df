#pragma once
// The module and data form designers in the real main window, on a copy of
// the sample project written for the suite: the designers are registered as
// the program registers them, and each test opens the project from its file.

#include "core/mainwin/FMain.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TFormANLObjInspect;
class TFormNVXChildCustom;
class TInspectorFrame;
class TNorvexObject;
class TTreeNode;

class DesignersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A main window on the project file `path` (the suite's sample by default).
    std::unique_ptr<TFormNorvexMain> openMain(const QString& path = QString());
    void select(TTreeNode* node);
    // The inspector the main window shows (nullptr when none is open).
    TInspectorFrame* inspector() const;
    TFormANLObjInspect* moduleInspector() const;
    // Project > New on the "Analysis Mod." folder: the inspector of the new
    // module (the test fails when none opens).
    TFormANLObjInspect* newModule();
    // The object of `folder` named `name` (nullptr when none).
    TNorvexObject* objectNamed(TTreeNode* folder, const QString& name, TTreeNode** node = nullptr) const;
    QStringList messages() const;
    static void processEvents();

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString projectFile;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    std::unique_ptr<TFormNorvexMain> main;
};
