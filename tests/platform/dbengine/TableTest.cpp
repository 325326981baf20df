/*
 * Checks the table dataset against the SQLite database that the shared fixture provides. Before
 * each test the fixture creates a PARTS table with four fields and two indexes, so every test
 * starts with the table created but not opened. One test reads the definitions back from the
 * database without opening the table. The others open it and then append rows, search by key and
 * by index, check required fields and check currency rounding.
 */
#include "DbTestSupport.h"

#include "platform/dbengine/Table.h"

namespace {

class TableFixture : public SqliteFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that the TESTDB database exists when CreateTable looks it
        // up by name.
        SqliteFixture::SetUp();
        table.SetDatabaseName(QStringLiteral("TESTDB"));
        table.SetTableName(QStringLiteral("PARTS"));
        // The fourth argument makes CODE required; RequiredFieldsAreChecked depends on it.
        table.FieldDefs().Add(QStringLiteral("CODE"), ftString, 8, true);
        table.FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
        table.FieldDefs().Add(QStringLiteral("PRICE"), ftCurrency);
        // ID is numbered by the database on insert, so the third row appended in the rows test
        // reads back as 3.
        table.FieldDefs().Add(QStringLiteral("ID"), ftAutoInc);
        // The primary index has no name, and CODE is its key field; FindKey and GotoKey search it
        // until another index is chosen.
        table.IndexDefs().Add(QString(), QStringLiteral("CODE"), ixPrimary | ixUnique);
        // The named case-insensitive index is chosen later with SetIndexName, so that a search for
        // BETA finds Beta.
        table.IndexDefs().Add(QStringLiteral("BY_NAME"), QStringLiteral("NAME"), ixCaseInsensitive);
        table.CreateTable();
    }
    TTable table;
};

TEST_F(TableFixture, CreatedTableReadsBackItsDefinitions)
{
    // Clearing first makes Update rebuild the list from the database, so the checks below see the
    // created table and not what SetUp added.
    table.FieldDefs().Clear();
    table.FieldDefs().Update();
    ASSERT_EQ(table.FieldDefs().Count(), 4);
    EXPECT_EQ(table.FieldDefs()[0]->DataType(), ftString);
    EXPECT_EQ(table.FieldDefs()[0]->Size(), 8);
    EXPECT_TRUE(table.FieldDefs()[0]->Required());
    EXPECT_EQ(table.FieldDefs()[2]->DataType(), ftCurrency);
    EXPECT_EQ(table.FieldDefs()[3]->DataType(), ftAutoInc);
    table.IndexDefs().Update();
    ASSERT_EQ(table.IndexDefs().Count(), 2);
    EXPECT_EQ(table.IndexDefs()[0]->Fields(), QStringLiteral("CODE"));
    EXPECT_TRUE(table.IndexDefs()[0]->Options() & ixPrimary);
    EXPECT_TRUE(table.IndexDefs()[1]->Options() & ixCaseInsensitive);
}

TEST_F(TableFixture, AClosedTableForgetsADatabaseThatIsDestroyed)
{
    // Reading the definitions looks the database up without opening the
    // table; the database may then go before the table does.
    table.FieldDefs().Update();
    // Update found the database through its name, so Database() is the fixture's db; after the
    // reset the table must return null and not the freed pointer.
    ASSERT_EQ(table.Database(), db.get());
    db.reset();
    EXPECT_EQ(table.Database(), nullptr);
}

TEST_F(TableFixture, RowsFollowTheIndexAndKeysAreFound)
{
    table.Open();
    // The rows are appended out of key order, with names in mixed case, so both the index order
    // and the case-blind search are tested.
    for (auto [code, name] : {std::pair{"C3", "gamma"}, {"A1", "Beta"}, {"B2", "alpha"}}) {
        table.Append();
        table.FieldByName(QStringLiteral("CODE"))->SetAsString(QString::fromLatin1(code));
        table.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
        table.Post();
    }
    // After the third Post the current record is the last one appended.
    EXPECT_EQ(table.FieldByName(QStringLiteral("ID"))->AsInteger(), 3); // numbered on insert
    // After Refresh the rows are read back sorted by CODE.
    table.Refresh();
    EXPECT_EQ(ColumnTexts(table, QStringLiteral("CODE")), (QStringList{"A1", "B2", "C3"}));
    EXPECT_TRUE(table.FindKey({Variant(QStringLiteral("B2"))}));
    EXPECT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("alpha"));
    // SetKey makes the CODE assignment fill the search key rather than the record; GotoKey then
    // moves to the matching row.
    table.SetKey();
    table.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("C3"));
    EXPECT_TRUE(table.GotoKey());
    EXPECT_EQ(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("gamma"));
    EXPECT_FALSE(table.FindKey({Variant(QStringLiteral("ZZ"))}));
    table.SetIndexName(QStringLiteral("BY_NAME"));
    EXPECT_TRUE(table.FindKey({Variant(QStringLiteral("BETA"))})); // the index ignores case
    EXPECT_EQ(table.FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("A1"));
    table.SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(table.IndexFields(), QStringLiteral("NAME"));
    // The table stays open after EmptyTable; only the rows are gone.
    table.EmptyTable();
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST_F(TableFixture, RequiredFieldsAreChecked)
{
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("no code"));
    // Post fails because CODE is missing and leaves the record in insert state; Cancel then
    // discards it, so no row was written.
    EXPECT_THROW(table.Post(), EDatabaseError);
    EXPECT_EQ(table.State(), dsInsert);
    table.Cancel();
    EXPECT_EQ(table.RecordCount(), 0);
}

} // namespace

namespace {

// A currency keeps four decimal places: what a sum of doubles adds in its
// last bits is not kept, and the value reads back as the money it is.
TEST_F(TableFixture, ACurrencyKeepsFourDecimalPlaces)
{
    table.Open();
    const struct {
        double given, kept;
    } cases[] = {{1943673.27000001, 1943673.27}, {0.12345, 0.1235}, {-2.00004, -2.0}, {12.5, 12.5}};
    int n = 0;
    for (const auto& c : cases) {
        table.Append();
        // The CODEs C1 to C4 fill the required key and keep it unique.
        table.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("C%1").arg(++n));
        table.FieldByName(QStringLiteral("PRICE"))->SetValue(Variant(c.given));
        // The value is checked before Post as well as after, so the rounding must already hold
        // when the value is set.
        EXPECT_DOUBLE_EQ(table.FieldByName(QStringLiteral("PRICE"))->Value().toDouble(), c.kept) << c.given;
        table.Post();
        EXPECT_DOUBLE_EQ(table.FieldByName(QStringLiteral("PRICE"))->Value().toDouble(), c.kept) << c.given;
    }
}

} // namespace
