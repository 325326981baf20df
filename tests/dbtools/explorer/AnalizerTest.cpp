// The relation analyser dialog on real databases: keys read from the
// catalog, the tree and lists handed to the relation tree on OK (and not
// on Cancel), a connection that fails, tree editing and the tree file.

#include "ToolTestSupport.h"
#include "components/trees/MyTreeV.h"
#include "datasets/DBUtil.h"
#include "dbtools/explorer/DBTreeView.h"
#include "dbtools/explorer/FDBAnalizer.h"
#include "dbtools/explorer/TreeText.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Session.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Each tab becomes '>' so the levels can be seen in the expected strings; for example "\t\tT"
// becomes ">>T".
QString tabbed(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).replace(QLatin1Char('\t'), QLatin1Char('>'));
}

// Reads the texts of the table check list in display order.
QStringList checkListOf(const TFormDBAnalizer& form)
{
    QStringList names;
    for (int i = 0; i < form.CLBTables()->count(); ++i)
        names << form.CLBTables()->item(i)->text();
    return names;
}

// SetUp reaches the alias DBT_LITE to create four tables. ORDER_LINES has a composite key that
// begins with ORDERS' key, ORDERS refers to CUSTOMERS through CUST_ID, and LOOSE has no key. The
// scripted UI answers the dialog's questions and records them, and tree receives what the dialog
// hands over.
class AnalizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDatabase setup;
        setup.SetDatabaseName(QStringLiteral("DBT_ANALIZERSETUP"));
        setup.SetAliasName(QStringLiteral("DBT_LITE"));
        ExecOn(setup, {QStringLiteral("CREATE TABLE ORDERS (ORDER_NO INTEGER PRIMARY KEY, CUST_ID INTEGER)"),
                       QStringLiteral("CREATE TABLE ORDER_LINES (ORDER_NO INTEGER, LINE_NO INTEGER, QTY INTEGER, "
                                      "PRIMARY KEY (ORDER_NO, LINE_NO))"),
                       QStringLiteral("CREATE TABLE CUSTOMERS (CUST_ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"),
                       QStringLiteral("CREATE TABLE LOOSE (A INTEGER)")});
    }

    // Chooses the alias as the user would; every table comes checked.
    void choose(TFormDBAnalizer& form, const QString& alias)
    {
        // The form is shown first, and the alias change handler is then called explicitly after
        // the combo box is set.
        form.FormShow();
        form.CBDBAlias()->setCurrentIndex(form.CBDBAlias()->findText(alias));
        form.CBDBAliasChange();
    }

    ToolAliases aliases{false};
    ScriptedUiService ui;
    // Keeps ui in place as the UI service for the fixture's lifetime; it is declared after ui, so
    // it is destroyed before ui.
    TUiServiceOverride use{ui};
    TDBTreeView tree;
};

} // namespace

TEST_F(AnalizerTest, AnalysisOnOkFillsTheTreeFromTheCatalog)
{
    // The check list is alphabetical, so LOOSE is index 1 and ORDERS is index 3. The grid lists
    // all four tables, so a caption set in row 3, column 1 belongs to ORDERS.
    TFormDBAnalizer form(&tree, false);
    choose(form, QStringLiteral("DBT_LITE"));
    EXPECT_EQ(checkListOf(form).join(QLatin1Char(',')), QStringLiteral("CUSTOMERS,LOOSE,ORDER_LINES,ORDERS"));
    ASSERT_TRUE(form.SetTableChecked(QStringLiteral("LOOSE"), false));
    form.BtnExploreClick();
    EXPECT_TRUE(form.Analysed());
    EXPECT_EQ(form.ProgressBar()->value(), form.ProgressBar()->maximum());
    EXPECT_EQ(form.StringGrid()->rowCount(), 4);
    form.StringGrid()->setItem(3, 1, new QTableWidgetItem(QStringLiteral("Order headers")));
    form.BtnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // ORDERS is a primary with ORDER_LINES as its detail and CUSTOMERS as a link, ORDER_LINES is a
    // secondary linking back to ORDERS, and CUSTOMERS falls under Others. LOOSE appears nowhere
    // because it was unchecked.
    EXPECT_EQ(tabbed(tree.NodesList()->toQStringList()).toStdString(),
              "Tables\n>Primaries\n>>ORDERS\n>>>Details\n>>>>ORDER_LINES\n>>>Links\n>>>>CUSTOMERS\n"
              ">Secondaries\n>>ORDER_LINES\n>>>Links\n>>>>ORDERS\n>Others\n>>CUSTOMERS");
    // LOOSE still gets an entry with an empty key; a composite key is written with ';' between its
    // fields.
    EXPECT_EQ(tree.IndexesList()->toQStringList().join(QLatin1Char('|')).toStdString(),
              "CUSTOMERS=CUST_ID|LOOSE=|ORDER_LINES=ORDER_NO;LINE_NO|ORDERS=ORDER_NO");
    EXPECT_EQ(tree.TableList()->Count(), 4) << "unchecked tables stay listed";
    EXPECT_EQ(tree.Alias(), QStringLiteral("DBT_LITE"));
    EXPECT_EQ(tree.Indexes().TableCount(), 4);
    EXPECT_TRUE(tree.Indexes().TableIndexes(1)->IsUndefined()) << "LOOSE was unchecked";
    EXPECT_EQ(tree.TableCaption(QStringLiteral("ORDERS")), QStringLiteral("Order headers"));
    // A table whose caption was not edited keeps its own name as its caption.
    EXPECT_EQ(tree.TableCaption(QStringLiteral("CUSTOMERS")), QStringLiteral("CUSTOMERS"));
}

TEST_F(AnalizerTest, CancelLeavesTheTreeAsItWas)
{
    tree.SetNodesList({QStringLiteral("Tables")});
    tree.SetAlias(QStringLiteral("SOMEWHERE"));
    // The tree already holds a node list and an alias, so Cancel can be checked against them after
    // an analysis has run.
    TFormDBAnalizer form(&tree, true);
    choose(form, QStringLiteral("DBT_LITE"));
    form.BtnExploreClick();
    form.BtnCancelClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(tree.NodesList()->toQStringList(), QStringList{QStringLiteral("Tables")});
    EXPECT_EQ(tree.Alias(), QStringLiteral("SOMEWHERE"));
    EXPECT_EQ(tree.IndexesList()->Count(), 0);
}

TEST_F(AnalizerTest, ADatabaseThatCannotBeReachedIsReported)
{
    // The alias points at a file that does not exist, so choosing it leaves the check list empty.
    Session().AddAlias(QStringLiteral("DBT_GONE"), QStringLiteral("SQLITE"),
                       {QStringLiteral("DATABASE NAME=") + aliases.dir.filePath(QStringLiteral("missing.sqlite"))});
    TFormDBAnalizer form(&tree, false);
    choose(form, QStringLiteral("DBT_GONE"));
    // Exactly one question, naming the alias, is raised while choosing, and a second one is raised
    // when there is nothing to analyse.
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("DBT_GONE cannot be reached")))
        << ui.questions()[0].text.toStdString();
    EXPECT_EQ(form.CLBTables()->count(), 0);

    form.BtnExploreClick();
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_TRUE(ui.questions()[1].text.contains(QStringLiteral("no tables to analyse")));
    EXPECT_FALSE(form.Analysed());
}

TEST_F(AnalizerTest, FolderTablesAreListedWithoutExtensions)
{
    QTemporaryDir folder;
    {
        TDatabase make;
        make.SetDatabaseName(QStringLiteral("DBT_FOLDERMAKE"));
        ASSERT_TRUE(ConnectToPath(&make, folder.path()));
        const auto column = [](const char* name) { return DbColumn{QString::fromLatin1(name), ftInteger}; };
        DbTableDefinition orders{QStringLiteral("ORDERS"), QStringLiteral("PARADOX"), {column("ORDER_NO"), column("CUST")},
                                 {DbIndex{QString(), QStringLiteral("ORDER_NO"), QString(), ixPrimary | ixUnique}}};
        DbTableDefinition lines{QStringLiteral("LINES"), QStringLiteral("PARADOX"),
                                {column("ORDER_NO"), column("LINE_NO")},
                                {DbIndex{QString(), QStringLiteral("ORDER_NO;LINE_NO"), QString(), ixPrimary | ixUnique}}};
        make.connection().createTable(orders);
        make.connection().createTable(lines);
    }
    TFormDBAnalizer form(&tree, true);
    form.FormShow();
    // The folder answer is queued before the browse click that asks for it; the radio handler is
    // called after the button is checked.
    ui.answerFolder(folder.path());
    form.RBDBPathSrc()->setChecked(true);
    form.RBDBAliasSrcClick();
    form.BtnBrwDBSrcClick();
    EXPECT_EQ(checkListOf(form).join(QLatin1Char(',')), QStringLiteral("LINES,ORDERS"));
    form.BtnExploreClick();
    form.BtnOkClick();
    EXPECT_EQ(tabbed(tree.NodesList()->toQStringList()).toStdString(),
              "Tables\n>Primaries\n>>ORDERS\n>>>Details\n>>>>LINES\n>Secondaries\n>>LINES\n>>>Links\n>>>>ORDERS");
    // For a folder source, the tree's alias is the folder path itself.
    EXPECT_EQ(tree.Alias(), folder.path());
}

TEST_F(AnalizerTest, NewNodesByLevelAndDeleteAsksFirst)
{
    // The kind of node that NewNodeClick adds depends on what is selected. On Details it adds a
    // detail, on a grouping level it adds a table with its Details and Links, on the root it adds
    // a folder, and on Links it adds a link. On a table, such as T at index 2, the tree stays
    // unchanged.
    tree.SetNodesList({QStringLiteral("Tables"), QStringLiteral("\tOthers"), QStringLiteral("\t\tT"),
                       QStringLiteral("\t\t\tDetails"), QStringLiteral("\t\t\tLinks")});
    TFormDBAnalizer form(&tree, false);
    form.FormShow();
    TMyTreeView* view = form.TreeView();
    // Indexes count nodes in tree order, and each step uses the tree as left by the step before
    // it.
    auto nodeAt = [&](int index) { return view->Items()->Item(index); };
    const struct {
        int selected; // tree order index of the node the popup is used on
        const char* tree;
    } steps[] = {
        {1, "Tables\n>Others\n>>T\n>>>Details\n>>>>*NewDetail\n>>>Links\n>>*NewTable\n>>>Details\n>>>Links"},
        {0, "Tables\n>Others\n>>T\n>>>Details\n>>>>*NewDetail\n>>>Links\n>>*NewTable\n>>>Details\n>>>Links\n>*NewFolder"},
        {5, "Tables\n>Others\n>>T\n>>>Details\n>>>>*NewDetail\n>>>Links\n>>>>*NewLink\n>>*NewTable\n>>>Details\n>>>Links\n>*NewFolder"},
        {2, "Tables\n>Others\n>>T\n>>>Details\n>>>>*NewDetail\n>>>Links\n>>>>*NewLink\n>>*NewTable\n>>>Details\n>>>Links\n>*NewFolder"},
    };
    // First a detail under "Details" (index 3), then the steps above.
    view->SetSelected(nodeAt(3));
    form.NewNodeClick();
    for (const auto& s : steps) {
        view->SetSelected(nodeAt(s.selected));
        form.NewNodeClick();
        EXPECT_EQ(tabbed(TreeText(*view->Items())).toStdString(), s.tree) << "on node " << s.selected;
    }
    // Index 4 is the new detail and index 6 is the new link, and each kind of node has its own
    // image.
    EXPECT_EQ(nodeAt(4)->ImageIndex(), 2);
    EXPECT_EQ(nodeAt(6)->ImageIndex(), 3);

    const int before = view->Items()->Count();
    view->SetSelected(nodeAt(2));
    // The expected text checks that the confirmation names the node and the subtree under it. With
    // No, nothing is removed.
    ui.answerConfirm(TConfirmResult::No, "\"T\" and everything under it");
    form.DeleteNodeClick();
    EXPECT_EQ(view->Items()->Count(), before);
    ui.answerConfirm(TConfirmResult::Yes);
    form.DeleteNodeClick();
    // T is removed together with Details, NewDetail, Links and NewLink, which makes five nodes.
    EXPECT_EQ(view->Items()->Count(), before - 5);
    view->SetSelected(nodeAt(0));
    form.DeleteNodeClick(); // the root stays, without a question
    EXPECT_EQ(ui.pendingAnswers(), 0);
    // Only the two confirmations were asked, and every scripted answer was used.
    EXPECT_EQ(ui.questions().size(), 2u);
    EXPECT_GT(view->Items()->Count(), 0);
}

TEST_F(AnalizerTest, SaveTreeWritesOneTabPerLevel)
{
    tree.SetNodesList({QStringLiteral("Tables"), QStringLiteral("\tOthers"), QStringLiteral("\t\tCafé")});
    TFormDBAnalizer form(&tree, false);
    form.FormShow();
    const QString file = aliases.dir.filePath(QStringLiteral("tree.dat"));
    // The save path is queued before the click that asks for it.
    ui.answerSave(file);
    form.BtnSaveTreeClick();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds one tab per level and CRLF after each line, and is read as UTF-8 so "Café"
    // must round-trip.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("Tables\r\n\tOthers\r\n\t\tCafé\r\n"));
    EXPECT_EQ(ui.questions().back().fileOptions.filter,
              QStringLiteral("Tree Data File (*.dat)|*.DAT|All Files (*.*)|*.*"));
}

TEST_F(AnalizerTest, OkWhileALabelIsEditedOnlyEndsTheEdit)
{
    tree.SetNodesList({QStringLiteral("Tables"), QStringLiteral("\tOthers")});
    TFormDBAnalizer form(&tree, false);
    // The dialog is shown and switched to the tree page so the label editor is a real child
    // widget.
    form.show();
    form.PageControl()->setCurrentWidget(form.TreeView()->parentWidget());
    TMyTreeView* view = form.TreeView();
    view->SetSelected(view->Items()->Item(1));
    form.NewNodeClick();
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the new node's label is open for editing";
    editor->setText(QStringLiteral("ORDERS"));
    // The first OK only ends the edit and keeps the dialog open; the second one accepts. The new
    // table is saved with its Details and Links children.
    form.BtnOkClick();
    EXPECT_TRUE(form.isVisible()) << "the dialog stays open";
    EXPECT_EQ(view->Items()->Item(2)->Text(), QStringLiteral("ORDERS"));
    form.BtnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(tabbed(tree.NodesList()->toQStringList()).toStdString(), "Tables\n>Others\n>>ORDERS\n>>>Details\n>>>Links");
}
