// The custom report dialog: levels by mode, the level's pages, the field
// list commands, the Detail Index rule, the SQL wizard's free query, the
// painter controls and the name check on OK.
#include "CustRepFixture.h"
#include "NullMainServices.h"

#include "components/pattern/PatPanel.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/ScriptedUiService.h"
#include "reports/DBRecPnt.h"
#include "reports/FCustRep.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace custreptest;

namespace {

// Returns the items' texts in row order, or only those of checked items when onlyChecked is set.
QStringList items(const QListWidget* list, bool onlyChecked = false)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!onlyChecked || list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// Replaces the main window's services. Each wizard call is recorded instead of opening the wizard,
// kDatabase is listed as the only project database, and pattern (null by default) is handed out as
// the child window's holder.
class WizardWatch : public NullMainServices {
public:
    void EditQueryWithWizard(TDataSet* query, bool allowFree, bool allowName) override
    {
        calls.push_back({query, allowFree, allowName});
    }
    void ListProjectDatabases(TStringList& list) override { list.Add(kDatabase); }
    TPatternHolder* ChildPatternHolder() const override { return pattern; }
    TPatternHolder* pattern = nullptr;
    struct Call {
        TDataSet* query;
        bool allowFree, allowName;
    };
    std::vector<Call> calls;
};

// Members are built in declaration order. The orders database, the services and the scripted UI
// therefore exist before the dialog is made, and the dialog is destroyed before UseMain clears the
// services.
class CustomReportDialogTest : public ::testing::Test {
protected:
    // The dialog lists the project's databases when it is made.
    struct UseMain {
        explicit UseMain(IMainServices* services) { setMainServices(services); }
        // Clearing on destruction lets the next test start without this fixture's services.
        ~UseMain() { setMainServices(nullptr); }
    };
    void pickMode(int mode)
    {
        // Each mode button carries its mode as id, so mode 2 clicks the button with id 2.
        dialog.ModeButtons->button(mode)->click();
    }
    // Setting the current row is what picks a level; row 0 is Master.
    void pickLevel(int level) { dialog.ListBoxSett->setCurrentRow(level); }

    OrdersDatabase data;
    WizardWatch main;
    UseMain useMain{&main};
    ScriptedUiService ui;
    TUiServiceOverride useUi{ui};
    TFormCustomReport dialog;
};

TEST_F(CustomReportDialogTest, ItsPanelsAndOptionBoxesTakeTheChildWindowsPatternWhenShown)
{
    TPatternHolder holder;
    main.pattern = &holder;
    // Showing the dialog is what makes these panels and boxes take the holder set above.
    dialog.show();
    for (const char* name : {"PatternPanel", "PanelName", "TabSheetDataSource", "TabSheetFields", "TabSheetProperties"}) {
        auto* panel = dynamic_cast<TPatternPanel*>(dialog.findChild<QWidget*>(QString::fromLatin1(name)));
        ASSERT_NE(panel, nullptr) << name;
        EXPECT_EQ(panel->PatternHolder(), &holder) << name;
    }
    // Each option box finds the pattern of the panel it lies on (through
    // its group box for those of the Options group).
    for (QCheckBox* box : {dialog.CBPrnLand, dialog.CBForceNewPage, dialog.CBPrnTit, dialog.CBPrnGridTitle,
                           dialog.CBPrnGridData, dialog.CBPaintList}) {
        auto* check = dynamic_cast<TPatternCheckBox*>(box);
        ASSERT_NE(check, nullptr) << box->objectName().toStdString();
        EXPECT_TRUE(check->PatternPaint());
        EXPECT_EQ(patternHolderAbove(check, true), &holder) << box->objectName().toStdString();
    }
    // A pattern check box still writes the painter's property.
    pickLevel(0);
    const bool before = dialog.CurrentPainter->GridOnRec();
    dialog.CBPrnGridData->click();
    EXPECT_NE(dialog.CurrentPainter->GridOnRec(), before);
    dialog.hide();
}

TEST_F(CustomReportDialogTest, TheModeListsTheLevelsAndAnEmptyDefinitionShowsTheDesign)
{
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    // The empty stream leaves the design: mode 0 with only Master listed, and no level picked, so
    // the pages and the level label are disabled.
    dialog.LoadSettings(empty);
    EXPECT_EQ(dialog.ModeButtons->checkedId(), 0);
    EXPECT_EQ(items(dialog.ListBoxSett), QStringList({"Master"}));
    EXPECT_FALSE(dialog.PageControl->isEnabled());
    EXPECT_FALSE(dialog.LabelSett->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Report"));

    const QStringList all{"Master", "Detail", "Sub Detail", "Sub Sub Detail"};
    // The modes are picked out of order, so the list both grows and shrinks. Mode n lists the
    // first n + 1 levels; mode 2, for example, lists Master, Detail and Sub Detail.
    for (int mode : {3, 1, 2, 0}) {
        SCOPED_TRACE(mode);
        // Level 0 is picked before each mode change to show that the change drops the picked
        // level.
        pickLevel(0);
        pickMode(mode);
        EXPECT_EQ(items(dialog.ListBoxSett), all.mid(0, mode + 1));
        EXPECT_FALSE(dialog.PageControl->isEnabled()); // no level picked after a mode change
    }
    pickMode(1);
    pickLevel(1);
    EXPECT_TRUE(dialog.PageControl->isEnabled());
    EXPECT_EQ(dialog.LabelSett->text(), QStringLiteral("Detail"));
    // CurrentQuery follows the picked level; level 1 is the detail query.
    EXPECT_EQ(dialog.CurrentQuery, dialog.Report()->QueryDetail());
}

TEST_F(CustomReportDialogTest, ALoadedDefinitionIsShownAndSavedBack)
{
    TCustomReport stored;
    defineOrdersReport(stored, 2);
    stored.Landscape = true;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    ASSERT_TRUE(stored.SaveSettings(stream));
    dialog.LoadSettings(stream);
    EXPECT_EQ(dialog.EditTitle->text(), QStringLiteral("Orders"));
    EXPECT_EQ(dialog.ModeButtons->checkedId(), 1);
    EXPECT_TRUE(dialog.CBPrnLand->isChecked());
    EXPECT_FALSE(dialog.CBForceNewPage->isChecked());
    pickLevel(1);
    EXPECT_EQ(dialog.EditIndex->text(), QStringLiteral("ORDER_ID"));
    EXPECT_EQ(dialog.CBDataBase->currentText(), kDatabase);
    // Each checked field is shown as field=title.
    EXPECT_EQ(items(dialog.CLBFields, true), QStringList({"LINE_ID=Line", "PRODUCT=Product"}));

    dialog.EditTitle->setText(QStringLiteral("All orders"));
    dialog.CBForceNewPage->setChecked(true);
    QBuffer written;
    written.open(QIODevice::ReadWrite);
    ASSERT_TRUE(dialog.SaveSettings(written));
    TCustomReport back;
    ASSERT_TRUE(back.LoadSettings(written));
    EXPECT_EQ(back.Title, QStringLiteral("All orders"));
    EXPECT_TRUE(back.ForceNewPage);
    EXPECT_EQ(back.Mode, 1);
}

TEST_F(CustomReportDialogTest, AcceptKeepsOnlyTheCheckedFieldsWithTheirTitles)
{
    TDBRecordPainter* painter = dialog.Report()->Painters[0];
    painter->FieldList()->Assign(QStringList{"A", "B", "C", "D", "E"});
    painter->TitleList()->Assign(QStringList{"Alpha", "Beta"});
    pickLevel(0);
    // The three fields beyond the two titles take their own name as title, for example C=C.
    EXPECT_EQ(items(dialog.CLBFields, true), QStringList({"A=Alpha", "B=Beta", "C=C", "D=D", "E=E"}));

    // Clear unchecks every field; then only B and D are checked again.
    dialog.BtnClear->click();
    EXPECT_TRUE(items(dialog.CLBFields, true).isEmpty());
    dialog.CLBFields->item(1)->setCheckState(Qt::Checked);
    dialog.CLBFields->item(3)->setCheckState(Qt::Checked);
    dialog.CLBFields->setCurrentRow(3);
    EXPECT_EQ(dialog.EditTitCol->text(), QStringLiteral("D"));
    // The edited title goes straight into the current item. Its own = stays part of the title,
    // since the stored field comes out as D and the title as Delta = 4.
    dialog.EditTitCol->setText(QStringLiteral("Delta = 4"));
    EXPECT_EQ(dialog.CLBFields->item(3)->text(), QStringLiteral("D=Delta = 4"));
    // BtnSetFld writes only the checked fields and their titles to the painter, in list order, and
    // rebuilds the list from them.
    dialog.BtnSetFld->click();

    EXPECT_EQ(painter->FieldList()->toQStringList(), QStringList({"B", "D"}));
    EXPECT_EQ(painter->TitleList()->toQStringList(), QStringList({"Beta", "Delta = 4"}));
    EXPECT_EQ(items(dialog.CLBFields), QStringList({"B=Beta", "D=Delta = 4"}));
}

TEST_F(CustomReportDialogTest, DefaultListsTheQueryFieldsUncheckedAndAllChecksThem)
{
    defineOrdersReport(*dialog.Report(), 2);
    pickMode(1);
    pickLevel(1);
    // Reading the fields lists all of the detail query's fields unchecked, each titled with its
    // name capitalised (LINE_ID gives Line_id), and leaves the query closed.
    dialog.BetReadFields->click();
    EXPECT_EQ(items(dialog.CLBFields), QStringList({"LINE_ID=Line_id", "ORDER_ID=Order_id", "PRODUCT=Product"}));
    EXPECT_TRUE(items(dialog.CLBFields, true).isEmpty());
    EXPECT_FALSE(dialog.Report()->QueryDetail()->Active());
    dialog.BtnAll->click();
    EXPECT_EQ(items(dialog.CLBFields, true).size(), 3);
}

TEST_F(CustomReportDialogTest, DetailIndexLinksTheLevelAboveAndIsIgnoredOnTheMaster)
{
    pickMode(3);
    pickLevel(0);
    // On the master level a typed index is stored on no query.
    dialog.EditIndex->setText(QStringLiteral("IGNORED"));
    dialog.EditIndexChange();
    for (TEnhQuery* q : dialog.Report()->Queries)
        EXPECT_EQ(q->DetailIndex(), QString());

    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        pickLevel(level);
        dialog.EditIndex->setText(QStringLiteral("KEY%1").arg(level));
        dialog.EditIndexChange();
        // An index typed on a level is stored on the query one level up: level 1 writes the master
        // query, level 3 the sub-detail query.
        EXPECT_EQ(dialog.Report()->Queries[size_t(level - 1)]->DetailIndex(), QStringLiteral("KEY%1").arg(level));
    }
    pickLevel(2);
    // Coming back to a level reads its index back from the query above it.
    EXPECT_EQ(dialog.EditIndex->text(), QStringLiteral("KEY2"));
}

TEST_F(CustomReportDialogTest, ADetailIndexNamingNoFieldAboveIsRefusedWhereItIsTyped)
{
    defineOrdersReport(*dialog.Report(), 3);
    dialog.EditName->setText(QStringLiteral("Orders"));
    pickMode(2);
    // Keys are typed one by one, so the edit's own change handling runs. Clearing first removes
    // the previous case's text.
    auto type = [&](const QString& text) {
        dialog.EditIndex->clear();
        QTest::keyClicks(dialog.EditIndex, text);
    };
    struct Case {
        int level;
        const char* typed;
        QStringList named; // in the message; none: the keys link
    };
    // A level 1 key must name a master field, a level 2 key a detail field. Keys are separated by
    // ;, and only the unknown one is named. line_id passes, so case does not matter.
    const Case cases[] = {
        {1, "ORDERID", {"\"ORDERID\"", "Detail level", "Master level"}},
        {1, "ORDER_ID;CUSTID", {"\"CUSTID\""}},
        {2, "LINEID", {"\"LINEID\"", "Sub Detail level"}},
        {2, "line_id", {}},
        {1, "ORDER_ID", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pickLevel(c.level);
        type(QString::fromLatin1(c.typed));
        // The typed key is stored even when it is refused.
        EXPECT_EQ(dialog.Report()->Queries[size_t(c.level - 1)]->DetailIndex(), QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.LabelIndexProblem->isHidden(), c.named.isEmpty());
        for (const QString& word : c.named)
            EXPECT_TRUE(dialog.LabelIndexProblem->text().contains(word)) << dialog.LabelIndexProblem->text().toStdString();
        if (c.named.isEmpty())
            continue;
        // OK refuses it and shows the level with the key.
        pickLevel(0);
        // The scripted answer expects a message containing the first named word; no pending answer
        // afterwards shows that the message was shown.
        ui.acknowledgeMessage(c.named[0]);
        dialog.BtnOk->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // A refused OK goes back to the level holding the bad key, on its first page.
        EXPECT_EQ(dialog.ListBoxSett->currentRow(), c.level);
        EXPECT_EQ(dialog.PageControl->currentIndex(), 0);
        EXPECT_EQ(ui.pendingAnswers(), 0);
        pickLevel(c.level);
        // A key naming a field above hides the problem label again.
        type(c.level == 1 ? QStringLiteral("ORDER_ID") : QStringLiteral("LINE_ID"));
        EXPECT_TRUE(dialog.LabelIndexProblem->isHidden());
    }
    // The levels above were read for their fields only.
    for (TEnhQuery* q : dialog.Report()->Queries)
        EXPECT_FALSE(q->Active());
    dialog.BtnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(CustomReportDialogTest, ADetailIndexIsNotJudgedWhenTheFieldsAboveCannotBeRead)
{
    // With the master's database unreadable, the fields above cannot be known. The key X is then
    // not flagged, and OK accepts.
    defineOrdersReport(*dialog.Report(), 2);
    dialog.Report()->QueryMaster()->SetDatabaseName(QStringLiteral("NO_SUCH_DATABASE"));
    dialog.EditName->setText(QStringLiteral("Orders"));
    pickMode(1);
    pickLevel(1);
    QTest::keyClicks(dialog.EditIndex, QStringLiteral("X"));
    EXPECT_TRUE(dialog.LabelIndexProblem->isHidden());
    dialog.BtnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "the run says what is wrong";
}

TEST_F(CustomReportDialogTest, OnlyTheMasterQueryMayBeAFreeQuery)
{
    pickMode(1);
    // The SQL button hands the picked level's query to the wizard. Only the master's call allows a
    // free query, and neither call allows a name.
    for (int level : {0, 1}) {
        pickLevel(level);
        dialog.BtnQueryEditSQL->click();
    }
    ASSERT_EQ(main.calls.size(), 2u);
    EXPECT_EQ(main.calls[0].query, dialog.Report()->QueryMaster());
    EXPECT_TRUE(main.calls[0].allowFree);
    EXPECT_EQ(main.calls[1].query, dialog.Report()->QueryDetail());
    EXPECT_FALSE(main.calls[1].allowFree);
    for (const auto& call : main.calls)
        EXPECT_FALSE(call.allowName);
    // Editing the detail query through the wizard leaves its IgnoreParams false.
    EXPECT_FALSE(dialog.Report()->QueryDetail()->IgnoreParams());
}

TEST_F(CustomReportDialogTest, PainterControlsWriteTheirLevelOnly)
{
    pickMode(1);
    pickLevel(0);
    dialog.UpDownVOff->setValue(20);
    dialog.CBPrnGridData->click();
    dialog.CBPaintList->click();
    TDBRecordPainter* master = dialog.Report()->Painters[0];
    EXPECT_EQ(master->VOffSet(), 20);
    EXPECT_TRUE(master->GridOnRec());
    EXPECT_TRUE(master->ListPaint());

    // Showing another level's values writes nothing back.
    pickLevel(1);
    TDBRecordPainter* detail = dialog.Report()->Painters[1];
    // 6 is the design value shown for a level nothing was written to; switching levels only fills
    // the controls.
    EXPECT_EQ(dialog.UpDownVOff->value(), 6);
    EXPECT_EQ(detail->VOffSet(), 6);
    EXPECT_FALSE(detail->GridOnRec());
    EXPECT_EQ(master->VOffSet(), 20);
    EXPECT_EQ(dialog.STFontTitle->text(), QStringLiteral("Arial"));

    // The scripted font dialog answers with Courier New. The font goes to the picked level's
    // painter and its sample label, not to the master's painter.
    ui.answerFont([](TFont& f) { f.SetName(QStringLiteral("Courier New")); });
    dialog.BtnFontData->click();
    EXPECT_EQ(detail->FontRec()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(dialog.STFontData->text(), QStringLiteral("Courier New"));
    EXPECT_EQ(master->FontRec()->Name(), QStringLiteral("Arial"));
}

TEST_F(CustomReportDialogTest, TheSampleTextsAreWhiteOnTheLevelsColours)
{
    TDBRecordPainter* painter = dialog.Report()->Painters[0];
    painter->SetColorHead(clNavy);
    painter->SetColorRec(clMaroon);
    dialog.show();
    pickLevel(0);
    // Page 2 holds the samples. Processing events lets them be laid out and painted before they
    // are grabbed.
    dialog.PageControl->setCurrentIndex(2);
    QApplication::processEvents();
    for (QLabel* sample : {dialog.STFontTitle, dialog.STFontData}) {
        SCOPED_TRACE(sample->objectName().toStdString());
        EXPECT_EQ(sample->text(), QStringLiteral("Arial"));
        EXPECT_EQ(sample->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        const QImage shot = sample->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor background = toQColor(sample == dialog.STFontTitle ? clNavy : clMaroon);
        // Antialiased edges lie between the background and white.
        int white = 0, darker = 0;
        // Counts pixels with lightness above 230 as white and any pixel darker than the level's
        // colour. White text on that colour can only blend towards lighter values.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                white += c.lightness() > 230;
                darker += c.lightness() < background.lightness();
            }
        // More than five white pixels show text was drawn; no darker pixel shows none of it is
        // dark.
        EXPECT_GT(white, 5) << "no white text";
        EXPECT_EQ(darker, 0) << "text darker than the background";

    }
    dialog.hide();
}

TEST_F(CustomReportDialogTest, OkRefusesAnEmptyName)
{
    // A name of only spaces counts as empty: OK asks one question and the dialog is not accepted.
    dialog.EditName->setText(QStringLiteral("   "));
    dialog.BtnOk->click();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("Invalid Name!"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // With a real name the same button accepts.
    dialog.EditName->setText(QStringLiteral("Orders"));
    dialog.BtnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
