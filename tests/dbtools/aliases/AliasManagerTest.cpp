// The alias manager over a session whose configuration file lives in a
// temporary folder: the tree it shows, new, rename, delete, parameter
// editing and value choices, and what saving does and does not keep.
#include "dbtools/aliases/FAliasMn.h"
#include "dbtools/aliases/FSelDrv.h"

#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Every test starts from this text: one alias per driver, plus a "QUARVEL->Saved" entry that the
// tree hides but saving keeps. Folder and Pg also carry parameters their drivers ignore. Pg's
// ENABLE BCD, SQLQRYMODE, SQLPASSTHRU MODE and OPEN MODE values are the starting points of the
// double-click cycles tested below.
const char* kConfig = R"([Folder]
DRIVER=STANDARD
PATH=/data/tables
DEFAULT DRIVER=PARADOX
ENABLE BCD=FALSE

[Lite]
DRIVER=SQLITE
DATABASE NAME=/data/lite.db
OPEN MODE=READ/WRITE

[Pg]
DRIVER=POSTGRESQL
SERVER NAME=localhost
PORT=5432
DATABASE NAME=sales
USER NAME=clerk
OPEN MODE=READ/WRITE
SQLPASSTHRU MODE=SHARED AUTOCOMMIT
SQLQRYMODE=
ENABLE BCD=TRUE

[QUARVEL->Saved]
DRIVER=SQLITE
DATABASE NAME=/data/project.db
)";

// An unreadable file gives an empty string, which never equals a non-empty expected text.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The driver dialog is modal: answer it once it shows.
void answerDriverDialog(std::function<void(TFormSelAliasDriver*)> answer)
{
    // The call that opens the modal dialog blocks until it closes, so the answer comes from a heap
    // timer that polls every 5 ms from the dialog's event loop. Once it sees a visible driver
    // dialog, it stops and schedules its own deletion before answering, so the answer runs once.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TFormSelAliasDriver*>(w);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                answer(dialog);
                return;
            }
        }
    });
    timer->start(5);
}

class AliasManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test writes a fresh copy of kConfig in its own folder, so whatever one test saves
        // never reaches the next.
        ASSERT_TRUE(dir.isValid());
        configFile = dir.filePath("aliases.cfg");
        QFile f(configFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kConfig);
        f.close();
        Session().SetConfigFile(configFile);
    }
    void TearDown() override
    {
        // After Close, the session holds only what the file holds; several tests rely on this.
        // Clearing the file name then detaches the session before the folder is removed.
        Session().Close();
        Session().SetConfigFile(QString());
    }

    // Visits the items in pre-order and returns the first whose column-0 text matches. nullptr
    // means there is no such item, which tests use to show that an alias is hidden or gone.
    QTreeWidgetItem* node(const QString& text) const
    {
        for (QTreeWidgetItemIterator it(form.TreeAliases()); *it; ++it)
            if ((*it)->text(0) == text)
                return *it;
        return nullptr;
    }
    void select(const QString& text)
    {
        QTreeWidgetItem* n = node(text);
        // An ASSERT inside a void helper returns from select only. The failure is still recorded
        // for the test.
        ASSERT_NE(n, nullptr) << text.toStdString();
        form.TreeAliases()->setCurrentItem(n);
    }
    // Renders each grid row as "name=value", with an empty text for a missing cell, so that a
    // whole grid is compared in one expectation.
    QStringList gridLines() const
    {
        QStringList lines;
        QTableWidget* g = form.SGParams();
        for (int r = 0; r < g->rowCount(); ++r)
            lines << (g->item(r, 0) ? g->item(r, 0)->text() : QString()) + "="
                         + (g->item(r, 1) ? g->item(r, 1)->text() : QString());
        return lines;
    }
    int rowOf(const QString& name) const
    {
        for (int r = 0; r < form.SGParams()->rowCount(); ++r)
            if (form.SGParams()->item(r, 0) && form.SGParams()->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    // Reads the value column of the row that rowOf finds, so the name must be present in the grid.
    QString valueOf(const QString& name) const { return form.SGParams()->item(rowOf(name), 1)->text(); }
    // The handler is called directly rather than through a mouse event, after the value cell of
    // the named row is made current.
    void doubleClick(const QString& name)
    {
        form.SGParams()->setCurrentCell(rowOf(name), 1);
        form.SGParamsDblClick();
    }

    QTemporaryDir dir;
    QString configFile;
    ScriptedUiService ui{false}; // every message must be scripted
    TUiServiceOverride useUi{ui};
    // Declared after ui and useUi, so the form is built with the override in place and destroyed
    // before the override is.
    TFormAliasManager form;
};

} // namespace

TEST_F(AliasManagerTest, TreeGroupsConfiguredAliasesByDriver)
{
    // Connected databases under names of their own show among the
    // session's alias names, but are not aliases to manage.
    TDatabase tool, project;
    // Login prompts are off, so opening asks nothing of the strict UI service. The PATH points at
    // the test folder.
    for (auto [db, name] : {std::pair{&tool, "KQ_QVB10_Test"}, std::pair{&project, "QUARVEL->Proj"}}) {
        db->SetDatabaseName(name);
        db->SetDriverName("STANDARD");
        db->Params()->Add("PATH=" + dir.path());
        db->SetLoginPrompt(false);
        db->Open();
    }
    ASSERT_TRUE(Session().GetAliasNames().contains("KQ_QVB10_Test"));
    form.show();

    // The expected images are 0 for the root, 1 for each driver node, 2 for Folder and 3 for Pg.
    QTreeWidgetItem* root = form.RootNode();
    EXPECT_EQ(root->text(0), "Alias List");
    EXPECT_EQ(TFormAliasManager::NodeImage(root), 0);
    QStringList drivers;
    for (int i = 0; i < root->childCount(); ++i) {
        drivers << root->child(i)->text(0);
        EXPECT_EQ(TFormAliasManager::NodeImage(root->child(i)), 1);
    }
    drivers.sort();
    // The list is sorted before comparing, so the order of the driver nodes is not tested here.
    // STANDARD appears only as "Paradox / dBase", as the final expectation confirms.
    EXPECT_EQ(drivers, QStringList({"POSTGRESQL", "Paradox / dBase", "SQLITE"}));
    EXPECT_EQ(node("Folder")->parent(), form.FindDriverNode("Paradox / dBase"));
    EXPECT_EQ(node("Lite")->parent(), form.FindDriverNode("SQLITE"));
    EXPECT_EQ(TFormAliasManager::NodeImage(node("Folder")), 2);
    EXPECT_EQ(TFormAliasManager::NodeImage(node("Pg")), 3);
    // The saved "QUARVEL->" entry from kConfig and both connected databases have no node.
    for (const char* hidden : {"QUARVEL->Saved", "QUARVEL->Proj", "KQ_QVB10_Test"})
        EXPECT_EQ(node(hidden), nullptr) << hidden;
    EXPECT_EQ(form.FindDriverNode("STANDARD"), nullptr);
}

TEST_F(AliasManagerTest, SelectionShowsTheAliasAndEnablesItsCommands)
{
    form.show();
    select("Lite");
    EXPECT_EQ(gridLines(), QStringList({"Name=Lite", "Type=SQLITE", "DATABASE NAME=/data/lite.db",
                                        "OPEN MODE=READ/WRITE"}));
    EXPECT_FALSE(form.BtnNew()->isEnabled());
    for (QToolButton* b : {form.BtnRen(), form.BtnEdit(), form.BtnDelete()})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(form.ParamsEditable());
    EXPECT_TRUE(form.SGParams()->isEnabled()) << "read-only, not greyed: grey marks unused parameters";
    EXPECT_FALSE(form.LabelUnused()->isVisibleTo(&form)); // SQLite reads both

    // The value column takes the grid width minus the name column and 24 pixels, but never less
    // than 10. For example, a 680-pixel grid with a 150-pixel name column gives 506. processEvents
    // lets the resize reach the grid before the widths are read.
    form.resize(700, 400);
    QApplication::processEvents();
    QTableWidget* g = form.SGParams();
    EXPECT_EQ(g->columnWidth(1), std::max(10, g->width() - g->columnWidth(0) - 24));

    // A driver node fills a single grid row and enables only New.
    select("SQLITE");
    EXPECT_EQ(form.SGParams()->rowCount(), 1);
    EXPECT_TRUE(form.BtnNew()->isEnabled());
    for (QToolButton* b : {form.BtnRen(), form.BtnEdit(), form.BtnDelete()})
        EXPECT_FALSE(b->isEnabled());
}

TEST_F(AliasManagerTest, ParametersTheDriverIgnoresAreGreyedWithANote)
{
    form.show();
    struct Case {
        const char* alias;
        const char* param;
        bool ignored;
    };
    // An ignored parameter shows up as a tooltip on its value cell. Every case also expects the
    // note label. The row must be 2 or more because rows 0 and 1 hold Name and Type.
    const Case cases[] = {
        {"Folder", "PATH", false}, {"Folder", "ENABLE BCD", true}, {"Pg", "USER NAME", false},
        {"Pg", "SQLQRYMODE", true}, {"Pg", "SQLPASSTHRU MODE", true}, {"Pg", "ENABLE BCD", true},
    };
    for (const Case& c : cases) {
        select(c.alias);
        const int row = rowOf(c.param);
        ASSERT_GE(row, 2) << c.alias << " " << c.param;
        EXPECT_EQ(!form.SGParams()->item(row, 1)->toolTip().isEmpty(), c.ignored) << c.alias << " " << c.param;
        EXPECT_TRUE(form.LabelUnused()->isVisibleTo(&form)) << c.alias;
    }
}

TEST_F(AliasManagerTest, NewUnderADriverNodeUsesItsDefaultsAndAFreeName)
{
    // Two names are taken beforehand, one differing only in letter case. The expected NewAlias3
    // shows that the free-name search skips both.
    Session().AddAlias("NewAlias", "SQLITE", {});
    Session().AddAlias("newalias2", "SQLITE", {}); // the session ignores letter case
    form.show();
    EXPECT_EQ(form.UniqueAliasName(), "NewAlias3");
    select("Paradox / dBase");
    form.BtnNewClick();

    ASSERT_TRUE(Session().IsAlias("NewAlias3"));
    EXPECT_EQ(Session().GetAliasDriverName("NewAlias3"), "STANDARD");
    // New under a driver node copies that driver's default parameters. The new alias lands
    // selected under the node, and no question is asked.
    EXPECT_EQ(Session().GetAliasParams("NewAlias3"), Session().GetDriverParams("STANDARD"));
    QTreeWidgetItem* created = node("NewAlias3");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->parent(), form.FindDriverNode("Paradox / dBase"));
    EXPECT_EQ(TFormAliasManager::NodeImage(created), 2);
    EXPECT_EQ(form.TreeAliases()->currentItem(), created);
    EXPECT_EQ(gridLines().value(1), "Type=Paradox / dBase");
    EXPECT_TRUE(ui.questions().empty());
}

TEST_F(AliasManagerTest, NewOnTheRootAsksTheDriver)
{
    form.show();
    select("Alias List");
    // This must be set up before BtnNewClick, because the dialog runs modally inside that call.
    // The driver list comes in this order with the first entry preselected, and index 1 picks
    // SQLITE.
    answerDriverDialog([](TFormSelAliasDriver* d) {
        EXPECT_EQ(d->windowTitle(), "New Alias...");
        QStringList shown;
        for (int i = 0; i < d->CBDriver()->count(); ++i)
            shown << d->CBDriver()->itemText(i);
        EXPECT_EQ(shown, QStringList({"POSTGRESQL", "SQLITE", "Paradox / dBase"}));
        EXPECT_EQ(d->CBDriver()->currentIndex(), 0);
        d->CBDriver()->setCurrentIndex(1);
        d->BtnOk()->click();
    });
    form.BtnNewClick();
    ASSERT_TRUE(Session().IsAlias("NewAlias"));
    EXPECT_EQ(Session().GetAliasDriverName("NewAlias"), "SQLITE");
    EXPECT_EQ(node("NewAlias")->parent(), form.FindDriverNode("SQLITE"));

    // Cancel creates nothing.
    select("Alias List");
    answerDriverDialog([](TFormSelAliasDriver* d) { d->BtnCancel()->click(); });
    form.BtnNewClick();
    EXPECT_FALSE(Session().IsAlias("NewAlias2"));
    EXPECT_EQ(node("NewAlias2"), nullptr);
}

TEST_F(AliasManagerTest, RenameKeepsParametersAndRefusesTakenOrBlankNames)
{
    form.show();
    const QStringList liteParams = Session().GetAliasParams("Lite");
    struct Refused {
        const char* text;
        const char* message;
    };
    // An alias's name, a driver node's text, a blank name.
    const Refused refused[] = {{"Pg", "An Alias with same name already exists!!"},
                               {"SQLITE", "An Alias with same name already exists!!"},
                               {"  ", "An alias needs a name"}};
    // Each refused name is typed straight into the item. The message must be acknowledged (no
    // pending answers), and the alias keeps its node, name and parameters.
    for (const Refused& r : refused) {
        ui.acknowledgeMessage(r.message);
        node("Lite")->setText(0, r.text);
        EXPECT_EQ(ui.pendingAnswers(), 0) << r.text;
        EXPECT_NE(node("Lite"), nullptr) << r.text;
        EXPECT_TRUE(Session().IsAlias("Lite")) << r.text;
        EXPECT_EQ(Session().GetAliasParams("Lite"), liteParams) << r.text;
    }

    // A valid rename moves the driver and parameters to the new name and drops the old one.
    node("Lite")->setText(0, "Renamed");
    EXPECT_FALSE(Session().IsAlias("Lite"));
    EXPECT_EQ(Session().GetAliasDriverName("Renamed"), "SQLITE");
    EXPECT_EQ(Session().GetAliasParams("Renamed"), liteParams);

    // Letter case only: the session sees one name.
    node("Renamed")->setText(0, "RENAMED");
    EXPECT_TRUE(Session().GetAliasNames().contains("RENAMED"));
    EXPECT_FALSE(Session().GetAliasNames().contains("Renamed"));
    EXPECT_EQ(Session().GetAliasParams("RENAMED"), liteParams);
}

TEST_F(AliasManagerTest, DeleteAsksFirst)
{
    form.show();
    select("Pg");
    // Answers are scripted one call at a time. No keeps both the alias and its node, and Yes
    // removes both.
    ui.answerConfirm(TConfirmResult::No, "Pg");
    form.BtnDeleteClick();
    EXPECT_TRUE(Session().IsAlias("Pg"));
    EXPECT_NE(node("Pg"), nullptr);

    ui.answerConfirm(TConfirmResult::Yes, "Pg");
    form.BtnDeleteClick();
    EXPECT_FALSE(Session().IsAlias("Pg"));
    EXPECT_EQ(node("Pg"), nullptr);
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(AliasManagerTest, EditSaveAndRestore)
{
    form.show();
    select("Folder");
    // While editing, the tree panel and the New, Rename, Edit and Delete buttons are disabled, and
    // only saving applies.
    form.BtnEditClick();
    EXPECT_TRUE(form.ParamsEditable());
    EXPECT_FALSE(form.PanelTree()->isEnabled());
    EXPECT_TRUE(form.BtnSaveChg()->isEnabled());
    for (QToolButton* b : {form.BtnNew(), form.BtnRen(), form.BtnEdit(), form.BtnDelete()})
        EXPECT_FALSE(b->isEnabled());

    form.SGParams()->item(rowOf("PATH"), 1)->setText("/other");
    // Restore puts back the session's value, leaves the session unchanged and ends editing.
    form.BtnRestoreClick();
    EXPECT_EQ(valueOf("PATH"), "/data/tables");
    EXPECT_EQ(Session().GetAliasParams("Folder").value(0), "PATH=/data/tables");
    EXPECT_TRUE(form.PanelTree()->isEnabled());
    EXPECT_FALSE(form.ParamsEditable());

    form.BtnEditClick();
    form.SGParams()->item(rowOf("PATH"), 1)->setText("/other");
    // The saved parameters keep the grid's order, with PATH first.
    form.BtnSaveChgClick();
    EXPECT_EQ(Session().GetAliasParams("Folder"),
              QStringList({"PATH=/other", "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"}));
    EXPECT_TRUE(form.BtnEdit()->isEnabled());
    EXPECT_FALSE(form.BtnSaveChg()->isEnabled());
}

TEST_F(AliasManagerTest, DoubleClickCyclesValuesAndChoosesFilesAndFolders)
{
    form.show();
    select("Pg");
    form.BtnEditClick();
    const std::pair<const char*, QStringList> cycles[] = {
        {"ENABLE BCD", {"FALSE", "TRUE"}},
        {"SQLQRYMODE", {"SERVER", "LOCAL", ""}},
        {"SQLPASSTHRU MODE", {"SHARED NOAUTOCOMMIT", "NOT SHARED"}},
        {"OPEN MODE", {"READ ONLY", "READ/WRITE"}},
    };
    // Each double click moves one step along the parameter's cycle from its kConfig value.
    // SQLQRYMODE starts empty and comes back to empty after LOCAL.
    for (const auto& [name, values] : cycles)
        for (const QString& expected : values) {
            doubleClick(name);
            EXPECT_EQ(valueOf(name), expected) << name;
        }
    // A server's database is a name, not a file: no dialog (the strict
    // script would refuse one).
    doubleClick("DATABASE NAME");
    EXPECT_EQ(valueOf("DATABASE NAME"), "sales");
    // PORT has no cycle, so a double click leaves it as it was.
    doubleClick("PORT");
    EXPECT_EQ(valueOf("PORT"), "5432");
    form.BtnRestoreClick();

    select("Lite");
    form.BtnEditClick();
    const QString file = dir.filePath("chosen.db");
    // The file answer is queued before the double click that opens the dialog. Lite's DATABASE
    // NAME is a file, so a file dialog with the all-files filter appears.
    ui.answerOpen({file});
    doubleClick("DATABASE NAME");
    EXPECT_EQ(valueOf("DATABASE NAME"), file);
    EXPECT_EQ(ui.questions().back().fileOptions.filter, "All Files (*.*)|*.*");
    form.BtnSaveChgClick();

    select("Folder");
    form.BtnEditClick();
    // The folder dialog starts with no value when the current path does not exist, and at the
    // current path once it does. A cancelled dialog keeps the value.
    ui.answerFolder(dir.path());
    doubleClick("PATH");
    EXPECT_EQ(ui.questions().back().value, QString()); // "/data/tables" does not exist
    EXPECT_EQ(valueOf("PATH"), dir.path());
    ui.cancelFolder();
    doubleClick("PATH");
    EXPECT_EQ(ui.questions().back().value, dir.path()); // starts at the existing folder
    EXPECT_EQ(valueOf("PATH"), dir.path());
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(AliasManagerTest, SavedConfigurationIsPermanentAndHoldsNoPassword)
{
    form.show();
    select("Pg");
    form.BtnEditClick();
    form.SGParams()->item(rowOf("USER NAME"), 1)->setText("boss");
    // The user turns a row into a password.
    form.SGParams()->item(rowOf("SQLQRYMODE"), 0)->setText("PASSWORD");
    form.SGParams()->item(rowOf("PASSWORD"), 1)->setText("s3cret");
    ui.acknowledgeMessage("never written to the configuration file");
    form.BtnSaveChgClick();
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Information);
    // The session keeps it for connecting in this run.
    EXPECT_TRUE(Session().GetAliasParams("Pg").contains("PASSWORD=s3cret"));

    // Saving the configuration accepts and hides the form. The file gets the new user name but no
    // password row at all.
    form.BynSaveConf()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    const QString saved = readFile(configFile);
    EXPECT_TRUE(saved.contains("USER NAME=boss"));
    EXPECT_FALSE(saved.contains("s3cret"));
    EXPECT_FALSE(saved.contains("PASSWORD", Qt::CaseInsensitive));

    // After Close the session reloads from the file: the saved user name remains, and so does the
    // hidden QUARVEL entry.
    Session().Close();
    EXPECT_TRUE(Session().GetAliasParams("Pg").contains("USER NAME=boss"));
    EXPECT_TRUE(Session().IsAlias("QUARVEL->Saved")); // hidden, yet kept
}

// Closing with changes the configuration file does not hold asks: Cancel
// stays, No closes and the changes end with the session, Yes saves them.
// Return closes nothing.
TEST_F(AliasManagerTest, ClosingAsksBeforeUnsavedChangesAreLost)
{
    // This is the text expected in the close question, checked with each scripted answer below.
    const QString asked = QStringLiteral("Save them now?");
    form.show();
    // With nothing changed, Escape closes the form without asking, so no answer is scripted here.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << "nothing changed: nothing asked";

    form.show();
    select("Paradox / dBase");
    // New, rename and delete leave changes the file does not hold. Return on the tree and then on
    // the form must not close it.
    form.BtnNewClick();
    node("NewAlias")->setText(0, "Extra");
    select("Lite");
    ui.answerConfirm(TConfirmResult::Yes);
    form.BtnDeleteClick();
    QTest::keyClick(form.TreeAliases(), Qt::Key_Return);
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible()) << "Return closes nothing";

    // Cancel keeps the form open. No closes it as rejected and leaves the file byte for byte as
    // SetUp wrote it.
    ui.answerConfirm(TConfirmResult::Cancel, asked);
    form.BtnCancel()->click();
    EXPECT_TRUE(form.isVisible());
    ui.answerConfirm(TConfirmResult::No, asked);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(readFile(configFile), QString::fromUtf8(kConfig));
    EXPECT_EQ(ui.pendingAnswers(), 0);
    // Close drops the unsaved changes: Extra is no alias and Lite is back.
    Session().Close();
    EXPECT_FALSE(Session().IsAlias("Extra"));
    EXPECT_TRUE(Session().IsAlias("Lite"));
}

TEST_F(AliasManagerTest, YesToClosingSavesWhatWasTypedToo)
{
    form.show();
    select("Pg");
    form.BtnEditClick();
    // The typed value is only in the grid, since Save changes was never pressed. Yes on closing
    // saves it all the same.
    form.SGParams()->item(rowOf("USER NAME"), 1)->setText("typed");
    ui.answerConfirm(TConfirmResult::Yes, QStringLiteral("Save them now?"));
    form.BtnCancel()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(readFile(configFile).contains("USER NAME=typed"));
}

// On a fresh configuration every driver has its node; New under one names
// the alias and opens its parameters for typing at once, and "Save
// Configuration and Close" keeps what was typed.
TEST_F(AliasManagerTest, ANewAliasIsNamedThenItsParametersTyped)
{
    // With the file removed and the session closed, no alias is configured. Every driver still
    // gets its node.
    QFile::remove(configFile);
    Session().Close();
    form.show();
    QApplication::processEvents();
    QStringList drivers;
    for (int i = 0; i < form.RootNode()->childCount(); ++i)
        drivers << form.RootNode()->child(i)->text(0);
    drivers.sort();
    EXPECT_EQ(drivers, QStringList({"POSTGRESQL", "Paradox / dBase", "SQLITE"}));
    // Each command button carries text, checked through its object name.
    for (QToolButton* b : {form.BtnNew(), form.BtnRen(), form.BtnDelete(), form.BtnEdit(), form.BtnSaveChg()})
        EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();

    select("POSTGRESQL");
    form.BtnNewClick();
    QApplication::processEvents();
    // New opens an inline name editor on the tree. Return ends the name, creates the alias and
    // starts editing with the SERVER NAME value cell current.
    auto* editor = form.TreeAliases()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the name is typed first";
    editor->setText("Shop");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(Session().IsAlias("Shop"));
    EXPECT_TRUE(form.isVisible()) << "the Return that ends the name closes nothing";
    EXPECT_TRUE(form.ParamsEditable()) << "then its parameters";
    EXPECT_TRUE(form.BtnSaveChg()->isEnabled());
    EXPECT_EQ(form.SGParams()->currentRow(), rowOf("SERVER NAME"));
    EXPECT_EQ(form.SGParams()->currentColumn(), 1);
    form.SGParams()->item(rowOf("DATABASE NAME"), 1)->setText("shop");
    form.SGParams()->item(rowOf("USER NAME"), 1)->setText("clerk");
    form.BynSaveConf()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ui.pendingAnswers(), 0);
    const QString saved = readFile(configFile);
    EXPECT_TRUE(saved.contains("[Shop]")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("DATABASE NAME=shop"));
    EXPECT_TRUE(saved.contains("USER NAME=clerk"));
}

TEST_F(AliasManagerTest, AFailedSaveIsReportedAndTheWindowStays)
{
    form.show();
    // A configuration file whose folder is a file cannot be written.
    const QString blocker = dir.filePath("blocker");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Session().SetConfigFile(blocker + "/aliases.cfg");
    ui.acknowledgeMessage("Cannot write");
    form.BynSaveConf()->click();
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Error);
}
