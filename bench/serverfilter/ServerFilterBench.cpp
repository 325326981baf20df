// RecordCount of a filtered query over a 1,000,000-row SQLite table, the
// filter typed as a client filter expression (the engine runs it on the
// server as a WHERE over the query and counts with COUNT), beside a raw
// COUNT(*) with the same WHERE through the sqlite3 C API (target: at most
// 2x). Both sides start from an open connection and time the whole
// question: our side opens the query with its filter, asks RecordCount and
// closes; the raw side binds the values to its COUNT, steps and resets it
// (both sides prepare once: our connection keeps its prepared statement). For reference (no target), the same count with the filter
// evaluated on the client, which reads every row.
// The raw side opens the file as our driver does, and both sides' counts
// are checked equal. The two cases of each ratio run in 9 alternating pairs
// and the ratio is the median of the pairs' ratios.

#include "MedianRatios.h"
#include "SqliteLikeDriver.h"
#include "SqliteScript.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

QString g_file;
qint64 g_rows = 1000000;
const QString Filter = QStringLiteral("QTY < 250 AND CITY = 'City 5'");
const char* const RawCount = "SELECT COUNT(*) FROM T WHERE QTY < ?1 AND CITY = ?2";

void makeTable(const QString& path, qint64 rows)
{
    RunSqliteScript(path, QStringLiteral(
                            "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                            "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(20), AMOUNT FLOAT, QTY INTEGER);"
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                            "INSERT INTO T SELECT x, 'Customer ' || x, 'City ' || (x % 97), x * 0.37, x % 1000 FROM c;")
                            .arg(rows));
}

// A query held to the client's evaluation of its filter.
class ClientFilteredQuery : public TQuery {
protected:
    std::unique_ptr<DbCursor> OpenFilteredCursor(const FilterExpression*, unsigned) override { return nullptr; }
};

struct Database {
    Database()
    {
        db.SetDatabaseName(QStringLiteral("FILTERBENCH"));
        db.SetDriverName(QStringLiteral("SQLITE"));
        db.Params()->Add(QStringLiteral("DATABASE NAME=") + g_file);
        db.SetLoginPrompt(false);
        db.Open();
    }
    TDatabase db;
};

template <class Query>
void countThroughDataset(benchmark::State& state)
{
    Database d;
    Query q;
    q.SetDatabaseName(QStringLiteral("FILTERBENCH"));
    q.SQL()->SetText(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    q.SetFilter(Filter);
    q.SetFiltered(true);
    int count = 0;
    for (auto _ : state) {
        q.Open();
        count = q.RecordCount();
        q.Close();
    }
    state.counters["rows"] = count;
}

void BM_Dataset_FilteredRecordCount(benchmark::State& state) { countThroughDataset<TQuery>(state); }
BENCHMARK(BM_Dataset_FilteredRecordCount)->Unit(benchmark::kMillisecond);

void BM_RawSqlite_CountWhere(benchmark::State& state)
{
    sqlite3* db = benchsqlite::OpenLikeOurDriver(g_file);
    qint64 count = 0;
    // Prepared once and reset per run, as our connection keeps the
    // statement it prepared for the first open and reuses it.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, RawCount, -1, &st, nullptr);
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, 250);
        sqlite3_bind_text(st, 2, "City 5", -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.counters["rows"] = double(count);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlite_CountWhere)->Unit(benchmark::kMillisecond);

void BM_ClientFilter_RecordCount(benchmark::State& state) { countThroughDataset<ClientFilteredQuery>(state); }
BENCHMARK(BM_ClientFilter_RecordCount)->Unit(benchmark::kMillisecond)->Iterations(2);

class RatioReporter : public benchratio::MedianRatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        MedianRatioReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto rows = r.counters.find("rows");
            if (!r.error_occurred && rows != r.counters.end())
                m_counts[r.run_name.function_name] = qint64(rows->second.value);
        }
    }
    // Every side counted the same rows.
    bool sameCounts() const
    {
        for (const auto& [name, count] : m_counts)
            if (count != m_counts.begin()->second) {
                fprintf(stderr, "the sides counted different rows (%s: %lld, %s: %lld)\n", name.c_str(),
                        static_cast<long long>(count), m_counts.begin()->first.c_str(),
                        static_cast<long long>(m_counts.begin()->second));
                return false;
            }
        return !m_counts.empty();
    }

private:
    std::map<std::string, qint64> m_counts;

    void printRatios() override
    {
        printf("  fair peer: a prepared COUNT(*) with the same WHERE through the SQLite C API, %s\n",
               benchsqlite::SqliteOpenFlagsText());
        ratio("filtered RecordCount / raw COUNT with the WHERE", "BM_Dataset_FilteredRecordCount", "BM_RawSqlite_CountWhere", 2.0);
        ratio("client-evaluated count / raw COUNT", "BM_ClientFilter_RecordCount", "BM_RawSqlite_CountWhere", 0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (strncmp(argv[i], "--serverfilter_rows=", 20) == 0)
            g_rows = std::max<qint64>(1, QByteArray(argv[i] + 20).toLongLong());
        else
            args.push_back(argv[i]);
    }
    int benchArgc = int(args.size());
    char** benchArgv = args.data();
    benchmark::Initialize(&benchArgc, benchArgv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quarvel-bench-XXXXXX"));
    g_file = dir.filePath(QStringLiteral("filter.sqlite"));
    fprintf(stderr, "making the %lld-row SQLite table...\n", g_rows);
    makeTable(g_file, g_rows);
    RatioReporter reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(9));
    return reporter.sameCounts() ? 0 : 1;
}
