// Batch runs on SQLite: transfer, update target and update, with
// conditions, functions, failing rows, Break and the select-only check.

#include "BatchRunFixture.h"
#include "dbtools/batch/BatchTexts.h"

TEST_F(BatchRun, TransferFillsNewRowsThroughFunctionsAndConditions)
{
    // Row 99 gives the emptied target one row to delete; it must be gone from the final rows, and
    // it is the row behind the deleted counter of 1 and the "target rows deleted first" clause of
    // the summary.
    dst->Execute(QStringLiteral("INSERT INTO DST (ID, NAME) VALUES (99, 'old')"));
    // Relations with an empty source name take no source value. The two TAG relations both carry
    // conditions, so PEAR, for which neither holds, keeps a null TAG.
    BatchDefinition d = transfer({
        rel("ID", 0, "ID"),
        rel("NAME", 17, "NAME"),
        rel("PRICE", 7, "PRICE", "1,5"),
        rel("", 20, "SEQ", "100"),
        rel("PRICE", 1, "TAG", "cheap", "14100"),      // source PRICE below 100
        rel("", 1, "TAG", "tagged twice", "26ea"),    // target TAG (set above) containing "ea"
        rel("NAME", 0, ""),                            // no target: never evaluated
    });
    d.emptyTarget = true;
    BatchEngine e = engine(d);
    // The target forgets its written rows every two rows; the target's
    // values that a condition reads are those of the row being written.
    e.releaseWrittenEvery = 2;
    // Every progress report is kept so the last one can be checked once the run has ended.
    std::vector<BatchProgress> seen;
    e.onProgress = [&](const BatchProgress& p) { seen.push_back(p); };
    ASSERT_TRUE(e.Run()) << e.message().toStdString() << e.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(e.Errors().isEmpty());
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT ID, NAME, PRICE, SEQ, TAG FROM DST ORDER BY ID")),
              lines({"1|APPLE|75|100|tagged twice", "2|PEAR|225|101|<null>", "3|PLUM|120|102|tagged twice"}));
    EXPECT_EQ(e.Counters().read, 3);
    EXPECT_EQ(e.Counters().written, 3);
    EXPECT_EQ(e.Counters().deleted, 1);
    EXPECT_EQ(e.summary(), QStringLiteral("Rows read: 3, written: 3, refused: 0, target rows deleted first: 1."));
    ASSERT_FALSE(seen.empty());
    // The last report numbers source records in record, while position has reached maximum because
    // the deleted target row counts toward both.
    EXPECT_EQ(seen.back().record, 3);
    EXPECT_EQ(seen.back().maximum, 4); // three source rows and one deleted target row
    EXPECT_EQ(seen.back().position, 4);
    EXPECT_TRUE(targetQuery.Active()); // opened again for the grid
}

// Without breakOnError, each failing row is cancelled on its own and the run returns true even
// though rows were refused.
TEST_F(BatchRun, AFailingRowIsCancelledWholeAndTheRunGoesOnWithoutBreakOnError)
{
    // Row 2 is refused before it is sent, row 3 by the database (a
    // duplicate name); neither keeps row 4 out.
    src->Execute(QStringLiteral("UPDATE SRC SET NAME = NULL WHERE ID = 2"));
    src->Execute(QStringLiteral("UPDATE SRC SET NAME = 'apple' WHERE ID = 3"));
    src->Execute(QStringLiteral("INSERT INTO SRC VALUES (4, 'kiwi', 1, NULL)"));
    // The unique index on NAME makes row 3, renamed to 'apple' above, collide with row 1 in the
    // database itself.
    dst->Execute(QStringLiteral("CREATE UNIQUE INDEX DST_NAME ON DST (NAME)"));
    // NAME comes last among the relations, yet row 2's null NAME still stops the whole row, ID and
    // PRICE included.
    BatchEngine e = engine(transfer({rel("ID", 0, "ID"), rel("PRICE", 0, "PRICE"), rel("NAME", 0, "NAME")}));
    EXPECT_TRUE(e.Run());
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT ID, NAME FROM DST ORDER BY ID")), lines({"1|apple", "4|kiwi"}));
    ASSERT_EQ(e.Errors().size(), 2);
    EXPECT_TRUE(e.Errors()[0].startsWith(QStringLiteral("Row 2"))) << e.Errors()[0].toStdString();
    EXPECT_TRUE(e.Errors()[1].startsWith(QStringLiteral("Row 3"))) << e.Errors()[1].toStdString();
    EXPECT_EQ(e.Counters().refused, 2);
    // emptyTarget is not set here, so the summary has no clause about deleted target rows.
    EXPECT_EQ(e.summary(), QStringLiteral("Rows read: 4, written: 2, refused: 2."));
}

TEST_F(BatchRun, AConditionThatCannotBeReadFailsEveryRowItComesTo)
{
    // The condition "1x5" cannot be read, so the row fails at relation 2 and relation 1's value is
    // not written either.
    BatchEngine e = engine(transfer({rel("ID", 0, "ID"), rel("NAME", 0, "NAME", "", "1x5")}));
    e.Run();
    ASSERT_EQ(e.Errors().size(), 3);
    // Relations are numbered from 1 in the error text, and each line names the source and target
    // fields as "NAME -> NAME".
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(e.Errors()[i].startsWith(QStringLiteral("Row %1, relation 2 (NAME -> NAME): ").arg(i + 1)))
            << e.Errors()[i].toStdString();
    EXPECT_EQ(e.Counters().refused, 3);
    // Every row failed, so DST stays empty; a count of 0 is the evidence.
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT COUNT(*) FROM DST")), lines({"0"}));
}

TEST_F(BatchRun, BreakOnErrorStopsAtTheFailingRowAndKeepsTheRowsBefore)
{
    // A null NAME makes row 2 fail, which under breakOnError ends the run at that row.
    src->Execute(QStringLiteral("UPDATE SRC SET NAME = NULL WHERE ID = 2"));
    BatchDefinition d = transfer({rel("ID", 0, "ID"), rel("NAME", 0, "NAME")});
    d.breakOnError = true;
    BatchEngine e = engine(d);
    // Run returns false when the run is stopped, and Stopped reports why.
    EXPECT_FALSE(e.Run());
    EXPECT_TRUE(e.Stopped());
    // Row 1 was written before the failure and stays in DST; the failing row is not kept.
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT ID, NAME FROM DST ORDER BY ID")), lines({"1|apple"}));
    EXPECT_EQ(e.Errors().size(), 1);
    // Only two rows are counted as read: the run does not go on to row 3 once row 2 has failed.
    EXPECT_EQ(e.Counters().read, 2);
    EXPECT_TRUE(e.summary().contains(QStringLiteral("written: 1, refused: 1")));
    EXPECT_TRUE(e.summary().contains(QStringLiteral("stopped")));
}

TEST_F(BatchRun, AConversionFailureNamesRowAndRelationAndWritesNothingOfTheRow)
{
    // Row 2 gets a DAY value that relation 3 cannot convert with its custom value, so the
    // conversion fails.
    src->Execute(QStringLiteral("UPDATE SRC SET DAY = '2024-06-15' WHERE ID = 2"));
    // A PRICE of 0 makes relation 4 fail on row 3 with the "Division by zero" text checked below.
    src->Execute(QStringLiteral("UPDATE SRC SET PRICE = 0 WHERE ID = 3"));
    BatchEngine e = engine(transfer({rel("ID", 0, "ID"), rel("NAME", 0, "NAME"),
                                     rel("DAY", 22, "WHEN_", "DD/MM/YYYY"), rel("PRICE", 9, "PRICE", "10")}));
    EXPECT_TRUE(e.Run());
    // Rows 2 and 3 leave nothing behind, not even their ID and NAME, because a failing relation
    // cancels its whole row.
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT ID, NAME, PRICE FROM DST ORDER BY ID")),
              lines({"1|apple|0.2"}));
    ASSERT_EQ(e.Errors().size(), 2);
    EXPECT_TRUE(e.Errors()[0].startsWith(QStringLiteral("Row 2, relation 3 (DAY -> WHEN_): ")))
        << e.Errors()[0].toStdString();
    EXPECT_TRUE(e.Errors()[1].startsWith(QStringLiteral("Row 3, relation 4 (PRICE -> PRICE): Division by zero")))
        << e.Errors()[1].toStdString();
}

TEST_F(BatchRun, DecimalsNoNumberHoldsAreReportedForEveryRowInsteadOfWritingNaN)
{
    // The custom value "400" asks for more decimals than the engine accepts, so every row reports
    // an error instead of writing a value.
    BatchEngine e = engine(transfer({rel("ID", 0, "ID"), rel("PRICE", 13, "PRICE", "400")}));
    e.Run();
    ASSERT_EQ(e.Errors().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(e.Errors()[i].startsWith(
            QStringLiteral("Row %1, relation 2 (PRICE -> PRICE): The custom value \"400\" asks for 400 decimals").arg(i + 1)))
            << e.Errors()[i].toStdString();
    // No row gets through, so DST stays empty.
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT COUNT(*) FROM DST")), lines({"0"}));
}

TEST_F(BatchRun, AnUnknownSourceFieldFailsTheRelationInsteadOfWritingZero)
{
    // MISSING is not a column of SRC; the relation fails on each of the three rows rather than
    // writing a default into SEQ.
    BatchEngine e = engine(transfer({rel("ID", 0, "ID"), rel("NAME", 0, "NAME"), rel("MISSING", 0, "SEQ")}));
    EXPECT_TRUE(e.Run());
    EXPECT_TRUE(rows(*dst, QStringLiteral("SELECT * FROM DST")).empty());
    EXPECT_EQ(e.Errors().size(), 3);
    // The error names the relation by its number and by its source and target fields.
    EXPECT_TRUE(e.Errors()[0].contains(QStringLiteral("relation 3 (MISSING -> SEQ)")));
}

TEST_F(BatchRun, BreakCommitsTheRowsWrittenSoFar)
{
    BatchEngine e = engine(transfer({rel("ID", 0, "ID"), rel("NAME", 0, "NAME")}));
    // An interval of 0 lets a report come for every record, so the callback does see record 2.
    e.progressIntervalMs = 0;
    // Calling Break from inside the report for record 2 stops the run before that row is written.
    e.onProgress = [&](const BatchProgress& p) {
        if (p.record == 2)
            e.Break();
    };
    // A broken run returns false, yet the earlier row is committed and no transaction is left
    // open.
    EXPECT_FALSE(e.Run());
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT ID FROM DST")), lines({"1"}));
    EXPECT_EQ(e.Counters().written, 1);
    EXPECT_TRUE(e.summary().contains(QStringLiteral("stopped")));
    EXPECT_FALSE(dst->InTransaction());
}

TEST_F(BatchRun, OnlyASelectOpensTheSourceAndARunNeedsARelation)
{
    BatchDefinition d = transfer({rel("ID", 0, "ID")});
    // A statement that is not a SELECT is refused before it is run.
    d.sourceSql = QStringList{QStringLiteral("DELETE FROM SRC")};
    BatchEngine e = engine(d);
    EXPECT_FALSE(e.Run());
    EXPECT_TRUE(e.message().contains(BatchText::SelectOnly)) << e.message().toStdString();
    // SRC still holds its three rows, which shows the DELETE was never executed.
    EXPECT_EQ(rowList(*src, QStringLiteral("SELECT ID FROM SRC")).size(), 3);

    // An empty relation list is refused on its own, with the NoRelation message.
    BatchEngine none = engine(transfer({}));
    EXPECT_FALSE(none.Run());
    EXPECT_EQ(none.message(), BatchText::NoRelation);
}

TEST_F(BatchRun, SourceAndTargetInOneSqliteFile)
{
    // A second connection opens the same SQLite file, so the source and the target share one
    // database.
    auto other = openDb(QStringLiteral("KQ_QVB10_BatchDst2"), dir.filePath(QStringLiteral("src.sqlite")));
    src->Execute(QStringLiteral("CREATE TABLE COPY (ID INTEGER PRIMARY KEY, NAME TEXT)"));
    targetQuery.SetDatabaseName(other->DatabaseName());
    BatchDefinition d = transfer({rel("ID", 0, "ID"), rel("NAME", 18, "NAME")});
    d.targetSql = QStringList{QStringLiteral("SELECT * FROM COPY")};
    BatchEngine e = engine(d);
    ASSERT_TRUE(e.Run()) << e.message().toStdString() << e.Errors().join(QLatin1Char('\n')).toStdString();
    // The target query is closed before COPY is read back through the source connection.
    targetQuery.Close();
    EXPECT_EQ(rows(*src, QStringLiteral("SELECT ID, NAME FROM COPY ORDER BY ID")),
              lines({"1|apple", "2|pear", "3|plum"}));
}

TEST_F(BatchRun, UpdateTargetFindsRowsByACompositeKey)
{
    dst->Execute(QStringLiteral("CREATE TABLE STOCK (CODE TEXT, BRANCH INTEGER, QTY INTEGER, NOTE TEXT, "
                                "PRIMARY KEY (CODE, BRANCH))"));
    dst->Execute(QStringLiteral("INSERT INTO STOCK VALUES ('A', 1, 10, NULL), ('A', 2, 20, NULL), ('B', 1, 30, NULL)"));
    src->Execute(QStringLiteral("CREATE TABLE MOVES (ART TEXT, BR INTEGER, ADDED INTEGER)"));
    // ('A', 2) and ('B', 1) match rows in STOCK; ('C', 1) has no match and is counted as unmatched
    // without adding a row.
    src->Execute(QStringLiteral("INSERT INTO MOVES VALUES ('A', 2, 5), ('C', 1, 7), ('B', 1, 1)"));
    // QTY is overwritten only where the target's QTY is above 25.
    BatchEngine e = engine(updateTarget(QStringLiteral("SELECT * FROM MOVES"), QStringLiteral("STOCK"),
                                        QStringLiteral("ART ; BR"), QStringLiteral("CODE;BRANCH"),
                                        {rel("ADDED", 0, "QTY", "", "2325"), rel("", 1, "NOTE", "seen")}));
    e.releaseWrittenEvery = 1; // the table is read again after each row

    ASSERT_TRUE(e.Run()) << e.message().toStdString() << e.Errors().join(QLatin1Char('\n')).toStdString();
    // A|2 keeps QTY 20 but gets NOTE; B|1's QTY of 30 becomes 1; A|1 has no source row and stays
    // unchanged.
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT * FROM STOCK ORDER BY CODE, BRANCH")),
              lines({"A|1|10|<null>", "A|2|20|seen", "B|1|1|seen"}));
    EXPECT_EQ(e.Counters().written, 2);
    EXPECT_EQ(e.Counters().unmatched, 1);
    EXPECT_TRUE(e.summary().contains(QStringLiteral("without a matching target row: 1")));
}

TEST_F(BatchRun, UpdateTargetRefusesKeysThatCannotBeUsed)
{
    dst->Execute(QStringLiteral("CREATE TABLE STOCK (CODE TEXT PRIMARY KEY, QTY INTEGER)"));
    const struct {
        const char* source;
        const char* target;
    } cases[] = {{"ID", "NOSUCH"}, {"NOSUCH", "CODE"}, {"ID;NAME", "CODE"}, {"ID;", "CODE;QTY"}};
    for (const auto& c : cases) {
        BatchEngine e = engine(updateTarget(QStringLiteral("SELECT * FROM SRC"), QStringLiteral("STOCK"),
                                            QString::fromUtf8(c.source), QString::fromUtf8(c.target),
                                            {rel("PRICE", 0, "QTY")}));
        // Each case fails before any row is processed and reports KeysNotValid.
        EXPECT_FALSE(e.Run()) << c.source << " / " << c.target;
        EXPECT_EQ(e.message(), BatchText::KeysNotValid) << c.source << " / " << c.target;
    }
}

TEST_F(BatchRun, UpdateTargetTakesThePrimaryKeyWhenNoKeysAreGiven)
{
    dst->Execute(QStringLiteral("CREATE TABLE PRICES (ID INTEGER PRIMARY KEY, PRICE REAL)"));
    dst->Execute(QStringLiteral("INSERT INTO PRICES VALUES (1, 0), (3, 0)"));
    // With no key fields given, the target's primary key ID is used, matched against the source's
    // ID column.
    BatchEngine e = engine(updateTarget(QStringLiteral("SELECT * FROM SRC"), QStringLiteral("PRICES"), QString(),
                                        QString(), {rel("PRICE", 14, "PRICE", "0")}));
    ASSERT_TRUE(e.Run()) << e.message().toStdString() << e.Errors().join(QLatin1Char('\n')).toStdString();
    // Source row 2 has no match in PRICES, so only rows 1 and 3 are changed.
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT * FROM PRICES ORDER BY ID")), lines({"1|50", "3|80"}));
    EXPECT_TRUE(e.wroteByKey()); // an INTEGER PRIMARY KEY names one row
}

TEST_F(BatchRun, UpdateRewritesTheSourceRowsWhereTheConditionHolds)
{
    BatchDefinition d;
    // In Update mode the relations write back into the source rows, and no target query is used.
    d.mode = BatchMode::Update;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM SRC")};
    d.relations = {rel("NAME", 17, "NAME", "", "26pl"), rel("PRICE", 4, "PRICE", "1")};
    BatchEngine e = engine(d);
    ASSERT_TRUE(e.Run()) << e.message().toStdString() << e.Errors().join(QLatin1Char('\n')).toStdString();
    // The NAME relation has a condition and changes rows 1 and 3 only, while the PRICE relation
    // has none and changes every row.
    EXPECT_EQ(rows(*src, QStringLiteral("SELECT ID, NAME, PRICE FROM SRC ORDER BY ID")),
              lines({"1|APPLE|51", "2|pear|151", "3|PLUM|81"}));
    // After the run, the source query is open again.
    EXPECT_TRUE(source.Active());

    // A result that cannot be written is refused before the run.
    d.sourceSql = QStringList{QStringLiteral("SELECT COUNT(*) AS N FROM SRC")};
    BatchEngine readOnly = engine(d);
    EXPECT_FALSE(readOnly.Run());
    EXPECT_TRUE(readOnly.message().startsWith(BatchText::SourceNotActive));
}

TEST_F(BatchRun, AFailureWhileEmptyingTheTargetChangesNothing)
{
    dst->Execute(QStringLiteral("INSERT INTO DST (ID, NAME) VALUES (7, 'seven'), (8, 'keep')"));
    // The trigger aborts the delete of the 'keep' row, so emptying the target fails partway.
    dst->Execute(QStringLiteral("CREATE TRIGGER KEEP_IT BEFORE DELETE ON DST WHEN OLD.NAME = 'keep' "
                                "BEGIN SELECT RAISE(ABORT, 'this row stays'); END"));
    BatchDefinition d = transfer({rel("ID", 0, "ID"), rel("NAME", 0, "NAME")});
    d.emptyTarget = true;
    BatchEngine e = engine(d);
    EXPECT_FALSE(e.Run());
    // Row 7 is back as well, so the deletes done before the abort were undone; no source row was
    // written either.
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT ID, NAME FROM DST ORDER BY ID")), lines({"7|seven", "8|keep"}));
    ASSERT_EQ(e.Errors().size(), 1);
    EXPECT_TRUE(e.Errors()[0].contains(QStringLiteral("this row stays"))) << e.Errors()[0].toStdString();
    EXPECT_TRUE(e.summary().contains(QStringLiteral("Nothing was changed.")));
    // No transaction is left open after the failed emptying.
    EXPECT_FALSE(dst->InTransaction());
}

TEST_F(BatchRun, SourceAndTargetInOneFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TDatabase fs;
    fs.SetDatabaseName(QStringLiteral("KQ_QVB10_BatchFolder"));
    // The STANDARD driver with a PATH parameter serves the dBase tables kept in the temporary
    // folder.
    fs.SetDriverName(QStringLiteral("STANDARD"));
    fs.SetLoginPrompt(false);
    fs.Params()->Add(QStringLiteral("PATH=") + folder.path());
    fs.Open();
    // ITEMS and COPY are created with the same two fields, CODE and NAME.
    for (const char* name : {"ITEMS", "COPY"}) {
        TTable t;
        t.SetDatabaseName(fs.DatabaseName());
        t.SetTableName(QString::fromLatin1(name));
        t.SetTableType(ttDBase);
        t.FieldDefsObject()->Add(QStringLiteral("CODE"), ftInteger);
        t.FieldDefsObject()->Add(QStringLiteral("NAME"), ftString, 20);
        t.CreateTable();
    }
    {
        // Scoping the table closes ITEMS once its three rows are appended, before the run reads
        // it.
        TTable items;
        items.SetDatabaseName(fs.DatabaseName());
        items.SetTableName(QStringLiteral("ITEMS"));
        items.Open();
        for (int i = 1; i <= 3; ++i)
            items.AppendRecord({Variant(i), Variant(QStringLiteral("item %1").arg(i))});
    }
    // The source and the target both use the folder database.
    source.SetDatabaseName(fs.DatabaseName());
    targetQuery.SetDatabaseName(fs.DatabaseName());
    BatchDefinition d;
    d.sourceSql = QStringList{QStringLiteral("SELECT * FROM ITEMS")};
    d.targetSql = QStringList{QStringLiteral("SELECT * FROM COPY")};
    d.relations = {rel("CODE", 4, "CODE", "10"), rel("NAME", 17, "NAME")};
    BatchEngine e = engine(d);
    ASSERT_TRUE(e.Run()) << e.message().toStdString() << e.Errors().join(QLatin1Char('\n')).toStdString();
    targetQuery.Close();
    EXPECT_EQ(rows(fs, QStringLiteral("SELECT CODE, NAME FROM COPY ORDER BY CODE")),
              lines({"11|ITEM 1", "12|ITEM 2", "13|ITEM 3"}));
}

TEST_F(BatchRun, ATransferReadsItsSourceForwardBesideTheQueryShown)
{
    BatchEngine e = engine(transfer({rel("ID", 0, "ID"), rel("NAME", 0, "NAME")}));
    e.progressIntervalMs = 0;
    int shownRecordDuring = 0;
    e.onProgress = [&](const BatchProgress& p) {
        if (p.record == 3)
            shownRecordDuring = source.RecNo();
    };
    ASSERT_TRUE(e.Run()) << e.message().toStdString();
    // The query shown stayed on its first record while the run read on.
    EXPECT_EQ(shownRecordDuring, 1);
    EXPECT_EQ(rows(*dst, QStringLiteral("SELECT ID, NAME FROM DST ORDER BY ID")), lines({"1|apple", "2|pear", "3|plum"}));
    EXPECT_TRUE(source.Active());
    // The shown source query is left open and not switched to forward-only.
    EXPECT_FALSE(source.ForwardOnly());
}
