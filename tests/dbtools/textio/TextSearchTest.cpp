// The text search: word parsing, what the server-side search finds (OR,
// AND, case, LIKE's own characters, memo fields), and the dialog's Find
// First / Find Next across tables with the hit shown in the grid.

#include "ToolTestSupport.h"
#include "datasets/DBChooser.h"
#include "datasets/EnhQuery.h"
#include "core/childwin/LayerServices.h"
#include "dbtools/textio/FTextSearch.h"
#include "dbtools/textio/RegisterTextTools.h"
#include "dbtools/textio/TextSearch.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class TextSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup.SetDatabaseName(QStringLiteral("DBT_SEARCHSETUP"));
        setup.SetAliasName(QStringLiteral("DBT_LITE"));
        // Each row here carries a case below: row 2 has a null note and rows 5 and 6 an empty one;
        // '50% off' beside '500 items' tells a literal "%" from LIKE's wildcard; numbers has no
        // text column at all; a_last and zlast sort first and last by name and each keeps its
        // "hit" in its last row.
        ExecOn(setup, {QStringLiteral("create table colors (id integer primary key, name varchar(30), note text, qty integer)"),
                       QStringLiteral("insert into colors values (1, 'Red apple', 'fresh', 1)"),
                       QStringLiteral("insert into colors values (2, 'BLUE sky', null, 2)"),
                       QStringLiteral("insert into colors values (3, 'green', 'blue and red', 3)"),
                       QStringLiteral("insert into colors values (4, 'red', 'blue', 4)"),
                       QStringLiteral("insert into colors values (5, '50% off', '', 5)"),
                       QStringLiteral("insert into colors values (6, '500 items', '', 6)"),
                       QStringLiteral("insert into colors values (7, 'hit parade', null, 7)"),
                       QStringLiteral("create table numbers (n integer, v float)"),
                       QStringLiteral("insert into numbers values (1, 2.5)"),
                       QStringLiteral("create table a_last (a varchar(10))"),
                       QStringLiteral("insert into a_last values ('no')"),
                       QStringLiteral("insert into a_last values ('hit me')"),
                       QStringLiteral("create table zlast (z varchar(10))"),
                       QStringLiteral("insert into zlast values ('x')"),
                       QStringLiteral("insert into zlast values ('a hit')")});
    }

    // The ids of every hit in colors, with the field of each, searching
    // `spanRows` rows a statement (0: all in one).
    QStringList hits(const QString& text, bool caseSensitive, int spanRows = 0)
    {
        // The searcher runs on the fixture's own connection, so it sees every table SetUp just
        // wrote.
        TTextSearcher searcher(setup.connection());
        searcher.SetSpanRows(spanRows);
        QStringList found;
        // Begin returns false when the table offers nothing to search, and the list then stays
        // empty.
        if (!searcher.Begin(QStringLiteral("colors"), ParseSearchWords(text, caseSensitive), caseSensitive))
            return found;
        // The id is found by column name in the hit, not by position; hit->field is the column
        // whose text matched.
        while (auto hit = searcher.Next())
            found.append(hit->values[size_t(hit->columnNames.indexOf(QStringLiteral("id")))].toString() + QLatin1Char(':')
                         + hit->field);
        return found;
    }

    ToolAliases aliases{false};
    TDatabase setup;
};

// RegisterTextTools files both dialogs under their class names, and the last check ties that key
// to the Qt class name the dialog reports of itself.
TEST(TextTools, RegisteredByTheirClassNames)
{
    TLayerServices services;
    RegisterTextTools(services);
    EXPECT_TRUE(services.ToolDialogs.contains(QStringLiteral("TFormNVXTextSearch")));
    EXPECT_TRUE(services.ToolDialogs.contains(QStringLiteral("TFormImportExportText")));
    EXPECT_EQ(TFormNVXTextSearch().metaObject()->className(), QByteArray("TFormNVXTextSearch"));
}

// Without case sensitivity the words are upper-cased. Runs of blanks split words joined by OR,
// while a "+" anywhere makes the parts AND-joined, keeping blanks inside a part ("navy blue").
// Empty parts from a leading or trailing "+" drop out, and blanks alone give no words.
TEST(TextSearchWords, BlanksJoinInOrAndPlusInAnd)
{
    struct Case {
        QString text;
        bool caseSensitive;
        bool all;
        QStringList words;
    } cases[] = {
        {QStringLiteral("blue  red"), false, false, {QStringLiteral("BLUE"), QStringLiteral("RED")}},
        {QStringLiteral("Blue red"), true, false, {QStringLiteral("Blue"), QStringLiteral("red")}},
        {QStringLiteral("navy blue + red"), false, true, {QStringLiteral("NAVY BLUE"), QStringLiteral("RED")}},
        {QStringLiteral("+ red +"), false, true, {QStringLiteral("RED")}},
        {QStringLiteral("   "), false, false, {}},
    };
    for (const Case& c : cases) {
        const TSearchWords w = ParseSearchWords(c.text, c.caseSensitive);
        EXPECT_EQ(w.all, c.all) << c.text.toStdString();
        EXPECT_EQ(w.words, c.words) << c.text.toStdString();
    }
}

// Hits come one per row in key order, each with the first field found. "blue+red" needs both words
// in one field, so row 4, with red in name and blue in note, is left out. "50%" misses '500 items'
// and "_" matches nothing, so the words' characters are not wildcards.
TEST_F(TextSearchTest, FindsByTheWordRulesInKeyOrder)
{
    struct Case {
        QString text;
        bool caseSensitive;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("blue"), false, {"2:name", "3:note", "4:note"}},
        {QStringLiteral("Blue"), true, {}},
        {QStringLiteral("blue"), true, {"3:note", "4:note"}},
        // Only the second word is in row 1.
        {QStringLiteral("sky apple"), false, {"1:name", "2:name"}},
        // Both words in one field: row 4 has them in two fields.
        {QStringLiteral("blue+red"), false, {"3:note"}},
        // LIKE's own characters are plain characters of the word.
        {QStringLiteral("50%"), false, {"5:name"}},
        {QStringLiteral("_"), false, {}},
        {QStringLiteral("*"), true, {}},
    };
    // Spans of 2 and 3 rows cut the keys 1 to 7 into several statements; the hits must be the same
    // as with one statement.
    for (const Case& c : cases)
        for (int span : {0, 2, 3})
            EXPECT_EQ(hits(c.text, c.caseSensitive, span), c.expected) << c.text.toStdString() << " span " << span;
}

// Upper-casing folds "à" to "À" and "ß" to "SS", but "citta" finds only row 2: letters are folded,
// accents are not dropped.
TEST_F(TextSearchTest, IgnoringCaseFoldsLettersBeyondAscii)
{
    ExecOn(setup, {QStringLiteral("create table places (id integer primary key, name varchar(30), note text)"),
                   QStringLiteral("insert into places values (1, 'CITTÀ vecchia', 'Straße'), (2, 'citta nuova', 'via')")});
    const struct {
        const char* text;
        bool caseSensitive;
        QStringList expected;
    } cases[] = {
        {"città", false, {"1:name"}},
        {"STRASSE", false, {"1:note"}}, // "ß" is "SS" in capitals
        {"città", true, {}},
        {"citta", false, {"2:name"}}, // case folds, accents stay
    };
    for (const auto& c : cases) {
        TTextSearcher searcher(setup.connection());
        QStringList found;
        // The cases are raw UTF-8 bytes, so each text is decoded before it is parsed.
        ASSERT_TRUE(searcher.Begin(QStringLiteral("places"), ParseSearchWords(QString::fromUtf8(c.text), c.caseSensitive),
                                   c.caseSensitive));
        while (auto hit = searcher.Next())
            found.append(hit->values[0].toString() + QLatin1Char(':') + hit->field);
        EXPECT_EQ(found, c.expected) << c.text;
    }
}

// The keys are written out of order and must come back sorted, whatever the span size; "c" holds
// no "red".
TEST_F(TextSearchTest, TextKeysAreSearchedInSpansToo)
{
    ExecOn(setup, {QStringLiteral("create table tags (code varchar(5) primary key, label varchar(20))"),
                   QStringLiteral("insert into tags values ('e', 'red e'), ('a', 'red a'), ('c', 'blue c'), "
                                  "('b', 'red b'), ('d', 'red d')")});
    for (int span : {0, 1, 2, 4}) {
        TTextSearcher searcher(setup.connection());
        searcher.SetSpanRows(span);
        ASSERT_TRUE(searcher.Begin(QStringLiteral("tags"), ParseSearchWords(QStringLiteral("red"), false), false));
        QStringList codes;
        std::vector<int> percents;
        // The callback is called when a span ends without a hit; its return value says whether to
        // go on.
        while (auto hit = searcher.Next([&](int percent) {
            percents.push_back(percent);
            return true;
        }))
            codes.append(hit->values[0].toString());
        EXPECT_EQ(codes, (QStringList{"a", "b", "d", "e"})) << "span " << span;
        if (span == 1) {
            EXPECT_EQ(percents.size(), 1u) << "a step after the one span without a hit (c)";
        }
        for (int p : percents)
            EXPECT_EQ(p, -1) << "no percentage for a text key";
    }
}

// A callback returning false makes Next give no hit and sets Cancelled(); the next Next starts
// after the span already read, not from the first key.
TEST_F(TextSearchTest, StoppedBetweenSpansGoesOnWhereItStopped)
{
    TTextSearcher searcher(setup.connection());
    searcher.SetSpanRows(2);
    ASSERT_TRUE(searcher.Begin(QStringLiteral("colors"), ParseSearchWords(QStringLiteral("hit"), false), false));
    std::vector<int> seen;
    EXPECT_FALSE(searcher.Next([&](int percent) {
        seen.push_back(percent);
        return false;
    }));
    EXPECT_TRUE(searcher.Cancelled());
    // Keys 1 to 7: the first span ends at key 2, a sixth of the way.
    EXPECT_EQ(seen, std::vector<int>{16});
    seen.clear();
    auto hit = searcher.Next([&](int percent) {
        seen.push_back(percent);
        return true;
    });
    ASSERT_TRUE(hit);
    EXPECT_FALSE(searcher.Cancelled());
    EXPECT_EQ(hit->values[0].toInt(), 7);
    // The next spans end at keys 4 and 6: (4 − 1) × 100 / 6 = 50 and (6 − 1) × 100 / 6 = 83 when
    // truncated. The span holding key 7 has the hit, so it reports nothing.
    EXPECT_EQ(seen, (std::vector<int>{50, 83}));
}

// Only integer and float columns: Begin fails, and a Next after a failed Begin finds nothing.
TEST_F(TextSearchTest, TableWithoutTextFieldsHasNothingToSearch)
{
    TTextSearcher searcher(setup.connection());
    EXPECT_FALSE(searcher.Begin(QStringLiteral("numbers"), ParseSearchWords(QStringLiteral("1"), false), false));
    EXPECT_FALSE(searcher.Next());
}

// Choosing the alias in SetUp fills the table combo before each test. ui collects the messages the
// dialog raises, and the tests read them through questions(). current() reads a field of the row
// the dialog's query stands on.
class TextSearchDialogTest : public TextSearchTest {
protected:
    void SetUp() override
    {
        TextSearchTest::SetUp();
        form.Chooser()->SelectAlias(QStringLiteral("DBT_LITE"));
    }
    QString current(const char* field) { return form.Query()->FieldByName(QString::fromLatin1(field))->AsString(); }

    ScriptedUiService ui;
    TUiServiceOverride use{ui};
    TFormNVXTextSearch form;
};

// Each click stops at its first failed check, one message each: a fresh form has no database, form
// has no table chosen, and " + " parses to no words.
TEST_F(TextSearchDialogTest, ChecksComeFirst)
{
    TFormNVXTextSearch fresh;
    fresh.BtnFindFirstClick();
    form.BtnFindFirstClick();
    form.CBTables()->setCurrentIndex(0);
    form.EditWord()->setText(QStringLiteral(" + "));
    form.BtnFindFirstClick();
    ASSERT_EQ(ui.questions().size(), 3u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("You must select the Database!"));
    EXPECT_EQ(ui.questions()[1].text, QStringLiteral("You must select the Table!"));
    EXPECT_EQ(ui.questions()[2].text, QStringLiteral("You must select the text to search for!"));
}

// Search-all goes through the tables in the combo's order (a_last, colors, numbers, zlast) and
// disables the single-table choice. A hit on a table's last row must still let Find Next go on to
// the next table.
TEST_F(TextSearchDialogTest, FindNextGoesOnAcrossTablesAfterAHitOnTheLastRow)
{
    form.CBSearchAll()->setChecked(true);
    form.CBSearchAllClick();
    EXPECT_FALSE(form.CBTables()->isEnabled());
    form.EditWord()->setText(QStringLiteral("hit"));
    form.BtnFindFirstClick();
    ASSERT_TRUE(ui.questions().empty()) << ui.questions()[0].text.toStdString();
    EXPECT_TRUE(form.BtnFindNext()->isEnabled());
    EXPECT_EQ(form.LabelTable()->text(), QStringLiteral("Tabella: a_last"));
    EXPECT_EQ(form.LabelField()->text(), QStringLiteral("Campo: a"));
    EXPECT_EQ(current("a"), QStringLiteral("hit me")) << "the grid stands on the hit, the table's last row";
    EXPECT_EQ(form.DBMemo()->toPlainText(), QStringLiteral("hit me"));

    form.BtnFindNextClick();
    EXPECT_EQ(form.CBTables()->currentText(), QStringLiteral("colors"));
    EXPECT_EQ(current("id"), QStringLiteral("7"));
    EXPECT_EQ(form.DBMemo()->toPlainText(), QStringLiteral("hit parade"));

    // numbers has no text field and is passed over.
    form.BtnFindNextClick();
    EXPECT_EQ(form.LabelTable()->text(), QStringLiteral("Tabella: zlast"));
    EXPECT_EQ(current("z"), QStringLiteral("a hit"));
    ASSERT_TRUE(ui.questions().empty());

    form.BtnFindNextClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("Text not Found!"));
    EXPECT_EQ(form.LabelTable()->text(), QStringLiteral("Tabella: zlast")) << "a failed Find Next leaves the hit shown";

    // A new text disables Find Next until the next hit.
    form.EditWord()->setText(QStringLiteral("nowhere"));
    EXPECT_FALSE(form.BtnFindNext()->isEnabled());
    form.BtnFindFirstClick();
    EXPECT_EQ(ui.questions().back().text, QStringLiteral("Text not Found!"));
    EXPECT_EQ(form.LabelTable()->text(), QStringLiteral("Tabella: "));
    EXPECT_FALSE(form.Query()->Active());
}

// Find Next walks the hits of one table in key order. The memo shows the text of the field that
// matched, here row 3's note.
TEST_F(TextSearchDialogTest, FindNextInOneTableShowsEachHitOfItsMemoField)
{
    form.CBTables()->setCurrentIndex(form.CBTables()->findText(QStringLiteral("colors")));
    form.EditWord()->setText(QStringLiteral("blue"));
    form.BtnFindFirstClick();
    EXPECT_EQ(current("id"), QStringLiteral("2"));
    EXPECT_EQ(form.LabelField()->text(), QStringLiteral("Campo: name"));
    form.BtnFindNextClick();
    EXPECT_EQ(current("id"), QStringLiteral("3"));
    EXPECT_EQ(form.LabelField()->text(), QStringLiteral("Campo: note"));
    EXPECT_EQ(form.DBMemo()->toPlainText(), QStringLiteral("blue and red"));
    form.BtnFindNextClick();
    EXPECT_EQ(current("id"), QStringLiteral("4"));
    ASSERT_TRUE(ui.questions().empty());
    form.BtnFindNextClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("Text not Found!"));
}

// A view has no key of its own. It holds only id and name, so row 3, whose "red" is in its note,
// is not a hit.
TEST_F(TextSearchDialogTest, FindNextGoesThroughEveryHitOfAView)
{
    ExecOn(setup, {QStringLiteral("create view v_colors as select id, name from colors")});
    // The alias is chosen again after the view is created, so the combo lists it.
    form.Chooser()->SelectAlias(QStringLiteral("DBT_LITE"));
    form.CBTables()->setCurrentIndex(form.CBTables()->findText(QStringLiteral("v_colors")));
    ASSERT_GE(form.CBTables()->currentIndex(), 0);
    form.EditWord()->setText(QStringLiteral("red"));
    form.BtnFindFirstClick();
    EXPECT_EQ(current("id"), QStringLiteral("1"));
    form.BtnFindNextClick();
    EXPECT_EQ(current("id"), QStringLiteral("4"));
    ASSERT_TRUE(ui.questions().empty()) << ui.questions()[0].text.toStdString();
    form.BtnFindNextClick();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("Text not Found!"));
}

// b_broken sorts between a_last, which has no "blue", and colors. Its failure comes as one message
// naming it, and the search still stops on colors' first hit.
TEST_F(TextSearchDialogTest, ATableThatFailsIsReportedAndTheSearchGoesOn)
{
    // A view over a table dropped since cannot be read at all.
    ExecOn(setup, {QStringLiteral("create table gone (t varchar(10))"),
                   QStringLiteral("create view b_broken as select t from gone"), QStringLiteral("drop table gone")});
    form.Chooser()->SelectAlias(QStringLiteral("DBT_LITE"));
    form.CBSearchAll()->setChecked(true);
    form.CBSearchAllClick();
    form.EditWord()->setText(QStringLiteral("blue"));
    form.BtnFindFirstClick();
    EXPECT_EQ(form.LabelTable()->text(), QStringLiteral("Tabella: colors"));
    EXPECT_EQ(current("id"), QStringLiteral("2"));
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("b_broken"))) << ui.questions()[0].text.toStdString();
}

// OnTableSearched runs after each table. Cancelling inside it stops before the next table, and the
// dialog reports a cancelled search, not "Text not Found!".
TEST_F(TextSearchDialogTest, CancelStopsBetweenTables)
{
    form.CBSearchAll()->setChecked(true);
    form.CBSearchAllClick();
    form.EditWord()->setText(QStringLiteral("nowhere"));
    QStringList searched;
    form.OnTableSearched = [&](const QString& table) {
        searched.append(table);
        form.CancelSearch();
    };
    form.BtnFindFirstClick();
    EXPECT_EQ(searched, QStringList{QStringLiteral("a_last")});
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("The search was cancelled."));
}

} // namespace
