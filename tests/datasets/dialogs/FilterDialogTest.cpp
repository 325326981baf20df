// The filter definition dialog: its lists, adding and deleting conditions,
// how values are quoted for the field and the operator, and the definition
// it gives back.

#include "DialogTestSupport.h"

#include "datasets/FFilter.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Separator that GetFilterDef puts between condition rows, as the expected strings below show.
const QChar kSep(0xA7);

// Each test gets a query on PEOPLE, owned by the base fixture through ownQuery, and a shown filter
// dialog bound to it, owned here.
class FilterDialogTest : public DialogDbTest {
protected:
    void SetUp() override
    {
        DialogDbTest::SetUp();
        query = makeQuery();
        // ApplySQL(true) leaves the query open. A failure stops the test before any dialog exists.
        ASSERT_TRUE(query->ApplySQL(true));
        dialog = std::make_unique<TFormEditFilter>();
        dialog->Query = query;
        dialog->show(); // FormShow lists the fields
    }

    void chooseField(const QString& name)
    {
        // findText gives -1 for a name not in the list. ASSERT_GE inside a void helper records the
        // failure, naming the field, and returns from the helper only, so the calling test goes
        // on.
        const int index = dialog->CBField()->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        dialog->CBField()->setCurrentIndex(index);
    }
    // Unlike chooseField, an unknown operator is not checked: findText gives -1, and
    // setCurrentIndex(-1) leaves no operator current.
    void chooseOperator(const QString& op) { dialog->CBCond()->setCurrentIndex(dialog->CBCond()->findText(op)); }
    // setEditText changes the editable combo box's text without picking a list entry, as typing
    // would.
    void typeValue(const QString& text) { dialog->CBValue()->setEditText(text); }
    QTreeWidgetItem* item(int i) const { return dialog->ListViewCond()->topLevelItem(i); }
    // Joins field, operator and stored value with '|', so an empty column shows as two adjacent
    // bars, e.g. "AGE||".
    QString row(int i) const
    {
        const QTreeWidgetItem* it = item(i);
        return it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(2);
    }
    void select(int i)
    {
        // Clearing first leaves row i as the only selected row, so the dialog edits that condition
        // alone.
        dialog->ListViewCond()->clearSelection();
        item(i)->setSelected(true);
    }

    TEnhQuery* query = nullptr;
    std::unique_ptr<TFormEditFilter> dialog;
};
} // namespace

TEST_F(FilterDialogTest, OffersTheFieldsOperatorsAndValueTokens)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Filter Definition"));
    QStringList fields;
    for (int i = 0; i < dialog->CBField()->count(); ++i)
        fields << dialog->CBField()->itemText(i);
    // The field list follows the table's column order.
    EXPECT_EQ(fields, (QStringList{"NAME", "AGE", "BORN", "CITY"}));
    QStringList ops;
    for (int i = 0; i < dialog->CBCond()->count(); ++i)
        ops << dialog->CBCond()->itemText(i);
    // The empty first entry stands for a condition without operator, like the bare "AGE" line in
    // DefinitionLinesAreSplitAndGivenBackInOrder.
    EXPECT_EQ(ops, (QStringList{"", "=", ">", "<", ">=", "<=", "<>", "IS", "LIKE"}));
    QStringList values;
    for (int i = 0; i < dialog->CBValue()->count(); ++i)
        values << dialog->CBValue()->itemText(i);
    // Several tokens are written with two blanks. BuildSqlTest shows that a token is recognised
    // only with its exact spacing.
    EXPECT_EQ(values, (QStringList{"", "NULL", "NOT NULL", "[ASK FOR  VALUE]", "[ASK FOR  DATE]", "[ASK FOR  TIME]",
                                   "[THIS  DAY]", "[THIS  TIME]", "[THIS  DATE/TIME]", "[YESTERDAY]",
                                   "[THIS MONTH BEGIN]", "[THIS YEAR BEGIN]"}));
    EXPECT_EQ(dialog->BtnNew()->toolTip(), QStringLiteral("Add a Condition"));
    EXPECT_EQ(dialog->BtnDel()->statusTip(), QStringLiteral("Delete selected Condition"));
    // Nothing selected: nothing to edit or delete.
    EXPECT_FALSE(dialog->CBField()->isEnabled());
    EXPECT_FALSE(dialog->CBValue()->isEnabled());
    EXPECT_FALSE(dialog->BtnDel()->isEnabled());
}

TEST_F(FilterDialogTest, NewConditionsAreAddedSelectedAndDeleted)
{
    dialog->EditName()->setText(QStringLiteral("F1"));
    // Adding a condition selects the new row, which enables the editors and the delete button.
    dialog->BtnNew()->click();
    EXPECT_TRUE(item(0)->isSelected());
    EXPECT_TRUE(dialog->BtnDel()->isEnabled());
    EXPECT_TRUE(dialog->CBField()->isEnabled());
    // A new row's field column holds the text "Field", which is not a field of the query, so no
    // combo entry is current.
    EXPECT_EQ(dialog->CBField()->currentIndex(), -1); // "Field" is no field of the query
    // Not edited: stored as it was added.
    EXPECT_EQ(dialog->GetFilterDef(), QStringLiteral("F1#Field  "));

    dialog->BtnNew()->click();
    chooseField(QStringLiteral("AGE"));
    chooseOperator(QStringLiteral(">"));
    typeValue(QStringLiteral("30"));
    // GetFilterDef gives the name, '#', then each row as field, operator and value joined by
    // single blanks, with rows separated by kSep. The first row's empty operator and value leave
    // "Field" followed by two blanks. AGE is a number field, so 30 is stored bare.
    EXPECT_EQ(dialog->GetFilterDef(), QStringLiteral("F1#Field  ") + kSep + QStringLiteral("AGE > 30"));

    select(0);
    // After row 0 is deleted, nothing is selected, so the delete button and the editors are
    // disabled again.
    dialog->BtnDel()->click();
    EXPECT_EQ(dialog->ListViewCond()->topLevelItemCount(), 1);
    EXPECT_EQ(row(0), QStringLiteral("AGE|>|30"));
    EXPECT_FALSE(dialog->BtnDel()->isEnabled());
    EXPECT_FALSE(dialog->CBField()->isEnabled());
}

// Text, date and time fields are quoted (inner quotes doubled) unless the
// operator is IS; numbers and IS values are stored as typed.
TEST_F(FilterDialogTest, ValuesAreQuotedByFieldAndOperator)
{
    struct Case {
        const char* field;
        const char* op;
        QString typed;
        QString stored;
    };
    // A token in a date field is quoted like any text ('[THIS  DAY]'). Only the number field AGE
    // keeps a token bare. Inner quotes are doubled, e.g. it's 'x' becomes 'it''s ''x'''.
    const Case cases[] = {
        {"NAME", "=", "abc", "'abc'"},
        {"NAME", "IS", "NULL", "NULL"},
        {"NAME", "IS", "NOT NULL", "NOT NULL"},
        {"NAME", "LIKE", "O'Brien%", "'O''Brien%'"},
        {"NAME", "=", "it's 'x'", "'it''s ''x'''"},
        {"AGE", "=", "12", "12"},
        {"AGE", ">=", "[ASK FOR  VALUE]", "[ASK FOR  VALUE]"},
        {"BORN", ">=", "[THIS  DAY]", "'[THIS  DAY]'"},
        {"BORN", "is", "NULL", "NULL"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list with one new row, so cases never see each other's
        // conditions.
        dialog->ListViewCond()->clear();
        dialog->BtnNew()->click();
        chooseField(QLatin1String(c.field));
        // toUpper turns the lower-case "is" into the list's "IS", so that case still selects the
        // IS operator.
        chooseOperator(QString::fromLatin1(c.op).toUpper());
        typeValue(c.typed);
        EXPECT_EQ(item(0)->text(2), c.stored) << c.field << " " << c.op << " " << c.typed.toStdString();
    }
}

TEST_F(FilterDialogTest, QuotingFollowsFieldAndOperatorChanges)
{
    dialog->BtnNew()->click();
    // Typed before any field is chosen: stored once the field is.
    typeValue(QStringLiteral("NULL"));
    // Without a field there is no type to quote for, so the value column stays empty even though
    // text was typed.
    EXPECT_EQ(item(0)->text(2), QString());
    chooseField(QStringLiteral("CITY"));
    // Choosing CITY, a text field, stores the earlier typed value quoted, even with no operator
    // chosen.
    EXPECT_EQ(row(0), QStringLiteral("CITY||'NULL'"));
    chooseOperator(QStringLiteral("IS"));
    // Under IS the same text is stored bare. Going back to '=' quotes it again, so the stored
    // value is redone on each change of operator.
    EXPECT_EQ(row(0), QStringLiteral("CITY|IS|NULL"));
    chooseOperator(QStringLiteral("="));
    EXPECT_EQ(row(0), QStringLiteral("CITY|=|'NULL'"));
    typeValue(QStringLiteral("40"));
    chooseField(QStringLiteral("AGE"));
    // The same typed 40 is stored bare for the number field AGE and quoted again once the text
    // field NAME is chosen.
    EXPECT_EQ(row(0), QStringLiteral("AGE|=|40"));
    chooseField(QStringLiteral("NAME"));
    EXPECT_EQ(row(0), QStringLiteral("NAME|=|'40'"));
}

TEST_F(FilterDialogTest, SelectingAConditionShowsItsValueUnquoted)
{
    // The fourth line names no field of the query and uses an operator ('~') that is not in the
    // list. Rows keep the case they were given, e.g. "like".
    dialog->SetFilterDef(QStringLiteral("F"), {QStringLiteral("NAME like 'O''Brien'"), QStringLiteral("AGE = 12"),
                                               QStringLiteral("CITY IS NULL"), QStringLiteral("UNKNOWN ~ 'x'")});
    select(0);
    EXPECT_EQ(dialog->CBField()->currentText(), QStringLiteral("NAME"));
    EXPECT_EQ(dialog->CBCond()->currentText(), QStringLiteral("LIKE"));
    // The stored 'O''Brien' is shown without its outer quotes and with the inner quote undoubled.
    EXPECT_EQ(dialog->CBValue()->currentText(), QStringLiteral("O'Brien"));
    select(1);
    EXPECT_EQ(dialog->CBValue()->currentText(), QStringLiteral("12"));
    select(2);
    EXPECT_EQ(dialog->CBValue()->currentText(), QStringLiteral("NULL"));
    select(3); // neither field nor operator in the lists: value as stored
    EXPECT_EQ(dialog->CBField()->currentIndex(), -1);
    EXPECT_EQ(dialog->CBCond()->currentIndex(), -1);
    EXPECT_EQ(dialog->CBValue()->currentText(), QStringLiteral("'x'"));
    // Filling the editors changed nothing.
    EXPECT_EQ(row(0), QStringLiteral("NAME|like|'O''Brien'"));

    // Edited again, the value goes back quoted with the quotes doubled.
    select(0);
    typeValue(QStringLiteral("D'Arcy"));
    // Only the value column is rewritten: the operator column keeps its stored "like" although the
    // combo box shows "LIKE".
    EXPECT_EQ(row(0), QStringLiteral("NAME|like|'D''Arcy'"));
}

TEST_F(FilterDialogTest, DefinitionLinesAreSplitAndGivenBackInOrder)
{
    // The blanks around and between the parts of the first line collapse. The quoted value keeps
    // its own double blank, as row 0 shows.
    dialog->SetFilterDef(QStringLiteral("Mine"),
                         {QStringLiteral("  BORN   >=   '[THIS  DAY]'  "), QStringLiteral("AGE"),
                          QStringLiteral("CITY LIKE"), QStringLiteral("NAME = 'a b c'")});
    ASSERT_EQ(dialog->ListViewCond()->topLevelItemCount(), 4);
    EXPECT_EQ(row(0), QStringLiteral("BORN|>=|'[THIS  DAY]'"));
    // A line holding only a field gets an empty operator and value. A line with field and operator
    // gets an empty value.
    EXPECT_EQ(row(1), QStringLiteral("AGE||"));
    EXPECT_EQ(row(2), QStringLiteral("CITY|LIKE|"));
    EXPECT_EQ(row(3), QStringLiteral("NAME|=|'a b c'"));
    EXPECT_EQ(dialog->EditName()->text(), QStringLiteral("Mine"));

    select(1);
    chooseOperator(QStringLiteral(">"));
    typeValue(QStringLiteral("18"));
    // Row 1 changed only in operator and value. All four rows come back in list order; the
    // value-less CITY row ends in one blank.
    EXPECT_EQ(dialog->GetFilterDef(), QStringLiteral("Mine#BORN >= '[THIS  DAY]'") + kSep + QStringLiteral("AGE > 18")
                                          + kSep + QStringLiteral("CITY LIKE ") + kSep
                                          + QStringLiteral("NAME = 'a b c'"));
}

TEST_F(FilterDialogTest, OkNeedsAStorableName)
{
    struct Case {
        QString name;
        bool accepted;
    };
    // Blank names and names holding '#', '=' or a line break are refused, as is a name with a
    // character that the stored definition's code page cannot hold.
    const Case cases[] = {
        {"", false}, {"   ", false}, {"a#b", false}, {"a=b", false}, {QStringLiteral("a\nb"), false},
        {QStringLiteral("Łódź"), false}, {"Good one", true},
    };
    for (const Case& c : cases) {
        // Each case uses its own dialog, shown so that visibility can be checked after OK.
        TFormEditFilter d;
        d.Query = query;
        d.show();
        d.EditName()->setText(c.name);
        ScriptedUiService ui;
        // The override sends the dialog's messages to ui for this iteration only. Because ui is
        // declared first, the override ends before ui is destroyed.
        TUiServiceOverride use(ui);
        d.BtnOkDef()->click();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.name.toStdString();
        // A refused OK leaves the dialog open, and an accepted OK closes it.
        EXPECT_EQ(d.isVisible(), !c.accepted);
        if (!c.accepted) {
            // Each refused click raises exactly one message.
            ASSERT_EQ(ui.questions().size(), 1u);
            EXPECT_TRUE(ui.questions()[0].text.startsWith(QStringLiteral("Invalid Filter name!")));
        } else {
            EXPECT_TRUE(ui.questions().empty());
        }
    }
}

TEST_F(FilterDialogTest, OkRefusesAValueThatWouldBreakTheStoredLine)
{
    dialog->EditName()->setText(QStringLiteral("F"));
    dialog->BtnNew()->click();
    chooseField(QStringLiteral("AGE"));
    chooseOperator(QStringLiteral("="));
    // A value containing kSep would split the row when the definition is read back. OK is refused,
    // and the message names the field AGE.
    typeValue(QStringLiteral("1") + kSep + QStringLiteral("2"));
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    dialog->BtnOkDef()->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("AGE")));

    // A character the stored definition's code page cannot hold, named.
    typeValue(QStringLiteral("Łódź"));
    dialog->BtnOkDef()->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(ui.questions().size(), 2u);
    // The message quotes the offending character in double quotes.
    EXPECT_TRUE(ui.questions()[1].text.contains(QStringLiteral("\"Ł\""))) << ui.questions()[1].text.toStdString();
}
