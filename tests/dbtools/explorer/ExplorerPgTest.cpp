// The explorer on PostgreSQL: keys read from the server's catalog and a
// text key holding a quote finding its detail rows.

#include "PgServer.h"
#include "ToolTestSupport.h"
#include "datasets/EnhQuery.h"
#include "dbtools/explorer/DBTreeView.h"
#include "dbtools/explorer/FDBAnalizer.h"
#include "dbtools/explorer/FNVXExplorer.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QComboBox>

TEST(PgExplorer, AnalysesTheCatalogAndFollowsAQuotedTextKey)
{
    // The server check comes first, ahead of the aliases, the UI override and any table setup.
    REQUIRE_PG_SERVER();
    ToolAliases aliases(true);
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    {
        // The setup connection lives only in this block, so it is destroyed before the explorer
        // opens its own connection to the same alias.
        TDatabase setup;
        setup.SetDatabaseName(QStringLiteral("DBT_PGEXPLORERSETUP"));
        setup.SetAliasName(QStringLiteral("DBT_PG"));
        // Tables are dropped first so each run starts from the same rows. "XpCust" and "CustId"
        // are quoted, so PostgreSQL keeps their mixed case. 'A''1' is the SQL spelling of A'1:
        // order A'1 has two lines and customer 2 (Bob), order B has one line and customer 1 (Ann),
        // and the line keyed 'A' is a near miss that must not count under A'1.
        ExecOn(setup, {QStringLiteral("DROP TABLE IF EXISTS xp_lines"), QStringLiteral("DROP TABLE IF EXISTS xp_orders"),
                       QStringLiteral("DROP TABLE IF EXISTS \"XpCust\""),
                       QStringLiteral("CREATE TABLE xp_orders (order_no varchar(10) PRIMARY KEY, \"CustId\" integer)"),
                       QStringLiteral("CREATE TABLE \"XpCust\" (\"CustId\" integer PRIMARY KEY, name varchar(10))"),
                       QStringLiteral("INSERT INTO \"XpCust\" VALUES (1, 'Ann'), (2, 'Bob')"),
                       QStringLiteral("CREATE TABLE xp_lines (order_no varchar(10), line_no integer, "
                                      "PRIMARY KEY (order_no, line_no))"),
                       QStringLiteral("INSERT INTO xp_orders VALUES ('A''1', 2), ('B', 1)"),
                       QStringLiteral("INSERT INTO xp_lines VALUES ('A''1', 1), ('A''1', 2), ('B', 1), ('A', 1)")});
    }
    TDBTreeView::ExecAnalizer = [](TFormDBAnalizer& form) {
        form.FormShow();
        form.CBDBAlias()->setCurrentIndex(form.CBDBAlias()->findText(QStringLiteral("DBT_PG")));
        form.CBDBAliasChange();
        form.BtnExploreClick();
        form.BtnOkClick();
        return form.result();
    };
    {
        TFormNVXExplorer explorer;
        // Explore runs the analyser through ExecAnalizer and fills the tree from the catalog it
        // read.
        explorer.BtnExploreClick();
        TDBTreeView* tree = explorer.DBTreeView();
        // In the node text, each leading tab is one level of depth, so four tabs put xp_lines at
        // level 4 (Tables, group, master, Details, detail). On failure the message lists every
        // node, joined by '|'.
        EXPECT_TRUE(tree->NodesList()->toQStringList().contains(QStringLiteral("\t\t\t\txp_lines")))
            << tree->NodesList()->toQStringList().join(QLatin1Char('|')).toStdString();
        // Each index entry reads "table=field;field", and the primary key fields appear in key
        // order.
        EXPECT_TRUE(tree->IndexesList()->toQStringList().contains(QStringLiteral("xp_lines=order_no;line_no")));
        ASSERT_TRUE(tree->ExpandTable(QStringLiteral("xp_orders")));
        TTreeNode* detail = nullptr;
        // forEach visits every node, so the !detail test keeps the first level-4 match.
        tree->Items()->forEach([&](TTreeNode* n) {
            if (!detail && n->Level() == 4 && n->Text() == QLatin1String("xp_lines"))
                detail = n;
        });
        ASSERT_NE(detail, nullptr);
        tree->SetSelected(detail);
        tree->Click();
        TEnhQuery* m = explorer.QueryMaster();
        // The detail is re-queried for the text key A'1. Its quote must survive into the query,
        // and its two rows must come back without the near-miss 'A' row.
        ASSERT_TRUE(m->Locate(QStringLiteral("order_no"), Variant(QStringLiteral("A'1")), 0));
        EXPECT_EQ(explorer.QueryDetail()->RecordCount(), 2);
        ASSERT_TRUE(m->Locate(QStringLiteral("order_no"), Variant(QStringLiteral("B")), 0));
        EXPECT_EQ(explorer.QueryDetail()->RecordCount(), 1);

        // A mixed-case table and key (created quoted) as a link.
        TTreeNode* link = nullptr;
        tree->Items()->forEach([&](TTreeNode* n) {
            // At level 4 the parent is the group node and the grandparent is the master, so this
            // picks XpCust as related to xp_orders.
            if (!link && n->Level() == 4 && n->Text() == QLatin1String("XpCust") && n->Parent()->Parent()->Text() == "xp_orders")
                link = n;
        });
        ASSERT_NE(link, nullptr);
        tree->SetSelected(link);
        tree->Click();
        ASSERT_TRUE(explorer.QueryLinked()->Active());
        EXPECT_EQ(explorer.QueryLinked()->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Ann"));
        // Stepping back to A'1, whose CustId is 2, re-queries the link, which now finds Bob.
        ASSERT_TRUE(m->Locate(QStringLiteral("order_no"), Variant(QStringLiteral("A'1")), 0));
        EXPECT_EQ(explorer.QueryLinked()->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Bob"));
    }
    // The modal run is restored so later tests do not inherit the scripted analyser.
    TDBTreeView::ExecAnalizer = [](TFormDBAnalizer& form) { return form.exec(); };
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // when at least one question was asked.
    EXPECT_TRUE(ui.questions().empty()) << ui.questions().front().text.toStdString();
}
