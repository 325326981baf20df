// The layout, chart series and field choice dialogs, and Escape on all five.
#include "../AnalysisFixtures.h"
#include "analysis/anldialogs/FChrtPrm.h"
#include "analysis/anldialogs/FFunMPrm.h"
#include "analysis/anldialogs/FFuncPrm.h"
#include "analysis/anldialogs/FGetFlds.h"
#include "analysis/anldialogs/FPageSel.h"
#include "components/controls/ColCbBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Each of the five dialogs is made fresh, shown and waited on until exposed, so the key click
// reaches a visible window; Escape must then hide it and leave its result Rejected.
TEST(ParameterDialogs, EscapeCancelsEveryDialog)
{
    // Makers instead of objects, so each dialog is created, tested and destroyed by its unique_ptr
    // in turn, and only one is ever open.
    const std::vector<std::function<QDialog*()>> makers{
        [] { return new TFormSelSheetType; }, [] { return new TFormFuncParm; }, [] { return new TFormFunMParm; },
        [] { return new TFormChartParm; },    [] { return new TFormGetFields; },
    };
    for (const auto& make : makers) {
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        // The object name goes into the failure message to tell which of the five dialogs failed.
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}

// Checks the seven panel captions in order, the icon size and distinct pictures, then that OK
// follows the selection and that a double click on an item accepts with that item's index.
TEST(PanelTypeDialog, OkOnlyWithASelectionAndDoubleClickConfirms)
{
    TFormSelSheetType dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Panel Type"));
    QListWidget* list = dialog.ListView();
    const QStringList captions{"Simple panel", "Double Panel", "Triple Panel", "Y Panel",
                               "T Panel",      "K Panel",      "X Panel"};
    ASSERT_EQ(list->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(list->item(i)->text(), captions[i]);
    EXPECT_EQ(list->iconSize(), QSize(160, 100));
    const QList<QPixmap> images = TFormSelSheetType::ImageList();
    // Only the first and last pictures are compared, as images, so two identical pixmaps would
    // fail.
    EXPECT_NE(images[0].toImage(), images[6].toImage()); // each layout has its own picture

    // With nothing selected yet, OK starts disabled.
    EXPECT_FALSE(dialog.BtnOk()->isEnabled());
    // A double click on empty space does nothing.
    const QPoint empty(list->viewport()->width() - 3, list->viewport()->height() - 3);
    // The point three pixels in from the viewport's bottom-right corner must lie past every item;
    // the assertion keeps the double click below aimed at empty space.
    ASSERT_EQ(list->itemAt(empty), nullptr);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(dialog.isVisible());
    // SelectedLayout gives -1 while no item is selected.
    EXPECT_EQ(dialog.SelectedLayout(), -1);

    // Item 3 is "Y Panel"; clicking the centre of its rectangle selects it as a user would.
    const QPoint yPanel = list->visualItemRect(list->item(3)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, yPanel);
    EXPECT_TRUE(dialog.BtnOk()->isEnabled());
    // Clearing the selection by code also disables OK, so the button follows the selection itself,
    // not only mouse clicks.
    list->clearSelection();
    EXPECT_FALSE(dialog.BtnOk()->isEnabled());

    // A click and then a double click on the same item; the dialog closes Accepted with index 3.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, yPanel);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, yPanel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedLayout(), 3);
}

// Two tables share field names: sales has CITY, SALES, COST and costs has CITY, COST, QTY. The
// dialog is declared after them, so it is destroyed before the tables it lists.
class ChartDialog : public ::testing::Test {
protected:
    TMemoTable sales, costs;
    TFormChartParm dialog;
    void SetUp() override
    {
        DefineMemoTable(sales, {{"CITY", ftString, 20}, {"SALES", ftFloat, 0}, {"COST", ftFloat, 0}});
        DefineMemoTable(costs, {{"CITY", ftString, 20}, {"COST", ftFloat, 0}, {"QTY", ftInteger, 0}});
        dialog.FillDataSets({{QStringLiteral("Sales"), &sales}, {QStringLiteral("Costs"), &costs}});
    }
};

TEST_F(ChartDialog, ItemsHintsAndDefaultsAsNamed)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parametri Grafico"));
    // Three entries: an empty one at index 0, then "Sales" and "Costs"; the empty entry is why
    // DataSet() starts as nullptr.
    EXPECT_EQ(dialog.CBDataSet()->count(), 3);
    EXPECT_EQ(dialog.CBDataSet()->itemText(0), QString());
    EXPECT_EQ(dialog.DataSet(), nullptr);
    // All six lists are fixed, so the user can pick only offered entries.
    for (QComboBox* box : {dialog.CBDataSet(), dialog.CBGraphType(), dialog.CBFieldObj(), dialog.CBFieldVal1(),
                           dialog.CBFieldVal2(), dialog.CBLabels()})
        EXPECT_FALSE(box->isEditable()) << box->objectName().toStdString();
    EXPECT_EQ(dialog.CBGraphType()->count(), 9);
    EXPECT_EQ(dialog.CBFieldObj()->statusTip(),
              QStringLiteral("Selezionare il campo che identifica l'oggetto da analizzare graficamente"));
    EXPECT_TRUE(dialog.CBFieldVal2()->statusTip().endsWith(QStringLiteral("(solo per Gantt e Bolle")));
    const QStringList labels = TFormChartParm::LabelStyleCaptions();
    ASSERT_EQ(labels.size(), 9);
    const char* starts[] = {"Valore",       "Percentuale",        "Etichetta",
                            "Etichetta e Percentuale", "Etichetta e Valore", "Come Legenda",
                            "Percentuale Totale",      "Etichetta e Percentuale Totale", "Valore X"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(labels[i].startsWith(QString::fromUtf8(starts[i]))) << i;
        // Captions 5 and 8 carry no example; every other caption contains " - Esempio: \"".
        const bool example = i != 5 && i != 8;
        EXPECT_EQ(labels[i].contains(QStringLiteral(" - Esempio: \"")), example) << i;
    }
    EXPECT_EQ(dialog.Color(), clBlack);
    EXPECT_TRUE(dialog.ColorMulti());

    struct Case {
        int type;
        const char* caption;
    };
    // Each type number shows its caption in the list and reads back as the same number.
    for (const Case& c : {Case{1, "Nastro"}, Case{6, "Torta"}, Case{9, "Bolle"}}) {
        dialog.SetChartType(c.type);
        EXPECT_EQ(dialog.CBGraphType()->currentText(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dialog.ChartType(), c.type);
    }
}

// Switches from sales to costs after choosing three fields: a field the new table also has stays
// chosen, and any other becomes empty.
TEST_F(ChartDialog, ChangingTheDatasetKeepsTheFieldsItStillHas)
{
    // Index 1 is "Sales", because index 0 is the empty entry.
    dialog.CBDataSet()->setCurrentIndex(1);
    EXPECT_EQ(dialog.DataSet(), &sales);
    EXPECT_EQ(dialog.CBFieldObj()->count(), 3);
    TFormChartParm::SelectField(dialog.CBFieldObj(), QStringLiteral("CITY"));
    TFormChartParm::SelectField(dialog.CBFieldVal1(), QStringLiteral("SALES"));
    TFormChartParm::SelectField(dialog.CBFieldVal2(), QStringLiteral("COST"));

    dialog.CBDataSet()->setCurrentIndex(2);
    EXPECT_EQ(dialog.DataSet(), &costs);
    // Every field for the entity, the numeric ones where a value is asked.
    EXPECT_EQ(dialog.CBFieldObj()->count(), 3);
    // Value lists hold only numeric fields: COST (float) and QTY (integer) from costs, and never
    // the string CITY.
    ASSERT_EQ(dialog.CBFieldVal1()->count(), 2);
    EXPECT_EQ(dialog.CBFieldVal1()->itemText(0), QStringLiteral("COST"));
    EXPECT_EQ(dialog.CBFieldVal1()->itemText(1), QStringLiteral("QTY"));
    EXPECT_EQ(dialog.CBFieldVal2()->findText(QStringLiteral("CITY")), -1);
    EXPECT_EQ(dialog.FieldObj(), QStringLiteral("CITY"));
    EXPECT_EQ(dialog.FieldVal1(), QString()); // SALES is not there
    EXPECT_EQ(dialog.FieldVal2(), QStringLiteral("COST"));

    dialog.CBDataSet()->setCurrentIndex(0); // nothing chosen: the caller does nothing
    EXPECT_EQ(dialog.DataSet(), nullptr);
    // With no dataset chosen, the field lists are emptied.
    EXPECT_EQ(dialog.CBFieldObj()->count(), 0);
}

// CheckedFields follows list order, not the order of the names passed in: {"C", "A"} reads back as
// A, C, and JoinedFields joins them with ';'.
TEST(FieldsDialog, ChecksAreReadInListOrder)
{
    TFormGetFields dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fields Selection"));
    EXPECT_EQ(dialog.BtnAll()->text(), QStringLiteral("&All"));
    EXPECT_EQ(dialog.BtnClear()->text(), QStringLiteral("&Clear"));
    dialog.SetFields({"A", "B", "C"});
    EXPECT_TRUE(dialog.CheckedFields().isEmpty()); // nothing checked: an empty list
    EXPECT_EQ(dialog.JoinedFields(), QString());
    // All checks every field, and Clear unchecks them all again.
    dialog.BtnAll()->click();
    EXPECT_EQ(dialog.JoinedFields(), QStringLiteral("A;B;C"));
    dialog.BtnClear()->click();
    EXPECT_TRUE(dialog.CheckedFields().isEmpty());
    dialog.SetFields({"A", "B", "C"}, {"C", "A"});
    EXPECT_EQ(dialog.CheckedFields(), QStringList({"A", "C"}));
    EXPECT_EQ(dialog.JoinedFields(), QStringLiteral("A;C"));
}

} // namespace
