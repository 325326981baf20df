// The list view sorts by the clicked column: text and number columns,
// direction changes, items with fewer sub-items.
#include "components/trees/LstVSort.h"

#include <gtest/gtest.h>

namespace {

class ListSort : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.SetViewStyle(vsReport);
        for (const char* caption : {"Name", "Size", "Kind"})
            list.Columns()->Add()->SetCaption(QString::fromLatin1(caption));
        list.AddItem(QStringLiteral("beta.txt"), {"120", "Text"});
        list.AddItem(QStringLiteral("Alpha.doc"), {"9", "Document"});
        // Gamma has only a size, so its Kind column is empty.
        list.AddItem(QStringLiteral("gamma"), {"1000"}); // no kind
        list.AddItem(QStringLiteral("Delta.png"), {"n/a", "Picture"});
        // Each column click records the column's caption, or "?" when no column is passed.
        list.OnColumnClick = [this](TObject*, TListColumn* column) {
            clicked << (column ? column->Caption() : QStringLiteral("?"));
        };
    }

    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < list.ItemCount(); ++i)
            out << list.Item(i)->Caption();
        return out;
    }

    TColSortListView list;
    QStringList clicked;
};

TEST_F(ListSort, FirstClickOnTheInitialColumnSortsDescendingThenFlips)
{
    EXPECT_EQ(list.SortColumn(), 0);
    EXPECT_EQ(list.SortDirection(), 1);
    // The initial column is 0 with direction 1, so a click on it flips to -1. The names sort
    // descending without regard to case: gamma, Delta, beta, Alpha.
    list.ColumnClicked(0);
    EXPECT_EQ(list.SortDirection(), -1);
    EXPECT_EQ(captions(), (QStringList{"gamma", "Delta.png", "beta.txt", "Alpha.doc"}));
    list.ColumnClicked(0);
    EXPECT_EQ(captions(), (QStringList{"Alpha.doc", "beta.txt", "Delta.png", "gamma"}));
    EXPECT_EQ(clicked, (QStringList{"Name", "Name"})) << "the column click event follows the sort";
}

TEST_F(ListSort, AnotherColumnSortsAscendingAndEmptySubItemsComeFirst)
{
    // A different column starts ascending. Gamma's empty kind comes first, then Document, Picture
    // and Text.
    list.ColumnClicked(2);
    EXPECT_EQ(list.SortColumn(), 2);
    EXPECT_EQ(list.SortDirection(), 1);
    EXPECT_EQ(captions(), (QStringList{"gamma", "Alpha.doc", "Delta.png", "beta.txt"}));
}

TEST_F(ListSort, TextColumnsCompareAsTextsNumberColumnsAsNumbers)
{
    list.ColumnClicked(1);
    // As texts, "1000" < "120" < "9" < "n/a".
    EXPECT_EQ(captions(), (QStringList{"gamma", "beta.txt", "Alpha.doc", "Delta.png"})) << "as texts";
    list.SetColumnKind(1, skInteger);
    list.ColumnClicked(1); // now descending
    // As integers in descending order, 1000, 120, 9 and then "n/a" happen to give the same order
    // as the text sort.
    EXPECT_EQ(captions(), (QStringList{"gamma", "beta.txt", "Alpha.doc", "Delta.png"}));
    list.ColumnClicked(1); // ascending: a text that is no number first
    EXPECT_EQ(captions(), (QStringList{"Delta.png", "Alpha.doc", "beta.txt", "gamma"}));
}

TEST_F(ListSort, ComparisonCodeCarriesColumnKindAndDirection)
{
    TListItem a(QStringLiteral("a"));
    a.SetSubItems({"10"});
    TListItem b(QStringLiteral("b"));
    b.SetSubItems({"9"});
    // column 0 text, ascending and descending
    EXPECT_LT(TColSortListView::CompareItems(a, b, 1 * 1000 + skText + 1), 0);
    EXPECT_GT(TColSortListView::CompareItems(a, b, -(1 * 1000 + skText + 1)), 0);
    // column 1 as text: "10" < "9"; as integer: 10 > 9
    EXPECT_LT(TColSortListView::CompareItems(a, b, 2 * 1000 + skText + 1), 0);
    EXPECT_GT(TColSortListView::CompareItems(a, b, 2 * 1000 + skInteger + 1), 0);
    // a column past the sub-items compares empty texts
    EXPECT_EQ(TColSortListView::CompareItems(a, b, 5 * 1000 + skText + 1), 0);
}

} // namespace
