// The database explorer: the relation tree driving the master, detail and
// link queries. Related rows are chosen by the key's own type (quotes in
// text, empty text, NULL, numbers, dates), each master step re-queries the
// related tables once, and ">> Master" reopens a detail as the master on
// the row that was current.

#include "ToolTestSupport.h"
#include "datasets/EDGRecEd.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/DBGrids.h"
#include "datasets/EnhQuery.h"
#include "dbtools/explorer/DBTreeView.h"
#include "dbtools/explorer/FDBAnalizer.h"
#include "dbtools/explorer/FNVXExplorer.h"
#include "core/childwin/LayerServices.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Runs the analyser as a user would: the alias chosen, every table checked.
class AnalyseAlias {
public:
    // The analyser is scripted when this object is built. As a fixture member declared before the
    // explorer, it is in place before SetUp calls BtnExploreClick.
    explicit AnalyseAlias(const QString& alias)
    {
        // alias is captured by value because the hook outlives the constructor's argument.
        TDBTreeView::ExecAnalizer = [alias](TFormDBAnalizer& form) {
            form.FormShow();
            form.CBDBAlias()->setCurrentIndex(form.CBDBAlias()->findText(alias));
            form.CBDBAliasChange();
            form.BtnExploreClick();
            form.BtnOkClick();
            return form.result();
        };
    }
    // Members are destroyed in reverse order, so the explorer is gone before the modal analyser
    // run is put back for other tests.
    ~AnalyseAlias() { TDBTreeView::ExecAnalizer = [](TFormDBAnalizer& form) { return form.exec(); }; }
};

// The first node at `level` with that text, under a node with text `under`
// (its parent) that is itself under `top` (its grandparent), when given.
TTreeNode* findNode(TDBTreeView* tree, int level, const QString& text, const QString& under = QString(),
                    const QString& top = QString())
{
    // forEach visits every node and cannot stop early, so found is checked first and later matches
    // are ignored.
    TTreeNode* found = nullptr;
    tree->Items()->forEach([&](TTreeNode* node) {
        if (found || node->Level() != level || node->Text() != text)
            return;
        // An empty under or top places no condition on the parent or grandparent.
        if (!under.isEmpty() && node->Parent()->Text() != under)
            return;
        if (!top.isEmpty() && node->Parent()->Parent()->Text() != top)
            return;
        found = node;
    });
    return found;
}

// The values of a column over all rows of an open dataset, "NULL" for null.
QString columnOf(TDataSet* data, const QString& field)
{
    QStringList values;
    // A closed dataset gives a marker, which differs both from "" (open with no rows) and from any
    // bracketed value.
    if (!data->Active())
        return QStringLiteral("<closed>");
    // This walks the dataset's own cursor and leaves it at Eof. Callers pass the detail or link
    // query, not the master they are stepping through.
    for (data->First(); !data->Eof(); data->Next()) {
        TField* f = data->FieldByName(field);
        // The brackets tell empty text ("[]") apart from NULL ("NULL"). For example, rows 'X',
        // NULL and '' give "[X] NULL []".
        values << (f->IsNull() ? QStringLiteral("NULL") : QLatin1Char('[') + f->AsString() + QLatin1Char(']'));
    }
    return values.join(QLatin1Char(' '));
}

class ExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDatabase setup;
        setup.SetDatabaseName(QStringLiteral("DBT_EXPLORERSETUP"));
        setup.SetAliasName(QStringLiteral("DBT_LITE"));
        // The data holds near misses that a key match must reject. 'O''Brien ' has a trailing
        // space, the integer keys 1 and 10 share a leading digit, and the two dates swap month and
        // day. NULL and '' are also master keys, and order 3 has a NULL CUST_ID.
        ExecOn(setup,
               {QStringLiteral("CREATE TABLE MT (K VARCHAR(20) PRIMARY KEY, NAME VARCHAR(20))"),
                QStringLiteral("CREATE TABLE DT (K VARCHAR(20), N INTEGER, PRIMARY KEY (K, N))"),
                QStringLiteral("INSERT INTO MT VALUES ('O''Brien', 'quote'), ('', 'empty'), (NULL, 'null'), ('X', 'x')"),
                QStringLiteral("INSERT INTO DT VALUES ('O''Brien', 1), ('O''Brien', 2), ('', 7), (NULL, 1), (NULL, 2), "
                               "('X', 1), ('O''Brien ', 9)"),
                QStringLiteral("CREATE TABLE MI (K INTEGER PRIMARY KEY)"),
                QStringLiteral("CREATE TABLE DI (K INTEGER, N INTEGER, PRIMARY KEY (K, N))"),
                QStringLiteral("INSERT INTO MI VALUES (1), (10)"),
                QStringLiteral("INSERT INTO DI VALUES (1, 1), (10, 1), (10, 2)"),
                QStringLiteral("CREATE TABLE MD (K DATE PRIMARY KEY)"),
                QStringLiteral("CREATE TABLE DD (K DATE, N INTEGER, PRIMARY KEY (K, N))"),
                QStringLiteral("INSERT INTO MD VALUES ('2024-03-05'), ('2024-05-03')"),
                QStringLiteral("INSERT INTO DD VALUES ('2024-03-05', 1), ('2024-05-03', 1), ('2024-05-03', 2)"),
                QStringLiteral("CREATE TABLE ORDERS (ORDER_NO INTEGER PRIMARY KEY, CUST_ID INTEGER)"),
                QStringLiteral("CREATE TABLE ORDER_LINES (ORDER_NO INTEGER, LINE_NO INTEGER, PRIMARY KEY (ORDER_NO, LINE_NO))"),
                QStringLiteral("CREATE TABLE CUSTOMERS (CUST_ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"),
                QStringLiteral("INSERT INTO ORDERS VALUES (1, 100), (2, 200), (3, NULL)"),
                QStringLiteral("INSERT INTO ORDER_LINES VALUES (1, 1), (2, 1), (2, 2), (2, 3)"),
                QStringLiteral("INSERT INTO CUSTOMERS VALUES (100, 'Ann'), (200, 'Bob')")});
        explorer.BtnExploreClick();
        tree = explorer.DBTreeView();
    }

    // Shows `master` and selects its detail or link `related` as a click would.
    void show(const QString& master, const QString& group = QString(), const QString& related = QString())
    {
        // With no related name given, the master is only expanded and shown.
        ASSERT_TRUE(tree->ExpandTable(master)) << master.toStdString();
        if (related.isEmpty())
            return;
        // Level 4 holds related tables, with the group as parent and the master as grandparent.
        TTreeNode* node = findNode(tree, 4, related, group, master);
        ASSERT_NE(node, nullptr) << related.toStdString();
        tree->SetSelected(node);
        // Selecting and then clicking the node is what makes it the shown detail or link.
        tree->Click();
    }

    ToolAliases aliases{false};
    ScriptedUiService ui;
    TUiServiceOverride use{ui};
    AnalyseAlias analyse{QStringLiteral("DBT_LITE")};
    // The explorer is declared after the UI override and the analyser hook, so both are in place
    // while it is built, and it is destroyed before either.
    TFormNVXExplorer explorer;
    TDBTreeView* tree = nullptr;
};

} // namespace

TEST_F(ExplorerTest, DetailRowsFollowTheMasterKeyByItsType)
{
    // Per master row: its key as shown and how many detail rows it has;
    // every detail row must carry the master's key.
    const struct {
        const char* master;
        const char* detail;
        const char* counts;
    } cases[] = {
        {"MT", "DT", "NULL:2 [O'Brien]:2 [X]:1 []:1"},
        {"MI", "DI", "[10]:2 [1]:1"},
        {"MD", "DD", "1 2"},
    };
    // Every case runs on the same explorer, showing each new master over the previous one.
    for (const auto& c : cases) {
        const QString master = QString::fromLatin1(c.master);
        show(master, QStringLiteral("Details"), QString::fromLatin1(c.detail));
        EXPECT_EQ(tree->ShownMaster(), master);
        EXPECT_EQ(tree->ShownDetail(), QString::fromLatin1(c.detail));
        TEnhQuery* m = explorer.QueryMaster();
        QStringList counts;
        // Each master step re-queries the detail, so inside this loop the detail holds only the
        // current master row's rows.
        for (m->First(); !m->Eof(); m->Next()) {
            TField* k = m->FieldByName(QStringLiteral("K"));
            const QString key = k->IsNull() ? QStringLiteral("NULL") : QLatin1Char('[') + k->AsString() + QLatin1Char(']');
            const QStringList detailKeys = columnOf(explorer.QueryDetail(), QStringLiteral("K")).split(QLatin1Char(' '));
            for (const QString& d : detailKeys)
                EXPECT_EQ(d.toStdString(), key.toStdString()) << c.detail << " row under " << c.master;
            // For MD the key text is left out of the expected string, so the expectation does not
            // depend on how a date is written. The per-row key check above still covers MD.
            counts << (master == QLatin1String("MD") ? QString() : key + QLatin1Char(':'))
                          + QString::number(detailKeys.size());
        }
        // Sorting removes any dependence on master row order. As strings "NULL" sorts before "[",
        // and "[10]:2" before "[1]:1", because '0' is below ']'.
        counts.sort();
        EXPECT_EQ(counts.join(QLatin1Char(' ')).toStdString(), c.counts) << c.master;
    }
    EXPECT_TRUE(ui.questions().empty());
}

TEST_F(ExplorerTest, GridsShowTheColumnsOfEachShownTable)
{
    // Each table shown replaces the grid's columns with its own fields,
    // and the record form of a grid row lists them too.
    show(QStringLiteral("ORDERS"), QStringLiteral("Details"), QStringLiteral("ORDER_LINES"));
    auto columns = [](TEnhDBGrid* grid) {
        QStringList names;
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            names << (*grid->Columns())[i]->FieldName();
        return names.join(QLatin1Char(',')).toStdString();
    };
    EXPECT_EQ(columns(explorer.DBGridMaster()), "ORDER_NO,CUST_ID");
    EXPECT_EQ(columns(explorer.DBGridDetail()), "ORDER_NO,LINE_NO");
    show(QStringLiteral("MT"), QStringLiteral("Details"), QStringLiteral("DT"));
    EXPECT_EQ(columns(explorer.DBGridMaster()), "K,NAME");
    EXPECT_EQ(columns(explorer.DBGridDetail()), "K,N");

    size_t shownFields = 0;
    // The hook is kept and restored so other tests still get the real record form. The replacement
    // calls FormShow, counts the editors and returns 0 without showing anything.
    const auto keep = TEnhDBGrid::ExecRecordForm;
    TEnhDBGrid::ExecRecordForm = [&](TFormEditRecord& form) {
        form.FormShow();
        shownFields = form.Editors().size();
        return 0;
    };
    // The master grid is on an MT row, so the record form has one editor per field, K and NAME.
    explorer.DBGridMaster()->ShowRecord();
    TEnhDBGrid::ExecRecordForm = keep;
    EXPECT_EQ(shownFields, 2u);
}

TEST_F(ExplorerTest, LinkShowsTheRowTheMasterPointsAt)
{
    show(QStringLiteral("ORDERS"), QStringLiteral("Links"), QStringLiteral("CUSTOMERS"));
    TEnhQuery* m = explorer.QueryMaster();
    QStringList names;
    // Each step of the master re-queries the link, so each order gives its customer's names. Order
    // 3's NULL CUST_ID opens no rows, which gives the empty last entry.
    for (m->First(); !m->Eof(); m->Next())
        names << columnOf(explorer.QueryLinked(), QStringLiteral("NAME"));
    EXPECT_EQ(names.join(QLatin1Char('|')).toStdString(), "[Ann]|[Bob]|") << "a null reference links to nothing";
    EXPECT_EQ(explorer.LabelLinked()->text(), QStringLiteral("Link: CUSTOMERS"));
    EXPECT_EQ(explorer.LabelMaster()->text(), QStringLiteral("Table: ORDERS"));
}

TEST_F(ExplorerTest, EachMasterStepRequeriesDetailAndLinkOnce)
{
    show(QStringLiteral("ORDERS"), QStringLiteral("Details"), QStringLiteral("ORDER_LINES"));
    show(QStringLiteral("ORDERS"), QStringLiteral("Links"), QStringLiteral("CUSTOMERS"));
    // The counters are installed after both shows, so opens made while showing are not counted.
    int detailOpens = 0, linkOpens = 0;
    explorer.QueryDetail()->AfterOpen = [&](TDataSet*) { ++detailOpens; };
    explorer.QueryLinked()->AfterOpen = [&](TDataSet*) { ++linkOpens; };
    TEnhQuery* m = explorer.QueryMaster();
    m->First();
    // Resetting after First means only the opens caused by each Next are counted.
    detailOpens = linkOpens = 0;
    m->Next();
    EXPECT_EQ(detailOpens, 1);
    EXPECT_EQ(linkOpens, 1);
    // Order 2 has line numbers 1, 2 and 3.
    EXPECT_EQ(explorer.QueryDetail()->RecordCount(), 3);
    // Order 3 has no lines, yet its detail and link are still opened once each.
    m->Next();
    EXPECT_EQ(detailOpens, 2);
    EXPECT_EQ(linkOpens, 2);
}

TEST_F(ExplorerTest, GoToMasterOpensTheDetailOnItsCurrentRow)
{
    show(QStringLiteral("ORDERS"), QStringLiteral("Details"), QStringLiteral("ORDER_LINES"));
    TEnhQuery* m = explorer.QueryMaster();
    ASSERT_TRUE(m->Locate(QStringLiteral("ORDER_NO"), Variant(2), 0));
    TEnhQuery* d = explorer.QueryDetail();
    d->First();
    d->Next();
    d->Next();
    // The third detail row of order 2 is expected to be LINE_NO 3. The assert makes sure the
    // cursor is on that row before the detail becomes the master.
    ASSERT_EQ(d->FieldByName(QStringLiteral("LINE_NO"))->AsInteger(), 3);
    explorer.BtnDetailGoMasterClick();
    EXPECT_EQ(tree->ShownMaster(), QStringLiteral("ORDER_LINES"));
    EXPECT_EQ(tree->ShownDetail(), QString());
    // The new master is placed on the row whose full key (ORDER_NO 2, LINE_NO 3) matches the
    // detail row that was current.
    EXPECT_EQ(m->FieldByName(QStringLiteral("ORDER_NO"))->AsInteger(), 2);
    EXPECT_EQ(m->FieldByName(QStringLiteral("LINE_NO"))->AsInteger(), 3);
    EXPECT_EQ(explorer.LabelMaster()->text(), QStringLiteral("Table: ORDER_LINES"));
    // Level 2 finds the first ORDERS table node, which is the one under its group.
    EXPECT_FALSE(findNode(tree, 2, QStringLiteral("ORDERS"))->isExpanded()) << "the previous master collapses";
}

TEST_F(ExplorerTest, AKeyThatCannotBeReadStopsTheLinkWithAMessage)
{
    QStringList keys = tree->IndexesList()->toQStringList();
    // REGION is added to CUSTOMERS' key, and ORDERS has no such field.
    keys.replaceInStrings(QStringLiteral("CUSTOMERS=CUST_ID"), QStringLiteral("CUSTOMERS=CUST_ID;REGION"));
    tree->SetIndexesList(keys);
    show(QStringLiteral("ORDERS"), QStringLiteral("Links"), QStringLiteral("CUSTOMERS"));
    // Exactly one message is asked, and it names the missing field in quotes.
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("\"REGION\""))) << ui.questions()[0].text.toStdString();
    EXPECT_FALSE(explorer.QueryLinked()->Active()) << "no rows that do not belong to the master row";
    EXPECT_EQ(tree->ShownLink(), QString());
    explorer.QueryMaster()->Next();
    // Scrolling the master does not ask the same question again.
    EXPECT_EQ(ui.questions().size(), 1u) << "the stopped link is not asked again on scrolling";
}

TEST_F(ExplorerTest, OthersTableClickShowsItAloneAndRegistersAsTool)
{
    // This node sits at level 2 and is matched by its parent group only. It is looked up before
    // ORDERS is shown.
    TTreeNode* others = findNode(tree, 2, QStringLiteral("CUSTOMERS"), QStringLiteral("Others"));
    ASSERT_NE(others, nullptr);
    show(QStringLiteral("ORDERS"), QStringLiteral("Details"), QStringLiteral("ORDER_LINES"));
    // Clicking a table under Others after a detail was shown makes that table the master, with the
    // detail closed and cleared.
    tree->SetSelected(others);
    tree->Click();
    EXPECT_EQ(tree->ShownMaster(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(tree->ShownDetail(), QString());
    EXPECT_FALSE(explorer.QueryDetail()->Active());
    EXPECT_EQ(explorer.QueryMaster()->RecordCount(), 2);
    EXPECT_EQ(explorer.LabelDetail()->text(), QStringLiteral("Details: "));

    TLayerServices services;
    // The explorer dialog is registered under its class name.
    RegisterExplorerTools(services);
    EXPECT_TRUE(services.ToolDialogs.contains(QStringLiteral("TFormNVXExplorer")));
}

TEST(DBTreeView, CaptionsComeFromDescriptions)
{
    TDBTreeView tree;
    // Entries read "name=caption". In the checks below, lookup ignores the case of the name, an
    // empty caption falls back to the table name, and only the first '=' splits, so "a=b" stays
    // whole. A table with no entry is captioned with its own name.
    tree.SetTabDescList({QStringLiteral("orders=Order headers"), QStringLiteral("LINES="),
                         QStringLiteral("NOTE=a=b")});
    const std::pair<const char*, const char*> cases[] = {
        {"ORDERS", "Order headers"}, {"LINES", "LINES"}, {"NOTE", "a=b"}, {"OTHER", "OTHER"}};
    for (const auto& [name, caption] : cases)
        EXPECT_EQ(tree.TableCaption(QString::fromLatin1(name)).toStdString(), caption) << name;
    // Each field is trimmed, and an empty field between semicolons is kept as "".
    EXPECT_EQ(TDBTreeView::SplitFieldList(QStringLiteral(" A ; ;B")), (QStringList{"A", "", "B"}));
}

TEST(DBTreeView, DrawsItsOwnPlusMinusBoxAndTogglesOnIt)
{
    TDBTreeView tree;
    tree.resize(200, 120);
    // The root has a child, so it gets a plus/minus box.
    tree.SetNodesList({QStringLiteral("Tables"), QStringLiteral("\tOthers"), QStringLiteral("\t\tT")});
    // The tree is resized, loaded and shown so that the viewport grab has drawn pixels.
    tree.LoadTree();
    tree.show();
    TTreeNode* root = tree.Items()->GetFirstNode();
    const QRect box = tree.ButtonRect(tree.visualItemRect(root), 0);
    // The viewport is grabbed on every call, so each check sees what is drawn at that moment. A
    // pixel with gray below 128 counts as dark.
    auto dark = [&](int x, int y) {
        const QImage image = tree.viewport()->grab().toImage();
        return qGray(image.pixel(x, y)) < 128;
    };
    // Offset (4,2) lies on the plus's vertical bar and (2,4) on its horizontal bar, while (2,2)
    // must stay light.
    EXPECT_TRUE(dark(box.left() + 4, box.top() + 2)) << "collapsed: a plus";
    EXPECT_TRUE(dark(box.left() + 2, box.top() + 4));
    EXPECT_FALSE(dark(box.left() + 2, box.top() + 2)) << "the box is open inside";

    // The press goes to the box centre. sendEvent delivers it at once, so the state can be checked
    // on the next line.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(box.center()), tree.viewport()->mapToGlobal(QPointF(box.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &press);
    EXPECT_TRUE(root->isExpanded());
    // Once expanded, the vertical bar is gone and the horizontal bar remains, which is a minus.
    EXPECT_FALSE(dark(box.left() + 4, box.top() + 2)) << "expanded: a minus";
    EXPECT_TRUE(dark(box.left() + 2, box.top() + 4));
}
