/*
 * Writes one small sample project for the whole suite and gives each test a new main window on it,
 * with helpers to select tree nodes and find the open inspector. SetUpTestSuite registers the
 * sample classes and designer pages, points the session's alias file into a temporary folder and
 * writes the sample through a throwaway main window. SetUp installs this test's scripted service
 * before openMain opens the project, so messages() reads back every message a test causes.
 * TearDown cancels any inspector and clears modified flags before closing, so closing does not
 * stop to ask.
 */
#include "DesignersFixture.h"

#include "analysis/anldesign/CalcPages.h"
#include "analysis/anldesign/CommonPages.h"
#include "analysis/anldesign/FANLInsp.h"
#include "analysis/anldesign/FDFRInsp.h"
#include "analysis/anldesign/RegisterDesigners.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/childwin/FChlVoid.h"
#include "core/project/NVXPrj.h"
#include "platform/dbengine/Session.h"
#include "sample/SampleProject.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

void DesignersTest::SetUpTestSuite()
{
    RegisterSampleClasses();
    // As the program registers its designers and their pages.
    registerInspectors();
    registerDataFormInspector();
    registerCommonPages();
    registerCalcPages();
    folder = std::make_unique<QTemporaryDir>();
    Session().SetConfigFile(QDir(folder->path()).filePath("aliases.cfg"));
    ScriptedUiService quiet;
    TUiServiceOverride use(quiet);
    TMainWindowOptions options;
    options.settingsFile = QDir(folder->path()).filePath("writer.conf");
    options.executablePath = QDir(folder->path()).filePath("Quarvel");
    auto writer = std::make_unique<TFormNorvexMain>(options);
    // Small sizes keep writing fast; the module test relies on orders being 40, since its query
    // over ORDERS must return 40 rows.
    TSampleSize small;
    small.customers = 20;
    small.products = 10;
    small.orders = 40;
    small.orderLines = 80;
    projectFile = WriteSample(QDir(folder->path()).filePath("Sample"), *writer, small).project;
    writer->Project()->Modified = false;
    writer.reset();
    processEvents();
}

void DesignersTest::TearDownTestSuite()
{
    Session().SetConfigFile(QString());
    folder.reset();
}

void DesignersTest::SetUp()
{
    // Installed before the window is built, so messages shown while the project opens also reach
    // this test's ui.
    useUi = std::make_unique<TUiServiceOverride>(ui);
    main = openMain();
}

void DesignersTest::TearDown()
{
    // The tests show CloseProject refusing while a designer is open, so any inspector is cancelled
    // first.
    if (TInspectorFrame* open = inspector())
        open->BtnCancelClick();
    processEvents();
    main->Project()->Modified = false;
    for (TFormNVXChildVoid* child : main->MDIChildren())
        child->Modified = false;
    main->CloseProject();
    main.reset();
    processEvents();
    useUi.reset();
}

std::unique_ptr<TFormNorvexMain> DesignersTest::openMain(const QString& path)
{
    TMainWindowOptions options;
    options.settingsFile = QDir(folder->path()).filePath("settings.conf");
    options.executablePath = QDir(folder->path()).filePath("Quarvel");
    options.arguments = {path.isEmpty() ? projectFile : path};
    auto opened = std::make_unique<TFormNorvexMain>(options);
    opened->setEnabled(true); // as the splash leaves it
    opened->show();
    opened->FormActivate();
    return opened;
}

void DesignersTest::select(TTreeNode* node)
{
    main->TreeViewPrj()->SetSelected(node);
    // The change handler is called by hand after the selection is set, so the main window reacts
    // as it does to a user's click.
    main->TreeViewPrjChange();
}

TInspectorFrame* DesignersTest::inspector() const
{
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        if (auto* frame = qobject_cast<TInspectorFrame*>(sub->widget()))
            return frame;
    return nullptr;
}

TFormANLObjInspect* DesignersTest::moduleInspector() const { return qobject_cast<TFormANLObjInspect*>(inspector()); }

TFormANLObjInspect* DesignersTest::newModule()
{
    select(main->Project()->AnalysisModules);
    main->ItemTreeNewClick();
    TFormANLObjInspect* opened = moduleInspector();
    EXPECT_NE(opened, nullptr) << messages().join('\n').toStdString();
    if (opened)
        opened->ChooseSheetLayout = [] { return int(TFormANLObjInspect::lySimple); };
    return opened;
}

TNorvexObject* DesignersTest::objectNamed(TTreeNode* parent, const QString& name, TTreeNode** node) const
{
    // Only direct children of parent are searched, by exact text; the first match wins, and a null
    // parent gives nullptr.
    for (int i = 0; parent && i < parent->Count(); ++i)
        if (parent->Item(i)->Text() == name) {
            if (node)
                *node = parent->Item(i);
            return main->Project()->ObjectOfNode(parent->Item(i));
        }
    return nullptr;
}

QStringList DesignersTest::messages() const
{
    QStringList list;
    for (const auto& q : ui.questions())
        if (q.kind == ScriptedUiService::Kind::Message)
            list << q.text;
    return list;
}

void DesignersTest::processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}
