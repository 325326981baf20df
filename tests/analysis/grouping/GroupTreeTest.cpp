// The grouping tree: levels read on expansion, conditions of a node on
// top of the query's own, blocks of a large level read as they scroll into
// view, and the cases where no tree can be built.
#include "GroupingFixture.h"

#include "analysis/grouping/DBGroupTreeView.h"
#include "components/trees/TreeNode.h"

#include <QApplication>
#include <QScrollBar>

namespace {

// Collects the text of every direct child in order. Placeholder children are not filtered out, so
// an unread node contributes its placeholder's text.
QStringList childTexts(const TTreeNode* node)
{
    QStringList texts;
    for (int i = 0; i < node->Count(); ++i)
        texts << node->Item(i)->Text();
    return texts;
}

// Returns the first real child whose text matches exactly, skipping placeholders, or nullptr when
// there is none; callers assert on the result before using it.
TTreeNode* child(const TTreeNode* node, const QString& text)
{
    for (int i = 0; i < node->Count(); ++i)
        if (node->Item(i)->Text() == text && !TDBGroupTreeView::IsPlaceholder(node->Item(i)))
            return node->Item(i);
    return nullptr;
}

// True only when the node's single child is the placeholder, that is, it has an expand button but
// its level has not been read. A read level or an empty one gives false.
bool hasPlaceholder(const TTreeNode* node)
{
    return node->Count() == 1 && TDBGroupTreeView::IsPlaceholder(node->Item(0));
}

// Each test gets a fresh query over CUST ordered by ID and a tree bound to it. Changes to the
// query's WHERE, FROM or operator must come before build, because Rebuild reads the first level
// then.
class GroupTreeTest : public GroupingTest {
protected:
    void build(const QStringList& fields)
    {
        tree.SetQuery(query.get());
        tree.SetFieldList(fields);
        tree.Rebuild();
    }
    // The selection is set first because Click works on the selected node: it puts that node's
    // conditions on the query and raises OnClick.
    void click(TTreeNode* node)
    {
        tree.SetSelected(node);
        tree.Click();
    }

    // Declared before tree, so tree is destroyed first while the query still exists.
    std::unique_ptr<TEnhQuery> query = makeQuery();
    TDBGroupTreeView tree;
};

} // namespace

TEST_F(GroupTreeTest, ExpandingReadsOneGroupsValuesAndClickingRestrictsToTheNodesPath)
{
    // The query's own condition drops row 8 (Italy with a null city), which is why Italy later
    // shows only Milan and Rome.
    query->ZWhere()->Add(QStringLiteral("ID < 8"));
    build({QStringLiteral("COUNTRY"), QStringLiteral("CITY")});
    TTreeNode* root = tree.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Text(), "*");
    EXPECT_TRUE(root->isExpanded());
    // Groups come sorted with the null country first as an empty text: row 6 null, 5 Ireland, 1 to
    // 3 Italy, 4 Norway, 7 O'Hara's.
    EXPECT_EQ(childTexts(root), (QStringList{"", "Ireland", "Italy", "Norway", "O'Hara's"}));
    for (int i = 0; i < root->Count(); ++i)
        EXPECT_TRUE(hasPlaceholder(root->Item(i))) << i;
    EXPECT_EQ(tree.SavedWhere(), "ID < 8");

    TTreeNode* italy = child(root, "Italy");
    italy->setExpanded(true);
    EXPECT_EQ(childTexts(italy), (QStringList{"Milan", "Rome"})); // row 8 is outside the query's own WHERE
    EXPECT_FALSE(hasPlaceholder(child(italy, "Rome")));           // the last level
    EXPECT_TRUE(hasPlaceholder(child(root, "Norway")));           // not read until expanded

    int clicks = 0;
    tree.OnClick = [&clicks](TObject*) { ++clicks; };
    click(child(italy, "Rome"));
    EXPECT_EQ(clicks, 1);
    // The query's own condition comes first, then the node's conditions from the deepest level up.
    // Rows 1 and 2 match, in ID order Ann then Bob.
    EXPECT_EQ(query->ZWhere()->toQStringList(), (QStringList{"ID < 8", "CITY = {s 'Rome'}", "COUNTRY = {s 'Italy'}"}));
    EXPECT_EQ(column(*query, "NAME"), (QStringList{"Ann", "Bob"}));

    // A quoted value and a null group.
    TTreeNode* ohara = child(root, "O'Hara's");
    ohara->setExpanded(true);
    EXPECT_EQ(childTexts(ohara), QStringList{"Dun 'X'"});
    click(ohara->Item(0));
    EXPECT_EQ(column(*query, "ID"), QStringList{"7"});
    TTreeNode* none = root->Item(0);
    click(none);
    // A new click replaces the earlier node's conditions rather than adding to them. The null
    // group becomes IS NULL and matches only row 6.
    EXPECT_EQ(query->ZWhere()->toQStringList(), (QStringList{"ID < 8", "COUNTRY IS NULL"}));
    EXPECT_EQ(column(*query, "ID"), QStringList{"6"});

    // The root shows every record of the query's own WHERE again.
    click(root);
    EXPECT_EQ(query->ZWhere()->toQStringList(), QStringList{"ID < 8"});
    EXPECT_EQ(query->RecordCount(), 7);

    // A rebuild starts from the saved WHERE, not from a node's.
    click(child(italy, "Milan"));
    tree.Rebuild();
    EXPECT_EQ(tree.SavedWhere(), "ID < 8");
    EXPECT_EQ(query->ZWhere()->toQStringList(), QStringList{"ID < 8"});
    EXPECT_EQ(query->RecordCount(), 7);
}

TEST_F(GroupTreeTest, NodeConditionsHoldTogetherUnderAnOrJoinedWhere)
{
    // With OR the own condition is ID = 1 OR ID = 3. The expected row 1 alone shows that the
    // node's CITY and COUNTRY conditions must all hold on top of that OR group. Simply OR-ing them
    // in would bring back other Rome or Italy rows.
    query->SetWhereBoolOp(QStringLiteral("OR"));
    query->ZWhere()->Add(QStringLiteral("ID = 1"));
    query->ZWhere()->Add(QStringLiteral("ID = 3"));
    build({QStringLiteral("COUNTRY"), QStringLiteral("CITY")});
    TTreeNode* italy = child(tree.Root(), "Italy");
    ASSERT_NE(italy, nullptr);
    italy->setExpanded(true);
    EXPECT_EQ(childTexts(italy), (QStringList{"Milan", "Rome"}));
    click(child(italy, "Rome"));
    EXPECT_EQ(column(*query, "ID"), QStringList{"1"});
}

// Row 5 is named + and lives in Cork; row 6 is named * with a null city. child searches the root's
// children, so it finds the group * and not the root itself.
TEST_F(GroupTreeTest, ValuesThatLookLikeTheTreesMarksAreOrdinaryGroups)
{
    build({QStringLiteral("NAME"), QStringLiteral("CITY")});
    TTreeNode* plus = child(tree.Root(), "+");
    TTreeNode* star = child(tree.Root(), "*");
    ASSERT_TRUE(plus && star);
    plus->setExpanded(true);
    EXPECT_EQ(childTexts(plus), QStringList{"Cork"});
    star->setExpanded(true);
    EXPECT_EQ(childTexts(star), QStringList{""}); // its city is null
    click(star->Item(0));
    EXPECT_EQ(column(*query, "ID"), QStringList{"6"});
}

// With a single level each group still shows a placeholder, but expanding reads nothing and leaves
// no children.
TEST_F(GroupTreeTest, OneFieldShowsExpandButtonsThatReadNothing)
{
    build({QStringLiteral("CITY")});
    TTreeNode* rome = child(tree.Root(), "Rome");
    ASSERT_NE(rome, nullptr);
    EXPECT_TRUE(hasPlaceholder(rome));
    rome->setExpanded(true);
    EXPECT_EQ(rome->Count(), 0);
}

// Every case starts from a fresh query and tree grouped by COUNTRY, so only the setup differs.
// Each one leaves the lone root *. HOME TOWN fails because a condition line ends its field at the
// first blank.
TEST_F(GroupTreeTest, NoTreeWithoutFieldsOrWithFreeSqlOrWhenTheQueryFails)
{
    const std::function<void(TEnhQuery&, TDBGroupTreeView&)> setups[] = {
        [](TEnhQuery&, TDBGroupTreeView& t) { t.SetFieldList({}); },
        [](TEnhQuery& q, TDBGroupTreeView&) {
            q.SetFreeSQL(true);
            q.SQL()->SetText(QStringLiteral("SELECT * FROM CUST"));
        },
        [](TEnhQuery& q, TDBGroupTreeView&) { q.ZFrom()->Assign(QStringList{"NO_SUCH_TABLE"}); },
        [](TEnhQuery&, TDBGroupTreeView& t) { t.SetFieldList({QStringLiteral("NO_SUCH_FIELD")}); },
        // A field whose name no condition line can hold.
        [](TEnhQuery&, TDBGroupTreeView& t) { t.SetFieldList({QStringLiteral("COUNTRY"), QStringLiteral("HOME TOWN")}); },
    };
    for (size_t i = 0; i < std::size(setups); ++i) {
        SCOPED_TRACE(i);
        auto q = makeQuery();
        TDBGroupTreeView t;
        t.SetQuery(q.get());
        t.SetFieldList({QStringLiteral("COUNTRY")});
        setups[i](*q, t);
        t.Rebuild();
        ASSERT_NE(t.Root(), nullptr);
        EXPECT_EQ(t.Items()->Count(), 1);
        EXPECT_EQ(t.Root()->Text(), "*");
    }
}

// The first level is read, but the second level's query fails on the missing field. Expanding then
// leaves the node childless instead of raising.
TEST_F(GroupTreeTest, ALevelThatCannotBeReadStaysEmpty)
{
    build({QStringLiteral("COUNTRY"), QStringLiteral("NO_SUCH_FIELD")});
    TTreeNode* italy = child(tree.Root(), "Italy");
    ASSERT_NE(italy, nullptr);
    italy->setExpanded(true);
    EXPECT_EQ(italy->Count(), 0);
}

// The tree keeps its query through Close and a reopen and keeps its nodes. It drops the query only
// once the query is freed, after which a rebuild leaves just the root.
TEST_F(GroupTreeTest, FollowsItsQueryUntilTheQueryIsFreed)
{
    build({QStringLiteral("COUNTRY")});
    const int nodes = tree.Items()->Count();
    // Closing and opening again is not going away.
    query->Close();
    query->ApplySQL(true);
    EXPECT_EQ(tree.Query(), query.get());
    EXPECT_EQ(tree.Items()->Count(), nodes);
    query.reset();
    EXPECT_EQ(tree.Query(), nullptr);
    tree.Rebuild(); // nothing left to group
    EXPECT_EQ(tree.Items()->Count(), 1);
}

TEST_F(GroupTreeTest, ToolTipsAreShownOnlyWhenAsked)
{
    // A 200-character country on row 5 in a 120-pixel-wide tree gives text that cannot fit. The
    // node is then found by that length.
    db->Execute(QStringLiteral("UPDATE CUST SET COUNTRY = '%1' WHERE ID = 5").arg(QString(200, QLatin1Char('W'))));
    build({QStringLiteral("COUNTRY")});
    tree.resize(120, 200);
    tree.show();
    QApplication::processEvents();
    TTreeNode* longNode = nullptr;
    for (int i = 0; i < tree.Root()->Count(); ++i)
        if (tree.Root()->Item(i)->Text().size() == 200)
            longNode = tree.Root()->Item(i);
    ASSERT_NE(longNode, nullptr);
    const QPoint at = tree.visualItemRect(longNode).center();
    EXPECT_TRUE(tree.toolTipAt(at).isEmpty());
    tree.SetShowToolTip(true);
    EXPECT_EQ(tree.toolTipAt(at), longNode->Text());
}

// BIG gets 2000 rows; G is i % 2 and V is v plus i / 2 in four digits. For example, i = 1999 gives
// G 1 and V v0999, so each G holds the 1000 values v0000 to v0999. The fetch block is 50.
class LargeLevelTest : public GroupTreeTest {
protected:
    void SetUp() override
    {
        GroupTreeTest::SetUp();
        // 2 groups of 1000 distinct values each.
        db->Execute(QStringLiteral("CREATE TABLE BIG (G INTEGER, V VARCHAR(10))"));
        db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                                   "INSERT INTO BIG SELECT i % 2, printf('v%04d', i / 2) FROM n"));
        query->ZFrom()->Assign(QStringList{"BIG"});
        // BIG has no ID column, so the order inherited from makeQuery must go.
        query->ZOrderBy()->Clear();
        tree.SetFetchBlock(50);
    }
    // The values v0000 to v0999 in the order a fully read level must show.
    static QStringList expectedValues()
    {
        QStringList values;
        for (int i = 0; i < 1000; ++i)
            values << QStringLiteral("v%1").arg(i, 4, 10, QLatin1Char('0'));
        return values;
    }
};

// Expanding reads one block of 50, and each FetchMoreChildren adds another 50; 20 blocks make the
// whole level. Item 999 is v0999, and its two conditions select only row i = 1999.
TEST_F(LargeLevelTest, AGroupWithManyValuesIsReadABlockAtATime)
{
    build({QStringLiteral("G"), QStringLiteral("V")});
    TTreeNode* group = child(tree.Root(), "1");
    ASSERT_NE(group, nullptr);
    group->setExpanded(true);
    EXPECT_EQ(group->Count(), 50);
    EXPECT_TRUE(tree.HasMoreChildren(group));
    tree.FetchMoreChildren(group);
    EXPECT_EQ(group->Count(), 100);
    while (tree.HasMoreChildren(group))
        tree.FetchMoreChildren(group);
    EXPECT_EQ(childTexts(group), expectedValues());
    // Every value read belongs to the group.
    click(group->Item(999));
    EXPECT_EQ(query->ZWhere()->toQStringList(), (QStringList{"V = {s 'v0999'}", "G = 1"}));
    EXPECT_EQ(query->RecordCount(), 1);
}

// A shown tree reads at least one block to fill the view, but not the whole level. Each scroll to
// the bottom triggers the next block; 20 blocks suffice, and 100 rounds only bound the loop.
TEST_F(LargeLevelTest, AShownTreeReadsWhatComesIntoViewAndNoMore)
{
    build({QStringLiteral("V")});
    tree.resize(200, 150);
    tree.show();
    QApplication::processEvents();
    const int firstScreen = tree.Root()->Count();
    EXPECT_GE(firstScreen, 50);
    EXPECT_LT(firstScreen, 1000);
    EXPECT_TRUE(tree.HasMoreChildren(tree.Root()));
    // Scrolling to the end reads on until the level is whole.
    for (int i = 0; i < 100 && tree.HasMoreChildren(tree.Root()); ++i) {
        tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_FALSE(tree.HasMoreChildren(tree.Root()));
    EXPECT_EQ(childTexts(tree.Root()), expectedValues());
}

// Once the database is closed the next block cannot be read. The 50 values already read stay, and
// HasMoreChildren turns false so no further read is tried.
TEST_F(LargeLevelTest, ALevelWhoseDatabaseClosedKeepsWhatItRead)
{
    build({QStringLiteral("V")});
    ASSERT_TRUE(tree.HasMoreChildren(tree.Root()));
    db->Close();
    tree.FetchMoreChildren(tree.Root());
    EXPECT_EQ(tree.Root()->Count(), 50);
    EXPECT_FALSE(tree.HasMoreChildren(tree.Root()));
}
