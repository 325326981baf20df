// The database editor and its dialog: alias and path settings, names,
// passwords that never reach a stream, and what Cancel leaves.
#include "EditorsFixture.h"

#include "core/mainwin/FNewDb.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>

namespace {

// Sets the text of the dialog's line edit with that object name; the name must match a child,
// because Part gives back whatever findChild finds.
void typeInto(QDialog& dialog, const char* edit, const QString& text)
{
    Part<QLineEdit>(dialog, edit)->setText(text);
}

// Counts the main window's components that are databases, checking each with dynamic_cast; the
// refused-name cases compare this count before and after to show nothing was added.
int databaseComponents(TFormNorvexMain& main)
{
    int n = 0;
    for (int i = 0; i < main.ComponentCount(); ++i)
        n += dynamic_cast<TDatabase*>(main.Components(i)) ? 1 : 0;
    return n;
}

} // namespace

// A database whose alias the session no longer holds still opens on the alias choice. The three
// alias-not-found labels are shown, the lost alias is named in the third, and the user name comes
// from the USER NAME parameter.
TEST_F(EditorsTest, DatabaseDialogShowsAnAliasTheSessionLost)
{
    TFormNewDataBase dialog;
    TDatabase gone;
    gone.SetAliasName("REMOVED_ALIAS");
    gone.Params()->Add("USER NAME=SCOTT");
    dialog.ShowDatabase(gone);
    EXPECT_TRUE(dialog.RBDBAlias()->isChecked());
    for (QLabel* label : {dialog.LabelANF1(), dialog.LabelANF2(), dialog.LabelANF3()})
        EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(dialog.LabelANF2()->text(), "* Alias not found:");
    EXPECT_EQ(dialog.LabelANF3()->text(), "REMOVED_ALIAS");
    EXPECT_EQ(dialog.EditUser()->text(), "SCOTT");
    // Choosing another way to the database hides them.
    dialog.RBDBPath()->click();
    EXPECT_TRUE(dialog.LabelANF3()->isHidden());
    EXPECT_FALSE(dialog.CBDBAlias()->isEnabled());
    EXPECT_TRUE(dialog.BtnBrwDB()->isEnabled());
}

// Runs the path mode once per way of browsing. A chosen folder makes a STANDARD database with
// PATH, DEFAULT DRIVER and ENABLE BCD parameters and dirty reads; a chosen file makes an SQLITE
// database with only DATABASE NAME and read-committed isolation.
TEST_F(EditorsTest, DatabaseDialogSetsThePathModeParameters)
{
    const QString folder = path("tables");
    QDir().mkpath(folder);
    const QString file = path("shop.sqlite");
    struct Case {
        QString chosen;
        QString driver;
        QStringList params;
        TTransIsolation isolation;
    };
    const std::vector<Case> cases = {
        {folder, "STANDARD", {"PATH=" + folder, "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"},
         TTransIsolation::tiDirtyRead},
        {file, "SQLITE", {"DATABASE NAME=" + file}, TTransIsolation::tiReadCommitted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver.toStdString());
        TFormNewDataBase dialog;
        dialog.RBDBPath()->click();
        // The scripted answer must be queued before the click and must fit the question that
        // button asks: a folder for BtnBrwDB, an open-file list for BtnBrwFile.
        if (c.driver == "STANDARD")
            ui.answerFolder(c.chosen);
        else
            ui.answerOpen({c.chosen});
        (c.driver == "STANDARD" ? dialog.BtnBrwDB() : dialog.BtnBrwFile())->click();
        EXPECT_EQ(dialog.EditDBPath()->text(), c.chosen);
        // The last recorded question is the one the browse just asked; a folder question keeps its
        // starting folder in value, and an open-file question keeps it in fileOptions.initialDir.
        const auto& asked = ui.questions().back();
        EXPECT_EQ(c.driver == "STANDARD" ? asked.value : asked.fileOptions.initialDir,
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            << "the first browse starts in the documents folder, not the working folder";
        TDatabase db;
        // An alias set beforehand shows that ApplyTo clears it when the path mode is chosen.
        db.SetAliasName("SOMETHING");
        dialog.ApplyTo(db);
        EXPECT_TRUE(db.AliasName().isEmpty());
        EXPECT_EQ(db.DriverName(), c.driver);
        EXPECT_EQ(db.Params()->toQStringList(), c.params);
        EXPECT_EQ(db.TransIsolation(), c.isolation);
        EXPECT_TRUE(db.LoginPrompt()) << "a server that wants a password is asked for one";
    }
}

// Choosing a registered alias and typing a user and password must connect the new database. The
// stream written from it must hold neither the password nor a PASSWORD key, while the user name is
// kept.
TEST_F(EditorsTest, NewDatabaseKeepsItsPasswordOutOfEveryStream)
{
    const QString file = makeSqliteFile("alias.sqlite", {"CREATE TABLE t(a INTEGER)"});
    // Added to the session so that the dialog's alias list offers it; it is removed again at the
    // end of the case.
    Session().AddAlias("EDITORS_ALIAS", "SQLITE", {"DATABASE NAME=" + file});
    OnNextDialog([](QDialog& d) {
        Part<QComboBox>(d, "CBDBAlias")->setCurrentText("EDITORS_ALIAS");
        typeInto(d, "EditUser", "scott");
        typeInto(d, "EditPass", "Tiger-Secret");
        typeInto(d, "EditName", "My Sales");
        typeInto(d, "EditDesc", "the shop");
        ClickOk(d);
    });
    QString name, description;
    TDatabase* db = nullptr;
    ASSERT_TRUE(main->EditDatabaseObject(name, description, db));
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(name, "My Sales");
    EXPECT_EQ(description, "the shop");
    EXPECT_TRUE(db->Connected());
    // The connection name is QUARVEL-> plus the typed name. In this case the component name is DB
    // plus that name, with its space turned into an underscore.
    EXPECT_EQ(db->DatabaseName(), "QUARVEL->My Sales");
    EXPECT_EQ(db->Name(), "DBMy_Sales");
    EXPECT_EQ(db->AliasName(), "EDITORS_ALIAS");

    const QByteArray stream = WriteComponentRes(QString(), db);
    EXPECT_FALSE(stream.contains("Tiger-Secret"));
    EXPECT_FALSE(stream.contains("PASSWORD"));
    EXPECT_TRUE(stream.contains("USER NAME=scott"));
    // Read back as a project load does: connects without a stored password.
    TDatabase reread;
    ReadComponentRes(stream, &reread);
    EXPECT_EQ(reread.Params()->Values("PASSWORD"), "");
    delete db;
    Session().DeleteAlias("EDITORS_ALIAS");
}

// Choosing a file that does not exist yet and pressing OK creates the file, yet the database
// handed back has CreateIfMissing turned off.
TEST_F(EditorsTest, NewDatabaseOnANewSqliteFileMakesTheFile)
{
    const QString file = path("fresh.sqlite");
    ui.answerOpen({file});
    OnNextDialog([](QDialog& d) {
        Part<QRadioButton>(d, "RBDBPath")->click();
        Part<QPushButton>(d, "BtnBrwFile")->click();
        typeInto(d, "EditName", "Fresh");
        ClickOk(d);
    });
    QString name, description;
    TDatabase* db = nullptr;
    ASSERT_TRUE(main->EditDatabaseObject(name, description, db));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(db->CreateIfMissing()) << "a project read later never makes the file";
    delete db;
}

// Covers two refused names: one clashes with the existing Sales database despite the different
// case, and one holds a point. Each refusal must keep the dialog open and create neither a
// component nor a file.
TEST_F(EditorsTest, RefusedDatabaseNameIsSaidBeforeAnythingIsMade)
{
    addSqliteDatabase("Sales", makeSqliteFile("sales.sqlite", {"CREATE TABLE t(a INTEGER)"}));
    struct Case {
        QString name;
        QString message; // a part of it
    };
    const Case cases[] = {{"SALES", "An Object with same name already exists!!"},
                          {"My.Db", "cannot hold a point"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each case gets its own file name from a hash of its name, so the second case cannot find
        // a file left by the first.
        const QString file = path("new-" + QString::number(qHash(c.name)) + ".sqlite");
        // Counted before the dialog opens, so that any database component made by the refused OK
        // would show up as a difference.
        const int before = databaseComponents(*main);
        ui.answerOpen({file});
        OnNextDialog([&](QDialog& d) {
            Part<QRadioButton>(d, "RBDBPath")->click();
            Part<QPushButton>(d, "BtnBrwFile")->click();
            typeInto(d, "EditName", c.name);
            ClickOk(d); // refused: the dialog stays with what was typed
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(Part<QLineEdit>(d, "EditName")->text(), c.name);
            EXPECT_EQ(Part<QLineEdit>(d, "EditDBPath")->text(), file);
            ClickCancel(d);
        });
        QString name, description;
        TDatabase* db = nullptr;
        EXPECT_FALSE(main->EditDatabaseObject(name, description, db));
        EXPECT_EQ(db, nullptr);
        EXPECT_EQ(databaseComponents(*main), before);
        EXPECT_FALSE(QFileInfo::exists(file)) << "no file is made for a name that is refused";
        ASSERT_FALSE(messages().isEmpty());
        EXPECT_TRUE(messages().last().contains(c.message)) << messages().last().toStdString();
    }
}

// Points a connected database at a file in a folder that does not exist, so the connection fails.
// Cancelling afterwards must leave the old connection, parameters and connection name in place.
TEST_F(EditorsTest, CancelledEditPutsTheDatabaseBackConnected)
{
    const QString file = makeSqliteFile("keep.sqlite", {"CREATE TABLE t(a INTEGER)"});
    TTreeNode* node = addSqliteDatabase("Keep", file);
    TDatabase* db = databaseOf(node);
    const QStringList params = db->Params()->toQStringList();
    OnNextDialog([this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Modify Database Keep");
        EXPECT_TRUE(Part<QRadioButton>(d, "RBDBPath")->isChecked());
        // A file in a folder that does not exist cannot be made: refused.
        ui.answerOpen({path("missing/folder/x.sqlite")});
        Part<QPushButton>(d, "BtnBrwFile")->click();
        ClickOk(d);
        // Queued after the refused OK, so the poll finds the modal dialog still showing and
        // cancels it; that is what makes EditDatabaseObject return false.
        OnNextDialog([](QDialog& again) { ClickCancel(again); });
    });
    QString name = "Keep", description;
    TDatabase* edited = db;
    EXPECT_FALSE(main->EditDatabaseObject(name, description, edited));
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().startsWith("Unable to connect to the Database: "));
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(db->Params()->toQStringList(), params);
    EXPECT_EQ(db->DatabaseName(), "QUARVEL->Keep");
    EXPECT_EQ(name, "Keep");
}

// Once a table object sits under the database's Tables folder, a rename is refused with a message.
// The dialog stays up until it is cancelled, and the database stays connected.
TEST_F(EditorsTest, DatabaseHoldingObjectsKeepsItsName)
{
    TTreeNode* node = addSqliteDatabase("Shop", makeSqliteFile("shop2.sqlite", {"CREATE TABLE t(a INTEGER)"}));
    main->Project()->AddObject(subfolder(node, "Tables"), "T", nullptr);
    OnNextDialog([](QDialog& d) {
        typeInto(d, "EditName", "Store");
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        ClickCancel(d);
    });
    QString name = "Shop", description;
    TDatabase* db = databaseOf(node);
    EXPECT_FALSE(main->EditDatabaseObject(name, description, db));
    EXPECT_TRUE(messages().last().contains("can not be changed")) << messages().last().toStdString();
    EXPECT_TRUE(databaseOf(node)->Connected());
}
