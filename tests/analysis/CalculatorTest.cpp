/*
 * Tests the calculators on memory tables and a SQLite master/detail pair: per-record calculated
 * fields, statistics over all records, statistics per group key, and statistics per master record.
 * Each definition line is turned into a parameter with a value, a result text and error flags.
 * Fixtures check that the source's position and controls come back as they were, that the done
 * events fire, and how Null, empty, filtered and failing input are handled.
 */
#include "AnalysisFixtures.h"

#include "analysis/DBStatis.h"
#include "platform/classlib/DateTime.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/dbengine/DataSource.h"

namespace {

// A definition line; "$" stands for the section sign.
QString def(const char* line)
{
    // The tests write "$" so that the lines stay ASCII in the source.
    return QString::fromUtf8(line).replace(u'$', QChar(0xA7));
}

// Sales: a Null quantity in the last record.
class CalcFixture : public ::testing::Test {
protected:
    // The invariant settings fix the texts compared below, such as "10.25" and "04/03/2024".
    TFormatSettingsOverride locale{TFormatSettings::invariant()};
    TMemoTable sales;
    TMemoTable result;
    // The dataset passed to each OnAfterCalc call, in order, so the tests can count the runs and
    // see their target.
    std::vector<TDataSet*> afterCalc;
    // Counts AfterScroll calls, so a test can show that the calculation moved no record.
    int scrolls = 0;

    void SetUp() override
    {
        DefineMemoTable(sales, {{"CITY", ftString, 20}, {"QTY", ftInteger, 0}, {"PRICE", ftFloat, 0}, {"DAY", ftDate, 0}},
                        {
                            {S("Rome"), Variant(2), Variant(10.25), Variant::fromDateTime(EncodeDate(2024, 3, 1))},
                            {S("Milan"), Variant(3), Variant(2.5), Variant::fromDateTime(EncodeDate(2024, 3, 2))},
                            {S("ROME"), Variant(4), Variant(1.0), Variant::fromDateTime(EncodeDate(2024, 3, 4))},
                            {S("Naples"), Variant::Null(), Variant(5.0), Variant::fromDateTime(EncodeDate(2024, 3, 3))},
                        });
        sales.AfterScroll = [this](TDataSet*) { ++scrolls; };
    }
    template <class Calc>
    void define(Calc& calc, std::initializer_list<const char*> lines)
    {
        calc.Functions()->Clear();
        for (const char* l : lines)
            calc.Functions()->Add(def(l));
        // Setting the event here means that every define also resets the handler to the one that
        // records into afterCalc.
        calc.OnAfterCalc = [this](TObject*, TDataSet* ds) { afterCalc.push_back(ds); };
    }
    // Leaves the source on its second record, so that a restored position shows.
    void standOnSecond()
    {
        sales.First();
        sales.Next();
        // Scrolls are counted only from here, after the fixture's own moves.
        scrolls = 0;
    }
    void expectSourceRestored()
    {
        EXPECT_EQ(sales.RecNo(), 2);
        EXPECT_FALSE(sales.ControlsDisabled());
    }
};

TEST_F(CalcFixture, CalculatedFieldsWriteOneRowPerRecord)
{
    TDBFieldsCalc calc;
    calc.SetDataSet(&sales);
    calc.SetResultTable(&result);
    // "TOTAL" ends in "#1" and comes out as an integer column, so the column type follows the
    // conversion mode.
    define(calc, {"QTY=0[]3$0#0", "COST=0[PRICE]6$0#0", "TOTAL=0[qty * price]6$0#1", "WHERE=0[CITY]1$20#0"});
    calc.Prepare(true);
    ASSERT_EQ(calc.Parms().Count(), 4);
    EXPECT_EQ(result.FieldByName(QStringLiteral("TOTAL"))->DataType(), ftInteger);
    EXPECT_EQ(result.FieldByName(QStringLiteral("WHERE"))->DataType(), ftString);
    standOnSecond();
    calc.Calculate();

    EXPECT_EQ(ColumnTexts(result, QStringLiteral("QTY")), (QStringList{"2", "3", "4", "<null>"}));
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("COST")), (QStringList{"10.25", "2.5", "1", "5"}));
    // 20.5 and 7.5 round to the even neighbour; the Null quantity gives 0.
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("TOTAL")), (QStringList{"20", "8", "4", "0"}));
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("WHERE")), (QStringList{"Rome", "Milan", "ROME", "Naples"}));
    const TDBCalcParm* total = calc.Parms().Parms(2);
    // The fault flag is left by the last record, whose Null quantity gave 0.
    EXPECT_TRUE(total->MathError);
    EXPECT_FALSE(total->SyntaxError);
    EXPECT_EQ(total->Value.toDouble(), 0.0);
    expectSourceRestored();
    EXPECT_EQ(result.RecNo(), 1);
    EXPECT_FALSE(result.ControlsDisabled());
    // One OnAfterCalc call for the whole table, carrying the result table.
    EXPECT_EQ(afterCalc, (std::vector<TDataSet*>{&result}));

    // Each calculation empties the table first.
    calc.Calculate();
    EXPECT_EQ(result.RecordCount(), 4);
}

TEST_F(CalcFixture, CalculatedFieldsWithoutPrerequisitesOnlyFireTheEvent)
{
    TDBFieldsCalc calc;
    define(calc, {"QTY=0[]3$0#0"});
    // The first Calculate has no source, and the second has a closed source. Neither writes a row,
    // but each still fires the event: first with nullptr, then with the result table.
    calc.Prepare(true); // no result table: nothing to build
    calc.SetDataSet(&sales);
    calc.Calculate();
    calc.SetResultTable(&result);
    calc.Prepare(false);
    sales.Close();
    calc.Calculate();
    EXPECT_EQ(result.RecordCount(), 0);
    EXPECT_EQ(afterCalc, (std::vector<TDataSet*>{nullptr, &result}));
    // An unknown field name reads as 0, not as an error.
    EXPECT_EQ(calc.GetFieldValue(QStringLiteral("NOPE")).toInt(), 0);
}

TEST_F(CalcFixture, StatisticsOverAllRecords)
{
    TDBStatistiCalc calc;
    calc.SetDataSet(&sales);
    define(calc, {"N=2[QTY]6$0#0", "AVG=9[PRICE]6$0#0", "SUMX=17[QTY*PRICE]6$0#0", "LAST=0[PRICE*2]6$0#0",
                  "LATEST=8[DAY]6$0#0", "CORR=3[PRICE | PRICE*2]6$0#0", "SUMQ=17[QTY]6$0#0", "BAD=9[PRICE)]6$0#0"});
    // Without Loaded the Functions lines would not be parsed into Parms.
    calc.Loaded(); // definitions come from the lines once the component is read
    standOnSecond();
    calc.Calculate();
    auto value = [&](int i) { return calc.Parms().Parms(i)->Value; };
    auto text = [&](int i) { return calc.Parms().Parms(i)->ResultText; };
    EXPECT_EQ(value(0).toInt(), 4);
    // The prices add up to 10.25 + 2.5 + 1 + 5 = 18.75 over 4 records.
    EXPECT_DOUBLE_EQ(value(1).toDouble(), 18.75 / 4);
    // 2*10.25 + 3*2.5 + 4*1 + 0*5 = 20.5 + 7.5 + 4 + 0 = 32.
    EXPECT_DOUBLE_EQ(value(2).toDouble(), 32); // the Null quantity evaluates to 0 with a fault
    EXPECT_TRUE(calc.Parms().Parms(2)->MathError);
    EXPECT_DOUBLE_EQ(value(3).toDouble(), 10); // the last record's value
    EXPECT_EQ(value(4).type(), TVarType::Date); // a field argument keeps its type
    // The third record's date, which is later than the last record's, is the one kept.
    EXPECT_EQ(text(4), QStringLiteral("04/03/2024"));
    // PRICE and PRICE*2 rise together, so their correlation is exactly 1.
    EXPECT_DOUBLE_EQ(value(5).toDouble(), 1);
    EXPECT_TRUE(value(6).isNull()); // Null makes the sum Null
    EXPECT_EQ(text(6), QString());
    // The unmatched ")" marks only this definition. The others are still calculated.
    EXPECT_TRUE(calc.Parms().Parms(7)->SyntaxError);
    EXPECT_FALSE(calc.Parms().Parms(1)->SyntaxError || calc.Parms().Parms(1)->MathError);
    expectSourceRestored();
    EXPECT_EQ(afterCalc, (std::vector<TDataSet*>{&sales}));

    calc.Parms().Parms(1)->Conversion = 1;
    calc.ReconvertResults();
    // The average 4.6875 is converted again without recalculating and rounds to 5.
    EXPECT_EQ(text(1), QStringLiteral("5"));
}

TEST_F(CalcFixture, ALoneCountReadsNoRecord)
{
    TDBStatistiCalc calc;
    calc.SetDataSet(&sales);
    define(calc, {"N=2[QTY]6$0#3"});
    calc.Loaded();
    standOnSecond();
    calc.Calculate();
    EXPECT_EQ(calc.Parms().Parms(0)->Value.toInt(), 4);
    // Four records are answered as a count of 4. Mode 3 reads it as seconds and writes "00:00:04".
    EXPECT_EQ(calc.Parms().Parms(0)->ResultText, QStringLiteral("00:00:04")); // converted by mode 3
    // No scroll, so the count came from the record count without moving the cursor.
    EXPECT_EQ(scrolls, 0);
}

TEST_F(CalcFixture, AnEmptySourceReadsEachArgumentOnce)
{
    TMemoTable empty;
    DefineMemoTable(empty, {{"QTY", ftInteger, 0}, {"PRICE", ftFloat, 0}});
    TDBStatistiCalc calc;
    calc.SetDataSet(&empty);
    define(calc, {"N=2[QTY]6$0#0"});
    calc.Loaded();
    calc.Calculate();
    // A count alone on an empty table is 0.
    EXPECT_EQ(calc.Parms().Parms(0)->Value.toInt(), 0);
    EXPECT_EQ(calc.Parms().Parms(0)->ResultText, QStringLiteral("0"));

    define(calc, {"N=2[QTY]6$0#0", "AVG=9[PRICE]6$0#0", "E=9[PRICE*2]6$0#0"});
    calc.Loaded();
    calc.Calculate();
    // Next to other definitions, the arguments are read once with no record, so field arguments
    // come back Null.
    EXPECT_TRUE(calc.Parms().Parms(0)->Value.isNull()); // the field read with no record
    EXPECT_EQ(calc.Parms().Parms(0)->ResultText, QString());
    EXPECT_TRUE(calc.Parms().Parms(1)->Value.isNull());
    // PRICE*2 on the missing record evaluates to 0 rather than Null.
    EXPECT_EQ(calc.Parms().Parms(2)->Value.toDouble(), 0.0);
}

TEST_F(CalcFixture, ATwoArgumentStatisticWithoutItsSecondArgumentIsReported)
{
    TDBStatistiCalc calc;
    calc.SetDataSet(&sales);
    define(calc, {"AVG=9[PRICE]6$0#0", "R=3[PRICE]6$0#0"});
    calc.Loaded();
    standOnSecond();
    try {
        calc.Calculate();
        FAIL() << "no error";
    } catch (const ECalculationError& e) {
        // The statistic with code 3 needs two arguments, and this one has only PRICE.
        EXPECT_EQ(e.message(), QStringLiteral("The statistic \"CORRELAZIONE\" of \"R\" needs two arguments separated by \"|\"."));
    }
    expectSourceRestored();
    // The error stops the run before the done event.
    EXPECT_TRUE(afterCalc.empty());
}

// --- Statistics per group ---

class GroupFixture : public CalcFixture {
protected:
    TMemoTable orders;
    TDBMasterStatCalc calc;

    void SetUp() override
    {
        CalcFixture::SetUp();
        const Variant mar1 = Variant::fromDateTime(EncodeDate(2024, 3, 1));
        const Variant mar2 = Variant::fromDateTime(EncodeDate(2024, 3, 2));
        DefineMemoTable(orders,
                        {{"CITY", ftString, 20}, {"DAY", ftDate, 0}, {"AMOUNT", ftCurrency, 0},
                         {"CUSTOMER", ftString, 20}, {"QTY", ftInteger, 0}},
                        {
                            {S("Rome"), mar1, Variant::fromCurrency(1.5), S("O'Brien"), Variant(1)},
                            {S("ROME"), mar1, Variant::fromCurrency(1.5), S("O'Brien"), Variant(2)},
                            {S("Milan"), mar2, Variant::fromCurrency(2.25), S("Smith"), Variant(4)},
                            {S("Rome"), mar2, Variant::fromCurrency(1.5), S("O'Brien"), Variant(8)},
                            {Variant::Null(), mar1, Variant::Null(), S("x|y"), Variant(16)},
                            {Variant::Null(), mar1, Variant::Null(), S("x|y"), Variant(32)},
                        });
        calc.SetDataSet(&orders);
        calc.SetResultTable(&result);
        // Only TOT and N are checked per group here. CITY shows which spelling of a key is
        // written.
        define(calc, {"CITY=0[CITY]1$20#0", "N=2[QTY]3$0#0", "TOT=17[QTY]3$0#0"});
        calc.OnAfterMasterCalc = [this](TObject*, TDataSet* ds) { afterMaster.push_back(ds); };
        calc.Prepare(true);
    }
    QStringList totals() { return ColumnTexts(result, QStringLiteral("TOT")); }

    std::vector<TDataSet*> afterMaster;
};

TEST_F(GroupFixture, GroupsAreTheDistinctKeysInTheOrderFirstMet)
{
    // The spaces around the key are trimmed, as the check after Calculate shows.
    calc.SetGroupKey(QStringLiteral(" CITY "));
    orders.First();
    orders.Next();
    calc.Calculate();
    EXPECT_EQ(calc.GroupKey(), QStringLiteral("CITY"));
    // Rome and ROME are one group, and every record of it is counted.
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("CITY")), (QStringList{"Rome", "Milan", "<null>"}));
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("N")), (QStringList{"3", "1", "2"}));
    // QTY doubles per record (1, 2, 4, 8, 16, 32): Rome is 1+2+8 = 11, Milan is 4, and the two
    // Null cities are 16+32 = 48.
    EXPECT_EQ(totals(), (QStringList{"11", "4", "48"}));
    EXPECT_EQ(afterCalc.size(), 3u); // the statistics ran once per group
    EXPECT_EQ(afterMaster, (std::vector<TDataSet*>{&result}));
    EXPECT_EQ(orders.RecNo(), 2);
    EXPECT_FALSE(orders.ControlsDisabled());
}

TEST_F(GroupFixture, KeysOfAnyKindSelectTheirOwnRecords)
{
    // A decimal comma, dates, quotes, a "|" inside a value and two key
    // fields: each group still gets exactly its own records.
    TFormatSettings comma = TFormatSettings::invariant();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    TFormatSettingsOverride commaLocale(comma);
    struct Case {
        const char* key;
        QStringList totals;
    };
    // For DAY|AMOUNT the groups are (1 Mar, 1.5): 1+2 = 3, (2 Mar, 2.25): 4, (2 Mar, 1.5): 8 and
    // (1 Mar, Null): 48. For CUSTOMER | DAY: O'Brien on 1 Mar gives 3, Smith gives 4, O'Brien on 2
    // Mar gives 8, and "x|y" gives 48.
    const Case cases[] = {
        {"DAY|AMOUNT", {"3", "4", "8", "48"}},
        {"CUSTOMER", {"11", "4", "48"}},
        {"AMOUNT", {"11", "4", "48"}},
        {"CUSTOMER | DAY", {"3", "4", "8", "48"}},
    };
    for (const Case& c : cases) {
        calc.SetGroupKey(QString::fromLatin1(c.key));
        calc.Calculate();
        // The case's key is printed with a failure so that it shows which key went wrong.
        EXPECT_EQ(totals(), c.totals) << c.key;
    }
}

TEST_F(GroupFixture, OnlyTheFilterInForceSelectsRecords)
{
    calc.SetGroupKey(QStringLiteral("CITY"));
    orders.SetFilter(QStringLiteral("QTY > 2"));
    calc.Calculate(); // the filter is switched off: every record counts
    EXPECT_EQ(totals(), (QStringList{"11", "4", "48"}));
    EXPECT_FALSE(orders.Filtered());
    orders.SetFiltered(true);
    calc.Calculate();
    // QTY > 2 keeps 4, 8, 16 and 32: Milan 4, Rome 8, and Null 16+32 = 48.
    EXPECT_EQ(totals(), (QStringList{"4", "8", "48"})); // Milan met first now
    EXPECT_TRUE(orders.Filtered());
    // The filter text and its on/off state come back as they were.
    EXPECT_EQ(orders.Filter(), QStringLiteral("QTY > 2"));
}

TEST_F(GroupFixture, WithoutAKeyOneRowCoversAllRecords)
{
    calc.SetGroupKey(QString());
    calc.Calculate();
    // 1+2+4+8+16+32 = 63 over all six records.
    EXPECT_EQ(totals(), (QStringList{"63"}));
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("N")), (QStringList{"6"}));
    // A key field the source lacks gives no group at all.
    calc.SetGroupKey(QStringLiteral("NOPE"));
    calc.Calculate();
    EXPECT_EQ(result.RecordCount(), 0);
}

TEST_F(GroupFixture, AFailingDefinitionSkipsEveryGroupAndRestoresTheSource)
{
    // R lacks its second argument, so every group fails.
    define(calc, {"TOT=17[QTY]3$0#0", "R=3[QTY]6$0#0"});
    calc.Prepare(true);
    calc.SetGroupKey(QStringLiteral("CITY"));
    orders.First();
    orders.Next();
    // The error is caught inside the group run: no row is written, but OnAfterMasterCalc still
    // fires.
    EXPECT_NO_THROW(calc.Calculate());
    EXPECT_EQ(result.RecordCount(), 0);
    EXPECT_EQ(afterMaster, (std::vector<TDataSet*>{&result}));
    EXPECT_EQ(orders.RecNo(), 2);
    EXPECT_FALSE(orders.ControlsDisabled());
}

// --- Statistics per master record ---

TEST(MasterStatCalc, OneRowPerMasterRecord)
{
    SqliteDb db;
    db.exec(QStringLiteral("CREATE TABLE CUSTOMER (CUSTNO INTEGER PRIMARY KEY, NAME VARCHAR(20))"));
    db.exec(QStringLiteral("INSERT INTO CUSTOMER VALUES (1, 'Rossi'), (2, 'Bianchi'), (3, 'Verdi')"));
    db.exec(QStringLiteral("CREATE TABLE ORDERS (ORDERNO INTEGER PRIMARY KEY, CUSTNO INTEGER, AMOUNT FLOAT)"));
    db.exec(QStringLiteral("INSERT INTO ORDERS VALUES (10, 1, 5.5), (11, 1, 7.0), (12, 3, 1.0)"));
    auto master = db.query(QStringLiteral("SELECT * FROM CUSTOMER ORDER BY CUSTNO"));
    TDataSource link;
    link.SetDataSet(master.get());
    TQuery detail;
    detail.SetDatabaseName(QStringLiteral("ANALYSISDB"));
    detail.SQL()->SetText(QStringLiteral("SELECT * FROM ORDERS WHERE CUSTNO = :CUSTNO ORDER BY ORDERNO"));
    detail.SetDataSource(&link);
    detail.Open();

    TMemoTable result;
    TDBMasterStatCalc calc;
    calc.SetDataSet(&detail);
    calc.SetMasterDataSet(master.get());
    calc.SetResultTable(&result);
    // "CUSTNO=0[]" has no expression, and its value is the master's key, so a customer without
    // orders still gets its number.
    for (const char* l : {"CUSTNO=0[]3$0#0", "N=2[AMOUNT]3$0#0", "TOT=17[AMOUNT]6$0#0"})
        calc.Functions()->Add(def(l));
    int runs = 0;
    calc.OnAfterCalc = [&](TObject*, TDataSet*) { ++runs; };
    calc.Prepare(true);
    // Checks that the calculator starts out allowed to disable controls, so the restored state of
    // both datasets below means something.
    ASSERT_TRUE(calc.CanDisableCtrls());
    // The master is left on customer 2 to show that its position comes back.
    master->Next();
    calc.Calculate();

    // Customer 2 has no orders: its key comes from the master, the rest reads 0.
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("CUSTNO")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("N")), (QStringList{"2", "0", "1"}));
    // Customer 1 has 5.5+7.0 = 12.5 over 2 orders, customer 2 has none, and customer 3 has 1.0.
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("TOT")), (QStringList{"12.5", "0", "1"}));
    // OnAfterCalc fires once per master record.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(master->RecNo(), 2);
    EXPECT_FALSE(master->ControlsDisabled());
    EXPECT_FALSE(detail.ControlsDisabled());

    // Aggregate mode ignores the master: one row over the detail as it stands.
    master->First();
    calc.SetAggregate(true);
    calc.Calculate();
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("N")), (QStringList{"2"}));
    // The master is on customer 1, so the detail holds only that customer's two orders.
    EXPECT_EQ(ColumnTexts(result, QStringLiteral("TOT")), (QStringList{"12.5"}));
}

} // namespace
