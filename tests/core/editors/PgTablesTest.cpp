// A database on a PostgreSQL server: its login is asked, never stored, and
// its tables keep their spelling and schema.
#include "EditorsFixture.h"

#include "PgServer.h"
#include "datasets/EnhQuery.h"
#include "datasets/FChlDSet.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

class PgEditorsTest : public EditorsTest {};

const QString kAlias = QStringLiteral("EDITORS_PG");

// A dialog that shows again after its OK (a refused connection) is
// cancelled, so that the test fails instead of waiting.
void cancelIfShownAgain(QPointer<QDialog> dialog)
{
    QTimer::singleShot(20, [dialog] {
        if (!dialog)
            return;
        if (dialog->isVisible())
            ClickCancel(*dialog);
        else
            cancelIfShownAgain(dialog);
    });
}

void makeTables()
{
    TDatabase admin;
    PgServer::configure(admin, "KQ_editors_admin", PgServer::password());
    admin.Open();
    for (const char* sql : {"DROP SCHEMA IF EXISTS sales CASCADE", "DROP TABLE IF EXISTS \"OrderLines\"",
                            "CREATE SCHEMA sales", "CREATE TABLE sales.orders(id INTEGER PRIMARY KEY)",
                            "CREATE TABLE \"OrderLines\"(id INTEGER PRIMARY KEY)"})
        admin.Execute(QString::fromLatin1(sql));
    admin.Close();
}

} // namespace

TEST_F(PgEditorsTest, PgDatabaseAsksItsLoginAndKeepsTableSchemas)
{
    REQUIRE_PG_SERVER();
    makeTables();
    Session().AddAlias(kAlias, "POSTGRESQL",
                       {"SERVER NAME=127.0.0.1", QStringLiteral("PORT=%1").arg(PgServer::instance().port()),
                        "DATABASE NAME=" + PgServer::database()});
    OnNextDialog([](QDialog& d) {
        Part<QComboBox>(d, "CBDBAlias")->setCurrentText(kAlias);
        Part<QLineEdit>(d, "EditUser")->setText(PgServer::user());
        Part<QLineEdit>(d, "EditPass")->setText(PgServer::password());
        Part<QLineEdit>(d, "EditName")->setText("Pg");
        ClickOk(d);
    });
    QString name, description;
    TDatabase* db = nullptr;
    ASSERT_TRUE(main->EditDatabaseObject(name, description, db)) << messages().join('\n').toStdString();
    TTreeNode* node = nullptr;
    TNorvexObject* object = main->Project()->AddObject(main->Project()->DataBases, name, &node);
    object->Window = db;
    object->Settings = WriteComponentRes(QString(), db);
    EXPECT_FALSE(object->Settings.contains(PgServer::password().toLatin1()));

    // The stored database asks for its password when it connects.
    TDatabase again;
    ReadComponentRes(object->Settings, &again);
    again.SetDatabaseName("QUARVEL->PgAgain");
    ui.answerLogin(PgServer::user(), PgServer::password(), kAlias);
    again.Open();
    EXPECT_TRUE(again.Connected());
    EXPECT_EQ(ui.pendingAnswers(), 0);
    again.Close();

    OnNextDialog([](QDialog& d) {
        auto* list = Part<QListWidget>(d, "CheckListTabs");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        EXPECT_TRUE(shown.contains("OrderLines")) << shown.join(',').toStdString();
        EXPECT_TRUE(shown.contains("sales.orders")) << shown.join(',').toStdString();
        Part<QPushButton>(d, "BtnSelectAll")->click();
        ClickOk(d);
    });
    main->AddTablesToDatabase(node, object);
    TTreeNode* tables = subfolder(node, "Tables");
    // A table of another schema keeps it in its name and caption: two
    // schemas' tables of one name stay two objects.
    EXPECT_EQ(childNames(tables), (QStringList{"Orderlines", "sales.Orders"}));
    // The names reach the server's tables: the schema kept, capitals quoted.
    for (int i = 0; i < tables->Count(); ++i) {
        auto* window = dynamic_cast<TFormNVXChildDataSet*>(
            main->OpenTableObject(main->Project()->ObjectOfNode(tables->Item(i)), main.get(), false));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->QueryMaster()->ZFrom()->toQStringList(),
                  QStringList{i == 0 ? "\"OrderLines\"" : "sales.orders"});
        EXPECT_EQ(window->Caption(), i == 0 ? "[Tab] Pg.Orderlines" : "[Tab] Pg.sales.Orders");
        EXPECT_TRUE(window->QueryMaster()->ApplySQL(true)) << window->QueryMaster()->LastError().toStdString();
    }
    Session().DeleteAlias(kAlias);
}

// A database on an alias that names its user: the dialog's user name left
// empty keeps the alias's, for the new database and for one stored with an
// empty user name.
TEST_F(PgEditorsTest, AnEmptyUserNameKeepsTheAliasUser)
{
    REQUIRE_PG_SERVER();
    Session().AddAlias(kAlias, "POSTGRESQL",
                       {"SERVER NAME=127.0.0.1", QStringLiteral("PORT=%1").arg(PgServer::instance().port()),
                        "DATABASE NAME=" + PgServer::database(), "USER NAME=" + PgServer::user()});
    OnNextDialog([](QDialog& d) {
        Part<QComboBox>(d, "CBDBAlias")->setCurrentText(kAlias);
        EXPECT_EQ(Part<QLineEdit>(d, "EditUser")->placeholderText(), PgServer::user()) << "the alias's user is shown";
        Part<QLineEdit>(d, "EditUser")->clear();
        Part<QLineEdit>(d, "EditPass")->setText(PgServer::password());
        Part<QLineEdit>(d, "EditName")->setText("PgUser");
        ClickOk(d);
        cancelIfShownAgain(&d);
    });
    QString name, description;
    TDatabase* db = nullptr;
    ASSERT_TRUE(main->EditDatabaseObject(name, description, db)) << messages().join('\n').toStdString();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(db->Params()->Values("USER NAME"), QString()) << "nothing stored over the alias's";

    TDatabase stored;
    stored.SetDatabaseName("QUARVEL->PgStored");
    stored.SetAliasName(kAlias);
    stored.SetLoginPrompt(false);
    stored.Params()->Add("USER NAME=");
    stored.Params()->Add("PASSWORD=" + PgServer::password());
    EXPECT_NO_THROW(stored.Open());
    EXPECT_TRUE(stored.Connected());
    stored.Close();
    Session().DeleteAlias(kAlias);
}
