// Update Target written straight by key must give what the keyed lookup
// gives: the same rows, counters and error lines, a key found or not, with
// a composite key holding a quote, refused rows and Break on Error. Each
// case runs both ways (the lookup is taken when the table has a handler of
// its own to run on each post).

#include "BatchRunFixture.h"

namespace {

class UpdateTargetByKey : public BatchRun, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        BatchRun::SetUp();
        dst->Execute(QStringLiteral("CREATE TABLE CUST (CODE TEXT, BRANCH INTEGER, NAME TEXT NOT NULL, PRICE REAL, "
                                    "NOTE TEXT, RATIO REAL, PRIMARY KEY (CODE, BRANCH))"));
        dst->Execute(QStringLiteral("INSERT INTO CUST (CODE, BRANCH, NAME, PRICE) VALUES "
                                    "('O''Brien', 1, 'ob', 1), ('A', 1, 'a', 2), ('A', 2, 'a2', 3)"));
        src->Execute(QStringLiteral("CREATE TABLE CHG (N INTEGER, ART TEXT, BR INTEGER, NEWNAME TEXT, P REAL)"));
        src->Execute(QStringLiteral("INSERT INTO CHG VALUES "
                                    "(1, 'O''Brien', 1, 'Obi', 10), " // found through a key with a quote
                                    "(2, 'A', 2, 'Two', 40), "        // found
                                    "(3, 'Z', 1, 'Zed', 30), "        // no such key
                                    "(4, 'A', 1, NULL, 50), "         // found, but NAME may not be null
                                    "(5, 'Q', 9, NULL, 0), "          // no such key: neither NAME nor the
                                                                      // division by zero is reported
                                    "(6, 'o''brien', 1, 'low', 5)")); // letter case counts
        if (GetParam())
            targetTable.BeforePost = [](TDataSet*) {};
    }

    static BatchDefinition definition()
    {
        return updateTarget(QStringLiteral("SELECT * FROM CHG ORDER BY N"), QStringLiteral("CUST"),
                            QStringLiteral("ART;BR"), QStringLiteral("CODE;BRANCH"),
                            {rel("NEWNAME", 0, "NAME"), rel("P", 0, "PRICE"),
                             rel("P", 1, "NOTE", "big", "1325"), // source P above 25
                             rel("P", 9, "RATIO", "100")});      // 100 / P
    }

    std::string table() { return rows(*dst, QStringLiteral("SELECT * FROM CUST ORDER BY CODE, BRANCH")); }
    void expectPath(const BatchEngine& e) { EXPECT_EQ(e.wroteByKey(), !GetParam()); }
};

} // namespace

TEST_P(UpdateTargetByKey, WritesFoundRowsAndCountsTheRest)
{
    BatchEngine e = engine(definition());
    EXPECT_TRUE(e.Run()) << e.message().toStdString();
    expectPath(e);
    EXPECT_EQ(table(), lines({"A|1|a|2|<null>|<null>", "A|2|Two|40|big|2.5", "O'Brien|1|Obi|10|<null>|10"}));
    EXPECT_EQ(lines(e.Errors()), "Row 4: Field 'NAME' must have a value");
    EXPECT_EQ(e.summary(), QStringLiteral("Rows read: 6, written: 2, refused: 1, without a matching target row: 3."));
    EXPECT_FALSE(dst->InTransaction());
    EXPECT_TRUE(targetTable.Active());
}

TEST_P(UpdateTargetByKey, BreakOnErrorStopsAtTheRefusedRowAndKeepsTheRowsBefore)
{
    BatchDefinition d = definition();
    d.breakOnError = true;
    BatchEngine e = engine(d);
    EXPECT_FALSE(e.Run());
    expectPath(e);
    EXPECT_EQ(table(), lines({"A|1|a|2|<null>|<null>", "A|2|Two|40|big|2.5", "O'Brien|1|Obi|10|<null>|10"}));
    EXPECT_EQ(e.Errors().size(), 1);
    EXPECT_EQ(e.Counters().read, 4);
    EXPECT_EQ(e.Counters().unmatched, 1);
    EXPECT_TRUE(e.summary().contains(QStringLiteral("stopped")));
}

TEST_P(UpdateTargetByKey, BreakCommitsWhatWasWritten)
{
    BatchEngine e = engine(definition());
    e.progressIntervalMs = 0;
    e.onProgress = [&](const BatchProgress& p) {
        if (p.record == 2)
            e.Break();
    };
    EXPECT_FALSE(e.Run());
    EXPECT_EQ(table(), lines({"A|1|a|2|<null>|<null>", "A|2|a2|3|<null>|<null>", "O'Brien|1|Obi|10|<null>|10"}));
    EXPECT_EQ(e.Counters().written, 1);
    EXPECT_FALSE(dst->InTransaction());
}

TEST_P(UpdateTargetByKey, ARowATriggerHoldsBackIsRefusedNotCountedMissing)
{
    dst->Execute(QStringLiteral("CREATE TRIGGER KEEP_A2 BEFORE UPDATE ON CUST WHEN OLD.NAME = 'a2' "
                                "BEGIN SELECT RAISE(IGNORE); END"));
    BatchEngine e = engine(definition());
    EXPECT_TRUE(e.Run());
    EXPECT_EQ(table(), lines({"A|1|a|2|<null>|<null>", "A|2|a2|3|<null>|<null>", "O'Brien|1|Obi|10|<null>|10"}));
    EXPECT_EQ(lines(e.Errors()),
              "Row 2: The record was changed or deleted by another user\nRow 4: Field 'NAME' must have a value");
    EXPECT_EQ(e.summary(), QStringLiteral("Rows read: 6, written: 1, refused: 2, without a matching target row: 3."));
}

INSTANTIATE_TEST_SUITE_P(ByKeyAndThroughLookup, UpdateTargetByKey, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThroughLookup" : "ByKey";
                         });

// What the run cannot decide without the target row, or a key that may name
// several rows, goes through the lookup, which writes the first row found.
TEST_F(BatchRun, UpdateTargetGoesThroughTheLookupWhereTheKeyAloneIsNotEnough)
{
    dst->Execute(QStringLiteral("CREATE TABLE DUP (CODE TEXT, QTY INTEGER)"));
    dst->Execute(QStringLiteral("CREATE INDEX DUP_CODE ON DUP (CODE)"));
    dst->Execute(QStringLiteral("INSERT INTO DUP VALUES ('apple', 1), ('apple', 2)"));
    dst->Execute(QStringLiteral("CREATE TABLE NC (CODE TEXT COLLATE NOCASE PRIMARY KEY, QTY INTEGER)"));
    dst->Execute(QStringLiteral("INSERT INTO NC VALUES ('APPLE', 1), ('pear', 2)"));
    dst->Execute(QStringLiteral("CREATE TABLE UNQ (CODE TEXT PRIMARY KEY, QTY INTEGER)"));
    dst->Execute(QStringLiteral("INSERT INTO UNQ VALUES ('apple', 1), ('plum', 20)"));
    const struct {
        const char* table;
        const char* condition;
        const char* after;
    } cases[] = {
        {"DUP", "00", "apple|50\napple|2"},   // the key is not unique
        {"NC", "00", "APPLE|1\npear|150"},    // the key's index ignores case: exact keys only
        {"UNQ", "2310", "apple|1\nplum|80"}, // the condition reads the target's QTY
    };
    for (const auto& c : cases) {
        BatchEngine e = engine(updateTarget(QStringLiteral("SELECT * FROM SRC ORDER BY ID"), QString::fromUtf8(c.table),
                                            QStringLiteral("NAME"), QStringLiteral("CODE"),
                                            {rel("PRICE", 0, "QTY", "", c.condition)}));
        EXPECT_TRUE(e.Run()) << c.table << " " << e.Errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(e.wroteByKey()) << c.table << " " << c.condition;
        EXPECT_EQ(rows(*dst, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromUtf8(c.table))), c.after)
            << c.table << " " << c.condition;
    }
}
