/*
 * Supports the editor tests with a driver that waits in the event loop for the next modal dialog
 * and hands it to a callback, with OK and Cancel clicks by button name, and with builders for
 * SQLite files and connected database objects in the project tree. Suite setup registers the
 * memo-table, dataset and mixer window classes once. Each test then starts the main window and
 * opens a new project, which addSqliteDatabase, databaseOf, subfolder and childNames work on. A
 * database made here is created with the main window as owner and is reached again through its
 * project object's Window.
 */
#include "EditorsFixture.h"

#include "datasets/RegisterDatasets.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/dbengine/Database.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildMixer, TFormNVXChildVoid)

TFormNVXChildMixer::TFormNVXChildMixer(TComponent* owner) : TFormNVXChildVoid(owner, false)
{
    SetCaption(QStringLiteral("Data Mixer"));
    // Counts each RefreshDataSources notification the window receives, so that a test can see a
    // refresh reached it.
    registerHandler<TObject*>(QStringLiteral("RefreshDataSources"), [this](TObject*) { ++refreshed; });
    DoCreate();
}

void OnNextDialog(std::function<void(QDialog&)> act)
{
    // The poll function is held through a shared pointer that it also captures, so it can schedule
    // itself again; clearing it on success or on giving up breaks that cycle.
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, tries, poll] {
        // Only a visible dialog that is the active modal widget is taken. Until one appears, the
        // poll retries every 5 ms and gives up after 1000 tries, which is about five seconds or
        // more.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            act(*dialog);
            *poll = nullptr; // lets the closure go
            return;
        }
        if (++*tries < 1000)
            QTimer::singleShot(5, *poll);
        else
            *poll = nullptr;
    };
    // The first poll runs only once control is back in an event loop, so OnNextDialog must be
    // called before the call that opens the dialog.
    QTimer::singleShot(0, *poll);
}

void ClickOk(QDialog& dialog)
{
    Part<QPushButton>(dialog, "BtnOk")->click();
}

void ClickCancel(QDialog& dialog)
{
    Part<QPushButton>(dialog, "BtnCancel")->click();
}

void EditorsTest::SetUpTestSuite()
{
    MainWindowTest::SetUpTestSuite();
    registerMemoTableClass();
    registerDatasetClasses();
    TClassRegistry::registerClass<TFormNVXChildMixer>();
}

void EditorsTest::SetUp()
{
    MainWindowTest::SetUp();
    start();
    main->ItemMainNewClick();
}

QString EditorsTest::makeSqliteFile(const QString& name, const QStringList& statements)
{
    const QString file = path(name);
    TDatabase db;
    // The KQ_make_ prefix keeps this short-lived connection's name apart from the QUARVEL-> names
    // of project databases; CreateIfMissing is set so that Open can make the file.
    db.SetDatabaseName(QStringLiteral("KQ_make_") + name);
    db.SetDriverName(QStringLiteral("SQLITE"));
    db.Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    db.SetCreateIfMissing(true);
    db.Open();
    for (const QString& sql : statements)
        db.Execute(sql);
    db.Close();
    return file;
}

TTreeNode* EditorsTest::addSqliteDatabase(const QString& name, const QString& file)
{
    TTreeNode* node = nullptr;
    TNorvexObject* object = main->Project()->AddObject(main->Project()->DataBases, name, &node);
    // Created with the main window as owner; setting the project object's Window to it is what
    // lets databaseOf find it again.
    auto* db = new TDatabase(main.get());
    db->SetDatabaseName(QStringLiteral("QUARVEL->") + name);
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    db->Open();
    object->Window = db;
    return node;
}

TDatabase* EditorsTest::databaseOf(TTreeNode* node) const
{
    TNorvexObject* object = main->Project()->ObjectOfNode(node);
    // Null when the node has no project object or when that object's window is not a database.
    return object ? dynamic_cast<TDatabase*>(object->Window) : nullptr;
}

TTreeNode* EditorsTest::subfolder(TTreeNode* databaseNode, const QString& text) const
{
    // Returns the first child whose text matches, or null when none does.
    for (int i = 0; i < databaseNode->Count(); ++i)
        if (databaseNode->Item(i)->Text() == text)
            return databaseNode->Item(i);
    return nullptr;
}

QStringList EditorsTest::childNames(TTreeNode* folder) const
{
    QStringList names;
    for (int i = 0; i < folder->Count(); ++i)
        names << folder->Item(i)->Text();
    return names;
}
