// Signals and functions per field type, parsed from their lines, tested
// on the rows of a memory table (the cells the grid would paint).

#include "GridTestSupport.h"

#include "datasets/GridConditions.h"

namespace {

using SignalsAndFunctions = MemoGridTest;

// Each case replaces the grid's colour lines and reads the back colour of three rows. The parts of
// a line are column, condition, value, back colour and text colour.
TEST_F(SignalsAndFunctions, SignalsColourCellsWhoseConditionHoldsAndTheLastMatchWins)
{
    struct Case {
        QStringList lines;
        const char* field;
        TColor rows[3]; // back colour of rows 0..2
    };
    // QTY is 150, 50 and 3 in rows 0 to 2, and LIMIT is 200, 20 and null. For the second case,
    // "qty > 20" holds on rows 0 and 1, and because it comes last it turns row 0 from red to blue.
    // For @LIMIT, 150 < 200 holds but 50 < 20 does not.
    const Case cases[] = {
        {{"QTY | > | 100 | clRed | clWhite"}, "QTY", {clRed, clNone, clNone}},
        {{"QTY | > | 100 | clRed | clWhite", "qty | > | 20 | clBlue | clYellow"}, "QTY", {clBlue, clBlue, clNone}},
        {{"QTY | > | 100"}, "QTY", {clNone, clNone, clNone}},                  // no back colour: nothing
        {{"QTY | => | 1 | clRed"}, "QTY", {clNone, clNone, clNone}},           // unknown condition
        {{"QTY | > | abc | clRed"}, "QTY", {clNone, clNone, clNone}},          // not comparable: default
        {{"QTY | < | @LIMIT | clLime"}, "QTY", {clLime, clNone, clNone}},      // a field of the same record
        {{"NAME | = | abc | clRed"}, "NAME", {clRed, clNone, clNone}},         // texts: case counts
        {{"NAME | < | a | $00FF0000"}, "NAME", {clNone, clBlue, clBlue}},      // by character codes
        {{"NAME | <> | @NOPE | 255"}, "NAME", {clRed, clRed, clRed}},          // unknown field: empty text
        {{"PRICE | >= | 10 | clRed"}, "PRICE", {clRed, clNone, clRed}},        // a text read as a number
        {{"D | < | 01/03/2024 | clRed"}, "D", {clNone, clRed, clRed}},         // as a date; null is lowest
        {{"FLAG | = | True | clRed"}, "FLAG", {clRed, clNone, clNone}},
        {{"PRICE | > | 0 | clRed", "QTY | > | 0 | clRed"}, "NAME", {clNone, clNone, clNone}}, // other columns
    };
    // Every case starts from its own lines only. The "no back colour" case gives clNone on row 0
    // even though the case before it coloured that row red.
    for (const Case& c : cases) {
        grid->SetColorCond(c.lines);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(back(row, QString::fromLatin1(c.field)), c.rows[row]) << c.lines.join(" ; ").toStdString() << " row " << row;
    }
}

// The column part is compared with the title's caption. After renaming the title, "QTY" no longer
// matches and "Quantity" does.
TEST_F(SignalsAndFunctions, LinesMatchTheColumnTitleNotTheFieldName)
{
    (*grid->Columns())[column(QStringLiteral("QTY"))]->Title()->SetCaption(QStringLiteral("Quantity"));
    grid->SetColorCond({QStringLiteral("QTY | > | 100 | clRed")});
    EXPECT_EQ(back(0, QStringLiteral("QTY")), clNone);
    grid->SetColorCond({QStringLiteral("Quantity | > | 100 | clRed")});
    EXPECT_EQ(back(0, QStringLiteral("QTY")), clRed);
}

TEST_F(SignalsAndFunctions, FunctionsReplaceTheTextAsTheirFieldShowsNumbers)
{
    struct Case {
        const char* line;
        const char* field;
        const char* texts[3];
    };
    // PRICE is 10, 2.5 and 1234.5 in rows 0 to 2, as the divide-by-zero case shows. So 10 × 1.22
    // gives "12.20000" on a float column, 150 × 1.22 gives "183" on the integer QTY, and 10 − 150
    // gives "-140.00000". SECS of row 0 is 90061, which is 86400 + 3661: one day and 01:01:01, or
    // 90061 / 3600 ≈ 25.02 hours.
    const Case cases[] = {
        {"PRICE | | | Multiply for | 1.22", "PRICE", {"12.20000", "3.05000", "1,506.09000"}},
        {"QTY | | | Multiply for | 1.22", "QTY", {"183", "61", "4"}}, // whole numbers on an integer column
        {"QTY | > | 100 | Replace with | BIG", "QTY", {"BIG", "50", "3"}},
        {"NAME | | | String on head | Mr. ", "NAME", {"Mr.abc", "Mr.ABC", "Mr.Zed"}}, // parts are trimmed
        {"NAME | | | Stringa in coda | @QTY", "NAME", {"abc150", "ABC50", "Zed3"}},
        {"PRICE | | | Divide for | 4", "PRICE", {"2.50000", "0.62500", "308.62500"}},
        {"PRICE | | | Add | 1", "PRICE", {"11.00000", "3.50000", "1,235.50000"}},
        {"PRICE | | | Subtract | @QTY", "PRICE", {"-140.00000", "-47.50000", "1,231.50000"}},
        {"QTY | | | % of | 200", "QTY", {"75%", "25%", "2%"}},
        {"PRICE | | | % of | 8", "PRICE", {"125.00%", "31.25%", "15,431.25%"}},
        {"PRICE | | | Divide for | 0", "PRICE", {"10", "2.5", "1234.5"}}, // an error keeps the text
        {"COST | | | Multiply for | 2", "COST", {"$3.0000", "$4.0000", "$0.0000"}},
        {"SECS | | | sec. --> hh.mm.ss", "SECS", {"1 day  + 01:01:01", "00:00:59", "01:30:00"}},
        {"SECS | | | sec. --> HHH,cc", "SECS", {"25.02 hours", "0.02 hours", "1.50 hours"}},
        {"SECS | | | sec. --> GGG HH", "SECS", {"1 day  & 1 hours", "0 day  & 0 hours", "0 day  & 2 hours"}},
        {"NAME | | | Parm1 * Parm2 | @QTY | @PRICE", "NAME", {"1500", "125", "3704"}},
        {"PRICE | | | Parm1 / Parm2 | 1 | 8", "PRICE", {"0.12500", "0.12500", "0.12500"}},
        {"PRICE | | | Parm1 + Parm2 | @PRICE | @QTY", "PRICE", {"160.00000", "52.50000", "1,237.50000"}},
        {"QTY | | | Parm1 - Parm2 | 10 | @QTY", "QTY", {"-140", "-40", "7"}},
        {"QTY | | | Parm1 % Parm2 | @QTY | @LIMIT", "QTY", {"75%", "250%", "3"}}, // null limit: unchanged
        {"QTY | | | Parm1 --> hh.mm.ss | 3661", "QTY", {"01:01:01", "01:01:01", "01:01:01"}},
        {"QTY | | | Parm1 --> HHH,cc | @SECS", "QTY", {"25.02 hours", "0.02 hours", "1.50 hours"}},
        {"QTY | | | Parm1 --> GGG HH | 180000", "QTY", {"2 day  & 2 hours", "2 day  & 2 hours", "2 day  & 2 hours"}},
        {"QTY | | | No such function | 1", "QTY", {"150", "50", "3"}},
        {"QTY | | | Replace with", "QTY", {"", "", ""}}, // empty: the painter shows the field's text
    };
    // SetConversion replaces the previous lines, so each case is checked alone.
    for (const Case& c : cases) {
        grid->SetConversion({QString::fromUtf8(c.line)});
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(text(row, QString::fromLatin1(c.field)), QString::fromUtf8(c.texts[row])) << c.line << " row " << row;
    }
    // Functions apply in order, each on the text so far (2 and 3 on the field's text).
    grid->SetConversion({QStringLiteral("NAME | | | Replace with | x"), QStringLiteral("NAME | | | String on head | >")});
    // The second function works on the field's text "abc", not on the "x" of the first.
    EXPECT_EQ(text(0, QStringLiteral("NAME")), QStringLiteral(">abc"));
    // On row 0 the condition of the first line holds, yet the expected result is the field's text
    // with "!" appended.
    grid->SetConversion({QStringLiteral("QTY | = | 150 | Replace with | A"), QStringLiteral("QTY | | | Stringa in coda | !")});
    EXPECT_EQ(text(0, QStringLiteral("QTY")), QStringLiteral("150!"));
}

TEST_F(SignalsAndFunctions, LinesParseIntoTheirPartsAndBadColoursRaise)
{
    // Spaces around the parts are trimmed and the column is upper-cased. The sixth part is
    // ignored, and "$00FF00" is expected to parse as clLime.
    const TColorCondObj s = gridcond::ParseColorCond(QStringLiteral(" qty |>=| 5 | clRed | $00FF00 | extra"));
    EXPECT_EQ(s.Column, QStringLiteral("QTY"));
    EXPECT_EQ(s.Operator, 4);
    EXPECT_EQ(s.Value, QStringLiteral("5"));
    EXPECT_EQ(s.BackColor, clRed);
    EXPECT_EQ(s.TextColor, clLime);
    // With only a column given, the operator is -1 and both colours are clNone.
    const TColorCondObj missing = gridcond::ParseColorCond(QStringLiteral("QTY"));
    EXPECT_EQ(missing.Operator, -1);
    EXPECT_EQ(missing.BackColor, clNone);
    EXPECT_EQ(missing.TextColor, clNone);
    // The parameters are taken in order after the function name. The third parameter is not
    // checked here.
    const TConversionObj f = gridcond::ParseConversion(QStringLiteral("price | <> | @X | Parm1 % Parm2 | 1 | 2 | 3"));
    EXPECT_EQ(f.Column, QStringLiteral("PRICE"));
    EXPECT_EQ(f.Operator, 6);
    EXPECT_EQ(f.Function, 16);
    EXPECT_EQ(f.Parm2, QStringLiteral("2"));
    // A line whose parts are all empty names no function.
    EXPECT_EQ(gridcond::ParseConversion(QStringLiteral(" | | | | | ")).Function, -1);
    EXPECT_EQ(gridcond::FunctionNames().size(), 19);
    // A colour that cannot be parsed raises EConvertError from SetColorCond instead of falling
    // back to clNone.
    EXPECT_THROW(grid->SetColorCond({QStringLiteral("QTY | > | 1 | notAColour")}), EConvertError);
}

// Numbers are formatted with 5 decimals. Only a float field, or a fractional value in a column
// without a field, shows them. BCD rounds half to even (1234.5 gives "1234"), currency uses its
// own format, and an integer column truncates 2.5 to "2".
TEST(ConvertedNumbers, OnlyFloatFieldsShowDecimals)
{
    // Fixes the separators and the currency format that the expected texts rely on.
    TFormatSettingsOverride format{GridTestFormat()};
    TMemoTable t;
    t.FieldDefs().Add(QStringLiteral("F"), ftFloat);
    t.FieldDefs().Add(QStringLiteral("B"), ftBCD, 4);
    t.FieldDefs().Add(QStringLiteral("C"), ftCurrency);
    t.FieldDefs().Add(QStringLiteral("I"), ftInteger);
    t.RebuildFields();
    struct Case {
        const char* field; // nullptr: a column without field
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"F", 1234.5, "1,234.50000"},
        {"B", 1234.5, "1234"}, // halves to even
        {"B", 12.345, "12"},
        {"C", 2, "$2.0000"},
        {"I", 2.5, "2"},
        {nullptr, 2.5, "2.50000"},
        {nullptr, 3, "3"},
    };
    for (const Case& c : cases) {
        // A null field passes a column that has no field.
        const TField* field = c.field ? t.FieldByName(QString::fromLatin1(c.field)) : nullptr;
        EXPECT_EQ(gridcond::FormatConvertedNumber(field, Variant(c.value), 5), QString::fromLatin1(c.text))
            << (c.field ? c.field : "no field") << " " << c.value;
    }
}

// Each case gives the highlight and shadow expected for a cell colour. Dark cells get a white
// highlight, light ones a black one, and clBtnFace gets the system button colours.
TEST(FrameColors, FollowTheCellColour)
{
    struct Case {
        TColor cell, highlight, shadow;
    };
    const Case cases[] = {
        {clBtnFace, clBtnHighlight, clBtnShadow}, {clBlack, clWhite, clWhite}, {clRed, clWhite, clMaroon},
        {clTeal, clAqua, clNavy},                 {clWhite, clBlack, clBlack}, {clCream, clBlack, clWhite},
    };
    for (const Case& c : cases) {
        // Both start at zero, so a call that leaves either unset fails the comparison.
        TColor h = 0, s = 0;
        gridcond::GetFrameColors(c.cell, h, s);
        EXPECT_EQ(h, c.highlight) << c.cell;
        EXPECT_EQ(s, c.shadow) << c.cell;
    }
}

} // namespace
