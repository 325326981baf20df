// The stored batch definition: its bytes, its round trip and the stored
// texts it refuses.

#include "dbtools/batch/BatchDefinition.h"
#include "dbtools/batch/BatchTexts.h"
#include "platform/classlib/Exceptions.h"

#include <gtest/gtest.h>
#include "BatchFileText.h"

namespace {

// Fills every field: update-target mode with break on error, two SQL lines with accented
// characters, a full relation and an empty one, so the byte test covers both kinds of relation
// line.
BatchDefinition sample()
{
    BatchDefinition d;
    d.mode = BatchMode::UpdateTarget;
    d.breakOnError = true;
    d.sourceDatabase = QStringLiteral("SALES");
    d.targetDatabase = QStringLiteral("ARCHIVE");
    d.targetTable = QStringLiteral("CUSTOMERS");
    d.sourceKeyFields = QStringLiteral("CODE; BRANCH");
    d.targetKeyFields = QStringLiteral("CODE;BRANCH");
    d.sourceSql = QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM CLIENTI WHERE CITT\u00C0 = 'Pav\u00EDa'")};
    TransferRelation r;
    r.sourceField = QStringLiteral("NAME");
    r.setCustomValue(QStringLiteral("1936,27"));
    r.functionNumber = QStringLiteral("17");
    r.functionCaption = BatchText::TransferFunctionCaption(17);
    r.targetField = QStringLiteral("RAGSOC");
    r.setCondition(1, 2, QStringLiteral("ABC"));
    r.sourceType = QStringLiteral("AlphaNumeric");
    r.targetType = QStringLiteral("AlphaNumeric");
    d.relations.push_back(r);
    d.relations.push_back(TransferRelation{});
    return d;
}

} // namespace

TEST(BatchDefinition, AnEmptyDefinitionIsThirteenLinesAndLoadsBackChoosingNothing)
{
    // The thirteen lines are five flag lines, kMarker for the unset source, target and table, two
    // empty key lines, and three zero counts for source SQL, target SQL and relations.
    const QByteArray expected = crlf({"TRUE", "FALSE", "FALSE", "FALSE", "FALSE", kMarker, kMarker, kMarker, "", "",
                                      "0", "0", "0"});
    EXPECT_EQ(BatchDefinition{}.save(), expected);

    // Loading into a filled definition shows that load replaces every field rather than only those
    // present.
    BatchDefinition loaded = sample();
    ASSERT_TRUE(loaded.load(expected).loaded);
    EXPECT_EQ(loaded, BatchDefinition{});
    EXPECT_TRUE(loaded.sourceDatabase.isEmpty());
    EXPECT_TRUE(loaded.targetTable.isEmpty());
}

TEST(BatchDefinition, AFullDefinitionIsStoredByteForByteAndRoundTrips)
{
    const BatchDefinition d = sample();
    // Accented characters are stored as single bytes. The literal is split after \xED so that the
    // following "a" is not read as a further hex digit. A relation line joins nine parts with
    // "#|#". The condition code "12ABC" comes from setCondition(1, 2, "ABC"), and an empty
    // relation stores function "0" and condition "00".
    const QByteArray expected = crlf({
        "FALSE", "FALSE", "TRUE", "FALSE", "TRUE", "SALES", "ARCHIVE", "CUSTOMERS", "CODE; BRANCH", "CODE;BRANCH",
        "2", "SELECT *", "FROM CLIENTI WHERE CITT\xC0 = 'Pav\xED" "a'",
        "0",
        "2",
        "NAME#|#1936,27#|#Source Field in UPPER case#|#RAGSOC#|#The field Source is different from ABC#|#17#|#12ABC"
        "#|#AlphaNumeric#|#AlphaNumeric",
        "#|##|##|##|##|#0#|#00#|##|#",
    });
    EXPECT_EQ(d.save(), expected);
    BatchDefinition back;
    const auto result = back.load(expected);
    ASSERT_TRUE(result.loaded) << result.error.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty());
    EXPECT_EQ(back, d);
    EXPECT_EQ(back.save(), expected);
}

TEST(BatchDefinition, TheLastModeLineSayingTrueWinsAndOnlyExactTrueCounts)
{
    BatchDefinition d;
    ASSERT_TRUE(d.load(crlf({"TRUE", "TRUE", "FALSE", "true", "FALSE", kMarker, kMarker, kMarker, "", "", "0", "0",
                             "0"}))
                    .loaded);
    EXPECT_EQ(d.mode, BatchMode::Update);
    EXPECT_FALSE(d.emptyTarget);
}

TEST(BatchDefinition, MalformedDefinitionsAreRefusedWholeAndLeaveTheModelAsItWas)
{
    // The head stops just before the counts, and each tail breaks the count section differently.
    // Every case loads into sample() and expects it unchanged, so a failed load must leave no
    // half-filled model.
    const QList<QByteArray> head{"TRUE", "FALSE", "FALSE", "FALSE", "FALSE", "SRC", "DST", kMarker, "", ""};
    struct Case {
        const char* name;
        QList<QByteArray> tail;
    } cases[] = {
        {"twelve lines", {"0", "0"}},
        {"source count past the end", {"5", "SELECT 1", "0", "0"}},
        {"relation count past the end", {"0", "0", "2", "A#|#B#|#C#|#D#|#E#|#0#|#00#|#F#|#G"}},
        {"source count no number", {"x", "0", "0"}},
        {"relation count no number", {"0", "0", "two"}},
    };
    for (const Case& c : cases) {
        BatchDefinition d = sample();
        const auto result = d.load(crlf(head + c.tail));
        EXPECT_FALSE(result.loaded) << c.name;
        EXPECT_FALSE(result.error.isEmpty()) << c.name;
        EXPECT_EQ(d, sample()) << c.name;
    }
}

TEST(BatchDefinition, RelationLinesWithTooFewPartsAreDroppedAndExtraPartsIgnored)
{
    BatchDefinition d;
    // Of the three relation lines, the 8-part line is dropped. The 10-part line keeps its first
    // nine parts, which shifts its values ("x" becomes the custom value and "F" the target type).
    // The third loads as written, and the two faulty lines give the two warnings.
    const auto result = d.load(crlf({"TRUE", "FALSE", "FALSE", "FALSE", "FALSE", kMarker, kMarker, kMarker, "", "",
                                     "0", "0", "3",
                                     "A#|#B#|#C#|#D#|#E#|#0#|#00#|#F",                 // 8 parts
                                     "A#|#x#|#y#|#C#|#D#|#E#|#0#|#00#|#F#|#G",         // 10 parts
                                     "S#|##|#Source Field#|#T#|##|#0#|#00#|#AlphaNumeric#|#Integer"}));
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(result.warnings.size(), 2);
    ASSERT_EQ(d.relations.size(), 2u);
    EXPECT_EQ(d.relations[0].customValue(), QStringLiteral("x")); // shifted, as stored
    EXPECT_EQ(d.relations[0].targetType, QStringLiteral("F"));
    EXPECT_EQ(d.relations[1].sourceField, QStringLiteral("S"));
    EXPECT_EQ(d.relations[1].targetType, QStringLiteral("Integer"));
}

TEST(BatchDefinition, TextsThatWouldGarbleTheStoredLineAreRefusedWhereTheyAreTyped)
{
    TransferRelation r;
    r.setCustomValue(QStringLiteral("ok"));
    // The separator, a line break and the bare separator are refused by both setters, which leave
    // the earlier values untouched.
    for (const QString& bad : {QStringLiteral("a#|#b"), QStringLiteral("two\r\nlines"), QStringLiteral("#|#")}) {
        EXPECT_THROW(r.setCustomValue(bad), EConvertError);
        EXPECT_THROW(r.setCondition(1, 1, bad), EConvertError);
    }
    EXPECT_EQ(r.customValue(), QStringLiteral("ok"));
    EXPECT_EQ(r.condition, QStringLiteral("00"));
    try {
        r.setCustomValue(QStringLiteral("x#|#y"));
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("custom value")));
    }

    // A part set directly still never reaches the stored form garbled.
    BatchDefinition d;
    d.relations.push_back(TransferRelation{});
    d.relations[0].targetField = QStringLiteral("A#|#B");
    EXPECT_THROW(d.save(), EConvertError);
    d.relations[0].targetField = QStringLiteral("\u4E2D");
    EXPECT_THROW(d.save(), EEncodingError);

    // A value ending in "#|" runs into the separator: refused when saved,
    // while a "#|" inside a value reads back whole.
    d.relations[0].targetField = QStringLiteral("T");
    // A value ending in "#|", once joined with "#|#", cannot be split back unambiguously. The
    // error names the relation, counting from 1.
    d.relations[0].setCustomValue(QStringLiteral("a#|"));
    d.relations[0].setCondition(1, 1, QStringLiteral("v#|"));
    try {
        d.save();
        ADD_FAILURE() << "a value ending in #| was saved";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Relation 1"))) << e.message().toStdString();
    }
    d.relations[0].setCustomValue(QStringLiteral("a#|b"));
    d.relations[0].setCondition(1, 1, QStringLiteral("#|v"));
    BatchDefinition back;
    ASSERT_TRUE(back.load(d.save()).loaded);
    ASSERT_EQ(back.relations.size(), 1u);
    EXPECT_EQ(back.relations[0].customValue(), QStringLiteral("a#|b"));
    EXPECT_EQ(back.relations[0].condition, d.relations[0].condition);
    EXPECT_EQ(back.relations[0].targetField, QStringLiteral("T"));
}

TEST(BatchDefinition, TheConditionEditorsBuildTheCodeAndTheReadableText)
{
    // The condition code is the first number, then the second, then the value: (2, 6, "XY") gives
    // "26XY". A first number of 0 gives "035" with no readable text.
    TransferRelation r;
    r.setCondition(2, 6, QStringLiteral("XY"));
    EXPECT_EQ(r.condition, QStringLiteral("26XY"));
    EXPECT_EQ(r.conditionText, QStringLiteral("The field Target is Containing XY"));
    r.setCondition(0, 3, QStringLiteral("5"));
    EXPECT_EQ(r.condition, QStringLiteral("035"));
    EXPECT_TRUE(r.conditionText.isEmpty());
}
