// Window schemes: lines, round trips, windows that cannot be opened and
// records that fail; opening objects by caption.
#include "MainWindowFixture.h"
#include "StandInWindows.h"

#include "core/MessRes.h"
#include "core/StreamHL.h"
#include "core/childwin/LayerServices.h"
#include "core/mainwin/SchemeLine.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"

#include <QPointer>

namespace {

class SchemeTest : public MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        MainWindowTest::SetUpTestSuite();
        registerStandInWindows();
    }

    // A new project with database "Sales": tables "Clients" and
    // "Orders, old", query "Monthly".
    void makeProject()
    {
        start();
        main->ItemMainNewClick();
        TNorvexProject* project = main->Project();
        TTreeNode* sales = nullptr;
        project->AddObject(project->DataBases, "Sales", &sales);
        // A new database node gets the tables folder first and the queries folder second.
        tables = sales->Item(0);
        queries = sales->Item(1);
        // The settings begin with the same kind prefix and caption the window will show; the text
        // after the bar is that object's own.
        project->AddObject(tables, "Clients", &clientsNode)->Settings = "[Tab] Sales.Clients|clients";
        project->AddObject(tables, "Orders, old", &ordersNode)->Settings = "[Tab] Sales.Orders, old|orders";
        project->AddObject(queries, "Monthly")->Settings = "[Qry] Sales.Monthly|monthly";
    }

    TFormNVXChildDataSet* open(const QString& caption)
    {
        // Opens through the main window as owner; any window that is not a dataset window, or a
        // failed open, gives null.
        return dynamic_cast<TFormNVXChildDataSet*>(main->OpenObjectByCaption(main.get(), caption, false));
    }

    // Saves the open windows into a new scheme object.
    TNorvexObject* saveScheme(const QString& name)
    {
        TNorvexObject* scheme = main->Project()->AddObject(main->Project()->Schemes, name);
        QString n = name, description;
        // Fills the main window's stream holder from the open windows; WriteComponentRes then
        // turns the holder into text kept as the scheme's settings.
        TStreamHolder* holder = main->EditSchemeObject(n, description, false);
        EXPECT_NE(holder, nullptr);
        scheme->Settings = WriteComponentRes(QString(), holder);
        return scheme;
    }

    QStringList childCaptions() const
    {
        QStringList captions;
        // Captions come in the order MDIChildren gives, which is also the order the restore tests
        // compare.
        for (TFormNVXChildVoid* child : main->MDIChildren())
            captions << child->Caption();
        return captions;
    }

    TTreeNode* tables = nullptr;
    TTreeNode* queries = nullptr;
    TTreeNode* clientsNode = nullptr;
    TTreeNode* ordersNode = nullptr;
};

// Null for windows that are not dataset windows, such as the mixer.
TFormNVXChildDataSet* dataSetWindow(TFormNVXChildVoid* window)
{
    return dynamic_cast<TFormNVXChildDataSet*>(window);
}

} // namespace

// A scheme line is class, caption, then four bounds, each followed by a comma. The caption takes
// everything between the class and the last four fields, so commas inside it survive. An empty
// class rejects the line.
TEST(SchemeLineTest, ReadsTheClassFirstAndTheBoundsLast)
{
    const struct {
        const char* text;
        std::optional<TSchemeLine> line;
    } cases[] = {
        {"TFormNVXChildTable,[Tab] Sales.Clients,10,20,300,200,",
         TSchemeLine{"TFormNVXChildTable", "[Tab] Sales.Clients", 10, 20, 300, 200}},
        // Commas in the caption stay in the caption.
        {"TFormNVXChildTable,[Tab] Sales.Orders, old, 2024,1,2,3,4,",
         TSchemeLine{"TFormNVXChildTable", "[Tab] Sales.Orders, old, 2024", 1, 2, 3, 4}},
        // A field that is not a number counts 0; missing fields too.
        {"TFormNVXChildMixer,1 - Data Mixer,x,5,,7,", TSchemeLine{"TFormNVXChildMixer", "1 - Data Mixer", 0, 5, 0, 7}},
        {"TFormNVXChildMixer,Alone,", TSchemeLine{"TFormNVXChildMixer", "Alone", 0, 0, 0, 0}},
        {",No class,1,2,3,4,", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSchemeLine(c.text), c.line) << c.text;
    // Written lines read back whole; a line break cannot split a line.
    const TSchemeLine line{"TFormNVXChildQuery", "[Qry] A, B\r\nC", -5, 0, 640, 480};
    // Each of CR and LF becomes a space, so "A, B\r\nC" is written as "A, B  C" with two spaces.
    EXPECT_EQ(SchemeLineText(line), "TFormNVXChildQuery,[Qry] A, B  C,-5,0,640,480,");
    EXPECT_EQ(ParseSchemeLine(SchemeLineText(line))->caption, "[Qry] A, B  C");
}

// Captions find tables and queries by kind prefix, database and object name. A dotted database
// name, the wrong kind, a different database case or an incomplete caption all find nothing.
TEST_F(SchemeTest, OpenObjectByCaptionFindsTablesQueriesAndNothingElse)
{
    start();
    EXPECT_EQ(open("[Tab] Sales.Clients"), nullptr); // no project
    makeProject();
    TTreeNode* dotted = nullptr;
    // A database named "Sal.es" with its own "Clients" table shows that "[Tab] Sal.es.Clients" is
    // still not found.
    main->Project()->AddObject(main->Project()->DataBases, "Sal.es", &dotted);
    main->Project()->AddObject(dotted->Item(0), "Clients")->Settings = "dotted";

    TFormNVXChildDataSet* clients = open("[Tab] Sales.Clients");
    ASSERT_NE(clients, nullptr);
    EXPECT_EQ(clients->ClassName(), "TFormNVXChildTable");
    EXPECT_EQ(clients->Definition, "[Tab] Sales.Clients|clients");
    EXPECT_EQ(clients->KindCode, 30);
    // The opened window is linked to the project object of the Clients node.
    EXPECT_EQ(main->Project()->ObjectOfWindow(clients), main->Project()->ObjectOfNode(clientsNode));
    // Open already: the same window comes to the front.
    EXPECT_EQ(open("[Tab] Sales.Clients"), clients);
    TFormNVXChildDataSet* monthly = open("[Qry] Sales.Monthly");
    ASSERT_NE(monthly, nullptr);
    EXPECT_EQ(monthly->ClassName(), "TFormNVXChildQuery");
    EXPECT_EQ(monthly->KindCode, 31);

    for (const char* nothing : {"[Tab] Sal.es.Clients", "[Qry] Sales.Clients", "[Tab] sales.Clients",
                                "[Tab] Sales", "[Xyz] Sales.Clients", "Sales.Clients"})
        EXPECT_EQ(open(nothing), nullptr) << nothing;
    // Only Clients and Monthly were opened; none of the failed lookups left a window.
    EXPECT_EQ(main->MDIChildren().size(), 2);
    EXPECT_TRUE(messages().isEmpty());

    // A definition that cannot be read: reported, and no window is left.
    main->Project()->ObjectOfNode(ordersNode)->Settings = "broken";
    EXPECT_EQ(open("[Tab] Sales.Orders, old"), nullptr);
    EXPECT_EQ(messages(), QStringList{Msg::UnableToOpenObject});
    // Events run so any window deleted later would be gone before the count.
    processEvents();
    EXPECT_EQ(main->MDIChildren().size(), 2);
    // A data form whose window class is not in this program: the same.
    main->Project()->AddObject(main->Project()->DataForms, "Entry");
    // A second failure adds a second message, and no window is left.
    EXPECT_EQ(main->OpenObjectByCaption(main.get(), "[Frm] Entry", true), nullptr);
    EXPECT_EQ(messages().size(), 2);
}

// A saved scheme brings back the same windows in the same order, replacing the open ones, with
// each window's state, including one with a comma, and bounds. The mixer comes back by class and
// caption.
TEST_F(SchemeTest, SchemeRestoresWindowsInOrderWithCaptionsBoundsAndState)
{
    makeProject();
    TFormNVXChildDataSet* monthly = open("[Qry] Sales.Monthly");
    TFormNVXChildDataSet* orders = open("[Tab] Sales.Orders, old");
    TFormNVXChildDataSet* clients = open("[Tab] Sales.Clients");
    ASSERT_TRUE(monthly && orders && clients);
    // The mixer is not a project object; it is made by class name and numbered in its caption.
    TFormNVXChildVoid* mixer = main->NewSpecialChild("TFormNVXChildMixer");
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->Caption(), "1 - Data Mixer");
    EXPECT_EQ(mixer->KindCode, 34);
    clients->State = "alpha";
    orders->State = "beta, with a comma";
    monthly->State = "gamma";
    clients->SetBounds(10, 20, 300, 200);
    orders->SetBounds(30, 40, 310, 210);
    monthly->SetBounds(50, 60, 320, 220);
    // The newest window comes first: the mixer, then the three opened in reverse order.
    const QStringList order = childCaptions();
    ASSERT_EQ(order, (QStringList{"1 - Data Mixer", "[Tab] Sales.Clients", "[Tab] Sales.Orders, old",
                                  "[Qry] Sales.Monthly"}));

    TNorvexObject* scheme = saveScheme("Morning");
    EXPECT_EQ(messages(), QStringList{Msg::SchemeSaved});

    clients->State = "changed since";
    const QPointer<TFormNVXChildVoid> before(clients);
    main->OpenSchemeObject(scheme);
    processEvents();
    // The window open before the restore has been replaced, not reused.
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(childCaptions(), order);
    const QList<TFormNVXChildVoid*> children = main->MDIChildren();
    const QStringList states{"alpha", "beta, with a comma", "gamma"};
    const QRect bounds[] = {{10, 20, 300, 200}, {30, 40, 310, 210}, {50, 60, 320, 220}};
    for (int i = 1; i < 4; ++i) {
        TFormNVXChildDataSet* window = dataSetWindow(children[i]);
        ASSERT_NE(window, nullptr) << i;
        EXPECT_EQ(window->State, states[i - 1]);
        EXPECT_EQ(QRect(window->Left(), window->Top(), window->Width(), window->Height()), bounds[i - 1]);
        // Each restored window saw that it was loading while its record was read, and has finished
        // loading.
        EXPECT_TRUE(window->LoadingWhileRead);
        EXPECT_FALSE(window->Loading);
        EXPECT_NE(main->Project()->ObjectOfWindow(window), nullptr);
    }
    EXPECT_EQ(children[0]->ClassName(), "TFormNVXChildMixer");
    EXPECT_EQ(children[0]->Caption(), "1 - Data Mixer");
}

// When the middle window's object has been deleted, the restore skips it and reports its caption.
// The next window then starts with an empty state.
TEST_F(SchemeTest, AWindowThatCannotOpenGivesNoLaterWindowAnotherOnesRecord)
{
    makeProject();
    TFormNVXChildDataSet* monthly = open("[Qry] Sales.Monthly");
    TFormNVXChildDataSet* orders = open("[Tab] Sales.Orders, old");
    TFormNVXChildDataSet* clients = open("[Tab] Sales.Clients");
    clients->State = "alpha";
    orders->State = "beta";
    monthly->State = "gamma";
    TNorvexObject* scheme = saveScheme("Morning");

    // The middle window's object is gone.
    main->Project()->DeleteObject(ordersNode);
    main->OpenSchemeObject(scheme);
    processEvents();
    // Clients and Monthly keep their scheme order.
    EXPECT_EQ(childCaptions(), (QStringList{"[Tab] Sales.Clients", "[Qry] Sales.Monthly"}));
    const QList<TFormNVXChildVoid*> children = main->MDIChildren();
    EXPECT_EQ(dataSetWindow(children[0])->State, "alpha");
    // Not "beta": the missing window's record is not read by the next one.
    EXPECT_EQ(dataSetWindow(children[1])->State, "");
    EXPECT_FALSE(dataSetWindow(children[1])->Loading);
    // One message is from saving the scheme and one names the missing window.
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages().last().contains("[Tab] Sales.Orders, old")) << messages().last().toStdString();
}

// If reading one window's record fails, the restore throws EReadError, and neither window is left
// in the loading state.
TEST_F(SchemeTest, ARecordThatFailsLeavesNoWindowLoading)
{
    makeProject();
    open("[Qry] Sales.Monthly")->State = "gamma";
    open("[Tab] Sales.Clients")->State = "alpha";
    TNorvexObject* scheme = saveScheme("Morning");

    // The static is cleared straight after the call so later reads do not fail.
    TFormNVXChildDataSet::FailLoadFor = "[Tab] Sales.Clients";
    EXPECT_THROW(main->OpenSchemeObject(scheme), EReadError);
    TFormNVXChildDataSet::FailLoadFor.clear();
    processEvents();
    const QList<TFormNVXChildVoid*> children = main->MDIChildren();
    ASSERT_EQ(children.size(), 2);
    for (TFormNVXChildVoid* child : children)
        EXPECT_FALSE(child->Loading) << child->Caption().toStdString();
    // The window after the failing one read nothing.
    EXPECT_EQ(dataSetWindow(children[1])->State, "");
}

// Each damaged byte string is put into the main window's stream holder and must make RestoreScheme
// throw EReadError, leaving the window opened before alone.
TEST_F(SchemeTest, DamagedSchemeTextIsRefused)
{
    makeProject();
    ASSERT_NE(open("[Tab] Sales.Clients"), nullptr);
    TStreamHolder* holder = main->StreamHolder();
    for (const QByteArray& bytes : {QByteArray("\x01\x00", 2), QByteArray("\xff\xff\xff\x7f" "abc", 7),
                                    QByteArray("\xfe\xff\xff\xff", 4),
                                    // A sound length over lines that name no window.
                                    QByteArray("\x07\x00\x00\x00" ",,,\r\n,,", 11),
                                    QByteArray("\x31\x00\x00\x00" "TFormNVXChildMixer,Mixer,1,2,3,4,\r\n,none,1,2,3,4,", 53)}) {
        // Empties the holder, writes the bytes and rewinds, so the restore reads only this case
        // from its start.
        holder->SetDataSize(0);
        holder->GetStream()->write(bytes);
        holder->GetStream()->seek(0);
        EXPECT_THROW(main->RestoreScheme(), EReadError) << bytes.toHex().toStdString();
        // The windows open before stay open.
        processEvents();
        EXPECT_EQ(childCaptions(), QStringList{"[Tab] Sales.Clients"});
    }
}

// FindDataSet matches the window caption without regard to case. After "->" the dataset name must
// match exactly ("Master" or "Results"). FindChildByCaption also ignores case but needs the whole
// caption.
TEST_F(SchemeTest, FindDataSetByWindowCaptionAndDatasetCaption)
{
    makeProject();
    TFormNVXChildDataSet* clients = open("[Tab] Sales.Clients");
    ASSERT_NE(clients, nullptr);
    int reopened = 0;
    // Counts reopen requests; over the five lookups after the first, the count rises by only one.
    LayerServices().ReopenQuery = [&](TDataSet*) {
        ++reopened;
        return true;
    };
    EXPECT_EQ(main->FindDataSet("[tab] sales.CLIENTS"), static_cast<TDataSet*>(clients->QueryMaster));
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(main->FindDataSet("[Tab] Sales.Clients->Master"), static_cast<TDataSet*>(clients->QueryMaster));
    EXPECT_EQ(main->FindDataSet("[Tab] Sales.Clients->Results"), static_cast<TDataSet*>(clients->MemoResults));
    EXPECT_EQ(main->FindDataSet("[Tab] Sales.Clients->master"), nullptr);
    EXPECT_EQ(main->FindDataSet("[Tab] Sales.Clients->"), nullptr);
    EXPECT_EQ(main->FindDataSet("[Tab] Sales.Orders, old"), nullptr);
    EXPECT_EQ(reopened, 2);
    // The hook is cleared here because it captures a local that ends with this test.
    LayerServices().ReopenQuery = nullptr;

    EXPECT_EQ(main->FindChildByCaption("[TAB] SALES.CLIENTS"), clients);
    EXPECT_EQ(main->FindChildByCaption("Clients"), nullptr);
}
