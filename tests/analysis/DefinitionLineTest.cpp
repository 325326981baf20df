/*
 * Tests the one-line text form of a calculated-field definition,
 * Name=Stat[Func]DataType§DataSize#Conversion. TDBFuncList::AddParmText parses such a line into a
 * new TDBCalcParm and skips malformed lines. ParmToText writes a definition back, and AddParm and
 * ParmToText refuse names and functions that the line could not hold. line() lets the cases write
 * "$" for the section sign.
 */
#include "analysis/DBCalcParm.h"

#include "platform/classlib/Cp1252.h"

#include <gtest/gtest.h>

namespace {

const QString kSection = QString(QChar(0xA7)); // the section sign

QString line(const char* text)
{
    // Every "$" becomes the section sign, so "$" itself can never be tested as text.
    return QString::fromLatin1(text).replace(u'$', QChar(0xA7));
}

// One line and the values its parse must give.
struct Parsed {
    const char* line; // "$" stands for the section sign
    const char* name;
    int stat;
    const char* func;
    int dataType;
    int dataSize;
    int conversion;
};

TEST(DefinitionLine, ParsesTheSixPieces)
{
    // Blanks around a piece are trimmed while blanks inside Func stay, so " Total = 9 [ A + B ] 1
    // $ 20 # 3 " gives Func "A + B". In the 8-bit pieces 300 gives 44 (300 - 256), 257 gives 1 and
    // 260 gives 4, while DataSize keeps -5.
    const Parsed cases[] = {
        {"Total=0[QTY*PRICE]6$0#0", "Total", 0, "QTY*PRICE", 6, 0, 0},
        {"Total=0[QTY]0$0#0", "Total", 0, "QTY", 6, 0, 0}, // DataType 0 reads as float
        {" Total = 9 [ A + B ] 1 $ 20 # 3 ", "Total", 9, "A + B", 1, 20, 3},
        {"X=a[F]b$c#d", "X", 0, "F", 6, 0, 0},              // pieces that are no integer give 0
        {"X=300[F]257$-5#260", "X", 44, "F", 1, -5, 4},     // 8-bit fields keep the low bits
        {"X=0[F]6$99999999999#0", "X", 0, "F", 6, 0, 0},     // a size beyond 32 bits is no integer
        {"=2[X]6$0#0", "", 2, "X", 6, 0, 0},
        {"R=3[(A[B)|C=D]6$0#1", "R", 3, "(A[B)|C=D", 6, 0, 1}, // "[" and "=" behind the first are kept
        {"N=1[]6$0#0", "N", 1, "", 6, 0, 0},
    };
    for (const Parsed& c : cases) {
        // A fresh list for each case, so every accepted line is the only one.
        TDBFuncList list;
        TDBCalcParm* p = list.AddParmText(line(c.line));
        ASSERT_NE(p, nullptr) << c.line;
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(p->Name, QString::fromLatin1(c.name)) << c.line;
        EXPECT_EQ(p->Stat, c.stat) << c.line;
        EXPECT_EQ(p->Func, QString::fromLatin1(c.func)) << c.line;
        EXPECT_EQ(p->DataType, c.dataType) << c.line;
        EXPECT_EQ(p->DataSize, c.dataSize) << c.line;
        EXPECT_EQ(p->Conversion, c.conversion) << c.line;
    }
}

TEST(DefinitionLine, MalformedLinesAreIgnored)
{
    // The pieces must come in the order "=", "[", "]", section sign, "#", and only the fifth line
    // passes.
    const char* lines[] = {
        "Total=0[QTY*PRICE]6#0$0", // "#" before the section sign
        "Total0[QTY]6$0#0",        // no "="
        "T[x]=0[QTY]6$0#0",        // "[" before "="
        "Total=0[QTY6$0#0",        // no "]"
        "Total=0[Q]TY]6$0#0x#",    // fine: the first "]" ends the function
        "",
    };
    TDBFuncList list;
    for (const char* l : lines)
        list.AddParmText(line(l));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Parms(0)->Func, QStringLiteral("Q"));
    // An index outside the list gives nullptr for either bound.
    EXPECT_EQ(list.Parms(1), nullptr);
    EXPECT_EQ(list.Parms(-1), nullptr);
}

TEST(DefinitionLine, WrittenLinesReadBackAsTheSameDefinition)
{
    TDBFuncList list;
    // A new definition starts with DataType 6 and Stat and Conversion 0.
    TDBCalcParm* a = list.AddParm();
    EXPECT_EQ(a->DataType, 6);
    EXPECT_EQ(a->Stat, 0);
    EXPECT_EQ(a->Conversion, 0);
    a->Name = QStringLiteral("Amount");
    a->Func = QStringLiteral("QTY*PRICE/(1+VAT%)");
    a->Conversion = 1;
    TDBCalcParm* b = list.AddParm(QStringLiteral("Rel"), 3, QStringLiteral("SALES | COST"), 9);
    b->DataType = 11;
    b->DataSize = 255;
    TDBCalcParm* c = list.AddParm(QStringLiteral("Città"), 17, QStringLiteral("IF(A[1)=B"));

    // DataSize was never set, so it is written as 0.
    EXPECT_EQ(TDBFuncList::ParmToText(a), QStringLiteral("Amount=0[QTY*PRICE/(1+VAT%)]6") + kSection + QStringLiteral("0#1"));
    TDBFuncList reread;
    for (int i = 0; i < list.Count(); ++i)
        reread.AddParmText(TDBFuncList::ParmToText(list.Parms(i)));
    ASSERT_EQ(reread.Count(), 3);
    // Each written line, read back, gives the same definition, including the name with an accented
    // letter and the "[" and "=" inside a function.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(reread.Parms(i)->sameDefinition(*list.Parms(i))) << i;

    // Stored in code page 1252, the section sign is the single byte 0xA7.
    const QByteArray bytes = cp1252::encodeChecked(TDBFuncList::ParmToText(c));
    EXPECT_EQ(bytes, QByteArray("Citt\xE0=17[IF(A[1)=B]6\xA7" "0#0"));
    // Without a definition, ParmToText writes the names of the pieces in their places.
    EXPECT_EQ(TDBFuncList::ParmToText(nullptr), QStringLiteral("Name=Stat[Func]DT") + kSection + QStringLiteral("DS#RM"));
}

TEST(DefinitionLine, DefinitionsTheLineCannotHoldAreRefused)
{
    struct Bad {
        QString name;
        QString func;
    };
    // Each entry holds one of the line's separators, a line break, or a character that code page
    // 1252 lacks, in either the name or the function.
    const Bad bad[] = {
        {QStringLiteral("A=B"), QStringLiteral("X")},
        {QStringLiteral("A[1"), QStringLiteral("X")},
        {QStringLiteral("A]"), QStringLiteral("X")},
        {QStringLiteral("A#"), QStringLiteral("X")},
        {QStringLiteral("A") + kSection, QStringLiteral("X")},
        {QStringLiteral("A"), QStringLiteral("ARR[1]")},
        {QStringLiteral("A"), QStringLiteral("X#2")},
        {QStringLiteral("A"), QStringLiteral("X") + kSection},
        {QStringLiteral("A\nB"), QStringLiteral("X")},
        {QStringLiteral("A"), QStringLiteral("X\r\nY")},
        {QStringLiteral("\u03A9"), QStringLiteral("X")}, // not in code page 1252
    };
    TDBFuncList list;
    for (const Bad& b : bad) {
        // Each check refuses the same definition in three ways: AddParm throws, DefinitionProblem
        // returns a message, and ParmToText on a bare definition throws.
        EXPECT_THROW(list.AddParm(b.name, 17, b.func), EDefinitionError) << b.name.toStdString() << b.func.toStdString();
        EXPECT_FALSE(TDBFuncList::DefinitionProblem(b.name, b.func).isEmpty());
        TDBCalcParm direct;
        direct.Name = b.name;
        direct.Func = b.func;
        EXPECT_THROW(TDBFuncList::ParmToText(&direct), EDefinitionError);
    }
    // A refused definition is never added to the list.
    EXPECT_EQ(list.Count(), 0);
    try {
        list.AddParm(QStringLiteral("Net=Gross"), 0, QStringLiteral("X"));
        FAIL();
    } catch (const EDefinitionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The name \"Net=Gross\" cannot contain \"=\"."));
    }
}

TEST(DefinitionLine, ClearAndDeleteFreeDefinitions)
{
    TDBFuncList list;
    list.AddParmText(line("A=0[X]6$0#0"));
    list.AddParmText(line("B=0[Y]6$0#0"));
    // Deleting index 0 moves B to index 0.
    list.Delete(0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Parms(0)->Name, QStringLiteral("B"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
