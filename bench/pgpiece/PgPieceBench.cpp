// The first piece of a PostgreSQL read: the first screen of an ordinary
// table (a dataset opened, 40 rows read with every field, closed) against
// libpq doing the same through a cursor, and the client memory the first
// row of a result of very wide rows costs (heap growth over a baseline
// taken just before the case).

#include "BenchDatabases.h"
#include "MedianRatios.h"
#include "PrivatePgServer.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/PgDriver.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/RowStore.h"

#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cstring>
#include <libpq-fe.h>
#include <malloc.h>

namespace {

// The one server every benchmark here uses: main starts it and loads its tables before any run,
// and stops it after all runs. The third setting is passed on to the server as an option, here 128
// MB of shared buffers.
PrivatePgServer g_pg{{QStringLiteral("b3nch-Pa55"), QStringLiteral("quarvel-pgpiece"), QStringLiteral("-c shared_buffers=128MB")}};
// Stays empty while setup succeeds. Otherwise it holds the reason main recorded, and serverReady
// then makes each benchmark skip with that reason instead of timing a server that has no tables.
QString g_failure;
constexpr int ScreenRows = 40;
const char* const OrdinarySql = "SELECT * FROM ordinary ORDER BY id";

std::unique_ptr<TDatabase> openPg()
{
    // Opens the database under the alias PIECEPG, which is the same alias the query in
    // BM_Dataset_FirstScreen names.
    return OpenPgDatabase(QStringLiteral("PIECEPG"), g_pg.port(), g_pg.password());
}

bool serverReady(benchmark::State& state)
{
    if (g_failure.isEmpty())
        return true;
    // The reason goes into the skip message, so a missing server shows up in the report rather
    // than as a silent zero.
    state.SkipWithError(("PostgreSQL: " + g_failure).toStdString().c_str());
    return false;
}

void BM_Dataset_FirstScreen(benchmark::State& state)
{
    if (!serverReady(state))
        return;
    // Held open for the whole run, so opening it is outside the timed loop. The query inside the
    // loop reaches it only by its alias.
    auto db = openPg();
    qint64 sum = 0;
    int lastId = 0;
    for (auto _ : state) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("PIECEPG"));
        q.SQL()->SetText(QString::fromLatin1(OrdinarySql));
        q.Open();
        // Stops after 40 rows or at the end of the result, whichever comes first. Next runs after
        // each row's fields have been read.
        for (int row = 0; row < ScreenRows && !q.Eof(); ++row, q.Next()) {
            // Every field is turned into a string so that every value of the row is touched. The
            // summed lengths only feed DoNotOptimize.
            for (int c = 0; c < q.FieldCount(); ++c)
                sum += q.Fields(c)->AsString().size();
            // When the loop ends, this holds the first field of the last row read. With the
            // ordered query over ids 1..100000 that is 40.
            lastId = q.Fields(0)->AsInteger();
        }
        q.Close();
    }
    benchmark::DoNotOptimize(sum);
    // Both sides read the same screen: ids 1..40.
    if (lastId != ScreenRows)
        state.SkipWithError("the dataset did not read the first screen's rows");
}
BENCHMARK(BM_Dataset_FirstScreen)->Unit(benchmark::kMicrosecond);

// Runs a statement and drops its result without checking it. A screen that was not read is caught
// instead by the lastId check at the end.
void exec(PGconn* conn, const char* sql)
{
    PQclear(PQexec(conn, sql));
}

// The same steps in libpq: a read-only transaction, a cursor, one FETCH of
// the screen's rows in binary form, each value taken, closed.
void BM_Libpq_FirstScreen(benchmark::State& state)
{
    if (!serverReady(state))
        return;
    // The port and password come from the running server, the database and user from the server
    // class.
    const QByteArray info = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
                                .arg(g_pg.port())
                                .arg(PrivatePgServer::database(), PrivatePgServer::user(), g_pg.password())
                                .toUtf8();
    // One connection serves all iterations, so connecting stays outside the timing, as on the
    // dataset side.
    PGconn* conn = PQconnectdb(info.constData());
    const QByteArray declare = QByteArray("DECLARE c NO SCROLL CURSOR FOR ") + OrdinarySql;
    // Builds "FETCH FORWARD 40 FROM c", one round trip for the whole screen.
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(ScreenRows) + " FROM c";
    qint64 sum = 0;
    int lastId = 0;
    for (auto _ : state) {
        exec(conn, "BEGIN READ ONLY");
        exec(conn, declare.constData());
        // Sends no parameters. The final 1 asks for every column in binary form.
        PGresult* r = PQexecParams(conn, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 1);
        // Each value is counted as its length plus whether its first byte is nonzero, so every
        // value's bytes are actually read.
        for (int i = 0; i < PQntuples(r); ++i)
            for (int c = 0; c < PQnfields(r); ++c)
                sum += PQgetlength(r, i, c) + (PQgetvalue(r, i, c)[0] != 0);
        // The id of the last row, an int4 in network order.
        if (PQntuples(r) > 0 && PQgetlength(r, PQntuples(r) - 1, 0) == 4)
            lastId = int(qFromBigEndian<quint32>(PQgetvalue(r, PQntuples(r) - 1, 0)));
        PQclear(r);
        // The cursor is closed and the transaction ended in every iteration, so the next DECLARE
        // of c does not meet a cursor of the same name that is still open.
        exec(conn, "CLOSE c");
        exec(conn, "COMMIT");
    }
    benchmark::DoNotOptimize(sum);
    PQfinish(conn);
    if (lastId != ScreenRows)
        state.SkipWithError("libpq did not read the first screen's rows");
}
BENCHMARK(BM_Libpq_FirstScreen)->Unit(benchmark::kMicrosecond);

// Heap growth while the first row of 1.5 MB rows is held.
void BM_WideRows_FirstRowMemory(benchmark::State& state)
{
    if (!serverReady(state))
        return;
    auto db = openPg();
    double mb = 0;
    for (auto _ : state) {
        // Trims the heap just before the baseline. uordblks counts the bytes in allocated chunks,
        // so the difference taken below is what the cursor and the first row added.
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        // The table has 60 rows. Each body is a 32-character md5 hex string repeated 46875 times,
        // which is 1,500,000 characters.
        auto cursor = db->connection().openCursor(QStringLiteral("SELECT * FROM wide"), {}, true);
        RowStore store;
        // The reading is taken while both the cursor and the store are still alive, so the row
        // they hold is counted.
        if (!cursor->fetch(store)) {
            state.SkipWithError("no rows");
            return;
        }
        // Converts the growth to MiB by dividing by 1<<20 = 1048576. For example, 1,572,864 bytes
        // of growth gives 1.5.
        mb = double(mallinfo2().uordblks - before) / (1 << 20);
    }
    state.counters["heap_MB"] = mb;
}
// A single iteration, since the figure is a memory reading and not a time.
BENCHMARK(BM_WideRows_FirstRowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

class Reporter : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: libpq on its own connection: a read-only transaction, a cursor, one binary FETCH of\n"
               "  the 40 rows, each value taken; both sides checked to end on the 40th row\n");
        // The only ratio printed. The wide-row memory appears as its heap_MB counter alone.
        ratio("first screen of 40 rows / libpq cursor", "BM_Dataset_FirstScreen", "BM_Libpq_FirstScreen", 0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fprintf(stderr, "starting PostgreSQL and loading the tables...\n");
    // On a failed start, the server's own reason is kept instead, so all three benchmarks skip.
    if (g_pg.start()) {
        try {
            auto db = openPg();
            db->Execute(QStringLiteral("CREATE TABLE ordinary (id integer PRIMARY KEY, name text, city varchar(40), "
                                       "amount numeric(12,2), created timestamp, note text)"));
            // Loads 100000 rows. city cycles through 97 values and note through 13. amount is
            // g*0.37, so id 40 has 14.80.
            db->Execute(QStringLiteral("INSERT INTO ordinary SELECT g, 'Customer ' || g, 'City ' || (g % 97), g * 0.37, "
                                       "timestamp '2020-01-01' + g * interval '1 minute', 'note ' || (g % 13) "
                                       "FROM generate_series(1, 100000) g"));
            db->Execute(QStringLiteral("CREATE TABLE wide (id integer, body text)"));
            // Loads 60 rows of about 1.5 MB each for the first-row memory case.
            db->Execute(QStringLiteral("INSERT INTO wide SELECT g, repeat(md5(g::text), 46875) FROM generate_series(1, 60) g"));
            // Gives the planner fresh statistics for the ordered read before anything is timed.
            db->Execute(QStringLiteral("VACUUM ANALYZE ordinary"));
        } catch (const Exception& e) {
            // Any failure while loading is kept here, so every benchmark skips with it and the
            // program still reaches the report and stops the server.
            g_failure = e.message();
        }
    } else {
        g_failure = g_pg.failure();
    }
    Reporter reporter;
    // Runs the benchmarks in alternating pairs, 9 of them, so the reporter's median ratios compare
    // neighbouring runs.
    benchratio::RunPaired(reporter, benchratio::PairCount(9));
    g_pg.stop();
    return 0;
}
