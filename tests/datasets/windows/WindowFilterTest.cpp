// The filter tree of table and query windows on SQLite: personal filters
// joined by AND or OR (the WHERE a table window builds, the client filter
// a query window sets), external filters following a master record (NULL,
// a missing field, quotes, dates), the recursion guard, failures reported
// with the leaf unchecked, and editing a filter under a new name.
#include "FakeMainServices.h"
#include "WindowTestSupport.h"

#include "components/trees/ChkTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/Stringhl.h"
#include "datasets/EnhQuery.h"
#include "datasets/FFilter.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Menus.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// These helpers sit on top of DataSetWindowTest for the filter tree of a dataset window. The tests
// read the results through the window's query and the tree's check states.
class WindowFilterTest : public DataSetWindowTest {
protected:
    // Two personal filters A (two conditions) and B (one), both checked.
    void addAandB(TFormNVXChildDataSet& w)
    {
        check(w, addPersonal(w, QStringLiteral("A"), {QStringLiteral("CITY = 'Rome'"), QStringLiteral("ID > 1")}));
        check(w, addPersonal(w, QStringLiteral("B"), {QStringLiteral("NAME = 'Eve'")}));
    }
    // The SQL lines are joined with blanks and whitespace runs are collapsed, so tests can look
    // for WHERE or " OR " wherever the builder breaks its lines.
    static QString sqlText(TFormNVXChildDataSet& w)
    {
        return w.QueryMaster()->SQL()->toQStringList().join(QLatin1Char(' ')).simplified();
    }
    // This returns the leaf at index in the external-filter group, or nullptr when the group has
    // fewer leaves. That lets a test assert that a master's leaf has gone.
    static TTreeNode* externLeaf(TFormNVXChildDataSet& w, int index = 0)
    {
        TTreeNode* group = w.GroupNode(TFormNVXChildDataSet::fgExtern);
        return index < group->Count() ? group->Item(index) : nullptr;
    }
    // The tree's own check state, compared against csChecked or csUnchecked.
    static int state(TFormNVXChildDataSet& w, TTreeNode* node) { return w.TreeViewFilters()->GetNodeCheckState(node); }
};

// Checked personal filters become the table window's WHERE: their conditions go into ZWhere, and
// the SQL is rebuilt and reopened.
TEST_F(WindowFilterTest, TableWindowJoinsPersonalFiltersInItsWhere)
{
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    // If this condition were kept alongside the filters, no row could match. The expected ZWhere
    // below shows that it is replaced.
    w->QueryMaster()->ZWhere()->Add(QStringLiteral("ID < 0")); // stored conditions give way
    addAandB(*w);

    // Joined with AND, the three conditions are one flat list. No record is both in Rome with ID
    // above 1 and has B's name, so nothing is shown.
    w->ApplyCheckedFilters();
    EXPECT_EQ(w->QueryMaster()->ZWhere()->toQStringList(), (QStringList{"CITY = 'Rome'", "ID > 1", "NAME = 'Eve'"}));
    EXPECT_TRUE(sqlText(*w).contains(QStringLiteral("WHERE"))) << sqlText(*w).toStdString();
    EXPECT_FALSE(sqlText(*w).contains(QStringLiteral(" OR "))) << sqlText(*w).toStdString();
    EXPECT_EQ(names(*w), QStringList{});

    // Joining with OR inserts an "[OR]" marker between filter A's conditions and B's. The SQL
    // builder turns it into OR, and the rows become the union of both filters.
    w->PopTreeJoinWithORClick(nullptr);
    EXPECT_EQ(w->QueryMaster()->ZWhere()->toQStringList(),
              (QStringList{"CITY = 'Rome'", "ID > 1", "[OR]", "NAME = 'Eve'"}));
    EXPECT_TRUE(sqlText(*w).contains(QStringLiteral(" OR "))) << sqlText(*w).toStdString();
    EXPECT_EQ(names(*w), (QStringList{"Bob", "Eve"}));
}

// A query window keeps its SQL and narrows its rows with the dataset's client filter. Each
// filter's conditions are ANDed inside parentheses, and the filters are joined by AND or OR as
// BuildClientFilter does.
TEST_F(WindowFilterTest, QueryWindowJoinsPersonalFiltersInItsClientFilter)
{
    auto w = makeWindow<TFormNVXChildQuery>(QStringLiteral("[Qry] WINTEST.Customers"));
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(false));
    const QString sql = sqlText(*w);
    addAandB(*w);

    w->ApplyCheckedFilters();
    EXPECT_EQ(w->QueryMaster()->Filter(), QStringLiteral("(CITY = 'Rome' AND ID > 1) AND (NAME = 'Eve')"));
    EXPECT_TRUE(w->QueryMaster()->Filtered());
    EXPECT_EQ(names(*w), QStringList{});

    w->PopTreeJoinWithORClick(nullptr);
    EXPECT_EQ(w->QueryMaster()->Filter(), QStringLiteral("(CITY = 'Rome' AND ID > 1) OR (NAME = 'Eve')"));
    EXPECT_EQ(names(*w), (QStringList{"Bob", "Eve"}));
    EXPECT_EQ(sqlText(*w), sql); // the query's own SQL is not rebuilt
    // The copied SQL text ends with a blank line, a fixed heading and the client filter in force,
    // so a copy shows what the grid really shows.
    EXPECT_TRUE(w->CopySQLText().endsWith(QStringLiteral("\n\nFilter applicated:\n  ") + w->QueryMaster()->Filter()));

    // "All the Records" shows every record, unfiltered.
    w->TreeViewFilters()->SetSelected(w->GroupNode(TFormNVXChildDataSet::fgAllRecords));
    // Applying the all-records group clears the client filter, and all five CUST rows come back.
    w->ApplySelectedFilter();
    EXPECT_FALSE(w->QueryMaster()->Filtered());
    EXPECT_EQ(names(*w).size(), 5);
}

// A key press on the tree applies the selected node, just as ApplySelectedFilter does. Return and
// keypad Enter carry a carriage return and Space carries a blank, as a real keyboard would send
// them.
TEST_F(WindowFilterTest, EnterAndSpaceApplyTheSelectedFilterAsADoubleClickDoes)
{
    auto w = makeWindow<TFormNVXChildQuery>(QStringLiteral("[Qry] WINTEST.Customers"));
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(false));
    addAandB(*w);
    TCheckTreeView* tree = w->TreeViewFilters();
    TTreeNode* b = tree->FindNodeByText(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        tree->SetSelected(b);
        QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier,
                        key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"));
        QCoreApplication::sendEvent(tree, &press);
        // Only B's filter is in force, although A is checked too. Applying a selected node uses
        // that node alone, not the checked set.
        EXPECT_EQ(w->QueryMaster()->Filter(), QStringLiteral("(NAME = 'Eve')"));
        EXPECT_EQ(names(*w), QStringList{"Eve"});
        // The same key on the all-records group lifts the filter, so each key is tested in both
        // directions within one pass.
        tree->SetSelected(w->GroupNode(TFormNVXChildDataSet::fgAllRecords));
        QCoreApplication::sendEvent(tree, &press);
        EXPECT_FALSE(w->QueryMaster()->Filtered());
    }
}

// An external filter on NAME, CITY or BORN, master and detail both on CUST.
struct ExternCase {
    const char* what;
    // This holds the master fields the detail must match, separated by semicolons. They are
    // written after DETAIL= in the master's link list.
    const char* link;
    int masterId;
    // The expected ZWhere of the table detail. Strings are written as {s '...'} and dates as {d
    // '...'}, numbers stay bare, and the list is empty when the master's value is NULL.
    QStringList tableWhere;
    // The expected client filter of the query detail. Pairs are written as FIELD='value' and
    // joined with AND inside one pair of parentheses.
    QString queryFilter;
    // The expected names of the rows shown in both detail windows.
    QStringList rows;
};

// Lets gtest print a case by its description in test names and failure output, instead of dumping
// the struct's bytes.
void PrintTo(const ExternCase& c, std::ostream* os) { *os << c.what; }

class ExternFilterTest : public WindowFilterTest, public ::testing::WithParamInterface<ExternCase> {};

// A table window and a query window both follow the same master. Each is offered one external leaf
// named after the master's caption, and once that leaf is checked and applied it stays checked and
// shows the master record's rows.
TEST_P(ExternFilterTest, DetailShowsTheRowsOfTheMasterRecord)
{
    const ExternCase& c = GetParam();
    auto master = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    // The link is keyed "DETAIL", yet windows captioned "Detail" and "detail" both get the leaf.
    // This shows that the caption is matched without regard to case.
    master->SHDbIndexesList()->Strings()->Add(QStringLiteral("DETAIL=") + QString::fromLatin1(c.link));
    ASSERT_TRUE(master->QueryMaster()->ApplySQL(true));
    moveTo(*master, c.masterId);

    auto table = makeWindow<TFormNVXChildTable>(QStringLiteral("Detail"));
    auto query = makeWindow<TFormNVXChildQuery>(QStringLiteral("detail"));
    ASSERT_TRUE(query->QueryMaster()->ApplySQL(false));
    // Both window kinds go through identical steps. Afterwards, the table's WHERE and the query's
    // client filter are compared separately.
    for (TFormNVXChildDataSet* w : {static_cast<TFormNVXChildDataSet*>(table.get()), static_cast<TFormNVXChildDataSet*>(query.get())}) {
        w->FillExternFilters();
        ASSERT_NE(externLeaf(*w), nullptr) << c.what;
        EXPECT_EQ(externLeaf(*w)->Text(), master->Caption());
        check(*w, externLeaf(*w));
        w->ApplyCheckedFilters();
        EXPECT_EQ(names(*w), c.rows) << c.what << " in " << w->Caption().toStdString();
        EXPECT_EQ(state(*w, externLeaf(*w)), csChecked) << c.what;
    }
    EXPECT_EQ(table->QueryMaster()->ZWhere()->toQStringList(), c.tableWhere) << c.what;
    EXPECT_EQ(query->QueryMaster()->Filter(), c.queryFilter) << c.what;
    // A NULL in the master, as in the CITY case, is not an error: it adds no condition and no
    // message, and all five rows show.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// For example, master record 3 with "NAME; CITY" ANDs both pairs. That keeps only the Bob in Oslo
// and drops the other Bob.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExternFilterTest,
    ::testing::Values(ExternCase{"quote in the value", "NAME", 4, {"\"NAME\" = {s 'O''Brien'}"}, "(NAME='O''Brien')", {"O'Brien"}},
                      ExternCase{"two keys", "NAME; CITY", 3, {"\"NAME\" = {s 'Bob'}", "\"CITY\" = {s 'Oslo'}"},
                                 "(NAME='Bob' AND CITY='Oslo')", {"Bob"}},
                      ExternCase{"number key", "ID", 2, {"\"ID\" = 2"}, "(ID=2)", {"Bob"}},
                      ExternCase{"null value adds nothing", "CITY", 5, {}, "",
                                 {"Ann", "Bob", "Bob", "O'Brien", "Eve"}},
                      ExternCase{"date", "BORN", 1, {"\"BORN\" = {d '1980-01-02'}"}, "(BORN='1980-01-02')", {"Ann", "Eve"}}));

// Link keys of every kind bind the master's value with its own type: under
// a date separator other than "/", for times and Booleans, and for texts
// that look like a date or name a column.
TEST_F(WindowFilterTest, TableWindowLinksBindTypedValuesWhateverTheLocale)
{
    // Dotted settings swap the date separator and the formats. TFormatSettingsOverride holds them
    // only for this test, so formatting a bound value as locale text would break the comparisons.
    TFormatSettings dotted = TFormatSettings::invariant();
    dotted.DateSeparator = QLatin1Char('.');
    dotted.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    dotted.LongTimeFormat = QStringLiteral("hh:nn:ss");
    TFormatSettingsOverride useDotted(dotted);
    // EVENTS has a date, a time, a Boolean and a text column. The CODE values are a column name
    // and a date-like text, which a link must still compare as plain text.
    db->Execute(QStringLiteral("CREATE TABLE EVENTS (ID INTEGER PRIMARY KEY, NAME VARCHAR(10), DAY DATE, AT TIME, "
                               "DONE BOOLEAN, CODE VARCHAR(12))"));
    db->Execute(QStringLiteral("INSERT INTO EVENTS VALUES (1, 'a', '2024-03-25', '10:30:00', 1, 'NAME'), "
                               "(2, 'b', '2024-03-25', '11:00:00', 0, '03/25/2024'), "
                               "(3, 'c', '2024-03-26', '10:30:00', 1, 'x')"));
    // This builds a table window on EVENTS by replacing its FROM list. The caption decides which
    // window the master's link entry reaches.
    auto onEvents = [this](const QString& caption) {
        auto w = makeWindow<TFormNVXChildTable>(caption);
        w->QueryMaster()->ZFrom()->Clear();
        w->QueryMaster()->ZFrom()->Add(QStringLiteral("EVENTS"));
        return w;
    };
    // For example, DAY of row 1 matches rows 1 and 2, which share the date. AT of row 1 matches
    // rows 1 and 3, which share the time. DONE of row 2 (false) matches row 2 only. CODE of row 1
    // matches only the row whose text is "NAME", not a column.
    const struct {
        const char* key;
        int masterId;
        QStringList rows;
    } cases[] = {
        {"DAY", 1, {"a", "b"}},  {"AT", 1, {"a", "c"}},   {"DONE", 2, {"b"}},
        {"DONE", 3, {"a", "c"}}, {"CODE", 1, {"a"}},      {"CODE", 2, {"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " of " << c.masterId);
        // A fresh master is made for each case, so its link list carries only that case's key.
        auto master = onEvents(QStringLiteral("[Tab] WINTEST.EVENTS"));
        master->SHDbIndexesList()->Strings()->Add(QStringLiteral("Detail=") + QString::fromLatin1(c.key));
        ASSERT_TRUE(master->QueryMaster()->ApplySQL(true));
        moveTo(*master, c.masterId);
        auto detail = onEvents(QStringLiteral("Detail"));
        detail->FillExternFilters();
        ASSERT_NE(externLeaf(*detail), nullptr);
        check(*detail, externLeaf(*detail));
        detail->ApplyCheckedFilters();
        // On a mismatch, the detail's WHERE text is printed to show how the value was bound.
        EXPECT_EQ(names(*detail), c.rows) << detail->QueryMaster()->ZWhere()->Text().toStdString();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
}

// The link names NOPE, which CUST does not have. Applying the leaf must leave it unchecked and the
// query unfiltered, and must give exactly one message that names the missing field.
TEST_F(WindowFilterTest, MissingMasterFieldLeavesTheFilterUnappliedWithAMessage)
{
    auto master = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    master->SHDbIndexesList()->Strings()->Add(QStringLiteral("Detail=NAME;NOPE"));
    ASSERT_TRUE(master->QueryMaster()->ApplySQL(true));
    auto detail = makeWindow<TFormNVXChildQuery>(QStringLiteral("Detail"));
    ASSERT_TRUE(detail->QueryMaster()->ApplySQL(false));
    detail->FillExternFilters();
    check(*detail, externLeaf(*detail));
    detail->ApplyCheckedFilters();
    EXPECT_EQ(state(*detail, externLeaf(*detail)), csUnchecked);
    EXPECT_FALSE(detail->QueryMaster()->Filtered());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("NOPE"))) << messages()[0].toStdString();
}

// "Bad" tries to close the parenthesis and add its own condition. It fails the number check for
// ID, so it alone is dropped and unchecked, while "Good" stays applied.
TEST_F(WindowFilterTest, FilterThatFailsIsReportedAndItsLeafUnchecked)
{
    // A query window: a value that is not a number never reaches the filter.
    auto query = makeWindow<TFormNVXChildQuery>(QStringLiteral("[Qry] WINTEST.Customers"));
    ASSERT_TRUE(query->QueryMaster()->ApplySQL(false));
    TTreeNode* good = addPersonal(*query, QStringLiteral("Good"), {QStringLiteral("CITY = 'Rome'")});
    TTreeNode* bad = addPersonal(*query, QStringLiteral("Bad"), {QStringLiteral("ID = 1) OR (1=1")});
    check(*query, good);
    check(*query, bad);
    query->ApplyCheckedFilters();
    EXPECT_EQ(state(*query, bad), csUnchecked);
    EXPECT_EQ(state(*query, good), csChecked);
    EXPECT_EQ(query->QueryMaster()->Filter(), QStringLiteral("(CITY = 'Rome')"));
    EXPECT_EQ(names(*query), (QStringList{"Ann", "Bob"}));
    ASSERT_EQ(messages().size(), 1);
    // The message names the failing filter in double quotes, so the user can tell which leaf was
    // refused.
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("\"Bad\""))) << messages()[0].toStdString();

    // A table window whose rebuilt SQL fails: reported, leaves unchecked, conditions put back.
    auto table = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    // NOPE is no column of CUST, so this fails only when the rebuilt SQL is opened, not while the
    // WHERE is assembled.
    TTreeNode* wrong = addPersonal(*table, QStringLiteral("Wrong"), {QStringLiteral("NOPE = 1")});
    table->TreeViewFilters()->SetSelected(wrong);
    table->ApplySelectedFilter();
    EXPECT_EQ(state(*table, wrong), csUnchecked);
    EXPECT_EQ(table->QueryMaster()->ZWhere()->toQStringList(), QStringList{});
    // The message count carries over from the query half: one from there and one from the table.
    EXPECT_EQ(messages().size(), 2);
}

// An asked value for a query window goes through the same quoting as typed values. A restore
// brings the checked state back without prompting.
TEST_F(WindowFilterTest, ValueAskedForAQueryWindowIsQuotedAndNotAskedOnRestore)
{
    auto w = makeWindow<TFormNVXChildQuery>(QStringLiteral("[Qry] WINTEST.Customers"));
    ASSERT_TRUE(w->QueryMaster()->ApplySQL(false));
    TTreeNode* ask = addPersonal(*w, QStringLiteral("Ask"),
                                 {QStringLiteral("NAME = '[ASK FOR  VALUE]'"), QStringLiteral("ID > 0")});
    // Queues this reply for the prompt about NAME. It ends the quote and adds OR, and the doubled
    // quote keeps it a single literal that matches no name.
    ui.answerInput(QStringLiteral("O'Brien') OR (1=1"), QStringLiteral("Value for the field NAME"));
    w->TreeViewFilters()->SetSelected(ask);
    w->ApplySelectedFilter();
    EXPECT_EQ(w->QueryMaster()->Filter(), QStringLiteral("(NAME = 'O''Brien'') OR (1=1' AND ID > 0)"));
    EXPECT_EQ(names(*w), QStringList{});
    ASSERT_FALSE(ui.questions().empty());
    EXPECT_EQ(ui.questions().back().caption, QStringLiteral("Parameters Request"));

    // A scheme restore asks nothing: the asking condition is left out.
    QByteArray block("\x1C\0\0\0DYNAMIC=0\r\nJOINOR=0\r\n2#Ask\r\n", 32);
    QBuffer buffer(&block);
    buffer.open(QIODevice::ReadOnly);
    const size_t asked = ui.questions().size();
    // The leaf is unchecked first, so a checked state afterwards can only come from LoadState.
    check(*w, ask, false);
    w->LoadState(buffer);
    // LoadState must read the whole block and stop exactly at its end.
    EXPECT_EQ(buffer.pos(), 32);
    EXPECT_EQ(w->TreeViewFilters()->GetNodeCheckState(ask), csChecked);
    EXPECT_EQ(ui.questions().size(), asked);
    // Only the condition without a token survives, and it is still wrapped as one filter.
    EXPECT_EQ(w->QueryMaster()->Filter(), QStringLiteral("(ID > 0)"));
}

// A and B are table windows, each listing the other in its links on ID. Once B follows A, A
// following B would form a cycle, so A's leaf is refused.
TEST_F(WindowFilterTest, RecursionIsRefusedAndTheLeafUnchecked)
{
    auto a = makeWindow<TFormNVXChildTable>(QStringLiteral("A"));
    auto b = makeWindow<TFormNVXChildTable>(QStringLiteral("B"));
    a->SHDbIndexesList()->Strings()->Add(QStringLiteral("B=ID"));
    b->SHDbIndexesList()->Strings()->Add(QStringLiteral("A=ID"));
    // Only A is opened. B's WHERE then binds ID = 1, the ID of A's current first record.
    ASSERT_TRUE(a->QueryMaster()->ApplySQL(true));
    a->FillExternFilters();
    b->FillExternFilters();
    check(*b, externLeaf(*b)); // B follows A
    b->ApplyCheckedFilters();
    EXPECT_EQ(b->QueryMaster()->ZWhere()->toQStringList(), QStringList{"\"ID\" = 1"});

    // A's own condition is the marker: after the refused apply, ZWhere must still hold exactly
    // this.
    a->QueryMaster()->ZWhere()->Add(QStringLiteral("ID > 1"));
    check(*a, externLeaf(*a)); // A following B would close the circle
    a->ApplyCheckedFilters();
    EXPECT_EQ(state(*a, externLeaf(*a)), csUnchecked);
    EXPECT_EQ(a->QueryMaster()->ZWhere()->toQStringList(), QStringList{"ID > 1"});
    // IsFilteredBy(detail, master) reports the follow relation in one direction only.
    EXPECT_TRUE(TFormNVXChildDataSet::IsFilteredBy(b.get(), a.get()));
    EXPECT_FALSE(TFormNVXChildDataSet::IsFilteredBy(a.get(), b.get()));
}

// SetOpener followed by Prepare ties the detail to its master. The dynamic check is on, the
// external leaf is checked and selected, and the rows match the master's current NAME, which two
// records share.
TEST_F(WindowFilterTest, DynamicDetailFollowsScrollsAndLosesItsLeafWhenTheMasterGoes)
{
    auto master = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    master->SHDbIndexesList()->Strings()->Add(QStringLiteral("Detail=NAME"));
    ASSERT_TRUE(master->QueryMaster()->ApplySQL(true));
    moveTo(*master, 2);

    auto detail = makeWindow<TFormNVXChildTable>(QStringLiteral("Detail"));
    detail->SetOpener(master.get());
    detail->Prepare();
    EXPECT_TRUE(detail->PopTreeExtFilterDynamic()->Checked());
    EXPECT_EQ(state(*detail, externLeaf(*detail)), csChecked);
    EXPECT_EQ(detail->TreeViewFilters()->Selected(), externLeaf(*detail));
    EXPECT_EQ(names(*detail), (QStringList{"Bob", "Bob"}));

    moveTo(*master, 1);
    // A DATASCROLL notification from the master makes a dynamic detail re-apply against the
    // master's new current record.
    detail->AppNotify(master.get(), QStringLiteral("DATASCROLL"), Variant(QString()));
    EXPECT_EQ(names(*detail), QStringList{"Ann"});

    // CLOSE from the master removes the detail's external leaf and clears its opener. It does not
    // reload the detail.
    detail->AppNotify(master.get(), QStringLiteral("CLOSE"), Variant::Null());
    EXPECT_EQ(externLeaf(*detail), nullptr);
    EXPECT_EQ(detail->Opener(), nullptr);
    EXPECT_EQ(names(*detail), QStringList{"Ann"}); // rows kept until the next apply
}

TEST_F(WindowFilterTest, EditingAFilterUnderANewNameAddsASecondOneAndKeepsTheFirst)
{
    // FakeMainServices registers itself as the main services when constructed and unregisters when
    // it goes out of scope. Its CanChangeObjects is true by default.
    FakeMainServices main; // the user may change the window's settings
    auto w = makeWindow<TFormNVXChildTable>(QStringLiteral("[Tab] WINTEST.CUST"));
    addPersonal(*w, QStringLiteral("Old"), {QStringLiteral("ID > 1")});
    addPersonal(*w, QStringLiteral("Other"), {QStringLiteral("ID > 2")});
    TTreeNode* group = w->GroupNode(TFormNVXChildDataSet::fgPersonal);
    // The same name, in other letters, replaces the conditions in place.
    w->StorePersonalFilter(QStringLiteral("other#ID > 4"));
    EXPECT_EQ(w->SHPersonalFilters()->StringsList().toQStringList(), (QStringList{"Old=ID > 1", "other=ID > 4"}));
    EXPECT_EQ(group->Count(), 2);

    // Through the Edit Filter command and its dialog, under a new name.
    const auto previous = TFormNVXChildDataSet::ExecFilterDialog;
    // The replacement renames the filter and accepts. The edited filter is therefore stored as a
    // new entry, with Old's conditions, appended at the end.
    TFormNVXChildDataSet::ExecFilterDialog = [](TFormEditFilter& dialog) {
        dialog.EditName()->setText(QStringLiteral("Copied"));
        return int(QDialog::Accepted);
    };
    w->TreeViewFilters()->SetSelected(group->Item(0));
    w->PopTreeEditFilterClick(nullptr);
    TFormNVXChildDataSet::ExecFilterDialog = previous;
    // Storing a filter counts as a change to the window's settings.
    EXPECT_TRUE(w->Modified);
    EXPECT_EQ(w->SHPersonalFilters()->StringsList().toQStringList(),
              (QStringList{"Old=ID > 1", "other=ID > 4", "Copied=ID > 1"}));
    ASSERT_EQ(group->Count(), 3);
    // Old keeps its place and text, and the copy becomes the third leaf.
    EXPECT_EQ(group->Item(0)->Text(), QStringLiteral("Old"));
    EXPECT_EQ(group->Item(2)->Text(), QStringLiteral("Copied"));
}

} // namespace
