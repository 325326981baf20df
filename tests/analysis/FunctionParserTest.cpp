#include "analysis/FunctionParser.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/FormatSettings.h"

#include <QHash>
#include <cmath>
#include <gtest/gtest.h>

namespace {

enum Flag { None, Syntax, Math };

struct Case {
    const char* text;
    double value;
    Flag flag;
};

// Values of the variables QTY, PRICE and NOTHING (NOTHING cannot be a number).
class ParserFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        parser.Variables.Add(QStringLiteral("QTY"));
        parser.Variables.Add(QStringLiteral("Price")); // found whatever the case
        parser.Variables.Add(QStringLiteral("NOTHING"));
        parser.OnGetVariable = [this](TFunctionParser*, const QString& name, double& value) {
            asked << name;
            if (name == QStringLiteral("NOTHING"))
                throw EVariantError(QStringLiteral("Could not convert variant of type (Null) into type (Double)"));
            value = values.value(name);
        };
    }
    void check(const Case& c)
    {
        const double v = parser.Evaluate(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
        EXPECT_EQ(parser.SyntaxError, c.flag == Syntax) << '"' << c.text << '"';
        EXPECT_EQ(parser.MathError, c.flag == Math) << '"' << c.text << '"';
    }

    TFunctionParser parser;
    QHash<QString, double> values{{QStringLiteral("QTY"), 3.0}, {QStringLiteral("PRICE"), 2.5}};
    QStringList asked;
};

TEST_F(ParserFixture, OperatorsBindAsTheRightRecursiveScanDecides)
{
    const Case cases[] = {
        {"2+3*4", 14, None},
        {"2*3+4", 10, None},
        {"8/2/2", 2, None},
        {"8/2*3", 12, None},
        {"2^3^2", 64, None},
        {"2^3*4", 32, None},
        {"2*3^2", 18, None},
        {"2^3/4", 2, None},
        {"2^3/4*3", 6, None},
        {"(1+2)*3", 9, None},
        {"10-2-3", 5, None},
        {"10-2*3+1", 5, None},
        {"1 2", 12, None},          // blanks vanish first
        {"  7 . 5 ", 7.5, None},
        // Leading signs and a sign right behind another operator start a new term.
        {"-5", -5, None},
        {"-2^2", -4, None},
        {"+4", 4, None},
        {"2*-3", -3, None},
        {"2^-2", -1, None},
        {"2^-2*3", -5, None},
        {"2/-4", 0, Math},           // divides by the empty term
        // "%" takes everything to its right as its base.
        {"50%200+10", 105, None},
        {"10%", 0, None},
        {"", 0, None},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(ParserFixture, GrammarTroubleKeepsTheValueReachedSoFar)
{
    const Case cases[] = {
        {"2X", 2, Syntax},
        {"1E5", 1, Syntax}, // no exponent notation
        {"1.2.3", 0, Syntax},
        {"3)", 3, Syntax},
        {"1+2,3", 3, Syntax},
        {"\t1", 0, Syntax},
        {"(1+2", 0, Syntax}, // unclosed: the flag makes every later operand 0
        {"((1+2)", 0, Syntax},
        {"X+1", 0, Syntax}, // not a variable: a call with an unclosed argument list
        {"SQRT", 0, Syntax},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(ParserFixture, FaultsEndTheEvaluationWithZero)
{
    const Case cases[] = {
        {"1/0", 0, Math},
        {"0/0", 0, Math},
        {"1+8/(2-2)", 0, Math},
        {"SQRT(-1)", 0, Math},
        {"LN(0)", 0, Math},
        {"LN(-1)", 0, Math},
        {"EXP(1000)", 0, Math},
        {"ACOS(3)", 0, Math},
        {"ASIN(-2)", 0, Math},
        {"ACOSH(0.5)", 0, Math},
        {"ATANH(1)", 0, Math},
        {"COSH(1000)", 0, Math},
        {"COSEC(0)", 0, Math},
        {"COTAN(0)", 0, Math},
        {"LOGN(1,8)", 0, Math},
        {"POWER(0,-1)", 0, Math},
        {"0^(0-1)", 0, Math},
        {"(0-8)^(1/3)", 0, Math},
        {"10^400", 0, Math},
        {"STDDEV(4)", 0, Math},   // a sample of one value divides by zero
        {"VARIANCE(4)", 0, Math},
        {"2*NOTHING", 0, Math},   // a variable that is not a number
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(ParserFixture, FaultsInsideAnArgumentListOnlyEndThatList)
{
    const Case cases[] = {
        {"SUM(1,,2)", 3, None},
        {"SUM(1,2,)", 3, None},
        {"SUM(1,1/0,5)", 1, None},           // 5 is never evaluated
        {"SUM(SQRT(-1),2)", 0, None},
        {"SUM(2,NOTHING,7)", 2, None},
        {"1+SUM(4,LN(0))", 5, None},
        {"SUM(1,(2+3)*2)", 11, None},
        {"MAX(1,SUM(2,3),4)", 5, None},      // commas inside brackets do not split
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(ParserFixture, TheFunctionTable)
{
    const double pi = std::acos(-1.0);
    parser.Variables.Clear();
    struct Fn {
        const char* text;
        double value;
    };
    const Fn cases[] = {
        {"COS(0)", 1}, {"SIN(0)", 0}, {"TAN(0)", 0}, {"ACOS(1)", 0}, {"ASIN(1)", pi / 2}, {"ATAN(1)", pi / 4},
        {"COSH(0)", 1}, {"SINH(0)", 0}, {"TANH(0)", 0}, {"ACOSH(1)", 0}, {"ASINH(0)", 0}, {"ATANH(0)", 0},
        {"SEC(0)", 1}, {"COSEC(1)", 1 / std::sin(1.0)}, {"COTAN(1)", 1 / std::tan(1.0)},
        {"ABS(-3)", 3}, {"SQRT(16)", 4}, {"EXP(0)", 1}, {"LN(1)", 0}, {"LOG(1000)", 3}, {"LG2(8)", 3},
        {"SIGN(0)", 1}, {"SIGN(-0.5)", -1}, {"SIGN(2)", 1},
        {"LOGN(2,8)", 3}, {"HYPOT(3,4)", 5}, {"POWER(2,10)", 1024}, {"POWER(0,0)", 1}, {"RANDG(5,0)", 5},
        {"MEAN(2,4)", 3}, {"SUM(1,2,3)", 6}, {"MIN(3,-7,5)", -7}, {"MAX(3,7,5)", 7},
        {"SUMSQR(3,4)", 25}, {"NORM(3,4)", 5},
        {"STDDEV(2,4,4,4,5,5,7,9)", std::sqrt(32.0 / 7)}, {"VARIANCE(2,4,4,4,5,5,7,9)", 32.0 / 7},
        {"STDDEVPOP(2,4,4,4,5,5,7,9)", 2}, {"VARIANPOP(2,4,4,4,5,5,7,9)", 4}, {"VARIANTOT(2,4,4,4,5,5,7,9)", 32},
        {"sin(0)+cos(0)", 1},       // letters are put in capitals
        {"FOO(7,8)", 7},            // an unknown name yields its first argument
        {"ABS(-2,99)", 2},          // further arguments are ignored
        {"LOGN(2)", 0},             // a missing argument reads as 0: ln 0 / ln 2 faults, see below
    };
    for (const Fn& c : cases) {
        const double v = parser.Evaluate(QString::fromLatin1(c.text));
        if (std::string(c.text) == "LOGN(2)") {
            EXPECT_TRUE(parser.MathError);
            continue;
        }
        EXPECT_NEAR(v, c.value, 1e-12) << c.text;
        EXPECT_FALSE(parser.SyntaxError || parser.MathError) << c.text;
    }
    EXPECT_EQ(TFunctionParser::FunctionNames().size(), 37);
}

TEST_F(ParserFixture, VariablesComeFromTheHost)
{
    check({"QTY*PRICE", 7.5, None});
    check({"qty * price + 1", 8.5, None});
    EXPECT_EQ(asked.last(), QStringLiteral("PRICE")); // asked by the name in capitals
    // A variable name followed by "(" is a call: an unknown function yields its argument.
    asked.clear();
    check({"QTY(5)", 5, None});
    EXPECT_TRUE(asked.isEmpty());
    // Without a handler every variable is 0.
    parser.OnGetVariable.clear();
    check({"QTY+1", 1, None});
}

TEST_F(ParserFixture, NumbersReadWhateverTheDecimalSeparator)
{
    TFormatSettings settings = TFormatSettings::invariant();
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    TFormatSettingsOverride locale(settings);
    check({"1.5*2", 3, None});
    check({".5+5.", 5.5, None});
    check({"1,5", 1, Syntax}); // the comma is no part of a number
}

TEST_F(ParserFixture, AbsurdlyNestedTextsAreRefusedWithoutExhaustingTheStack)
{
    const QString deep = QString(2500, u'(') + u'1' + QString(2500, u')');
    EXPECT_EQ(parser.Evaluate(deep), 0.0);
    EXPECT_TRUE(parser.MathError);
    QString longSum = QStringLiteral("1");
    for (int i = 0; i < 2500; ++i)
        longSum += QStringLiteral("+1");
    EXPECT_EQ(parser.Evaluate(longSum), 0.0);
    EXPECT_TRUE(parser.MathError);
    // A realistic length still works.
    QString sum = QStringLiteral("1");
    for (int i = 0; i < 500; ++i)
        sum += QStringLiteral("+1");
    check({sum.toLatin1().constData(), 501, None});
}

TEST(FunctionParserNormalize, BlanksGoAndOnlyAtoZBecomeCapitals)
{
    EXPECT_EQ(TFunctionParser::Normalize(QStringLiteral(" a b\tc é ")), QStringLiteral("AB\tCé"));
}

} // namespace
