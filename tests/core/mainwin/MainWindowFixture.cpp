/*
 * Backs MainWindowTest and TRecordingChild. SetUp routes every dialog to the scripted ui for the
 * whole test, and TearDown frees the main window before removing that route. start() builds each
 * main window on a settings file and a program path inside the test's temporary folder.
 * makeProjectFile sets the test's own window aside while a second window writes a project through
 * New and Save As. messages() picks out of the scripted questions only the messages shown.
 */
#include "MainWindowFixture.h"

#include "components/controls/RegisterSmallControls.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Registration.h"
#include "platform/os/Registry.h"

#include <QFile>
#include <QFileInfo>

// Five passes let events posted while earlier ones were being handled run as well.
void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void registerTestClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerCoreClasses();
    registerPatternClasses();
    registerDbEngineClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerChildWinClasses();
}

void TRecordingChild::AppNotify(TComponent*, const QString& action, const Variant&)
{
    actions << action;
}

void MainWindowTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // The override sends every dialog to the scripted ui until TearDown releases it.
    useUi = std::make_unique<TUiServiceOverride>(ui);
}

void MainWindowTest::TearDown()
{
    if (main) {
        // Leave without questions: nothing is left modified.
        main->Project()->Modified = false;
        for (TFormNVXChildVoid* child : main->MDIChildren())
            child->Modified = false;
    }
    // The window is freed and its events drained before the UI override goes, so anything asked
    // while closing still reaches the scripted ui.
    main.reset();
    processEvents();
    useUi.reset();
}

TFormNorvexMain& MainWindowTest::start(const QStringList& arguments)
{
    main.reset();
    TMainWindowOptions options;
    options.settingsFile = settingsPath();
    options.arguments = arguments;
    // The program path lies in the temporary folder, so anything the program looks for beside
    // itself is looked for there.
    options.executablePath = path("Quarvel");
    main = std::make_unique<TFormNorvexMain>(options);
    // The default hook answers every name dialog with "Created", the name later save questions
    // mention.
    main->EditNameAndDescription = [](const QString&, QString& name, QString& description) {
        name = QStringLiteral("Created");
        description = QStringLiteral("Made by the test");
        return true;
    };
    return *main;
}

void MainWindowTest::stop()
{
    main->close();
    main.reset();
    processEvents();
}

void MainWindowTest::writeSettings(const QString& lastProject, const QStringList& recent, bool withMainLeft)
{
    TRegistry registry(settingsPath());
    ASSERT_TRUE(registry.OpenKey(TFormNorvexMain::kRegistryKey, true));
    if (withMainLeft)
        registry.WriteInteger("MainLeft", 20);
    registry.WriteInteger("MainTop", 30);
    registry.WriteInteger("MainWidth", 700);
    registry.WriteInteger("MainHeight", 500);
    registry.WriteInteger("PrjPanelWidth", 200);
    registry.WriteBool("MainMaximized", false);
    registry.WriteString("LastProjectPath", lastProject);
    // All ten recent slots are written; those beyond the list given hold "Void".
    for (int n = 0; n < 10; ++n)
        registry.WriteString("RecentProjectPath" + QString::number(n), n < recent.size() ? recent[n] : "Void");
    registry.WriteString("PatternPath", "Res\\BackWnd.BMP");
    registry.Flush();
}

QString MainWindowTest::makeProjectFile(const QString& name, const QString& projectName)
{
    // Made by a main window of its own, through File > New and Save As.
    auto saved = std::move(main);
    start();
    main->EditNameAndDescription = [projectName](const QString&, QString& n, QString& d) {
        n = projectName;
        d = QString();
        return true;
    };
    main->ItemMainNewClick();
    TTreeNode* node = nullptr;
    TNorvexProject* project = main->Project();
    project->AddObject(project->DataForms, "Entry", &node)->Settings = QByteArray("form");
    const QString file = path(name);
    // The file is removed first so Save As meets no existing file and asks nothing about replacing
    // it.
    QFile::remove(file); // made anew: Save As would ask before replacing it
    ui.answerSave(file);
    EXPECT_TRUE(main->ItemMainSaveAsClick());
    main->Project()->Modified = false;
    main.reset();
    main = std::move(saved);
    return file;
}

void MainWindowTest::openProject(const QString& file)
{
    ui.answerOpen({file});
    main->ItemMainOpenClick();
    // A failed ASSERT here ends only this helper, and the calling test continues.
    ASSERT_EQ(main->Project()->FileName, file);
}

QStringList MainWindowTest::messages() const
{
    QStringList list;
    // Confirms, inputs and file dialogs are skipped; only Message entries are returned, in the
    // order shown.
    for (const auto& q : ui.questions())
        if (q.kind == ScriptedUiService::Kind::Message)
            list << q.text;
    return list;
}
