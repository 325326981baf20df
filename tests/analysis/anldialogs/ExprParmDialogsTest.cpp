// The calculated-field and statistic parameter dialogs, filled, clicked
// and read back as their callers use them.
#include "../AnalysisFixtures.h"
#include "analysis/DBCalcParm.h"
#include "analysis/anldialogs/FFunMPrm.h"
#include "analysis/anldialogs/FFuncPrm.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// One table with two float fields and a string field; the helpers act through the mouse and the
// dialog's own accessors, as the callers do.
class ExprDialogs : public ::testing::Test {
protected:
    TMemoTable table;
    void SetUp() override
    {
        DefineMemoTable(table, {{"AMOUNT", ftFloat, 0}, {"PRICE", ftFloat, 0}, {"CITY", ftString, 20}});
    }
    template <class Dialog>
    void open(Dialog& dialog)
    {
        // The dataset is set before the dialog is shown, because the field list is filled when it
        // is shown.
        dialog.SetDataSet(&table);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    static void clickField(QListWidget* list, const QString& name)
    {
        // An exact match that must be unique, so a missing or repeated field fails here instead of
        // clicking a wrong row.
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
    // A real click inside the edit, because a click is what moves the insertion target to that
    // edit.
    static void clickEdit(QLineEdit* edit) { QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, 2)); }
    // Operator buttons are found by their tag, 0 to 7.
    static void clickOperator(TFormExprParmDialog& dialog, int tag) { dialog.OperatorButton(tag)->click(); }
    static void pickFunction(TFormExprParmDialog& dialog, const QString& name)
    {
        // The action is found by object name "PopFunc" plus the function name, such as
        // "PopFuncSQRT"; triggering it runs the same path as choosing it from the menu.
        auto* action = dialog.PopupMenuFuncs()->findChild<QAction*>(QStringLiteral("PopFunc") + name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        action->trigger();
    }
};

// Checks the calculated-field dialog's captions, type and conversion lists, functions menu and
// operator tags, with the result name as the first target.
TEST_F(ExprDialogs, CalculatedFieldDialogOffersThePartsAsNamed)
{
    TFormFuncParm dialog;
    open(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Calculated Field Parameters"));
    EXPECT_EQ(dialog.EditFldName()->maxLength(), 32);
    // The target edit is the one insertions go to; the other edit is white.
    EXPECT_TRUE(TFormExprParmDialog::IsTarget(dialog.EditFldName()));
    EXPECT_TRUE(TFormExprParmDialog::IsWhite(dialog.EditFunc()));
    EXPECT_EQ(dialog.EditFunc()->statusTip(), QStringLiteral("Use popup menù to insert one on the available functions"));
    EXPECT_EQ(dialog.ListBoxFields()->count(), 3); // filled when shown
    // Twelve type captions in list order; index 1, "String", is the one that takes a size.
    const QStringList types{"Unknown", "String", "Smallint", "Integer", "Word",  "Boolean",
                            "Float",   "Currency", "BCD",    "Date",    "Time", "DateTime"};
    ASSERT_EQ(dialog.CBDatType()->count(), types.size());
    for (int i = 0; i < types.size(); ++i)
        EXPECT_EQ(dialog.CBDatType()->itemText(i), types[i]);
    EXPECT_EQ(dialog.CBConvert()->count(), 10);
    EXPECT_EQ(dialog.CBConvert()->itemText(0), QStringLiteral("No conversion"));
    EXPECT_EQ(dialog.CBConvert()->itemText(3), QStringLiteral("sec.  --> hh.mm.ss"));
    EXPECT_EQ(dialog.CBConvert()->itemText(9), QStringLiteral("Date --> Day Number"));
    // The functions menu: three groups, with the hints of the functions that need them.
    const QList<QAction*> groups = dialog.PopupMenuFuncs()->actions();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0]->text(), QStringLiteral("Math"));
    // The third function group holds twelve functions.
    EXPECT_EQ(groups[2]->menu()->actions().size(), 12);
    EXPECT_EQ(dialog.PopupMenuFuncs()->findChild<QAction*>(QStringLiteral("PopFuncLOGN"))->statusTip(),
              QStringLiteral("LogOnBaseN(<Base>, <Value>)"));
    for (int tag = 0; tag < 8; ++tag)
        EXPECT_EQ(dialog.OperatorButton(tag)->property("Tag").toInt(), tag);
}

TEST_F(ExprDialogs, CalculatedFieldInsertionsFollowTheYellowEdit)
{
    TFormFuncParm dialog;
    open(dialog);
    dialog.EditFunc()->setText(QStringLiteral("SQRT()"));

    // The result name is the target: a field replaces it, operators do nothing.
    clickField(dialog.ListBoxFields(), QStringLiteral("PRICE"));
    clickField(dialog.ListBoxFields(), QStringLiteral("AMOUNT"));
    EXPECT_EQ(dialog.EditFldName()->text(), QStringLiteral("AMOUNT"));
    // An operator clicked while the name is the target changes neither edit.
    clickOperator(dialog, 0);
    EXPECT_EQ(dialog.EditFunc()->text(), QStringLiteral("SQRT()"));

    // The expression becomes the target by a click: insertions at its caret.
    clickEdit(dialog.EditFunc());
    EXPECT_TRUE(TFormExprParmDialog::IsTarget(dialog.EditFunc()));
    EXPECT_TRUE(TFormExprParmDialog::IsWhite(dialog.EditFldName()));
    // Caret 5 lies between "SQRT(" and ")". Inserting PRICE gives "SQRT(PRICE )", and each
    // operator adds its text with a trailing space at the moving caret, ending as "SQRT(PRICE * (
    // ) ^ )".
    dialog.EditFunc()->setCursorPosition(5);
    clickField(dialog.ListBoxFields(), QStringLiteral("PRICE"));
    struct Step {
        int tag;
        const char* text;
    };
    for (const Step& s : {Step{2, "* "}, Step{6, "( "}, Step{7, ") "}, Step{4, "^ "}})
        clickOperator(dialog, s.tag);
    EXPECT_EQ(dialog.EditFunc()->text(), QStringLiteral("SQRT(PRICE * ( ) ^ )"));
    EXPECT_EQ(dialog.EditFldName()->text(), QStringLiteral("AMOUNT"));

    // Functions always go into the expression, without "&".
    clickEdit(dialog.EditFldName());
    // The name edit is the target again, yet functions still go into the expression at its caret
    // 0. ABS goes in, then LN with its '&' dropped goes in after it, with no spaces, giving
    // "ABSLNSQRT(".
    dialog.EditFunc()->setCursorPosition(0);
    pickFunction(dialog, QStringLiteral("ABS"));
    dialog.PopFuncClick(QStringLiteral("&LN"));
    EXPECT_TRUE(dialog.EditFunc()->text().startsWith(QStringLiteral("ABSLNSQRT(")));
    EXPECT_EQ(dialog.EditFldName()->text(), QStringLiteral("AMOUNT"));
}

// The size list is enabled only for the string type, and leaving that type resets the size.
TEST_F(ExprDialogs, OnlyAStringTypeTakesASize)
{
    TFormFuncParm dialog;
    EXPECT_FALSE(dialog.CBDatSize()->isEnabled());
    dialog.CBDatType()->setCurrentIndex(TFormExprParmDialog::kStringType);
    EXPECT_TRUE(dialog.CBDatSize()->isEnabled());
    dialog.CBDatSize()->setCurrentText(QStringLiteral("128"));
    TDBCalcParm parm;
    dialog.ReadInto(parm);
    // String reads back as type 1, with the size taken from the typed text.
    EXPECT_EQ(parm.DataType, 1);
    EXPECT_EQ(parm.DataSize, 128);

    struct Case {
        int type, expectedType;
    };
    // Each case leaves the string type holding size 64; the size falls back to "0" and is
    // disabled. Types 3 and 11 read back unchanged, but type 0 ("Unknown") reads back as 6.
    for (const Case& c : {Case{3, 3}, Case{0, 6}, Case{11, 11}}) {
        dialog.CBDatType()->setCurrentIndex(TFormExprParmDialog::kStringType);
        dialog.CBDatSize()->setCurrentText(QStringLiteral("64"));
        dialog.CBDatType()->setCurrentIndex(c.type);
        EXPECT_FALSE(dialog.CBDatSize()->isEnabled());
        EXPECT_EQ(dialog.CBDatSize()->currentText(), QStringLiteral("0"));
        dialog.ReadInto(parm);
        EXPECT_EQ(parm.DataType, c.expectedType) << "type " << c.type;
        EXPECT_EQ(parm.DataSize, 0);
    }
}

// FillFrom then ReadInto must give the same definition, including a size of 40 that the list does
// not offer.
TEST_F(ExprDialogs, CalculatedFieldRoundTripsAndRefusesWhatTheLineCannotHold)
{
    TDBCalcParm stored;
    stored.Name = QStringLiteral("TOTAL");
    stored.Func = QStringLiteral("AMOUNT * PRICE");
    stored.DataType = 1;
    stored.DataSize = 40; // not among the offered sizes: kept
    stored.Conversion = 2;
    TFormFuncParm dialog;
    dialog.FillFrom(stored);
    TDBCalcParm read;
    dialog.ReadInto(read);
    EXPECT_TRUE(read.sameDefinition(stored));

    // The scripted ui answers one expected message containing "cannot contain"; while `use` is in
    // scope, the dialog's messages go to it.
    ScriptedUiService ui;
    ui.acknowledgeMessage(QStringLiteral("cannot contain"));
    TUiServiceOverride use(ui);
    open(dialog);
    // A name containing '=' is refused: the message is shown and answered, and the dialog stays
    // open with its text.
    dialog.EditFldName()->setText(QStringLiteral("A=B"));
    dialog.BtnOk()->click();
    EXPECT_TRUE(dialog.isVisible()); // refused, nothing lost
    // No scripted answer is left, so the refusal message was shown.
    EXPECT_EQ(ui.pendingAnswers(), 0);
    // The name "AB" is accepted and closes the dialog with Accepted.
    dialog.EditFldName()->setText(QStringLiteral("AB"));
    dialog.BtnOk()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Nineteen statistics with an empty first entry; the second argument opens only for statistics
// taking two arguments, and the first argument starts as the target.
TEST_F(ExprDialogs, StatisticSecondArgumentOpensForTwoArgumentStatistics)
{
    TFormFunMParm dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Statistic Function Parameters"));
    ASSERT_EQ(dialog.CBFuncType()->count(), 19);
    EXPECT_EQ(dialog.CBFuncType()->itemText(0), QString());
    EXPECT_EQ(dialog.CBFuncType()->itemText(3), QStringLiteral("CORRELAZIONE"));
    EXPECT_EQ(dialog.CBFuncType()->itemText(18), QStringLiteral("VARIANZA"));
    EXPECT_TRUE(TFormExprParmDialog::IsTarget(dialog.EditArg1()));
    EXPECT_FALSE(dialog.EditArg2()->isEnabled());
    struct Case {
        const char* caption;
        bool two;
    };
    for (const Case& c : {Case{"CORRELAZIONE", true}, Case{"SOMMA", false}, Case{"COVARIANZA", true},
                          Case{"PENDENZA", true}, Case{"MEDIA (Media aritmetica)", false}, Case{"", false}}) {
        // findText("") finds the empty entry at index 0, which closes the second argument.
        dialog.CBFuncType()->setCurrentIndex(dialog.CBFuncType()->findText(QString::fromUtf8(c.caption)));
        EXPECT_EQ(dialog.EditArg2()->isEnabled(), c.two) << c.caption;
    }
}

TEST_F(ExprDialogs, StatisticInsertionsGoToTheYellowArgument)
{
    TFormFunMParm dialog;
    open(dialog);
    // Index 3 is CORRELAZIONE, a two-argument statistic; the first argument is still the target,
    // so AMOUNT goes there as "AMOUNT ".
    dialog.CBFuncType()->setCurrentIndex(3); // CORRELAZIONE
    clickField(dialog.ListBoxFields(), QStringLiteral("AMOUNT"));
    clickEdit(dialog.EditArg2());
    EXPECT_TRUE(TFormExprParmDialog::IsTarget(dialog.EditArg2()));
    EXPECT_TRUE(TFormExprParmDialog::IsWhite(dialog.EditArg1()));
    clickField(dialog.ListBoxFields(), QStringLiteral("PRICE"));
    // Operator 5 inserts "% ", and the function name follows with no space, giving "PRICE % SQRT".
    clickOperator(dialog, 5);
    pickFunction(dialog, QStringLiteral("SQRT"));
    EXPECT_EQ(dialog.EditArg1()->text(), QStringLiteral("AMOUNT "));
    EXPECT_EQ(dialog.EditArg2()->text(), QStringLiteral("PRICE % SQRT"));

    TDBCalcParm parm;
    dialog.EditStatName()->setText(QStringLiteral("R"));
    dialog.ReadInto(parm);
    EXPECT_EQ(parm.Stat, 3);
    // The two arguments are joined with " | ": "AMOUNT " + " | " + "PRICE % SQRT", which is why a
    // double space appears.
    EXPECT_EQ(parm.Func, QStringLiteral("AMOUNT  | PRICE % SQRT"));

    // A one-argument statistic: the second argument is closed, not read,
    // and no longer the target.
    dialog.CBFuncType()->setCurrentIndex(17); // SOMMA
    // Switching to a one-argument statistic moves the target back to the first argument.
    EXPECT_TRUE(TFormExprParmDialog::IsTarget(dialog.EditArg1()));
    clickField(dialog.ListBoxFields(), QStringLiteral("CITY"));
    // CITY is inserted at the first argument's caret, after "AMOUNT ", with its own trailing
    // space.
    EXPECT_EQ(dialog.EditArg1()->text(), QStringLiteral("AMOUNT CITY "));
    dialog.ReadInto(parm);
    EXPECT_EQ(parm.Stat, 17);
    // Only the first argument is read, with no " | " part.
    EXPECT_EQ(parm.Func, QStringLiteral("AMOUNT CITY "));
}

// FillFrom splits "PRICE | AMOUNT" at " | " into the two arguments; Stat 15 selects PENDENZA,
// which opens the second argument, and the round trip keeps the definition.
TEST_F(ExprDialogs, StatisticFillSplitsTheArguments)
{
    TDBCalcParm stored;
    stored.Name = QStringLiteral("SLOPE");
    stored.Stat = 15;
    stored.Func = QStringLiteral("PRICE | AMOUNT");
    stored.DataType = 6;
    stored.Conversion = 1;
    TFormFunMParm dialog;
    dialog.FillFrom(stored);
    EXPECT_EQ(dialog.CBFuncType()->currentText(), QStringLiteral("PENDENZA"));
    EXPECT_EQ(dialog.Arg1(), QStringLiteral("PRICE"));
    EXPECT_EQ(dialog.Arg2(), QStringLiteral("AMOUNT"));
    EXPECT_TRUE(dialog.EditArg2()->isEnabled());
    TDBCalcParm read;
    dialog.ReadInto(read);
    EXPECT_TRUE(read.sameDefinition(stored));
}

} // namespace
