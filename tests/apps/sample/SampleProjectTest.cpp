// The sample project a new user starts with: written into a folder of its
// own, opened from the command line by the main window, its tables show
// their rows, the orders query leads the order lines through its detail
// link, and the scheme brings both back.
#include "sample/SampleProject.h"
#include "sample/SampleDataForm.h"
#include "sample/SampleAnalysisModule.h"

#include "analysis/custom/FChlCust.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"

#include "components/trees/ChkTreeV.h"
#include "components/trees/ListView.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/MessRes.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"
#include "core/mainwin/FMain.h"
#include "core/project/NVXPrj.h"
#include "datasets/DBChooser.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBNavigator.h"
#include "datasets/DBUtil.h"
#include "datasets/EnhQuery.h"
#include "datasets/FQueries.h"
#include "datasets/FTables.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Session.h"
#include "core/childwin/LayerServices.h"
#include "platform/report/QRPrinter.h"
#include "platform/report/QuickRep.h"
#include "reports/CustRepServices.h"
#include "reports/FCustRep.h"
#include "reports/FPreview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// Several passes of the event loop, so events queued while earlier ones are handled run as well.
void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class SampleProjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Written at the default size; the tests check the counts of that size (500 customers,
        // 25000 orders, 100000 order lines).
        RegisterSampleClasses();
        folder = std::make_unique<QTemporaryDir>();
        Session().SetConfigFile(QDir(folder->path()).filePath("aliases.cfg"));
        // The writer's questions go to this local scripted service, kept apart from each test's
        // ui.
        ScriptedUiService quiet;
        TUiServiceOverride use(quiet);
        TMainWindowOptions options;
        options.settingsFile = QDir(folder->path()).filePath("writer.conf");
        options.executablePath = QDir(folder->path()).filePath("Quarvel");
        auto writer = std::make_unique<TFormNorvexMain>(options);
        // files keeps the paths of the written project and database, which the tests open and
        // check.
        files = WriteSample(QDir(folder->path()).filePath("Sample"), *writer);
        writer->Project()->Modified = false;
        writer.reset();
        processEvents();
        // Every other note is kept, and the first test expects none, so a warning while writing
        // shows up as a failure.
        for (const auto& q : quiet.questions())
            if (q.text != Msg::SchemeSaved) // the one note that capturing a scheme gives
                writerMessages << q.text;
    }
    static void TearDownTestSuite()
    {
        Session().SetConfigFile(QString());
        folder.reset();
    }

    void SetUp() override
    {
        // Installed before the main window exists, so messages raised while the project opens
        // reach ui.
        useUi = std::make_unique<TUiServiceOverride>(ui);
        TMainWindowOptions options;
        options.settingsFile = QDir(folder->path()).filePath("settings.conf");
        options.executablePath = QDir(folder->path()).filePath("Quarvel");
        // The project path is passed as a command-line argument, as when a user opens a project at
        // start.
        options.arguments = {files.project};
        main = std::make_unique<TFormNorvexMain>(options);
        main->FormActivate();
    }
    void TearDown() override
    {
        // Modified flags are cleared so closing does not ask about saving the changes a test made.
        main->Project()->Modified = false;
        for (TFormNVXChildVoid* child : main->MDIChildren())
            child->Modified = false;
        main->CloseProject();
        main.reset();
        processEvents();
        useUi.reset();
    }

    QStringList messages() const
    {
        QStringList list;
        for (const auto& q : ui.questions())
            if (q.kind == ScriptedUiService::Kind::Message)
                list << q.text;
        return list;
    }
    TTreeNode* databaseFolder(const QString& text) const
    {
        // Only the first database is searched; the sample has exactly one, as the first test
        // checks.
        TTreeNode* database = main->Project()->DataBases->Item(0);
        for (int i = 0; i < database->Count(); ++i)
            if (database->Item(i)->Text() == text)
                return database->Item(i);
        return nullptr;
    }
    static QStringList texts(const TTreeNode* folder)
    {
        QStringList list;
        // A null folder gives an empty list, so a missing folder fails the comparisons by content.
        for (int i = 0; folder && i < folder->Count(); ++i)
            list << folder->Item(i)->Text();
        return list;
    }
    // The window's rows shown from "All the Records", as a double click on it.
    static void showAllRecords(TFormNVXChildDataSet& window)
    {
        window.TreeViewFilters()->SetSelected(window.GroupNode(TFormNVXChildDataSet::fgAllRecords));
        window.ApplySelectedFilter();
    }
    static std::set<int> orderIdsOf(TDataSet& dataSet)
    {
        std::set<int> ids;
        // Controls are disabled during the walk and the cursor goes back to the first record, so
        // the scan does not drive bound controls or leave the data set at Eof.
        dataSet.DisableControls();
        dataSet.First();
        for (; !dataSet.Eof(); dataSet.Next())
            ids.insert(dataSet.FieldByName("ORDER_ID")->AsInteger());
        dataSet.First();
        dataSet.EnableControls();
        return ids;
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline TSampleFiles files;
    static inline QStringList writerMessages;
    ScriptedUiService ui;
    std::unique_ptr<TUiServiceOverride> useUi;
    std::unique_ptr<TFormNorvexMain> main;
};

TEST_F(SampleProjectTest, OpensWithItsDatabaseConnectedAndEveryObjectInPlace)
{
    // Messages from writing the sample, gathered in SetUpTestSuite.
    EXPECT_TRUE(writerMessages.isEmpty()) << writerMessages.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(files.database).isFile());
    TNorvexProject* project = main->Project();
    ASSERT_TRUE(project->IsOpen());
    EXPECT_EQ(project->FileName, files.project);
    EXPECT_EQ(project->Name, kSampleProjectName);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    ASSERT_EQ(project->DataBases->Count(), 1);
    TNorvexObject* database = project->ObjectOfNode(project->DataBases->Item(0));
    auto* db = dynamic_cast<TDatabase*>(database->Window);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->Connected());
    // The stored database settings must not hold a password entry, in any letter case.
    EXPECT_FALSE(database->Settings.toUpper().contains("PASSWORD"));

    EXPECT_EQ(texts(databaseFolder("Tables")), (QStringList{"Customers", "Products", "Orders", "Order Lines"}));
    EXPECT_EQ(texts(databaseFolder("Queries")), (QStringList{kSampleOrdersQuery, kSampleSalesQuery}));
    EXPECT_EQ(texts(databaseFolder("SQL Scripts")), QStringList{kSampleScript});
    EXPECT_EQ(texts(project->Schemes), QStringList{kSampleScheme});
    EXPECT_EQ(texts(project->Reports), QStringList{kSampleReport});

    // The script is the program's action query, read back as it runs.
    TEnhQuery script;
    // Reading the stored settings into a bare query gives the component as the script runs it.
    ReadComponentRes(project->ObjectOfNode(databaseFolder("SQL Scripts")->Item(0))->Settings, &script);
    EXPECT_EQ(script.DatabaseName(), "QUARVEL->Sample");
    EXPECT_TRUE(script.SQL()->Text().startsWith("UPDATE ORDERS SET STATUS")) << script.SQL()->Text().toStdString();

    TQuery count;
    count.SetDatabaseName("QUARVEL->Sample");
    // One row with two counts: all order lines, and orders without any line, which must be 0.
    count.SQL()->Add("SELECT (SELECT COUNT(*) FROM ORDER_LINES), (SELECT COUNT(*) FROM ORDERS WHERE ORDER_ID NOT IN "
                     "(SELECT ORDER_ID FROM ORDER_LINES))");
    count.Open();
    EXPECT_EQ(count.Fields(0)->AsInteger(), 100000);
    EXPECT_EQ(count.Fields(1)->AsInteger(), 0); // every order has lines
}

TEST_F(SampleProjectTest, ToolsListingAliasesOnlyReachTheSampleDatabase)
{
    // The alias must be in the list that tools are given.
    ASSERT_TRUE(ToolAliasNames(TAliasListKind::Tools).contains(kSampleAliasName));
    // Read back from the file, as the next run of the program does.
    const QString file = Session().ConfigFile();
    Session().SetConfigFile(file);
    ASSERT_TRUE(Session().IsAlias(kSampleAliasName));
    TDatabase tool;
    tool.SetDatabaseName(ToolDatabaseName("SampleCheck"));
    ASSERT_TRUE(ConnectToAlias(&tool, kSampleAliasName, QString(), QString()));
    QStringList tables;
    // Lists the tables through the alias's connection; finding ORDERS proves it reaches the sample
    // file.
    Session().GetTableNames(tool.DatabaseName(), "*.*", true, false, tables);
    EXPECT_TRUE(tables.contains("ORDERS", Qt::CaseInsensitive)) << tables.join(',').toStdString();
    tool.Close();

    // An alias of the name left pointing at another file is moved to the
    // sample's; one already right is left as it is.
    Session().DeleteAlias(kSampleAliasName);
    Session().AddAlias(kSampleAliasName, "SQLITE", {"DATABASE NAME=/nowhere/old.sqlite"});
    WriteSampleAlias(files.database);
    Session().SetConfigFile(file);
    EXPECT_EQ(Session().GetAliasParams(kSampleAliasName),
              QStringList{"DATABASE NAME=" + QDir::cleanPath(files.database)});
}

TEST_F(SampleProjectTest, TableWindowShowsItsRows)
{
    TFormNVXChildVoid* opened = main->OpenObjectByCaption(main.get(), "[Tab] Sample.Customers", true);
    auto* window = dynamic_cast<TFormNVXChildTable*>(opened);
    ASSERT_NE(window, nullptr) << messages().join('\n').toStdString();
    // Rows are read only after All the Records is applied; the default sample has 500 customers,
    // the first with id 1.
    showAllRecords(*window);
    TEnhQuery* query = window->QueryMaster();
    ASSERT_TRUE(query->Active()) << messages().join('\n').toStdString();
    EXPECT_EQ(query->RecordCount(), 500);
    EXPECT_EQ(query->FieldByName("CUST_ID")->AsInteger(), 1);
    EXPECT_FALSE(query->FieldByName("NAME")->AsString().isEmpty());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(SampleProjectTest, DataFormShowsTheCustomersOneAtATime)
{
    EXPECT_EQ(texts(main->Project()->DataForms), QStringList{kSampleDataForm});
    TFormNVXChildVoid* form = main->OpenObjectByCaption(main.get(), "[Frm] " + kSampleDataForm, true);
    ASSERT_NE(form, nullptr) << messages().join('\n').toStdString();
    EXPECT_EQ(form->ClassName(), "TFormNVXChildDataForm");
    auto* query = dynamic_cast<TEnhQuery*>(form->FindComponent("QueryMaster"));
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(query->Active()) << messages().join('\n').toStdString();
    // Components are found by their names in the stored form: DBEdit2 shows the name and DBText1
    // the id.
    auto* name = dynamic_cast<TDBEdit*>(form->FindComponent("DBEdit2"));
    auto* id = dynamic_cast<TDBText*>(form->FindComponent("DBText1"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->Caption(), "1");
    EXPECT_EQ(name->text(), query->FieldByName("NAME")->AsString());
    EXPECT_FALSE(name->text().isEmpty());
    auto* navigator = dynamic_cast<TDBNavigator*>(form->FindComponent("DBNavigator1"));
    ASSERT_NE(navigator, nullptr);
    // Next on the navigator moves the form's query one record, and both bound controls must
    // follow.
    navigator->BtnClick(nbNext);
    EXPECT_EQ(id->Caption(), "2");
    EXPECT_EQ(name->text(), query->FieldByName("NAME")->AsString());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(SampleProjectTest, QueryLeadsTheOrderLinesThroughItsDetailLink)
{
    auto* master = dynamic_cast<TFormNVXChildQuery*>(
        main->OpenObjectByCaption(main.get(), "[Qry] Sample." + kSampleOrdersQuery, true));
    ASSERT_NE(master, nullptr) << messages().join('\n').toStdString();
    showAllRecords(*master);
    ASSERT_TRUE(master->QueryMaster()->Active());
    // 25000 is the order count of the default sample.
    EXPECT_EQ(master->QueryMaster()->RecordCount(), 25000);

    // The link list's item opens the detail, as a double click on it does.
    ASSERT_EQ(master->ListViewLinks()->ItemCount(), 1);
    // Selecting the single link and calling the double-click handler opens the Order Lines table
    // as a detail window.
    master->ListViewLinks()->SetSelected(master->ListViewLinks()->Item(0));
    master->ListViewLinksDblClick(nullptr);
    auto* detail = dynamic_cast<TFormNVXChildTable*>(main->FindChildByCaption("[Tab] Sample.Order Lines"));
    ASSERT_NE(detail, nullptr) << messages().join('\n').toStdString();
    ASSERT_TRUE(detail->QueryMaster()->Active());

    TDataSet& orders = *master->QueryMaster();
    const int first = orders.FieldByName("ORDER_ID")->AsInteger();
    // The detail holds only the lines of the master's current order, so its set of order ids has
    // exactly one member.
    EXPECT_EQ(orderIdsOf(*detail->QueryMaster()), std::set<int>{first});
    // The detail follows its master's current record.
    orders.Next();
    const int second = orders.FieldByName("ORDER_ID")->AsInteger();
    // Guards that Next really moved to another order; otherwise the second check would prove
    // nothing.
    ASSERT_NE(first, second);
    EXPECT_EQ(orderIdsOf(*detail->QueryMaster()), std::set<int>{second});
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(SampleProjectTest, SchemeReopensTheQueryWithItsDetailFollowing)
{
    // Opening the scheme recreates its windows; the query and its detail are then found by their
    // captions.
    main->OpenSchemeObject(main->Project()->ObjectOfNode(main->Project()->Schemes->Item(0)));
    processEvents();
    auto* master = dynamic_cast<TFormNVXChildQuery*>(main->FindChildByCaption("[Qry] Sample." + kSampleOrdersQuery));
    auto* detail = dynamic_cast<TFormNVXChildTable*>(main->FindChildByCaption("[Tab] Sample.Order Lines"));
    ASSERT_NE(master, nullptr) << messages().join('\n').toStdString();
    ASSERT_NE(detail, nullptr) << messages().join('\n').toStdString();
    ASSERT_TRUE(master->QueryMaster()->Active());
    ASSERT_TRUE(detail->QueryMaster()->Active());
    TDataSet& orders = *master->QueryMaster();
    // Two steps on the master, after which the detail must show exactly that order's lines.
    orders.Next();
    orders.Next();
    EXPECT_EQ(orderIdsOf(*detail->QueryMaster()), std::set<int>{orders.FieldByName("ORDER_ID")->AsInteger()});
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // One does not hide the other.
    const QRect masterPlace(master->Left(), master->Top(), master->Width(), master->Height());
    const QRect detailPlace(detail->Left(), detail->Top(), detail->Width(), detail->Height());
    EXPECT_FALSE(masterPlace.intersects(detailPlace)) << "the detail window covers its master";
}

// Runs `act` on the report dialog as soon as the main window shows it modally.
void onReportDialog(std::function<void(TFormCustomReport&)> act)
{
    // The dialog is modal, so the call that shows it blocks; this timer fires every 5 ms inside
    // the dialog's event loop, finds the dialog, then stops and deletes itself so act runs once.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<TFormCustomReport*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start(5);
}

TEST_F(SampleProjectTest, NewReportIsStoredAndEditShowsTheStoredDefinition)
{
    // Installs the report editor and runner; both are cleared at the end so later tests do not
    // keep them.
    RegisterCustomReportServices(LayerServices());
    TNorvexProject* project = main->Project();
    main->TreeViewPrj()->SetSelected(project->Reports);
    bool shown = false;
    onReportDialog([&](TFormCustomReport& d) {
        shown = true;
        d.EditName->setText("Monthly");
        d.EditDesc->setText("By month");
        d.EditTitle->setText("Monthly sales");
        // Mode 1 gives the report two levels in the settings list, which the later Edit reads back
        // as 2.
        d.ModeButtons->button(1)->click();
        d.CBPrnLand->setChecked(true);
        d.ListBoxSett->setCurrentRow(0);
        // The offset is set with row 0 selected; Edit selects row 0 again before reading it, so
        // the same level is compared.
        d.UpDownVOff->setValue(12);
        d.BtnOk->click();
    });
    // Blocks until OK closes the dialog; the new report is appended after the sample's.
    main->ItemTreeNewClick();
    ASSERT_TRUE(shown);
    ASSERT_EQ(texts(project->Reports), (QStringList{kSampleReport, "Monthly"}));
    TTreeNode* node = project->Reports->Item(1);
    TNorvexObject* object = project->ObjectOfNode(node);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Description, "By month");
    EXPECT_FALSE(object->Settings.isEmpty());

    // Edit shows what was stored; a changed title is stored on OK.
    main->TreeViewPrj()->SetSelected(node);
    struct Shown {
        QString caption, name, title;
        int mode = -1, levels = 0, vOffset = 0;
        bool landscape = false;
    } seen;
    onReportDialog([&](TFormCustomReport& d) {
        // vOffset is left 0 here and read only after row 0 is selected.
        seen = {d.windowTitle(), d.EditName->text(), d.EditTitle->text(), d.ModeButtons->checkedId(),
                d.ListBoxSett->count(), 0, d.CBPrnLand->isChecked()};
        d.ListBoxSett->setCurrentRow(0);
        seen.vOffset = d.UpDownVOff->value();
        d.EditTitle->setText("Sales by month");
        d.BtnOk->click();
    });
    main->ItemTreeEditClick();
    EXPECT_EQ(seen.caption, "Report - Monthly");
    EXPECT_EQ(seen.name, "Monthly");
    EXPECT_EQ(seen.title, "Monthly sales");
    EXPECT_EQ(seen.mode, 1);
    EXPECT_EQ(seen.levels, 2);
    EXPECT_TRUE(seen.landscape);
    EXPECT_EQ(seen.vOffset, 12);

    // Kept to show that Cancel changes no stored byte.
    const QByteArray stored = project->ObjectOfNode(node)->Settings;
    onReportDialog([&](TFormCustomReport& d) {
        seen.title = d.EditTitle->text();
        d.EditTitle->setText("Not kept");
        d.BtnCancel->click();
    });
    main->ItemTreeEditClick();
    EXPECT_EQ(seen.title, "Sales by month");
    EXPECT_EQ(project->ObjectOfNode(node)->Settings, stored) << "Cancel keeps the stored definition";
    LayerServices().EditReport = nullptr;
    LayerServices().RunReport = nullptr;
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(SampleProjectTest, ReportRunsTheNewOrdersWithTheirLinesIntoThePreview)
{
    RegisterCustomReportServices(LayerServices());
    // The poll reads the page count and title once the printer reports finished, then closes the
    // preview; after 60 s it closes the preview anyway, so a report that never finishes leaves
    // pages at 0 and fails.
    TFormReportPreview* window = FormReportPreview();
    int pages = 0;
    QString title;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TQuickRep* report = window->ActiveReport();
        if (report && report->QRPrinter()->Status() == TQRPrinterStatus::mpFinished) {
            pages = report->QRPrinter()->PageCount();
            title = report->ReportTitle();
            window->close();
        } else if (clock.elapsed() > 60000) {
            window->close();
        }
    });
    poll.start(5);
    main->RunReportObject(main->Project()->ObjectOfNode(main->Project()->Reports->Item(0)));
    poll.stop();
    LayerServices().EditReport = nullptr;
    LayerServices().RunReport = nullptr;
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_GT(pages, 1);
    EXPECT_EQ(title, QStringLiteral("New Orders and their Lines"));
    // The poll closed the preview in both outcomes.
    EXPECT_FALSE(window->isVisible());
}

} // namespace

TEST_F(SampleProjectTest, AnalysisModuleOpensAndShowsTheRevenueOfEachCountry)
{
    TNorvexProject* project = main->Project();
    ASSERT_EQ(texts(project->AnalysisModules), QStringList{kSampleAnalysisModule});
    // The main window is shown first, so the module window can come on screen.
    main->show();
    auto* module = dynamic_cast<TFormNVXChildCustom*>(
        main->OpenObjectByCaption(main.get(), QStringLiteral("[Anl] ") + kSampleAnalysisModule, true));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->KindCode, TFormNVXChildCustom::kKindCode);
    // It reads its data once it is on screen.
    auto* revenue = dynamic_cast<TDataSet*>(module->FindComponent(QStringLiteral("TableRevenue")));
    auto* chart = dynamic_cast<TDBChart*>(module->FindComponent(QStringLiteral("DBChartRevenue")));
    ASSERT_TRUE(revenue && chart);
    QElapsedTimer waited;
    waited.start();
    // Events are processed until the revenue data set is open and has rows, for at most 20 s.
    while ((!revenue->Active() || revenue->RecordCount() == 0) && waited.elapsed() < 20000)
        processEvents();
    ASSERT_TRUE(revenue->Active());
    EXPECT_EQ(revenue->RecordCount(), 6); // the sample's countries
    // The per-country revenues must add up to the total of all order lines, within 0.01 per
    // country, 0.06 for the 6 rows.
    double total = 0;
    for (revenue->First(); !revenue->Eof(); revenue->Next())
        total += revenue->FieldByName(QStringLiteral("REVENUE"))->AsFloat();
    TQuery sum;
    sum.SetDatabaseName("QUARVEL->Sample");
    sum.SQL()->Add("SELECT SUM(QUANTITY * PRICE) FROM ORDER_LINES");
    sum.Open();
    EXPECT_NEAR(total, sum.Fields(0)->AsFloat(), 0.01 * 6);
    ASSERT_EQ(chart->SeriesCount(), 1);
    EXPECT_EQ(chart->Series(0)->Count(), 6);
    // The chart must use the module's default graph popup menu.
    EXPECT_EQ(chart->PopupMenu(), module->PopupMenuDefGraph());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(SampleProjectTest, RestoredSchemeRefreshesItsAnalysisModule)
{
    // The scripted ui is told to acknowledge the note that saving a scheme gives.
    ui.acknowledgeMessage(Msg::SchemeSaved);
    ASSERT_NE(main->OpenObjectByCaption(main.get(), QStringLiteral("[Anl] ") + kSampleAnalysisModule, true), nullptr);
    // The stream holder is emptied, the scheme saved into it and read back from its start, so
    // RestoreScheme sees only this scheme.
    main->StreamHolder()->SetDataSize(0);
    main->SaveScheme();
    main->StreamHolder()->GetStream()->seek(0);
    main->RestoreScheme();

    // Read at once, before the window is ever shown.
    auto* module = dynamic_cast<TFormNVXChildCustom*>(
        main->FindChildByCaption(QStringLiteral("[Anl] ") + kSampleAnalysisModule));
    ASSERT_NE(module, nullptr);
    auto* revenue = dynamic_cast<TDataSet*>(module->FindComponent(QStringLiteral("TableRevenue")));
    ASSERT_NE(revenue, nullptr);
    ASSERT_TRUE(revenue->Active());
    // 6 rows, one per country, the same as when the module is opened directly.
    EXPECT_EQ(revenue->RecordCount(), 6);
}
