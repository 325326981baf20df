// A default column is as wide as its whole title and its field's display
// width, within a cap; a width the user or a layout stored stays as it is.

#include "datasets/EnhDBGrd.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/dbengine/DataSource.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ColumnWidthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.FieldDefs().Add(QStringLiteral("ORDER_ID"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("PRODUCT_CODE"), ftString, 3);
        table.FieldDefs().Add(QStringLiteral("NOTE"), ftString, 40);
        table.FieldDefs().Add(QStringLiteral("X"), ftString, 2);
        table.RebuildFields();
        table.FieldByName(QStringLiteral("X"))->SetDisplayLabel(QString(200, QLatin1Char('W')));
        table.Open();
        table.AppendRecord({Variant(1), Variant(QStringLiteral("abc")), Variant(QStringLiteral("n")), Variant()});
        source.SetDataSet(&table);
    }
    // Shows a grid of that kind and returns it.
    template <class Grid>
    std::unique_ptr<Grid> show()
    {
        auto grid = std::make_unique<Grid>();
        grid->SetDataSource(&source);
        grid->resize(800, 200);
        grid->show();
        QApplication::processEvents();
        return grid;
    }
    static int captionWidth(TDBGrid& grid, int column)
    {
        const TColumn* c = (*grid.Columns())[column];
        return QFontMetrics(c->Title()->Font()->toQFont()).horizontalAdvance(c->Title()->Caption());
    }
    static int digits(TDBGrid& grid, int count)
    {
        return QFontMetrics(grid.Font()->toQFont()).horizontalAdvance(QLatin1Char('0')) * count;
    }

    TMemoTable table;
    TDataSource source;
};

TEST_F(ColumnWidthTest, DefaultColumnsShowTheirWholeTitleAndDataWithinACap)
{
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced ? "enhanced grid" : "plain grid");
        std::unique_ptr<TDBGrid> grid = enhanced ? std::unique_ptr<TDBGrid>(show<TEnhDBGrid>()) : show<TDBGrid>();
        // The enhanced grid draws its sort mark at the title's right end.
        const int room = enhanced ? 14 : 4;
        ASSERT_EQ(grid->Columns()->Count(), 4);
        ASSERT_FALSE(grid->Columns()->Customized());
        QTableView* view = grid->mainView();
        for (int i : {0, 1}) {
            SCOPED_TRACE((*grid->Columns())[i]->FieldName().toStdString());
            EXPECT_GE(view->columnWidth(i) - room, captionWidth(*grid, i)) << "the title is cut";
        }
        EXPECT_GE(view->columnWidth(2), digits(*grid, 40)) << "the data's display width";
        const int capped = QFontMetrics((*grid->Columns())[3]->Title()->Font()->toQFont()).horizontalAdvance(QLatin1Char('0')) * 60;
        EXPECT_LE(view->columnWidth(3), capped + room + 2) << "a very long title is capped";
        EXPECT_LT(view->columnWidth(3), captionWidth(*grid, 3));

        // A stored width stays, narrow as it is.
        (*grid->Columns())[0]->SetWidth(30);
        QApplication::processEvents();
        EXPECT_EQ(view->columnWidth(0), 30);
        grid->SetDataSource(nullptr);
    }
}

} // namespace
