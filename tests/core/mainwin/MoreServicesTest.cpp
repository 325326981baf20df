// The main window's services beyond windows and schemes: object names,
// rights, logins, project databases, the dialogs of other layers, the
// designers' end; its designed components, the project-file key setting,
// the project panel and the layout file written on closing.
#include "MainWindowFixture.h"
#include "StandInWindows.h"

#include "components/pictures/AllMap.h"
#include "core/Crypter.h"
#include "core/MessRes.h"
#include "core/childwin/LayerServices.h"
#include "core/mainwin/PlugInMan.h"
#include "core/sysinfo/Sysinfo.h"
#include "core/viewer/FViewer.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/StdCtrls.h"
#include "datasets/DBGrids.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Session.h"
#include "platform/os/Registry.h"

#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

class ServicesTest : public MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        MainWindowTest::SetUpTestSuite();
        registerStandInWindows();
    }
    void TearDown() override
    {
        // Puts back a default-built set of hooks, so no lambda that captures this test's locals
        // can run after the test ends.
        LayerServices() = TLayerServices{};
        MainWindowTest::TearDown();
    }
    // Registers a project object under the DataBases folder and gives it a new database with the
    // main window as owner, so project lookups see its database name. The database is returned so
    // a test can add connection parameters.
    TDatabase* addDatabase(const QString& objectName, const QString& databaseName)
    {
        TNorvexObject* object = main->Project()->AddObject(main->Project()->DataBases, objectName);
        auto* db = new TDatabase(main.get());
        db->SetDatabaseName(databaseName);
        // The object's window is how the project reaches the database, for example when listing
        // project databases.
        object->Window = db;
        return db;
    }
};

} // namespace

// Object names are matched by kind prefix and case-insensitive name: "Entry" is a data form, so
// "[Frm] ENTRY" is found but "[Anl] Entry" and "[Tab] Entry" are not.
TEST_F(ServicesTest, ObjectNamesAndTheRightToModifyData)
{
    start();
    main->ItemMainNewClick();
    TNorvexProject* project = main->Project();
    project->AddObject(project->DataForms, "Entry");
    project->AddObject(project->AnalysisModules, "Trend");
    const struct {
        const char* prefix;
        const char* name;
        bool exists;
    } cases[] = {
        {"[Frm] ", "ENTRY", true}, {"[Frm] ", "Trend", false}, {"[Anl] ", "trend", true},
        {"[Anl] ", "Entry", false}, {"[Tab] ", "Entry", false}, {"[Frm]", "Entry", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(main->ObjectNameExists(c.prefix, c.name), c.exists) << c.prefix << c.name;

    // A new project allows changes to data; the rights string set next takes that away.
    EXPECT_TRUE(main->CanModifyData());
    project->Rights = "011111";
    EXPECT_FALSE(main->CanModifyData());
}

// Login order: a wrong stored default login, then the login dialog. Only a login that connects is
// stored, and stored or session logins are handed out without asking.
TEST_F(ServicesTest, LoginFallsBackFromAWrongDefaultAndRemembersTheWorkingOne)
{
    start();
    main->ItemMainNewClick();
    QStringList tried;
    // The hook records each attempt as alias:user/password and always fails, so LoginDatabase
    // works through every login source in turn.
    LayerServices().ConnectToAlias = [&](TDatabase*, const QString& alias, const QString& user,
                                         const QString& password) {
        tried << alias + ":" + user + "/" + password;
        return false; // no engine connection in this test: the result alone is checked
    };
    TDatabase db;
    // An alias that is only blanks is refused before any connection is tried.
    EXPECT_FALSE(main->LoginDatabase(&db, "  "));
    EXPECT_TRUE(tried.isEmpty());

    // A wrong default login, then the dialog's login: both are tried.
    main->SHRegPass()->Strings()->Add("DEFAULTLOGIN=guest|wrong");
    // The password contains the same bar that separates user and password in stored logins; the
    // attempt below shows it is passed on whole.
    ui.answerLogin("ann", "secret|with bar", "Stock");
    EXPECT_FALSE(main->LoginDatabase(&db, "Stock"));
    // The default login is tried first and the dialog's login second, each on the alias the caller
    // gave.
    EXPECT_EQ(tried, (QStringList{"Stock:guest/wrong", "Stock:ann/secret|with bar"}));
    // A login that did not connect is not remembered.
    EXPECT_EQ(main->SHRegPass()->Strings()->IndexOfName("Stock"), -1);

    // A remembered login is given without asking.
    main->SHRegPass()->Strings()->Add("Stock=bob|pw");
    // Stored names are matched without regard to case, and the result is user and password joined
    // by a bar.
    EXPECT_EQ(main->GetLoginFor("stock"), "bob|pw");
    // A connected project database gives its parameters.
    TDatabase* sales = addDatabase("Sales", "QUARVEL->Sales");
    sales->Params()->Add("USER NAME=carl");
    sales->Params()->Add("PASSWORD=pc");
    // The database is registered but not connected, so its USER NAME and PASSWORD are not used.
    // The dialog is scripted to cancel, which gives an empty login.
    ui.cancelLogin("QUARVEL->Sales"); // not connected: the dialog asks, and is cancelled
    EXPECT_EQ(main->GetLoginFor("QUARVEL->Sales"), "");
    // A login typed in this run for an alias is given again without asking.
    Session().rememberLogin("SalesAlias", "dora", "pd");
    EXPECT_EQ(main->GetLoginFor("salesalias"), "dora|pd");
    Session().forgetLogin("SalesAlias");
    // Every scripted dialog answer was used, so the dialog appeared exactly where the test
    // expected it.
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

// An SQLite alias connects once with an empty user and password and shows no dialog. A PostgreSQL
// alias still opens the login dialog.
TEST_F(ServicesTest, LocalFileAliasesConnectWithoutAskingForALogin)
{
    start();
    main->ItemMainNewClick();
    QTemporaryDir dir;
    // The aliases live in the shared session and are deleted at the end, so other tests do not see
    // them.
    Session().AddAlias("LOCAL_FILE", "SQLITE", {"DATABASE NAME=" + dir.filePath("local.db")});
    Session().AddAlias("SERVER", "POSTGRESQL", {"SERVER NAME=localhost"});
    QStringList tried;
    // Only LOCAL_FILE connects; CreateIfMissing lets the engine create local.db, which does not
    // exist yet in the temporary folder.
    LayerServices().ConnectToAlias = [&](TDatabase* db, const QString& alias, const QString& user,
                                         const QString& password) {
        tried << alias + ":" + user + "/" + password;
        if (alias != "LOCAL_FILE")
            return false;
        db->SetAliasName(alias);
        db->SetCreateIfMissing(true);
        db->SetConnected(true);
        return true;
    };
    // No dialog is scripted: one shown for the SQLite alias would fail the test.
    TDatabase local;
    local.SetDatabaseName("LOCAL_DB");
    EXPECT_TRUE(main->LoginDatabase(&local, "LOCAL_FILE"));
    // Exactly one attempt, with empty user and password, giving "LOCAL_FILE:/".
    EXPECT_EQ(tried, QStringList{"LOCAL_FILE:/"});
    EXPECT_EQ(ui.pendingAnswers(), 0);

    // A server alias still asks.
    tried.clear();
    // The dialog for the server alias is scripted to cancel, so the login fails; any dialog that
    // was not scripted would leave the answer count off.
    ui.cancelLogin("SERVER");
    TDatabase server;
    EXPECT_FALSE(main->LoginDatabase(&server, "SERVER"));
    EXPECT_EQ(ui.pendingAnswers(), 0);
    // The connection is closed before the alias is deleted.
    local.SetConnected(false);
    Session().DeleteAlias("LOCAL_FILE");
    Session().DeleteAlias("SERVER");
}

// Both calls add the project's database names in tree order. Prepend keeps the existing entries
// after them ("ALIAS1" ends up last); List replaces the whole content.
TEST_F(ServicesTest, ProjectDatabasesAreListedAndPrependedInTreeOrder)
{
    start();
    main->ItemMainNewClick();
    addDatabase("Sales", "QUARVEL->Sales");
    addDatabase("Stock", "QUARVEL->Stock");
    TStringList list;
    list.Add("ALIAS1");
    main->PrependProjectDatabases(list);
    // Text ends each entry with CR LF, including the last.
    EXPECT_EQ(list.Text(), "QUARVEL->Sales\r\nQUARVEL->Stock\r\nALIAS1\r\n");
    main->ListProjectDatabases(list);
    EXPECT_EQ(list.Text(), "QUARVEL->Sales\r\nQUARVEL->Stock\r\n");
}

// With no hook set, each dialog of another layer gives one message that names the dialog. With the
// export hook set, the hook's result decides whether the owning window is marked modified.
TEST_F(ServicesTest, DialogsOfOtherLayersRunThroughTheirHooksOrSaySoWhenAbsent)
{
    start();
    auto* window = new TFormNVXChildTable;
    main->AttachChild(window);
    // The grid is owned by the child window, and that window's Modified flag is the one the export
    // call sets.
    auto* grid = new TComponent(window);
    main->ExportPrintGrid(grid, nullptr, "Clients");
    main->EditQueryWithWizard(window->QueryMaster, true, true);
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[0].contains("Export")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[1].contains("SQL wizard")) << messages()[1].toStdString();

    QStringList calls;
    LayerServices().ExportPrintGrid = [&](TComponent* g, QIODevice* filters, const QString& caption) {
        calls << caption;
        EXPECT_EQ(g, grid);
        // True is returned only when a filter device is passed, so only the second call below
        // should mark the window modified.
        return filters != nullptr; // the dialog changed the stored filters
    };
    main->ExportPrintGrid(grid, nullptr, "Clients");
    EXPECT_FALSE(window->Modified);
    QBuffer filters;
    filters.open(QIODevice::ReadWrite);
    main->ExportPrintGrid(grid, &filters, "Clients");
    EXPECT_TRUE(window->Modified);
    EXPECT_EQ(calls, (QStringList{"Clients", "Clients"}));
    // Still two messages: a hooked call reports nothing.
    EXPECT_EQ(messages().size(), 2);
}

// When a design is accepted, the new window becomes an object under the selected folder and takes
// its definition and description; the toolbar and project panel come back. A cancelled design
// deletes the window.
TEST_F(ServicesTest, DesignerEndStoresANewWindowAsAnObjectOrDropsIt)
{
    start();
    main->ItemMainNewClick();
    TNorvexProject* project = main->Project();
    main->TreeViewPrj()->SetSelected(project->AnalysisModules);
    // These two lines put the window into the state that design mode leaves: toolbar off and
    // project panel closed.
    main->ToolBarMainMenu()->setEnabled(false);
    main->BtnClosePrjClick();

    auto* window = new TFormNVXChildTable;
    window->Definition = "designed";
    main->AttachChild(window);
    bool detached = false;
    TDesignOutcome outcome;
    outcome.accepted = true;
    outcome.name = "Trend";
    outcome.description = "Sales trend";
    // The outcome's detach callback must be called by the design-end handling.
    outcome.detach = [&] { detached = true; };
    main->AnalysisDesignDone(window, outcome);
    EXPECT_TRUE(detached);
    EXPECT_TRUE(main->ToolBarMainMenu()->isEnabledTo(main.get()));
    EXPECT_TRUE(main->Item("ItemPrjShowPrj")->isChecked());
    TNorvexObject* object = project->ObjectOfWindow(window);
    ASSERT_NE(object, nullptr);
    // The object's settings are copied from the window's Definition.
    EXPECT_EQ(object->Settings, "designed");
    EXPECT_EQ(object->Description, "Sales trend");
    EXPECT_TRUE(main->ObjectNameExists("[Anl] ", "Trend"));
    EXPECT_TRUE(project->Modified);

    // Cancelled: the new window goes and no object is made.
    auto* dropped = new TFormNVXChildTable;
    main->AttachChild(dropped);
    const QPointer<TFormNVXChildTable> watch(dropped);
    // A default outcome is not accepted, so the window is removed.
    main->DataFormDesignDone(dropped, TDesignOutcome{});
    // The removal is deferred, so events must run before the guarded pointer reads null.
    processEvents();
    EXPECT_TRUE(watch.isNull());
    // Only "Trend" from the accepted design is in the folder.
    EXPECT_EQ(project->AnalysisModules->Count(), 1);
}

// The hooked designer gets the window and start data and returns an inspector. The test checks
// where that inspector is placed, that other windows are disabled while the design runs, and that
// a failed store keeps the old settings.
TEST_F(ServicesTest, TheDesignerOpensBesideItsWindowAndAFailedStoreKeepsTheStoredDefinition)
{
    start();
    main->ItemMainNewClick();
    TNorvexProject* project = main->Project();
    main->TreeViewPrj()->SetSelected(project->AnalysisModules);
    auto* bystander = new TFormNVXChildTable;
    main->AttachChild(bystander);

    TDesignerStart seen;
    TFormNVXChildVoid* designed = nullptr;
    QPointer<QWidget> inspector;
    // The designer is chosen by the window class name; this one records its arguments and creates
    // the inspector widget.
    LayerServices().Designers["TFormNVXChildCustom"] = [&](TFormNVXChildVoid* window, const TDesignerStart& start) {
        seen = start;
        designed = window;
        inspector = new QWidget;
        return inspector.data();
    };

    // New: the empty module and its inspector; the rest of the program waits.
    QString name, description;
    TFormNVXChildVoid* window = nullptr;
    // The call returns false and hands back the new window; the design goes on after the call.
    EXPECT_FALSE(main->EditAnalysisObject(name, description, window));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(designed, window);
    EXPECT_FALSE(seen.existing);
    EXPECT_EQ(window->KindCode, 33);
    ASSERT_TRUE(inspector);
    // Finds the MDI frame that holds the inspector, so its position can be checked.
    QMdiSubWindow* frame = nullptr;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        if (sub->widget() == inspector)
            frame = sub;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_FALSE(main->ToolBarMainMenu()->isEnabledTo(main.get()));
    EXPECT_FALSE(main->Item("ItemPrjShowPrj")->isChecked());
    // Other child windows are disabled while the designed window stays enabled.
    EXPECT_FALSE(bystander->isEnabledTo(main.get()));
    EXPECT_TRUE(window->isEnabledTo(main.get()));

    auto* module = static_cast<TFormNVXChildDataSet*>(window);
    module->Definition = "first";
    TDesignOutcome outcome;
    outcome.accepted = true;
    outcome.name = "Trend";
    outcome.inspector = inspector;
    main->AnalysisDesignDone(window, outcome);
    // The test deletes the inspector itself, and the pending events run before the bystander is
    // checked again.
    delete inspector;
    processEvents();
    EXPECT_TRUE(bystander->isEnabledTo(main.get()));
    TNorvexObject* object = project->ObjectOfWindow(window);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Settings, "first");

    // Edit: the open window is designed again; a definition that cannot be
    // written leaves the stored one as it was and says why.
    main->TreeViewPrj()->SetSelected(main->TreeViewPrj()->FindNodeByText("Trend"));
    name = "Trend";
    EXPECT_FALSE(main->EditAnalysisObject(name, description, window));
    EXPECT_TRUE(seen.existing);
    EXPECT_EQ(seen.name, "Trend");
    module->Definition = "unwritable";
    // The message count taken here shows the failed store adds exactly one message.
    const int before = messages().size();
    main->AnalysisDesignDone(window, outcome);
    EXPECT_EQ(object->Settings, "first");
    ASSERT_EQ(messages().size(), before + 1);
    EXPECT_TRUE(messages().last().contains("too many components to store"));
}

// Components from the form design can be found by name and have their set values. The file viewer
// reads a picture through the main window's image loader.
TEST_F(ServicesTest, DesignedComponentsAreThereAndTheViewerUsesTheMainLoader)
{
    start();
    for (const char* name : {"QueryAux", "QueryExec", "SysInfo", "PlugInMan", "LabelLangID", "StreamHolder"})
        EXPECT_NE(main->FindComponent(name), nullptr) << name;
    EXPECT_EQ(main->QueryAux()->ClassName(), "TQuery"); // the dataset layer is not registered here
    EXPECT_EQ(main->PlugInMan()->Folder(), "PlugIns");
    EXPECT_EQ(main->PlugInMan()->Extension(), "QVL");
    // The hidden label's tag is the same value the project takes as its program language.
    EXPECT_EQ(main->LabelLangID()->Tag(), 2057);
    EXPECT_FALSE(main->LabelLangID()->isVisible());
    EXPECT_EQ(main->Project()->ProgramLanguage, 2057);
    ASSERT_NE(main->SchemeStream(), nullptr);
    ASSERT_NE(main->SchemeLines(), nullptr);

    // A 7 by 5 picture, so the loader's reported size shows that this file was read.
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = path("small.bmp");
    ASSERT_TRUE(picture.save(file, "BMP"));
    // An empty modal-show function keeps the viewer from blocking the test.
    main->Viewer()->SetModalShow([](TFormViewer&) {});
    main->ViewFile(file);
    EXPECT_EQ(main->ImageLoader()->Width(), 7);
    EXPECT_EQ(main->ImageLoader()->Height(), 5);
}

// Two keys the cipher cannot take, one with a control character and one with a non-Latin
// character. Each must give one message naming the setting, and the crypter must then hold the
// built-in key.
TEST_F(ServicesTest, AProjectFileKeyTheCipherCannotTakeIsReportedAndTheBuiltInKeyUsed)
{
    for (const QString& key : {QString("bad\x01key"), QString::fromUtf8("key\u4e2d")}) {
        {
            TRegistry registry(settingsPath());
            ASSERT_TRUE(registry.OpenKey(TFormNorvexMain::kRegistryKey, true));
            registry.WriteString("ProjectFileKey", key);
            registry.Flush();
        }
        const qsizetype before = messages().size();
        ASSERT_NO_THROW(start());
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_TRUE(messages().last().contains("ProjectFileKey"));
        // The expected key comes from a separate crypter given the built-in key, so the test does
        // not rely on how keys are stored.
        TCrypter builtIn;
        builtIn.SetKey(kDefaultProjectFileKey.toString());
        EXPECT_EQ(main->Crypter()->Key(), builtIn.Key());
    }
}

// With the tree shown and fully expanded, the analysis folder's row (indent + icon width + text
// width) fits in the viewport with no horizontal scrollbar. Closing the panel shrinks it to 1
// pixel and shows a small corner button that brings it back.
TEST_F(ServicesTest, ProjectPanelShowsItsFoldersWholeAndHidesToACornerButton)
{
    start();
    main->setEnabled(true);
    main->show();
    // The window is shown and activated, then events are run, so the tree has its real size before
    // anything is measured.
    main->FormActivate();
    processEvents();
    TMyTreeView* tree = main->TreeViewPrj();
    tree->expandAll();
    processEvents();
    const TTreeNode* analysis = main->Project()->AnalysisModules;
    ASSERT_NE(analysis, nullptr);
    const QRect row = tree->visualItemRect(analysis);
    const int textWidth = tree->fontMetrics().horizontalAdvance(analysis->Text());
    EXPECT_LE(row.left() + main->ImageListPrjTree()->Width() + textWidth, tree->viewport()->width());
    EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());

    main->BtnClosePrjClick();
    processEvents();
    EXPECT_EQ(main->PanelProject()->width(), 1);
    QWidget* corner = main->PanelShowTree();
    EXPECT_TRUE(corner->isVisible());
    EXPECT_LT(corner->height(), 40);
    EXPECT_LT(corner->width(), 40);
    main->BtnShowTreeClick();
    processEvents();
    EXPECT_FALSE(corner->isVisible());
    EXPECT_GT(main->PanelProject()->width(), 100);
}

// The layout file is written on closing only when the project itself closes as it was saved. A
// declined save, a deleted project file or a rights string without the save right all stop the
// write.
TEST_F(ServicesTest, ClosingWritesTheLayoutFileOnlyWithTheProject)
{
    // Each case: how the project is left before closing, and whether the
    // layout file may be written.
    enum class Leave { Unmodified, AnsweredNo, FileGone, NoSaveRight };
    const struct {
        Leave leave;
        bool written;
    } cases[] = {{Leave::Unmodified, true}, {Leave::AnsweredNo, false}, {Leave::FileGone, false},
                 {Leave::NoSaveRight, false}};
    for (const auto& c : cases) {
        const QString file = makeProjectFile("Layouts.qvb", "Layouts");
        // Removes any layout file left by the previous case, so the check below sees only this
        // run.
        QFile::remove(path("Layouts.QVP"));
        start();
        openProject(file);
        switch (c.leave) {
        case Leave::Unmodified:
            break;
        case Leave::AnsweredNo:
            main->Project()->Modified = true;
            // The project is marked modified and the save prompt is answered No.
            ui.answerConfirm(TConfirmResult::No);
            break;
        case Leave::FileGone:
            QFile::remove(file);
            break;
        case Leave::NoSaveRight:
            main->Project()->Rights = "111011";
            break;
        }
        EXPECT_TRUE(main->CloseProject());
        EXPECT_EQ(QFileInfo::exists(path("Layouts.QVP")), c.written) << int(c.leave);
        EXPECT_EQ(ui.pendingAnswers(), 0);
        // Destroys the main window so the next case starts a fresh one.
        main.reset();
    }
}

// A DATACHANGED broadcast reaches every child, and IsDataChangedFor matches it to a dataset by
// serial number. A parameter that is not such a notice never matches.
TEST_F(ServicesTest, DataChangedNamesTheDatasetByItsSerial)
{
    struct Follower : TFormNVXChildVoid {
        Follower() : TFormNVXChildVoid(nullptr, true) {}
        // Counts only DATACHANGED notices meant for the followed dataset.
        void AppNotify(TComponent*, const QString& action, const Variant& parms) override
        {
            if (action == "DATACHANGED" && IsDataChangedFor(parms, *source))
                ++changes;
        }
        const TDataSet* source = nullptr;
        int changes = 0;
    };
    start();
    TMemoTable followed, other;
    ASSERT_NE(followed.SerialId(), other.SerialId());
    auto* first = new Follower;
    first->source = &followed;
    main->AttachChild(first);
    auto* second = new Follower;
    second->source = &followed;
    main->AttachChild(second);
    // The broadcast for the other table matches neither follower; the one for the followed table
    // matches each follower once.
    BroadcastDataChanged(nullptr, other);
    BroadcastDataChanged(nullptr, followed);
    EXPECT_EQ(first->changes, 1);
    EXPECT_EQ(second->changes, 1);
    EXPECT_FALSE(IsDataChangedFor(Variant(QStringLiteral("text")), followed));
    EXPECT_FALSE(IsDataChangedFor(Variant::Null(), followed));
}

// Whether the export dialog moves the record or throws, ExportPrintGrid disables the dataset's
// controls while the dialog runs, then puts back the current record and the controls, and lets the
// exception through.
TEST_F(ServicesTest, ExportKeepsTheGridsRecordAndControlsWhateverTheDialogDoes)
{
    start();
    auto* window = new TFormNVXChildTable;
    main->AttachChild(window);
    TMemoTable* table = window->MemoResults;
    table->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    table->RebuildFields();
    table->Open();
    for (const char* name : {"one", "two", "three"})
        table->AppendRecord({Variant(QString::fromLatin1(name))});
    // First then Next leaves record 2, "two", current.
    table->First();
    table->Next();
    TDataSource source;
    source.SetDataSet(table);
    auto* grid = new TDBGrid(window);
    grid->SetDataSource(&source);

    bool disabledDuring = false;
    // The hook records that controls are disabled, moves to the last record and throws, so both
    // kinds of restoring are tested.
    LayerServices().ExportPrintGrid = [&](TComponent*, QIODevice*, const QString&) -> bool {
        disabledDuring = table->ControlsDisabled();
        table->Last();
        throw EInvalidOperation("The printer went away");
    };
    EXPECT_THROW(main->ExportPrintGrid(grid, nullptr, "Results"), EInvalidOperation);
    EXPECT_TRUE(disabledDuring);
    EXPECT_FALSE(table->ControlsDisabled());
    // Back on record 2 even though the hook left the dataset on record 3.
    EXPECT_EQ(table->RecNo(), 2);
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), "two");
    table->Close();
}
