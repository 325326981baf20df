// The forward-only read: the same records as the stored read, and every
// move back refused with an error naming the dataset while the current
// record stays.

#include "platform/dbengine/DbTestSupport.h"
#include "platform/dbengine/RecordCompare.h"
#include "MixedValues.h"

#include <functional>
#include <vector>

namespace {

// Each test gets table T with IDs 1 to 5 and reads it through queries opened forward-only.
class ForwardOnly : public SqliteFixture {
protected:
    void SetUp() override
    {
        SqliteFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, S VARCHAR(10))"));
        exec(QStringLiteral("INSERT INTO T VALUES (1, 'one'), (2, 'two'), (3, 'three'), (4, 'four'), (5, 'five')"));
    }
    // Refusals are expected to begin their messages with the name qForward. Forward-only is set
    // before Open, since changing it on an open query throws.
    std::unique_ptr<TQuery> forwardQuery(const QString& sql)
    {
        auto q = std::make_unique<TQuery>();
        q->SetName(QStringLiteral("qForward"));
        q->SetDatabaseName(QStringLiteral("TESTDB"));
        q->SQL()->SetText(sql);
        q->SetForwardOnly(true);
        q->Open();
        return q;
    }
    // Reads from wherever the dataset stands to the end; on a forward-only query this works only
    // once, as nothing can go back.
    static std::vector<std::vector<Variant>> readAll(TDataSet& ds)
    {
        std::vector<std::vector<Variant>> rows;
        for (; !ds.Eof(); ds.Next())
            rows.push_back(currentRecord(ds));
        return rows;
    }
    static int id(TDataSet& ds) { return ds.FieldByName(QStringLiteral("ID"))->AsInteger(); }
};

} // namespace

TEST_F(ForwardOnly, GivesTheRecordsOfTheStoredReadForEveryKindOfValue)
{
    MakeMixedValuesTable(*db, QStringLiteral("V"));
    const QString sql = QStringLiteral("SELECT V.*, ID * 2 AS E FROM V ORDER BY ID");
    // The fixture's stored read of the same SQL is the reference for each row.
    auto stored = query(sql);
    const auto want = readAll(*stored);
    auto forward = forwardQuery(sql);
    const auto got = readAll(*forward);
    // Both reads must return the same number of rows before the rows are compared one by one,
    // numbered from 1.
    ASSERT_EQ(got.size(), want.size());
    for (size_t row = 0; row < got.size(); ++row)
        expectSameRecord(got[row], want[row], *forward, qint64(row + 1));
    // Past the end the last record stays current.
    EXPECT_EQ(id(*forward), 6);
    EXPECT_EQ(forward->RecNo(), 6);
}

TEST_F(ForwardOnly, StepsLastAndTheCountGoForward)
{
    auto q = forwardQuery(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    EXPECT_TRUE(q->Bof());
    q->First(); // still on the first record: no move back
    EXPECT_EQ(id(*q), 1);
    // MoveBy returns the steps actually taken: from record 1 by 2 to record 3.
    EXPECT_EQ(q->MoveBy(2), 2);
    EXPECT_EQ(id(*q), 3);
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_EQ(q->RecordCount(), 5); // counted by the database, not by reading
    EXPECT_EQ(id(*q), 3);
    // Moving forward by record number is allowed.
    q->SetRecNo(4);
    EXPECT_EQ(id(*q), 4);
    q->GotoBookmark(q->GetBookmark()); // the current record: no move
    // Last reads on to the end: Eof is set while record 5 stays current.
    q->Last();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(id(*q), 5);
    EXPECT_EQ(q->RecNo(), 5);
    // Nothing is left to move over, so no step is counted.
    EXPECT_EQ(q->MoveBy(3), 0);
    EXPECT_EQ(q->RowMemoryBytes(), 0u);
}

TEST_F(ForwardOnly, AnEmptyResultHasNoRecord)
{
    auto q = forwardQuery(QStringLiteral("SELECT * FROM T WHERE ID > 99"));
    EXPECT_TRUE(q->Eof());
    EXPECT_TRUE(q->Bof());
    EXPECT_TRUE(q->IsEmpty());
    // With no rows the record number is -1 and fields read as null; Last on the empty result does
    // not throw.
    EXPECT_EQ(q->RecNo(), -1);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("S"))->IsNull());
    q->Last();
    EXPECT_TRUE(q->Eof());
}

TEST_F(ForwardOnly, EveryMoveBackIsRefusedNamingTheDatasetAndTheRecordStays)
{
    // Each case gets a fresh query standing on record 3, with a bookmark taken on record 1, so
    // every attempt is a move back or a change a forward read cannot make. "First after moving" is
    // refused here, while First on record 1 in the test above is not.
    const std::vector<std::pair<const char*, std::function<void(TQuery&, const TBookmark&)>>> cases = {
        {"Prior", [](TQuery& q, const TBookmark&) { q.Prior(); }},
        {"MoveBy back", [](TQuery& q, const TBookmark&) { q.MoveBy(-2); }},
        {"First after moving", [](TQuery& q, const TBookmark&) { q.First(); }},
        {"bookmark behind", [](TQuery& q, const TBookmark& first) { q.GotoBookmark(first); }},
        {"record number behind", [](TQuery& q, const TBookmark&) { q.SetRecNo(2); }},
        {"grid row behind", [](TQuery& q, const TBookmark&) { q.GotoVisibleRow(0); }},
        {"Locate", [](TQuery& q, const TBookmark&) { q.Locate(QStringLiteral("ID"), Variant(1), 0); }},
        {"Edit", [](TQuery& q, const TBookmark&) { q.Edit(); }},
        {"Append", [](TQuery& q, const TBookmark&) { q.Append(); }},
        {"Refresh", [](TQuery& q, const TBookmark&) { q.Refresh(); }},
        {"a filter changed while open",
         [](TQuery& q, const TBookmark&) {
             q.SetFilter(QStringLiteral("ID > 1"));
             q.SetFiltered(true);
         }},
    };
    for (const auto& [name, move] : cases) {
        auto q = forwardQuery(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        const TBookmark first = q->GetBookmark();
        q->MoveBy(2);
        try {
            move(*q, first);
            // Reached only when the call did not throw; the checks after the try still run.
            ADD_FAILURE() << name << ": not refused";
        } catch (const EDatabaseError& e) {
            // The message must begin with the dataset's name followed by a colon and a space.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("qForward: "))) << name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("forward-only"))) << name;
        }
        // Whatever was tried, record 3 is still current and the dataset is still browsing, even
        // after Edit and Append. The read then goes on to record 4.
        EXPECT_EQ(id(*q), 3) << name;
        EXPECT_EQ(q->State(), dsBrowse) << name;
        q->Next(); // and the read goes on where it stood
        EXPECT_EQ(id(*q), 4) << name;
    }
}

TEST_F(ForwardOnly, ASwitchWhileOpenIsRefusedAndAClientFilterTestsEachRow)
{
    auto q = forwardQuery(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    // Turning forward-only off while the query is open is refused with EDatabaseError.
    EXPECT_THROW(q->SetForwardOnly(false), EDatabaseError);
    // Closed before the handler and filter are set, because changing the filter on an open
    // forward-only query is refused, as the case list above shows.
    q->Close();
    // A handler the database cannot run: the rows are tested as they come.
    q->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName(QStringLiteral("ID"))->AsInteger() % 2 == 0; };
    q->SetFiltered(true);
    q->Open();
    std::vector<int> ids;
    std::vector<int> numbers;
    for (; !q->Eof(); q->Next()) {
        ids.push_back(id(*q));
        numbers.push_back(q->RecNo());
    }
    // Record numbers count accepted rows only: IDs 2 and 4 become records 1 and 2.
    EXPECT_EQ(ids, (std::vector<int>{2, 4}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(id(*q), 4); // the rejected last row did not replace it
    // With a client filter the count cannot be known without reading, so RecordCount throws.
    EXPECT_THROW(q->RecordCount(), EDatabaseError);
}

TEST_F(ForwardOnly, WritesOnTheConnectionMidReadLeaveTheReadWhole)
{
    // Rows wider than the read-ahead, so that it ends several times.
    exec(QStringLiteral("CREATE TABLE W (ID INTEGER PRIMARY KEY, S TEXT)"));
    // Makes 600 rows, each with S holding 10000 copies of 'w'; SQLite's printf repeats %c as many
    // times as the precision says.
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 600) "
                        "INSERT INTO W SELECT x, printf('%.10000c', 'w') FROM c"));
    exec(QStringLiteral("CREATE TABLE LOG (N INTEGER)"));
    auto q = forwardQuery(QStringLiteral("SELECT ID, S FROM W ORDER BY ID"));
    int expected = 1;
    // expected tracks the ID each row must have, so a skipped or repeated row fails at once.
    for (; !q->Eof(); q->Next(), ++expected) {
        ASSERT_EQ(id(*q), expected);
        ASSERT_EQ(q->FieldByName(QStringLiteral("S"))->AsString().size(), 10000);
        // Each write takes the statement back from the cursor.
        db->Execute(QStringLiteral("INSERT INTO LOG VALUES (?)"), {DbParam{Variant(expected)}});
    }
    // All 600 rows were read, so the counter ends one past them.
    EXPECT_EQ(expected, 601);
    // 8 << 20 is 8 MiB.
    EXPECT_LT(q->RowMemoryBytes(), size_t(8) << 20);
    // Every insert made during the read was kept.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM LOG"))->Fields(0)->AsInteger(), 600);
}

// Next's short road is taken only where nobody follows the rows: scroll
// handlers hear every move as on a stored read, calculated fields are
// computed for every row.
TEST_F(ForwardOnly, ScrollHandlersAndCalculatedFieldsSeeEveryRow)
{
    const QString sql = QStringLiteral("SELECT * FROM T ORDER BY ID");
    // Collects the AfterScroll events of a full read, with -1 for the move onto Eof. The handler
    // is set after Open and cleared before returning, so it never outlives the local vector it
    // writes to.
    auto countMoves = [](TDataSet& ds) {
        std::vector<int> seen;
        ds.AfterScroll = [&seen](TDataSet* d) { seen.push_back(d->Eof() ? -1 : id(*d)); };
        for (; !ds.Eof(); ds.Next()) {
        }
        ds.Next(); // past the end: no move, no event
        ds.AfterScroll = nullptr;
        return seen;
    };
    auto stored = query(sql);
    auto forward = forwardQuery(sql);
    EXPECT_EQ(countMoves(*forward), countMoves(*stored));
    // Uses a fresh forward query, as the one above is used up. Events come for IDs 2 to 5 and for
    // the final step onto Eof, none for opening or for the extra Next.
    EXPECT_EQ(countMoves(*forwardQuery(sql)), (std::vector<int>{2, 3, 4, 5, -1}));

    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    q.SQL()->SetText(sql);
    q.SetForwardOnly(true);
    // Both fields are created with q as owner before Open; TWICE is calculated and has no column
    // in the result.
    auto* idField = new TIntegerField(&q);
    idField->SetFieldName(QStringLiteral("ID"));
    idField->SetDataSet(&q);
    auto* twice = new TIntegerField(&q);
    twice->SetFieldName(QStringLiteral("TWICE"));
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(&q);
    // Runs for each fetched row, so IDs 1 to 5 read back doubled.
    q.OnCalcFields = [&](TDataSet*) { twice->SetAsInteger(idField->AsInteger() * 2); };
    q.Open();
    std::vector<int> doubled;
    for (; !q.Eof(); q.Next())
        doubled.push_back(twice->AsInteger());
    EXPECT_EQ(doubled, (std::vector<int>{2, 4, 6, 8, 10}));
}
