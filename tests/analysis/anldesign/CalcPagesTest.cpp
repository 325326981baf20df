// The chart, calculator and mixer pages of the module inspector, driven as
// the user drives them: their controls and, through them, the parameter
// dialogs, on a module of memory tables.
#include "../AnalysisFixtures.h"
#include "DesignerTestHost.h"

#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "analysis/anldesign/CalcPages.h"
#include "analysis/anldesign/PageFunc.h"
#include "analysis/anldesign/PageGraph.h"
#include "analysis/anldesign/PageMCalc.h"
#include "analysis/anldesign/PageMixer.h"
#include "components/controls/ColCbBox.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

// Character that line() writes in place of each '$', so the expected definition lines below can be
// typed in plain ASCII.
const QChar kSection(0xA7);

// The designed window: any child window owning the components.
class TTestModule : public TFormNVXChildVoid {
public:
    // Built with no parent; the fixture owns it through a unique_ptr, and the tables, calculators
    // and series of the tests are created with it as owner, so they are freed with it.
    TTestModule() : TFormNVXChildVoid(nullptr, true) {}
};

// Runs `answer` on the dialog as soon as it shows modally.
void whenShown(QDialog& dialog, std::function<void()> answer)
{
    // A zero-delay single shot runs only when an event loop turns, which here is the modal loop of
    // the dialog opened by the click that follows; whenShown must therefore be called before that
    // click. With the dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, std::move(answer));
}

// Gathers the texts of columns 0 to columns-1 of one top-level row; the row must exist, since
// topLevelItem gives null for an index out of range.
QStringList rowTexts(const QTreeWidget* list, int row, int columns)
{
    QStringList texts;
    for (int c = 0; c < columns; ++c)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

// For example, line("X=0[CODE]1$10#0") gives the same text with kSection between the 1 and the 10,
// as the calculators store it.
QString line(const char* text)
{
    return QString::fromUtf8(text).replace(u'$', kSection);
}

// Copies the list out so a whole list of definitions is compared in one EXPECT_EQ and printed in
// full when it differs.
QStringList lines(const TStringList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list[i];
    return out;
}

// Members are built in declaration order: useUi after ui, so the scripted service is installed for
// the whole test and outlives its override, and the two tables after module, because table() gives
// them module as owner.
struct CalcPagesTest : ::testing::Test {
    ScriptedUiService ui;
    TUiServiceOverride useUi{ui};
    TInspectorTestHost host;
    std::unique_ptr<TTestModule> module = std::make_unique<TTestModule>();
    TMemoTable* orders = table("Orders");
    TMemoTable* result = table("Result");

    // Pointing host.designed at the module is what makes the pages' dataset lists offer Orders and
    // Result; Orders gets fields and two rows (A Apples 3, B Pears 5), Result stays without fields
    // until a calculation fills it.
    CalcPagesTest()
    {
        host.designed = module.get();
        DefineMemoTable(*orders, {{"CODE", ftString, 10}, {"NAME", ftString, 20}, {"QTY", ftInteger, 0}},
                        {{S("A"), S("Apples"), Variant(3)}, {S("B"), S("Pears"), Variant(5)}});
    }
    // The name is how the tests find a table again, through findText in the pages' combo boxes.
    TMemoTable* table(const char* name)
    {
        auto* t = new TMemoTable(module.get());
        t->SetName(QString::fromLatin1(name));
        return t;
    }
};

// ---------------------------------------------------------------- registration

TEST_F(CalcPagesTest, EachRegisteredPageRenamesItsComponentThroughItsNameEdit)
{
    // Registers the page factories that InspectorPageFactory looks up below by inspector class
    // name and page name.
    registerCalcPages();
    auto* chart = new TDBChart(module.get());
    chart->SetName("Chart1");
    auto* fields = new TDBFieldsCalc(module.get());
    fields->SetName("Fields1");
    auto* stats = new TDBMasterStatCalc(module.get());
    stats->SetName("Stats1");
    auto* mixer = new TDBDatasetMixer(module.get());
    mixer->SetName("Mixer1");
    struct Case {
        const char* page;
        const char* edit;
        TComponent* component;
    };
    // Each case is a page name, the object name of that page's name edit, and the component shown
    // on it.
    for (const Case& c : {Case{"TabSGraph", "EditGraphName", chart}, Case{"TabSDBFunc", "EditFuncName", fields},
                          Case{"TabSMasterCalc", "EditMastName", stats}, Case{"TabSMixerDati", "EditMixerName", mixer}}) {
        // A null factory means the page name is not registered; ASSERT ends the test there instead
        // of calling it.
        const TInspectorPageFactory factory = InspectorPageFactory("TFormANLObjInspect", c.page);
        ASSERT_TRUE(bool(factory)) << c.page;
        std::unique_ptr<TInspectorPage> page(factory(host, nullptr));
        EXPECT_EQ(page->objectName(), c.page);
        // Filling only reads the component: modifiedMarks must stay 0, or opening a page would
        // mark the module changed.
        host.FillPage(*page, c.component);
        EXPECT_EQ(host.modifiedMarks, 0) << c.page << ": filling writes nothing";
        auto* edit = page->findChild<QLineEdit*>(c.edit);
        ASSERT_NE(edit, nullptr) << c.page;
        EXPECT_EQ(edit->text(), c.component->Name());
        // Setting the text alone renames: Chart1 becomes Chart1X on the component and on the
        // host's selected tree node, with no separate confirm step.
        const QString renamed = c.component->Name() + "X";
        edit->setText(renamed);
        EXPECT_EQ(c.component->Name(), renamed) << c.page;
        EXPECT_EQ(host.selectedNodeText, renamed) << c.page;
    }
}

// ---------------------------------------------------------------- Func

struct FuncPageTest : CalcPagesTest {
    // The calculator is owned by the module; the page is declared after it and shows it only once
    // fill() is called.
    TDBFieldsCalc* calc = new TDBFieldsCalc(module.get());
    TPageFunc page{host};

    FuncPageTest() { calc->SetName("Calc"); }
    void fill() { host.FillPage(page, calc); }
    // Answers the calculated-field dialog with these values.
    void answerField(const QString& name, const QString& func, int type)
    {
        TFormFuncParm& dialog = host.FuncParmDialog();
        whenShown(dialog, [&dialog, name, func, type] {
            dialog.EditFldName()->setText(name);
            dialog.EditFunc()->setText(func);
            dialog.CBDatType()->setCurrentIndex(type);
            dialog.BtnOk()->click();
        });
    }
    // Edit and Delete act on the current item, so a row must be selected before either is clicked.
    void selectRow(int row) { page.DefinitionList()->setCurrentItem(page.DefinitionList()->topLevelItem(row)); }
};

// Type index 0 is stored as data type 6: the line carries 6 after the expression and 0 for size
// and conversion.
TEST_F(FuncPageTest, ANewFieldOfUnknownTypeIsStoredAsFloat)
{
    fill();
    answerField("TOTAL", "QTY * 2", 0);
    page.NewButton()->click();
    EXPECT_EQ(lines(*calc->Functions()), QStringList{line("TOTAL=0[QTY * 2]6$0#0")});
    ASSERT_EQ(calc->Parms().Count(), 1);
    EXPECT_EQ(calc->Parms().Parms(0)->DataType, 6);
    EXPECT_EQ(rowTexts(page.DefinitionList(), 0, 2), (QStringList{"TOTAL", "QTY * 2"}));
    EXPECT_GT(host.modifiedMarks, 0);

    // The dialog started blank for the new field: no name, the first type.
    TFormFuncParm& dialog = host.FuncParmDialog();
    // Opening New again must reset the dialog left filled by the first answer: empty name, index
    // 0, and the size list disabled for that type.
    whenShown(dialog, [&] {
        EXPECT_TRUE(dialog.EditFldName()->text().isEmpty());
        EXPECT_EQ(dialog.CBDatType()->currentIndex(), 0);
        EXPECT_FALSE(dialog.CBDatSize()->isEnabled());
        dialog.BtnCancel()->click();
    });
    page.NewButton()->click();
    EXPECT_EQ(calc->Functions()->Count(), 1) << "Cancel adds nothing";
}

// The middle stored line cannot be parsed, so the list shows two rows and row 1 is Y, the third
// stored line; each action must reach Y and not the unreadable line, which is also gone from the
// lines written back.
TEST_F(FuncPageTest, AnUnreadableLineNeverShiftsWhichDefinitionAnEditOrDeleteReaches)
{
    // The action is streamed into failure messages as its number, telling the cases apart.
    enum Action { EditButton, DeleteButton, DeleteKey };
    struct Case {
        Action action;
        QStringList expected;
    };
    const QStringList stored{line("X=0[CODE]1$10#0"), "a line nobody can read", line("Y=0[QTY]6$0#0")};
    for (const Case& c : {Case{EditButton, {line("X=0[CODE]1$10#0"), line("Y=0[QTY + 1]3$0#0")}},
                          Case{DeleteButton, {line("X=0[CODE]1$10#0")}}, Case{DeleteKey, {line("X=0[CODE]1$10#0")}}}) {
        // Each case starts again from the same three stored lines and refills the page, so a
        // deletion in one case does not affect the next.
        calc->Functions()->Assign(stored);
        fill();
        ASSERT_EQ(page.DefinitionList()->topLevelItemCount(), 2) << c.action;
        selectRow(1);
        if (c.action == EditButton) {
            answerField("Y", "QTY + 1", 3);
            page.EditButton()->click();
        } else if (c.action == DeleteButton) {
            page.DeleteButton()->click();
        } else {
            // sendEvent delivers the key at once to the tree, so the deletion is done before the
            // check below.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(page.DefinitionList(), &press);
        }
        EXPECT_EQ(lines(*calc->Functions()), c.expected) << c.action;
        // The rows and the parsed parameters must stay in step after every action, or the next
        // selected row would reach the wrong definition.
        EXPECT_EQ(page.DefinitionList()->topLevelItemCount(), calc->Parms().Count()) << c.action;
    }
}

// The stored line LABEL=0[NAME]1$16#2 is shown as name LABEL, expression NAME, type String, size
// 16 (enabled for a string) and conversion index 2; choosing size 0 writes back 1$0#2 with the
// rest kept.
TEST_F(FuncPageTest, EditingShowsTheDefinitionWithItsStringSize)
{
    calc->Functions()->Assign(QStringList{line("LABEL=0[NAME]1$16#2")});
    fill();
    selectRow(0);
    TFormFuncParm& dialog = host.FuncParmDialog();
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog.EditFldName()->text(), "LABEL");
        EXPECT_EQ(dialog.EditFunc()->text(), "NAME");
        EXPECT_EQ(dialog.CBDatType()->currentText(), "String");
        EXPECT_TRUE(dialog.CBDatSize()->isEnabled());
        EXPECT_EQ(dialog.CBDatSize()->currentText(), "16");
        EXPECT_EQ(dialog.CBConvert()->currentIndex(), 2);
        dialog.CBDatSize()->setCurrentIndex(dialog.CBDatSize()->findText("0"));
        dialog.BtnOk()->click();
    });
    page.EditButton()->click();
    EXPECT_EQ(lines(*calc->Functions()), QStringList{line("LABEL=0[NAME]1$0#2")});
}

TEST_F(FuncPageTest, TheExternalSourceSetsTagMinusOneNoDataSetAndNoRefresh)
{
    calc->Functions()->Assign(QStringList{line("DOUBLE=0[QTY * 2]6$0#0")});
    calc->SetResultTable(result);
    fill();
    // No input dataset is chosen yet, so there is nothing to recalculate.
    EXPECT_FALSE(page.BtnFuncRecalc()->isEnabled()) << "no source yet";

    page.CBFuncDSIn()->setCurrentIndex(page.CBFuncDSIn()->findText("Orders"));
    EXPECT_EQ(calc->DataSet(), orders);
    // The Tag stores the input as the negated index of the chosen combo entry.
    EXPECT_EQ(calc->Tag(), -page.CBFuncDSIn()->currentIndex());
    ASSERT_TRUE(page.BtnFuncRecalc()->isEnabled());
    page.BtnFuncRecalc()->click();
    // The DOUBLE column is QTY * 2 over the two Orders rows: 3 * 2 = 6 and 5 * 2 = 10.
    EXPECT_EQ(ColumnTexts(*result, "DOUBLE"), (QStringList{"6", "10"}));

    page.CBFuncDSIn()->setCurrentIndex(page.CBFuncDSIn()->findText("Sorgente Esterna"));
    EXPECT_EQ(calc->Tag(), -1);
    EXPECT_EQ(calc->DataSet(), nullptr);
    EXPECT_FALSE(page.BtnFuncRecalc()->isEnabled());
    result->EmptyTable();
    // Calling the handler directly gets past the disabled button; with no dataset it must still
    // add no record.
    page.BtnFuncRecalcClick(); // even when called, nothing is calculated
    EXPECT_EQ(result->RecordCount(), 0);

    // Filled again, the calculator shows the external source.
    fill();
    // On refill the page shows the external source again even though DataSet is null, and the
    // output list still shows Result.
    EXPECT_EQ(page.CBFuncDSIn()->currentText(), "Sorgente Esterna");
    EXPECT_FALSE(page.BtnFuncRecalc()->isEnabled());
    EXPECT_EQ(page.CBFuncDSOut()->currentText(), "Result");
}

// ---------------------------------------------------------------- MCalc

struct MCalcPageTest : CalcPagesTest {
    TDBMasterStatCalc* calc = new TDBMasterStatCalc(module.get());
    TPageMCalc page{host};

    MCalcPageTest() { calc->SetName("Stats"); }
};

// Index 0 takes one argument, so the second argument edit starts disabled; correlation must be at
// an index above 0 for the change to show. Its two arguments are stored joined as "A | B" and
// split back into the two edits on edit.
TEST_F(MCalcPageTest, ATwoArgumentStatisticIsJoinedWithABarAndSplitAgainOnEdit)
{
    host.FillPage(page, calc);
    const int correlation = int(TCustomStatistiCalc::StatisticCaptions().indexOf("CORRELAZIONE"));
    ASSERT_GT(correlation, 0);
    TFormFunMParm& dialog = host.FunMParmDialog();
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog.CBFuncType()->currentIndex(), 0);
        EXPECT_FALSE(dialog.EditArg2()->isEnabled());
        dialog.EditStatName()->setText("CORR");
        dialog.CBFuncType()->setCurrentIndex(correlation);
        dialog.EditArg1()->setText("A");
        dialog.EditArg2()->setText("B");
        dialog.BtnOk()->click();
    });
    page.NewButton()->click();
    // The number after '=' is the statistic's index in StatisticCaptions, filled in for %1.
    EXPECT_EQ(lines(*calc->Functions()), QStringList{line("CORR=%1[A | B]6$0#0").arg(correlation)});
    EXPECT_EQ(rowTexts(page.DefinitionList(), 0, 3), (QStringList{"CORR", "CORRELAZIONE", "A | B"}));

    page.DefinitionList()->setCurrentItem(page.DefinitionList()->topLevelItem(0));
    whenShown(dialog, [&] {
        EXPECT_EQ(dialog.EditArg1()->text(), "A");
        EXPECT_EQ(dialog.EditArg2()->text(), "B");
        EXPECT_TRUE(dialog.EditArg2()->isEnabled());
        dialog.EditArg2()->setText("QTY");
        dialog.BtnOk()->click();
    });
    page.EditButton()->click();
    EXPECT_EQ(lines(*calc->Functions()), QStringList{line("CORR=%1[A | QTY]6$0#0").arg(correlation)});
}

// The master list offers only the module's datasets, never the external entry; the keys edit and
// the group checkbox write GroupKey and Aggregate directly.
TEST_F(MCalcPageTest, ControlsSetTheCalculatorAndTheExternalSourceStopsRefresh)
{
    host.FillPage(page, calc);
    EXPECT_EQ(page.CBMastDSMs()->findText("Sorgente Esterna"), -1) << "a master is one of the module's datasets";
    page.CBMastDSMs()->setCurrentIndex(page.CBMastDSMs()->findText("Orders"));
    page.CBMastDSOut()->setCurrentIndex(page.CBMastDSOut()->findText("Result"));
    page.EditMastKeys()->setText("CODE");
    page.CBMastGroupBy()->click();
    EXPECT_EQ(calc->MasterDataSet(), orders);
    EXPECT_EQ(calc->ResultTable(), result);
    EXPECT_EQ(calc->GroupKey(), "CODE");
    EXPECT_TRUE(calc->Aggregate());

    // Index 1 of the input list is the external entry, as the text checked after the refill shows.
    page.CBMastDSIn()->setCurrentIndex(1);
    EXPECT_EQ(calc->Tag(), -1);
    EXPECT_EQ(calc->DataSet(), nullptr);
    EXPECT_FALSE(page.BtnMastCalc()->isEnabled());
    host.FillPage(page, calc);
    EXPECT_FALSE(page.BtnMastCalc()->isEnabled());
    EXPECT_EQ(page.CBMastDSIn()->currentText(), "Sorgente Esterna");
}

// ---------------------------------------------------------------- Mixer

struct MixerPageTest : CalcPagesTest {
    // Stock shares CODE with Orders; Prices spells it "code" in lower case, which the key dialog
    // below still counts as the same field.
    TDBDatasetMixer* mixer = new TDBDatasetMixer(module.get());
    TMemoTable* stock = table("Stock");
    TMemoTable* prices = table("Prices");
    TPageMixer page{host};

    MixerPageTest()
    {
        mixer->SetName("Mixer");
        DefineMemoTable(*stock, {{"STORE", ftString, 10}, {"CODE", ftString, 10}, {"ONHAND", ftInteger, 0}},
                        {{S("S1"), S("A"), Variant(7)}, {S("S1"), S("C"), Variant(1)}});
        DefineMemoTable(*prices, {{"PRICE", ftFloat, 0}, {"code", ftString, 10}, {"NAME", ftString, 20}},
                        {{Variant(1.5), S("B"), S("Pears")}});
        // The page is filled last, once the tables have their fields, so the source lists are
        // built from complete tables.
        host.FillPage(page, mixer);
    }
    // When the text is not in the list, findText gives -1 and the combo is left with no current
    // item.
    void choose(QComboBox* list, const char* text) { list->setCurrentIndex(list->findText(text)); }
    // Texts of the field dialog's list, in the order the dialog offers them.
    QStringList dialogItems()
    {
        QStringList names;
        QListWidget* list = host.GetFieldsDialog().CLBFields();
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
};

// Slot 1 stays empty and is skipped. Orders has CODE, NAME, QTY; Stock has STORE, CODE, ONHAND;
// Prices has PRICE, code, NAME. Only CODE is in all three, with the case of "code" ignored, and
// NAME is left out because Stock lacks it.
TEST_F(MixerPageTest, TheKeyDialogListsOnlyTheFieldsEveryChosenSourceHas)
{
    choose(page.CBMixerDS(0), "Orders");
    choose(page.CBMixerDS(2), "Stock");
    choose(page.CBMixerDS(3), "Prices");
    EXPECT_EQ(mixer->SrcDataSet(2), stock);

    TFormGetFields& dialog = host.GetFieldsDialog();
    QStringList offered;
    whenShown(dialog, [&] {
        offered = dialogItems();
        // Checking all and confirming writes the key both to the page's edit and to the mixer's
        // SIdxFields.
        dialog.BtnAll()->click();
        dialog.BtnOk()->click();
    });
    page.BtnMixerGetKey()->click();
    EXPECT_EQ(offered, QStringList{"CODE"});
    EXPECT_EQ(page.EditMixerKey()->text(), "CODE");
    EXPECT_EQ(mixer->SIdxFields(), "CODE");
}

// Only the part before '=' in "ONHAND=QUANTITY" is taken as a chosen field, so the dialog opens
// with ONHAND checked. Checking STORE as well writes the fields in the source's order, joined with
// ';'.
TEST_F(MixerPageTest, AFieldButtonOffersItsOwnSourceWithTheChosenFieldsChecked)
{
    choose(page.CBMixerDS(1), "Stock");
    page.EditMixerFld(1)->setText("ONHAND=QUANTITY");
    TFormGetFields& dialog = host.GetFieldsDialog();
    QStringList offered, checked;
    whenShown(dialog, [&] {
        offered = dialogItems();
        checked = dialog.CheckedFields();
        dialog.CLBFields()->item(0)->setCheckState(Qt::Checked);
        dialog.BtnOk()->click();
    });
    page.BtnMixerGetFld(1)->click();
    EXPECT_EQ(offered, (QStringList{"STORE", "CODE", "ONHAND"}));
    EXPECT_EQ(checked, QStringList{"ONHAND"});
    EXPECT_EQ(mixer->SrcFields(1), "STORE;ONHAND");

    // A button whose source is not chosen is closed, as is the key button
    // while no source is chosen.
    EXPECT_FALSE(page.BtnMixerGetFld(0)->isEnabled());
    EXPECT_TRUE(page.BtnMixerGetKey()->isEnabled());
    choose(page.CBMixerDS(1), "");
    EXPECT_FALSE(page.BtnMixerGetFld(1)->isEnabled());
    EXPECT_FALSE(page.BtnMixerGetKey()->isEnabled());
}

// The result has the key first, then the fields of each slot in order: CODE, NAME, ONHAND. Without
// lookup its rows are the union of the keys of Orders (A, B) and Stock (A, C); B has no Stock
// record, so its ONHAND is <null>.
TEST_F(MixerPageTest, EseguiMixBuildsTheResultFromWhatThePageShows)
{
    choose(page.CBMixerDSOut(), "Result");
    choose(page.CBMixerDS(0), "Orders");
    page.EditMixerFld(0)->setText("NAME");
    choose(page.CBMixerDS(1), "Stock");
    page.EditMixerFld(1)->setText("ONHAND");
    page.EditMixerKey()->setText("CODE");
    // Columns left from an earlier mix must not survive.
    mixer->Columns().AddObject("QTY", orders);

    page.BtnMixerRecalc()->click();
    ASSERT_TRUE(result->Active());
    EXPECT_EQ(result->FieldNames(), (QStringList{"CODE", "NAME", "ONHAND"}));
    EXPECT_EQ(ColumnTexts(*result, "CODE"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(ColumnTexts(*result, "ONHAND"), (QStringList{"7", "<null>", "1"}));

    // With lookup the rows follow Orders, the source in slot 0, only: A and B, and C from Stock is
    // dropped.
    page.CBMixerLookUp()->click();
    EXPECT_TRUE(mixer->DoLookUp());
    page.BtnMixerRecalc()->click();
    EXPECT_EQ(ColumnTexts(*result, "CODE"), (QStringList{"A", "B"})) << "one row per record of source 1";
}

// ---------------------------------------------------------------- Graph

struct GraphPageTest : CalcPagesTest {
    // The page is filled in the constructor, so each test starts with an empty series list for
    // this chart.
    TDBChart* chart = new TDBChart(module.get());
    TPageGraph page{host};

    GraphPageTest()
    {
        chart->SetName("Chart");
        host.FillPage(page, chart);
    }
    // Answers the chart dialog: dataset, type item, entity and value 1.
    void answerSeries(const char* dataSet, int typeIndex, const char* entity, const char* value1)
    {
        // The arguments are captured by copy because the answer runs later in the modal loop. The
        // type list is set only when enabled, since it is locked while a series is edited.
        TFormChartParm& dialog = host.ChartParmDialog();
        whenShown(dialog, [=, &dialog] {
            dialog.CBDataSet()->setCurrentIndex(dialog.CBDataSet()->findText(dataSet));
            if (dialog.CBGraphType()->isEnabled())
                dialog.CBGraphType()->setCurrentIndex(typeIndex);
            TFormChartParm::SelectField(dialog.CBFieldObj(), entity);
            TFormChartParm::SelectField(dialog.CBFieldVal1(), value1);
            dialog.BtnOk()->click();
        });
    }
    // All columns of one row, so a whole row is compared at once.
    QStringList row(int index) { return rowTexts(page.ListViewGraph(), index, TPageGraph::ColumnCount); }
};

// Type index 1 makes a bar series captioned "Barre Verticali"; it is owned by the module, not the
// chart, so it counts among the module's components. In the row, the empty color column and label
// style "0" are what a new series shows before the edit sets 2 and 255.
TEST_F(GraphPageTest, ASeriesIsAddedEditedWithItsTypeKeptAndDeletedWithTheListInStep)
{
    answerSeries("", 1, "", ""); // OK without a dataset makes nothing
    page.BtnGraphNew()->click();
    EXPECT_EQ(chart->SeriesCount(), 0);

    answerSeries("Orders", 1, "NAME", "QTY");
    page.BtnGraphNew()->click();
    ASSERT_EQ(chart->SeriesCount(), 1);
    TChartSeries* series = chart->Series(0);
    EXPECT_NE(dynamic_cast<TBarSeries*>(series), nullptr);
    EXPECT_EQ(series->Owner(), module.get());
    EXPECT_EQ(series->Name(), "Series1");
    EXPECT_EQ(series->DataSource(), orders);
    EXPECT_EQ(series->Title(), "Orders");
    EXPECT_TRUE(series->Active());
    EXPECT_EQ(series->Count(), 2) << "the points are read at once";
    EXPECT_EQ(row(0), (QStringList{"Orders", "Barre Verticali", "NAME", "QTY", "", "0", ""}));

    // Edit: the dialog shows the series, its type locked.
    TFormChartParm& dialog = host.ChartParmDialog();
    // Edit acts on the current row, so the series row is selected before the click.
    page.ListViewGraph()->setCurrentItem(page.ListViewGraph()->topLevelItem(0));
    whenShown(dialog, [&] {
        EXPECT_FALSE(dialog.CBGraphType()->isEnabled());
        EXPECT_EQ(dialog.CBDataSet()->currentText(), "Orders");
        EXPECT_EQ(dialog.CBGraphType()->currentText(), "Barre Verticali");
        EXPECT_EQ(dialog.FieldObj(), "NAME");
        EXPECT_EQ(dialog.FieldVal1(), "QTY");
        EXPECT_TRUE(dialog.ColorMulti());
        // The class stays TBarSeries and the same object is kept, so a locked type is not changed
        // even when the index is set in code.
        dialog.CBGraphType()->setCurrentIndex(5); // cannot happen by hand; the type still stays
        TFormChartParm::SelectField(dialog.CBFieldObj(), "CODE");
        dialog.SetColorMulti(false);
        dialog.SetColor(255);
        dialog.SetLabelStyle(2);
        dialog.BtnOk()->click();
    });
    page.BtnGraphEdit()->click();
    ASSERT_EQ(chart->SeriesCount(), 1);
    EXPECT_EQ(chart->Series(0), series);
    EXPECT_NE(dynamic_cast<TBarSeries*>(series), nullptr);
    EXPECT_EQ(series->XLabelsSource(), "CODE");
    EXPECT_FALSE(series->ColorEachPoint());
    EXPECT_EQ(row(0), (QStringList{"Orders", "Barre Verticali", "CODE", "QTY", "", "2", "255"}));
    EXPECT_TRUE(dialog.CBGraphType()->isEnabled()) << "a new series may choose its type again";

    // A second series, then the first deleted: the list keeps series order.
    answerSeries("Result", 0, "", "");
    page.BtnGraphNew()->click();
    ASSERT_EQ(chart->SeriesCount(), 2);
    EXPECT_EQ(chart->Series(1)->Name(), "Series2");
    // Counted after the second series exists, so the drop by one is due to the deletion alone.
    const int components = module->ComponentCount();
    page.ListViewGraph()->setCurrentItem(page.ListViewGraph()->topLevelItem(0));
    page.BtnGraphDelete()->click();
    ASSERT_EQ(chart->SeriesCount(), 1);
    EXPECT_EQ(module->ComponentCount(), components - 1) << "the series is freed";
    ASSERT_EQ(page.ListViewGraph()->topLevelItemCount(), 1);
    EXPECT_EQ(row(0)[TPageGraph::ColSource], "Result");
    EXPECT_EQ(row(0)[TPageGraph::ColType], "Nastro");
}

// After the first series' value field is pointed at a missing field, a redraw leaves that series
// with 0 points while the second still reads all three Orders rows, the appended C included.
TEST_F(GraphPageTest, RefreshReadsEveryActiveSeriesPastOneThatFails)
{
    answerSeries("Orders", 0, "NAME", "QTY");
    page.BtnGraphNew()->click();
    answerSeries("Orders", 0, "NAME", "QTY");
    page.BtnGraphNew()->click();
    ASSERT_EQ(chart->SeriesCount(), 2);
    // A new series reads its points at once: the two rows of Orders.
    EXPECT_EQ(chart->Series(1)->Count(), 2);
    // The first series names a field its source no longer has.
    chart->Series(0)->YValues()->SetValueSource("GONE");

    orders->AppendRecord({S("C"), S("Plums"), Variant(9)});
    page.BtnGraphDraw()->click();
    EXPECT_EQ(chart->Series(0)->Count(), 0);
    EXPECT_EQ(chart->Series(1)->Count(), 3);
}

TEST_F(GraphPageTest, TitleAndPointsPerPageWriteIntoTheChart)
{
    // The memo's text reaches the chart title as typed, line break included.
    page.MemoGraphTitle()->setPlainText("Orders\nby name");
    EXPECT_EQ(chart->Title()->Caption(), "Orders\nby name");
    // The edit is read-only, so the spin box is the only way to set points per page; two steps up
    // reach 2.
    page.UpDGraphPpP()->stepUp();
    page.UpDGraphPpP()->stepUp();
    EXPECT_EQ(chart->MaxPointsPerPage(), 2);
    EXPECT_TRUE(page.EditGraphPpP()->isReadOnly());
    EXPECT_FALSE(page.BtnGraphEdit()->isEnabled()) << "nothing selected";
}

} // namespace
