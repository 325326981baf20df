// Layout streams, the design layout, and the customize dialog: every page
// reaches the grid at once and Cancel puts everything back.

#include "GridTestSupport.h"

#include "components/controls/ColCbBox.h"
#include "datasets/DBGridEdit.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/dbengine/DataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// What the customize dialog can change, as text.
QStringList snapshot(TEnhDBGrid& g)
{
    // Each setting the dialog can change goes on its own line, so two snapshots compare with plain
    // list equality; columns add one line each in index order, so a reorder also counts as a
    // change.
    QStringList out;
    out << QStringLiteral("font %1 %2 %3").arg(g.Font()->Name()).arg(g.Font()->Size()).arg(g.Font()->StyleBits());
    out << QStringLiteral("title %1 %2 %3").arg(g.TitleFont()->Name()).arg(g.TitleFont()->Size()).arg(g.TitleFont()->Color());
    out << QStringLiteral("colors %1 %2 style %3 fixed %4").arg(g.FixedColor()).arg(g.Color()).arg(int(g.CellStyle())).arg(g.FixedColumns());
    for (int i = 0; i < g.Columns()->Count(); ++i) {
        TColumn* c = (*g.Columns())[i];
        out << QStringLiteral("col %1 '%2' %3 %4 %5 %6")
                   .arg(c->FieldName(), c->Title()->Caption())
                   .arg(c->Width())
                   .arg(c->Color())
                   .arg(int(c->Alignment()))
                   .arg(c->Font()->Size());
    }
    // The colour-condition and conversion lines are appended as they are, so a row added in either
    // list shows up as an extra entry.
    out << g.ColorCond()->toQStringList();
    out << g.Conversion()->toQStringList();
    return out;
}

// Replaces the static ExecCustomizeDialog hook with one that shows the dialog, runs the test's
// steps and returns a fixed result instead of a modal loop; the destructor puts the previous hook
// back, so the object must outlive the Customize call.
struct DialogRun {
    DialogRun(std::function<void(TFormDBGridEdit&)> steps, int result)
    {
        previous = TEnhDBGrid::ExecCustomizeDialog;
        TEnhDBGrid::ExecCustomizeDialog = [this, steps, result](TFormDBGridEdit& d) {
            d.show();
            // Events are processed after show so the dialog is on screen before the steps touch
            // its controls.
            QApplication::processEvents();
            // Counts each run of the hook, so a test can check that Customize opened the dialog
            // exactly once.
            ++shown;
            steps(d);
            return result;
        };
    }
    ~DialogRun() { TEnhDBGrid::ExecCustomizeDialog = previous; }
    std::function<int(TFormDBGridEdit&)> previous;
    int shown = 0;
};


class GridLayout : public SqliteGridTest {
protected:
    // Base SetUp builds the database and grid; openItems opens ITEMS and shows the form; the
    // colour condition, the conversion and the width of 50 set afterwards give Cancel and the
    // streams values to restore.
    void SetUp() override
    {
        SqliteGridTest::SetUp();
        grid->SetGridCaption(QStringLiteral("Griglia Dati"));
        openItems();
        grid->SetColorCond({QStringLiteral("QTY | > | 15 | clRed | clWhite")});
        grid->SetConversion({QStringLiteral("PRICE | | | Multiply for | 2")});
        (*grid->Columns())[0]->SetWidth(50);
    }
};

TEST_F(GridLayout, CancelAfterChangesInEveryPagePutsTheGridBack)
{
    const QStringList before = snapshot(*grid);
    DialogRun run(
        [this](TFormDBGridEdit& d) {
            // The title is "Customize - " followed by the caption set in SetUp.
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Customize - Griglia Dati"));
            // Grid Properties.
            d.CBFontSizeData->setCurrentText(QStringLiteral("14"));
            d.CBFontStyleTitle->setCurrentIndex(3);
            d.CBFixedColor->SetColorValue(clRed);
            d.CBCellStyle->setCurrentIndex(2);
            d.UpDownFixedCols->setValue(1);
            // These checks run while the dialog is still open, so each change already reaches the
            // grid before OK or Cancel.
            EXPECT_EQ(grid->Font()->Size(), 14);
            EXPECT_EQ(grid->FixedColor(), clRed);
            EXPECT_EQ(grid->CellStyle(), csLowered);
            EXPECT_EQ(grid->FixedColumns(), 2);
            // Fields selection: hide QTY, add a new column.
            d.PageControl->setCurrentWidget(d.TabSheetSelField);
            // Row 3 is QTY because the listed columns follow ITEMS: ID, NAME, PRICE, QTY, D.
            d.LBShowCols->setCurrentRow(3);
            d.BtnSelFToLClick();
            d.BtnNewColClick();
            // The test expects the new column to land at index 0.
            EXPECT_EQ((*grid->Columns())[0]->Title()->Caption(), QStringLiteral("New Column"));
            // Columns Properties: retitle and widen the first listed column.
            d.PageControl->setCurrentWidget(d.TabSheetColProp);
            d.EditColTitle->setText(QStringLiteral("Renamed"));
            d.TBColWidth->setValue(222);
            // Functions and signals.
            d.PageControl->setCurrentWidget(d.TabSheetConvert);
            d.BtnNewConvertClick();
            d.CBConvertColumn->setCurrentIndex(d.CBConvertColumn->findText(QStringLiteral("NAME")));
            d.CBConvertFunc->setCurrentIndex(1);
            d.PageControl->setCurrentWidget(d.TabSheetSignals);
            d.BtnNewSignalClick();
            // Two conditions: the one from SetUp plus the row just added.
            EXPECT_EQ(grid->ColorCond()->Count(), 2);
        },
        QDialog::Rejected);
    // A Rejected result makes Customize return false.
    EXPECT_FALSE(grid->Customize());
    EXPECT_EQ(run.shown, 1);
    // Equal snapshots show that fonts, colours, cell style, columns, conditions and conversions
    // all went back.
    EXPECT_EQ(snapshot(*grid), before);
    // One parsed signal remains, matching the single colour condition left after Cancel.
    EXPECT_EQ(grid->SignalList().size(), 1u);
    EXPECT_EQ(grid->FixedCols(), 1);
}

TEST_F(GridLayout, OkKeepsTheChangesAndTheLinesTheDialogWrites)
{
    DialogRun run(
        [](TFormDBGridEdit& d) {
            d.PageControl->setCurrentWidget(d.TabSheetConvert);
            d.BtnNewConvertClick();
            d.PageControl->setCurrentWidget(d.TabSheetSignals);
            d.BtnNewSignalClick();
            d.CBSignalColumn->setCurrentIndex(d.CBSignalColumn->findText(QStringLiteral("PRICE")));
            d.CBSignalCond->setCurrentIndex(2); // ">"
            d.CBSignalVal->setCurrentText(QStringLiteral("100"));
            d.CBSignalColorCell->SetColorValue(clYellow);
        },
        QDialog::Accepted);
    EXPECT_TRUE(grid->Customize());
    // The conversion row that was added and never edited stays as an empty line of six fields.
    EXPECT_EQ(grid->Conversion()->toQStringList(),
              (QStringList{QStringLiteral("PRICE | | | Multiply for | 2"), QStringLiteral(" | | | | | ")}));
    // The dialog writes clBlack as the text colour even though only the cell colour was set.
    EXPECT_EQ(grid->ColorCond()->Strings(1), QStringLiteral("PRICE | > | 100 | clYellow | clBlack"));
    TColor back = clNone, text = clNone;
    // Row 300 is ID 301 because ITEMS is ordered by ID from 1; its price is 301 * 0.5 = 150.5,
    // which is above 100, so the PRICE cell turns yellow.
    grid->CellColors(300, column(QStringLiteral("PRICE")), back, text); // ID 301: price 150.5
    EXPECT_EQ(back, clYellow);
    // The never-edited function row applies nothing.
    EXPECT_EQ(grid->ConversionList().back().Function, -1);
}

TEST_F(GridLayout, FieldsPageHidesShowsAndRebuildsColumns)
{
    DialogRun run(
        [this](TFormDBGridEdit& d) {
            d.PageControl->setCurrentWidget(d.TabSheetSelField);
            // A field-less column waits as its title in brackets.
            d.BtnNewColClick();
            d.LBShowCols->setCurrentRow(0);
            d.BtnSelFToLClick();
            // A column without a field shows in the available list as its caption in brackets.
            EXPECT_TRUE(d.LBAvailFields->findItems(QStringLiteral("[New Column]"), Qt::MatchExactly).size() == 1);
            // Hiding everything leaves one empty column.
            d.BtnSelFToLLClick();
            // Hiding every column still leaves the grid with one field-less column, while the
            // shown list is empty.
            EXPECT_EQ(grid->Columns()->Count(), 1);
            EXPECT_TRUE((*grid->Columns())[0]->FieldName().isEmpty());
            EXPECT_EQ(d.LBShowCols->count(), 0);
            EXPECT_EQ(d.LBAvailFields->count(), 5);
            // Showing a field makes it the only column.
            d.LBAvailFields->setCurrentRow(1);
            d.BtnSelFToRClick();
            EXPECT_EQ(grid->Columns()->Count(), 1);
            EXPECT_EQ((*grid->Columns())[0]->FieldName(), QStringLiteral("NAME"));
            d.BtnSelFToRRClick();
            EXPECT_EQ(grid->Columns()->Count(), 5);
            EXPECT_EQ(d.LBAvailFields->count(), 0);
            // After moving list row 4 to row 0, the grid's first column follows the list's first
            // item.
            d.LBShowColsDragDrop(4, 0);
            EXPECT_EQ((*grid->Columns())[0]->FieldName(), d.LBShowCols->item(0)->text());
            d.BtnShowAllClick();
            // Show all puts the fields back in table order, with ID first.
            EXPECT_EQ((*grid->Columns())[0]->FieldName(), QStringLiteral("ID"));
            // A refused frozen-column count goes back in the controls.
            d.PageControl->setCurrentWidget(d.TabSheetGridProp);
            // A count of 7 is refused, and both the spin box and its edit field go back to 0.
            d.UpDownFixedCols->setValue(7);
            EXPECT_EQ(d.UpDownFixedCols->value(), 0);
            EXPECT_EQ(d.EditFixedCols->text(), QStringLiteral("0"));
        },
        QDialog::Accepted);
    EXPECT_TRUE(grid->Customize());
}

TEST_F(GridLayout, LayoutStreamsRoundTripAndADamagedOneIsRefused)
{
    grid->SetCellStyle(csRaised);
    grid->SetFixedColumns(2);
    (*grid->Columns())[1]->Title()->SetCaption(QStringLiteral("Name"));
    (*grid->Columns())[1]->SetColor(clAqua);
    const QStringList before = snapshot(*grid);
    const QByteArray layout = grid->SaveLayout();
    ASSERT_FALSE(layout.isEmpty());

    // Resetting drops the colour conditions too, so the snapshot has to differ before LoadLayout
    // can prove anything.
    grid->ResetLayout();
    EXPECT_NE(snapshot(*grid), before);
    EXPECT_TRUE(grid->ColorCond()->isEmpty());
    ASSERT_TRUE(grid->LoadLayout(layout));
    EXPECT_EQ(snapshot(*grid), before);
    EXPECT_EQ(grid->DataSource(), source.get()); // not stored in the layout, kept
    EXPECT_EQ(grid->SignalList().size(), 1u);
    // Column 0 is frozen again because FixedColumns 2 came back from the stream.
    EXPECT_TRUE(grid->IsFrozen(0));

    // Both empty bytes and a stream cut in half make LoadLayout return false.
    EXPECT_FALSE(grid->LoadLayout(QByteArray()));
    QByteArray damaged = layout;
    damaged.truncate(layout.size() / 2);
    EXPECT_FALSE(grid->LoadLayout(damaged));
}

TEST_F(GridLayout, RestoreDefaultReturnsToTheDesignLayoutUnlessClearOnRestore)
{
    // The design layout was captured when the grid was first shown.
    ASSERT_FALSE(grid->DesignLayout().isEmpty());
    // The counter checks that neither RestoreDefault call fires OnInit.
    int inits = 0;
    grid->OnInit = [&inits](TObject*) { ++inits; };
    grid->SetCellStyle(csRaised);
    grid->Columns()->Delete(2);
    grid->RestoreDefault();
    // The lines and widths set after showing are not part of the design.
    EXPECT_EQ(grid->Columns()->Count(), 5);
    EXPECT_EQ(grid->CellStyle(), csNone);
    EXPECT_TRUE(grid->ColorCond()->isEmpty());

    // With ClearOnRestore set, the restore is expected to give the same result: five columns and
    // no conditions.
    grid->SetClearOnRestore(true);
    grid->SetColorCond({QStringLiteral("QTY | > | 1 | clRed")});
    grid->Columns()->Delete(0);
    grid->RestoreDefault();
    EXPECT_EQ(grid->Columns()->Count(), 5);
    EXPECT_TRUE(grid->ColorCond()->isEmpty());
    EXPECT_EQ(inits, 0);
}

TEST_F(GridLayout, TheGridIsStoredWithItsPublishedProperties)
{
    // The source is detached before writing, and the copy read back has no data source.
    grid->SetDataSource(nullptr);
    grid->SetCellStyle(csLowered);
    grid->SetCanFilter(true);
    grid->SetClearOnRestore(true);
    grid->SetFixedColumns(3);
    // Writes the grid's published properties and reads them into a fresh grid that is not attached
    // to anything.
    QByteArray bytes = WriteComponent(grid);
    TEnhDBGrid copy;
    ReadComponent(bytes, &copy);
    EXPECT_EQ(copy.Name(), QStringLiteral("EnhDBGrid"));
    EXPECT_EQ(copy.GridCaption(), QStringLiteral("Griglia Dati"));
    EXPECT_EQ(copy.CellStyle(), csLowered);
    EXPECT_EQ(copy.FixedColumns(), 3);
    EXPECT_TRUE(copy.CanFilter());
    EXPECT_TRUE(copy.ClearOnRestore());
    EXPECT_EQ(copy.ColorCond()->toQStringList(), grid->ColorCond()->toQStringList());
    // Reading the colour conditions also rebuilds the parsed signal list.
    EXPECT_EQ(copy.SignalList().size(), 1u);
    ASSERT_EQ(copy.Columns()->Count(), 5);
    EXPECT_EQ((*copy.Columns())[0]->Width(), 50);
    // Index 4 is D, the last field of ITEMS.
    EXPECT_EQ((*copy.Columns())[4]->FieldName(), QStringLiteral("D"));
}

} // namespace
