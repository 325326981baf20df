// F1 in the windows and dialogs the guide describes opens the page of that
// window: each is made as the program makes it, so the key F1 looks up is
// the class name the window really has; the help tables must map it to the
// page written for it, found in the help folder beside the program. The
// help the build copies beside the program holds every page of the
// repository's help folder.
#include "MainWindowFixture.h"

#include "StreamClasses.h"
#include "analysis/anldesign/CalcPages.h"
#include "analysis/anldesign/CommonPages.h"
#include "analysis/anldesign/FANLInsp.h"
#include "analysis/anldesign/FDFRInsp.h"
#include "analysis/anldesign/RegisterDesigners.h"
#include "analysis/anldialogs/FChrtPrm.h"
#include "analysis/anldialogs/FFunMPrm.h"
#include "analysis/anldialogs/FFuncPrm.h"
#include "analysis/anldialogs/FGetFlds.h"
#include "analysis/anldialogs/FPageSel.h"
#include "analysis/grouping/FRecGrup.h"
#include "analysis/mixwin/RegisterMixWin.h"
#include "core/mainwin/HelpTables.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/os/HelpViewer.h"
#include "reports/FCustRep.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

QString sourceHelpFolder()
{
    return QDir::cleanPath(QStringLiteral(QUARVEL_FIXTURES "/../../help"));
}

struct ShownPage {
    QString file;   // the page's file name
    QString title;  // its title
    QString anchor; // the control's name F1 passed
};

class HelpKeysTest : public MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        RegisterQuarvelStreamClasses();
        registerMixWinClasses();
        registerGroupingClasses();
        registerInspectors();
        registerDataFormInspector();
        registerCommonPages();
        registerCalcPages();
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The program finds its help beside itself, as "<program>.help".
        ASSERT_TRUE(QFile::link(sourceHelpFolder(), path("Quarvel.help")));
        start();
        main->setEnabled(true);
        main->show();
        QApplication::setActiveWindow(main.get());
        processEvents();
    }

    void TearDown() override
    {
        if (THelpWindow* window = THelpViewer::instance().window())
            window->close();
        MainWindowTest::TearDown();
    }

    // Presses F1 on the widget that has the focus in `window` (the window
    // itself when nothing in it takes the focus), and reads what the help
    // window shows then.
    static ShownPage pressF1(QWidget* window)
    {
        if (THelpWindow* help = THelpViewer::instance().window()) {
            help->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QApplication::setActiveWindow(window->window());
        QWidget* target = window;
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
                target = child;
                break;
            }
        target->setFocus();
        processEvents();
        // As typed: shortcuts first, then the key itself, passed up to the window.
        QTest::keyClick(target, Qt::Key_F1);
        processEvents();
        THelpWindow* help = THelpViewer::instance().window();
        if (!help)
            return {};
        return {QFileInfo(help->browser()->source().toLocalFile()).fileName(), help->browser()->documentTitle(),
                help->browser()->source().fragment()};
    }

    TFormNVXChildVoid* makeChild(const QString& className)
    {
        if (TFormNVXChildVoid* special = main->NewSpecialChild(className))
            return special;
        const TClassInfo* info = TClassRegistry::find(className);
        if (!info || !info->canCreate())
            return nullptr;
        auto* window = dynamic_cast<TFormNVXChildVoid*>(info->create(nullptr));
        if (window)
            main->AttachChild(window);
        return window;
    }
};

TEST_F(HelpKeysTest, F1InEachChildWindowShowsThePageOfItsClass)
{
    const struct {
        const char* className;
        const char* file;
        const char* title;
    } windows[] = {
        {"TFormNVXChildTable", "FChlDSet.htm", "Table and query windows"},
        {"TFormNVXChildQuery", "FChlDSet.htm", "Table and query windows"},
        {"TFormNVXChildMixer", "FMixer.htm", "Data Mixer"},
        {"TFormNVXChildCalcFields", "FCalcFld.htm", "Calculated Fields"},
        {"TFormNVXChildStatistics", "FStatist.htm", "Statistics"},
        {"TFormNVXChildGraphic", "FGraph.htm", "Generic Graph"},
        {"TFormNVXChildRecGroup", "FRecGrup.htm", "Record Grouping"},
        {"TFormNVXChildCustom", "FChlCust.htm", "Analysis modules"},
        {"TFormNVXChildDataForm", "FChlDFrm.htm", "Data forms"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.className);
        TFormNVXChildVoid* window = makeChild(QString::fromLatin1(w.className));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ClassName(), QString::fromLatin1(w.className));
        processEvents();
        const ShownPage shown = pressF1(window);
        EXPECT_EQ(shown.file, QString::fromLatin1(w.file));
        EXPECT_EQ(shown.title, QString::fromLatin1(w.title));
        window->Close();
        processEvents();
    }
}

TEST_F(HelpKeysTest, F1InEachDialogAndInspectorShowsItsPage)
{
    const struct {
        std::function<QWidget*()> make;
        const char* file;
        const char* title;
    } dialogs[] = {
        {[] { return new TFormCustomReport; }, "FCustRep.htm", "Custom reports"},
        {[] { return new TFormSelSheetType; }, "FPageSel.htm", "Panel Type"},
        {[] { return new TFormFuncParm; }, "FFuncPrm.htm", "Calculated Field Parameters"},
        {[] { return new TFormFunMParm; }, "FFunMPrm.htm", "Statistic Function Parameters"},
        {[] { return new TFormChartParm; }, "FChrtPrm.htm", "Chart parameters"},
        {[] { return new TFormGetFields; }, "FGetFlds.htm", "Fields Selection"},
        {[] { return new TFormANLObjInspect; }, "FANLInsp.htm", "Module Definition"},
        {[] { return new TFormDFRObjInspect; }, "FDFRInsp.htm", "Data Form Definition"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.file);
        std::unique_ptr<QWidget> dialog(d.make());
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        const ShownPage shown = pressF1(dialog.get());
        EXPECT_EQ(shown.file, QString::fromLatin1(d.file));
        EXPECT_EQ(shown.title, QString::fromLatin1(d.title));
    }
}

TEST_F(HelpKeysTest, F1TakesTheReaderToTheFocusedControlsPart)
{
    // The report's Detail Index has a part of its own on the report's page.
    TFormCustomReport dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // As a user reaches it: the mode Master/Detail, the Detail level picked.
    dialog.ModeButtons->button(1)->click();
    dialog.ListBoxSett->setCurrentRow(1);
    dialog.ListBoxSettClick();
    processEvents();
    ASSERT_TRUE(dialog.EditIndex->isEnabled());
    ASSERT_TRUE(dialog.EditIndex->isVisible());
    dialog.EditIndex->setFocus();
    processEvents();
    QTest::keyClick(dialog.EditIndex, Qt::Key_F1);
    THelpWindow* help = THelpViewer::instance().window();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->browser()->source().fragment(), "EditIndex");
    QFile page(help->browser()->source().toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<a name=\"EditIndex\">"));
}

TEST_F(HelpKeysTest, F1InAPlugInsWindowShowsThePlugInsPageElseTheProjectPanel)
{
    // A plug-in's window is a widget of its own framed in the main window.
    auto* plugInWindow = new QWidget;
    auto* edit = new QLineEdit(plugInWindow);
    (new QVBoxLayout(plugInWindow))->addWidget(edit);
    QMdiSubWindow* frame = main->MdiArea()->addSubWindow(plugInWindow);
    frame->show();
    main->MdiArea()->setActiveSubWindow(frame);
    processEvents();
    ShownPage shown = pressF1(plugInWindow);
    EXPECT_EQ(shown.file, "PlugIns.htm");
    EXPECT_EQ(shown.title, "Plug-ins");

    // Elsewhere in the main window: the project panel's page.
    shown = pressF1(main->TreeViewPrj());
    EXPECT_EQ(shown.file, "ProjectPanel.htm");
    delete frame;
}

TEST_F(HelpKeysTest, EveryTopicOfTheTablesIsAPageOfTheHelpBesideTheProgram)
{
    // What F1 reaches: the help tables' pages in the program's help folder.
    for (const QString& line : DefaultHelpTopics())
        EXPECT_FALSE(THelpViewer::resolvePage(main->HelpFileName, line.section('=', 1)).isEmpty())
            << line.toStdString();

    // The build copies the whole help folder beside the program.
    const QString built = QStringLiteral(QUARVEL_BUILT_HELP);
    ASSERT_TRUE(QFileInfo(built).isDir()) << built.toStdString();
    QDirIterator files(sourceHelpFolder(), QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QString relative = QDir(sourceHelpFolder()).relativeFilePath(files.next());
        QFile source(files.filePath());
        QFile copy(QDir(built).filePath(relative));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "not copied: " << relative.toStdString();
        EXPECT_EQ(copy.readAll(), source.readAll()) << "stale copy: " << relative.toStdString();
        ++count;
    }
    EXPECT_GT(count, 50);
}

} // namespace
