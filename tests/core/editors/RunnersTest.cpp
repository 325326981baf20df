// Running SQL scripts and batches, the batch editor's hand-over, and the
// security dialog as the main window runs it.
#include "EditorsFixture.h"

#include "core/StreamHL.h"
#include "core/childwin/LayerServices.h"
#include "core/project/ProjectSecurity.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Runs one SELECT on the database's connection name and returns the first field of its first row
// as an integer; the cases use it to read sums.
qint64 countOf(TDatabase& db, const QString& sql)
{
    TQuery query;
    query.SetDatabaseName(db.DatabaseName());
    query.SQL()->Assign(QStringList{sql});
    query.Open();
    return query.Fields(0)->AsInteger();
}

} // namespace

TEST_F(EditorsTest, SqlScriptRunsOnItsDatabaseAfterConfirmation)
{
    TTreeNode* node = addSqliteDatabase(
        "Shop", makeSqliteFile("shop.sqlite", {"CREATE TABLE Orders(id INTEGER)", "INSERT INTO Orders VALUES (1)"}));
    TDatabase& db = *databaseOf(node);
    TNorvexObject* script = main->Project()->AddObject(subfolder(node, "SQL Scripts"), "Raise", nullptr);
    // The main window's query object is filled here and written out as the script's stored
    // settings.
    auto* exec = dynamic_cast<TQuery*>(main->QueryExec());
    ASSERT_NE(exec, nullptr);
    exec->SetDatabaseName("QUARVEL->Renamed since"); // the script follows its database
    exec->SQL()->Assign(QStringList{"UPDATE Orders SET id = id + 10"});
    script->Settings = WriteComponentRes(QString(), exec);
    // Cleared so that each run has to take its SQL from the script's stored settings, not from
    // what is left in QueryExec.
    exec->SQL()->Clear();

    // Declining the confirmation, whose text names the script and its SQL, leaves the sum at 1;
    // accepting it adds 10, giving 11.
    ui.answerConfirm(TConfirmResult::No, "[Raise]\n\rUPDATE Orders SET id = id + 10\n\rDo You want to execute");
    main->RunSQLScriptObject("Raise", script);
    EXPECT_EQ(countOf(db, "SELECT SUM(id) FROM Orders"), 1);

    ui.answerConfirm(TConfirmResult::Yes);
    main->RunSQLScriptObject("Raise", script);
    EXPECT_EQ(countOf(db, "SELECT SUM(id) FROM Orders"), 11);
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(messages().last(), "[Raise] executed: 1 row(s) changed.");

    exec->SQL()->Assign(QStringList{"UPDATE Nowhere SET x = 1"});
    script->Settings = WriteComponentRes(QString(), exec);
    ui.answerConfirm(TConfirmResult::Yes);
    main->RunSQLScriptObject("Raise", script);
    EXPECT_TRUE(messages().last().startsWith("ERROR! ")) << messages().last().toStdString();

    // With these rights the run stops at a message about having no right, before any confirmation
    // is asked.
    main->Project()->Rights = "101111";
    const qsizetype asked = ui.questions().size();
    main->RunSQLScriptObject("Raise", script);
    ASSERT_EQ(ui.questions().size(), asked + 1) << "no question, only the message";
    EXPECT_TRUE(messages().last().contains("no right"));
}

TEST_F(EditorsTest, BatchDefinitionsGoThroughTheStreamHolder)
{
    // The hooks are shared, so the fakes below replace them for this case and the saved ones are
    // put back at the end.
    TLayerServices& hooks = LayerServices();
    const auto savedEdit = hooks.EditBatch;
    const auto savedRun = hooks.RunBatch;
    hooks.EditBatch = [](QIODevice& stream, QString& name, QString& description, bool existing) {
        // A new batch starts from an empty stream; an existing one starts from what the first edit
        // stored, read back from the object's settings.
        EXPECT_EQ(stream.readAll(), existing ? QByteArray("FIRST") : QByteArray());
        stream.seek(0);
        // The stream is a QBuffer here; clearing its bytes makes the written text the whole
        // content instead of writing over the old bytes.
        static_cast<QBuffer&>(stream).buffer().clear();
        stream.write(existing ? "SECOND" : "FIRST");
        name = "Nightly";
        description = "moves rows";
        return true;
    };
    QByteArray ran;
    QString ranName;
    hooks.RunBatch = [&](QIODevice& stream, const QString& name) {
        ran = stream.readAll();
        ranName = name;
    };

    QString name, description;
    TComponent* component = nullptr;
    ASSERT_TRUE(main->EditBatchObject(name, description, component, nullptr));
    // The edited definition comes back as the main window's stream holder, and the project object
    // keeps the settings written from it.
    EXPECT_EQ(component, main->StreamHolder());
    TNorvexObject* object = main->Project()->AddObject(main->Project()->Batches, name, nullptr);
    object->Settings = WriteComponentRes(QString(), component);

    main->RunBatchObject("Nightly", object);
    EXPECT_EQ(ran, "FIRST");
    EXPECT_EQ(ranName, "Nightly");

    ASSERT_TRUE(main->EditBatchObject(name, description, component, object));
    EXPECT_EQ(main->StreamHolder()->Data(), "SECOND");

    // Without an edit hook, the edit fails with a message.
    hooks.EditBatch = nullptr;
    EXPECT_FALSE(main->EditBatchObject(name, description, component, object));
    EXPECT_TRUE(messages().last().contains("not part of the program"));
    hooks.EditBatch = savedEdit;
    hooks.RunBatch = savedRun;
}

TEST_F(EditorsTest, SecurityDialogNeedsRightFiveAndKnowsTheOwner)
{
    TNorvexProject& project = *main->Project();
    // The clerk line follows the layout name, equals sign, hash, section sign, rights digits.
    const QString user = ProjectSecurity::HashPassword("CLERK");
    project.SecuritySettings.Assign(QStringList{"CHECKSEC=1", "MASTERPASS=" + ProjectSecurity::HashPassword("M"),
                                                "LOCALSAVE=0", "LOCALPATH=",
                                                "CLERK=" + user + QChar(0x00A7) + "00001"});
    const QStringList before = project.SecuritySettings.toQStringList();
    // The two rights strings differ only in the fifth digit. With 111110 the dialog opens with its
    // security box disabled and no master password field, and OK leaves the settings as they were;
    // with 111100 the dialog is refused with a message.
    project.Rights = "111110";
    OnNextDialog([](QDialog& d) {
        EXPECT_FALSE(Part<QCheckBox>(d, "CBSec")->isEnabled());
        EXPECT_FALSE(Part<QLineEdit>(d, "EditPassMaster")->isVisible());
        ClickOk(d);
    });
    EXPECT_TRUE(main->EditProjectSecurity());
    EXPECT_EQ(project.SecuritySettings.toQStringList(), before);

    project.Rights = "111100";
    EXPECT_FALSE(main->EditProjectSecurity());
    EXPECT_TRUE(messages().last().contains("no right"));
}
