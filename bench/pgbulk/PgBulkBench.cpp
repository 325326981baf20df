// Writing many rows into PostgreSQL: table export between databases,
// batch transfer, delimited text import and a dataset's applied appends,
// each against COPY FROM STDIN of the same rows through libpq (what psql's
// \copy does). Export and transfer read their rows from a table of the
// server, so their peer streams COPY ... TO STDOUT of that table into COPY
// ... FROM STDIN; the import's peer sends the file's lines as CSV; the
// dataset's peer sends the rows the dataset holds. Each case empties the
// target first (not timed) and checks the rows written afterwards (not
// timed): the row count and a checksum of every row must equal those of
// the source table, on both sides.

#include "BenchDatabases.h"
#include "MedianRatios.h"
#include "PrivatePgServer.h"

#include "dbtools/batch/BatchEngine.h"
#include "dbtools/tables/TableExporter.h"
#include "dbtools/textio/ImpExpQuery.h"
#include "dbtools/textio/TextImport.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <libpq-fe.h>

namespace {

// The third string passes PostgreSQL "-c" settings to the private server. With
// synchronous_commit=off, each COMMIT returns before its WAL is flushed, and this holds for both
// sides alike.
PrivatePgServer g_pg{{QStringLiteral("b3nch-Pa55"), QStringLiteral("quarvel-pgbulk"),
                      QStringLiteral("-c shared_buffers=128MB -c max_wal_size=4GB -c synchronous_commit=off")}};
// Set in main when the server fails to start or loading throws. runCase then skips every case with
// this message, so each case still reports instead of running against a missing table.
QString g_failure;
// Holds rows.txt. QTemporaryDir removes the directory and its file when it is destroyed at exit.
QTemporaryDir g_dir;
QString g_textFile;
// Defaults to a million rows. main replaces it with QV_PGBULK_ROWS, never going below 1000.
qint64 g_rows = 1000000;
// Has the form "count:sum" produced by checksum(). It is computed once in loadRows and compared as
// text after every timed step.
QString g_sourceSum; // count and checksum of the source rows
// QV_PGBULK_SPANS=1 prints each timed step's start and end on the
// monotonic clock, to cut a profile (perf record -k mono) to those spans.
bool g_printSpans = false;

// Returns seconds since an unspecified start. Only differences, and matching against a profile
// taken on the same clock, mean anything.
double monotonicSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole seconds plus the nanosecond part, e.g. tv_sec 5 and tv_nsec 250000000 give 5.25.
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The rows are read from table "items" of the server's database and
// written into an identical, empty "items" of a second database (an export
// keeps the table's name).
const QString TargetDatabase = QStringLiteral("qv_bulk_target");
// Used for both the source and the target table, so the two are identical. The primary key makes
// any duplicated id fail, which is why runCase empties the target before every step.
const char* const ItemsColumns = "(id integer PRIMARY KEY, name text, amount double precision, note text)";

// Builds a libpq keyword=value string. The first arg fills %1 with the port, and the
// three-argument arg then fills %2 to %4 in order.
QByteArray connInfo(const QString& database)
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
        .arg(g_pg.port())
        .arg(database, PrivatePgServer::user(), g_pg.password())
        .toUtf8();
}
// The server's own database, which holds the source "items".
QByteArray sourceInfo() { return connInfo(PrivatePgServer::database()); }
// The second database, created in loadRows.
QByteArray targetInfo() { return connInfo(TargetDatabase); }

std::unique_ptr<TDatabase> openPg(const QString& name)
{
    return OpenPgDatabase(name, g_pg.port(), g_pg.password());
}

// Opens the target through the component's POSTGRESQL driver with no login dialog. Callers pass
// distinct names (BULKCHECK, BULKTARGET, BULKMAKE), and queries reach a connection by giving that
// name to SetDatabaseName.
std::unique_ptr<TDatabase> openTarget(const QString& name)
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(name);
    db->SetDriverName(QStringLiteral("POSTGRESQL"));
    db->SetLoginPrompt(false);
    db->Params()->Add(QStringLiteral("SERVER NAME=127.0.0.1"));
    db->Params()->Add(QStringLiteral("PORT=%1").arg(g_pg.port()));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + TargetDatabase);
    db->Params()->Add(QStringLiteral("USER NAME=") + PrivatePgServer::user());
    db->Params()->Add(QStringLiteral("PASSWORD=") + g_pg.password());
    db->Open();
    return db;
}

// Runs the statement through a query bound to the database by name and returns the first field of
// the first row as text.
QString scalarText(TDatabase& db, const QString& sql)
{
    TQuery q;
    q.SetDatabaseName(db.DatabaseName());
    q.SQL()->SetText(sql);
    q.Open();
    return q.Fields(0)->AsString();
}

QString checksum(TDatabase& db, const QString& table)
{
    // Each row's text form is hashed, and the hashes are summed as bigint (sum over bigint yields
    // numeric, so it cannot overflow). Summing ignores row order. coalesce makes an empty table
    // give "0:0" rather than a NULL that would blank the whole string.
    return scalarText(db, QStringLiteral("SELECT count(*) || ':' || coalesce(sum(hashtext(t::text)::bigint), 0) FROM %1 t").arg(table));
}

// Empties the target, runs `prepare` and then the timed step; checks the
// rows after.
template <class Step>
void runCase(benchmark::State& state, const Step& step, const std::function<void()>& prepare = {})
{
    if (!g_failure.isEmpty()) {
        state.SkipWithError(("PostgreSQL: " + g_failure).toStdString().c_str());
        return;
    }
    // One checking connection, opened before the loop and apart from the step's own connection. It
    // empties the target and reads the checksum, all outside the timed span.
    auto check = openTarget(QStringLiteral("BULKCHECK"));
    for (auto _ : state) {
        check->Execute(QStringLiteral("TRUNCATE items"));
        // Runs after the TRUNCATE and before the timer starts, so whatever it does is not timed.
        if (prepare)
            prepare();
        // QElapsedTimer gives the time reported to the manual-time benchmark. monotonicSeconds
        // only marks the span for printing.
        QElapsedTimer t;
        t.start();
        const double startedAt = monotonicSeconds();
        const QString error = step();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (g_printSpans)
            fprintf(stderr, "timed span: %.6f,%.6f\n", startedAt, monotonicSeconds());
        // An empty string from the step means success. A failure skips the case and leaves the
        // loop at once.
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        // Read after the iteration time has been recorded. A matching count but different sum
        // still fails the case.
        const QString written = checksum(*check, QStringLiteral("items"));
        if (written != g_sourceSum) {
            state.SkipWithError(("rows written differ: " + written + " against " + g_sourceSum).toStdString().c_str());
            return;
        }
    }
    state.counters["rows"] = double(g_rows);
}

// --- The peer: libpq COPY FROM STDIN ---

QString copyIn(PGconn* conn, const char* sql, const std::function<bool(PGconn*)>& feed)
{
    // The COPY runs inside an explicit transaction, matching the component side. The result of
    // BEGIN is not inspected.
    PQclear(PQexec(conn, "BEGIN"));
    PGresult* r = PQexec(conn, sql);
    // PGRES_COPY_IN means the server is now waiting for data.
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!started)
        return QString::fromUtf8(PQerrorMessage(conn));
    const bool fed = feed(conn);
    // A non-null message tells the server to fail the COPY, so a feed that stopped early writes
    // nothing.
    PQputCopyEnd(conn, fed ? nullptr : "stopped");
    QString error;
    // libpq requires reading results until null before the next command. The error keeps the last
    // failing result's message.
    while (PGresult* res = PQgetResult(conn)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQresultErrorMessage(res));
        PQclear(res);
    }
    // If the COPY failed, the transaction is already aborted, and COMMIT then rolls it back.
    PQclear(PQexec(conn, "COMMIT"));
    return error;
}

// COPY source TO STDOUT streamed into COPY target FROM STDIN.
void BM_Peer_CopyTableToTable(benchmark::State& state)
{
    // Both connections are opened before runCase, so connecting is never timed.
    PGconn* from = PQconnectdb(sourceInfo().constData());
    PGconn* to = PQconnectdb(targetInfo().constData());
    runCase(state, [&] {
        // Text format is also the default format of COPY FROM STDIN, so each line can be forwarded
        // unchanged.
        PGresult* r = PQexec(from, "COPY items TO STDOUT");
        const bool out = PQresultStatus(r) == PGRES_COPY_OUT;
        PQclear(r);
        if (!out)
            return QString::fromUtf8(PQerrorMessage(from));
        return copyIn(to, "COPY items FROM STDIN", [&](PGconn* c) {
            char* line = nullptr;
            int n;
            bool ok = true;
            // With async 0 the call blocks. It returns a row's byte count, -1 at the end or -2 on
            // error, and the loop stops on either negative value.
            while ((n = PQgetCopyData(from, &line, 0)) > 0) {
                // Once a put fails, later puts are skipped, but reading continues so the source's
                // COPY is drained.
                ok = ok && PQputCopyData(c, line, n) == 1;
                PQfreemem(line);
            }
            // Finishes the source connection's COPY state so the next iteration can issue a new
            // command on it.
            while (PGresult* res = PQgetResult(from))
                PQclear(res);
            return ok;
        });
    });
    PQfinish(from);
    PQfinish(to);
}
BENCHMARK(BM_Peer_CopyTableToTable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The text file's lines sent as CSV in pieces, as \copy reads a file.
void BM_Peer_CopyTextFile(benchmark::State& state)
{
    PGconn* to = PQconnectdb(targetInfo().constData());
    runCase(state, [&] {
        QFile file(g_textFile);
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        return copyIn(to, "COPY items FROM STDIN WITH (FORMAT csv, DELIMITER ';')", [&](PGconn* c) {
            // The data is sent in 64 KiB pieces that ignore line boundaries, which COPY allows.
            QByteArray piece(64 * 1024, Qt::Uninitialized);
            qint64 n;
            // read returns 0 at the end of the file and -1 on error, and either one ends the loop.
            while ((n = file.read(piece.data(), piece.size())) > 0)
                if (PQputCopyData(c, piece.constData(), int(n)) != 1)
                    return false;
            return true;
        });
    });
    PQfinish(to);
}
BENCHMARK(BM_Peer_CopyTextFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Rows held in memory (as the dataset holds them) formatted and sent.
struct HeldRow {
    int id;
    QString name;
    double amount;
    QString note; // null: NULL
};
// Filled by loadRows in id order. The held-row peer and the dataset append both read it.
std::vector<HeldRow> g_held;

// Escapes for COPY text format by working on UTF-8 bytes. Multi-byte sequences never contain these
// ASCII bytes, so byte-wise escaping is exact. Example: a, tab, b becomes a, backslash, t, b.
void appendCopyText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (char ch : utf8) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
}

void BM_Peer_CopyHeldRows(benchmark::State& state)
{
    PGconn* to = PQconnectdb(targetInfo().constData());
    runCase(state, [&] {
        return copyIn(to, "COPY items FROM STDIN", [&](PGconn* c) {
            QByteArray piece;
            piece.reserve(1 << 20);
            for (const HeldRow& row : g_held) {
                piece += QByteArray::number(row.id);
                piece += '\t';
                appendCopyText(piece, row.name);
                piece += '\t';
                // Seventeen significant digits round-trip any double exactly, so the server stores
                // the same amount.
                piece += QByteArray::number(row.amount, 'g', 17);
                piece += '\t';
                // A null note becomes \N, while an empty note leaves nothing between the tab and
                // the newline. The checksum therefore tells the two apart.
                if (row.note.isNull())
                    piece += "\\N";
                else
                    appendCopyText(piece, row.note);
                piece += '\n';
                // Sends once the piece reaches 1 MiB, then reuses its reserved buffer.
                if (piece.size() >= (1 << 20)) {
                    if (PQputCopyData(c, piece.constData(), int(piece.size())) != 1)
                        return false;
                    piece.truncate(0);
                }
            }
            // Sends the remaining rows, which are fewer than a full piece.
            return PQputCopyData(c, piece.constData(), int(piece.size())) == 1;
        });
    });
    PQfinish(to);
}
BENCHMARK(BM_Peer_CopyHeldRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// --- Ours ---

void BM_Ours_TableExport(benchmark::State& state)
{
    // Both connections are opened outside runCase, so only the export itself is timed.
    auto source = openPg(QStringLiteral("BULKSOURCE"));
    auto target = openTarget(QStringLiteral("BULKTARGET"));
    runCase(state, [&] {
        TExportOptions options;
        // runCase has already emptied the existing target table.
        options.emptyFirst = false;
        options.createMissing = false;
        TTableExporter exporter(*source, *target, options);
        const TTableExportResult r = exporter.ExportTable(QStringLiteral("items"));
        // Any failure or any failed row turns into an error built from the result's lines.
        return r.failed || r.failedRows ? r.lines.join(QLatin1Char(' ')) : QString();
    });
}
BENCHMARK(BM_Ours_TableExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Maps a field to the same-named field on the target, using the function and condition codes
// shown.
TransferRelation relation(const char* field)
{
    TransferRelation r;
    r.sourceField = r.targetField = QString::fromLatin1(field);
    r.functionNumber = QStringLiteral("0");
    r.condition = QStringLiteral("00");
    return r;
}

void BM_Ours_BatchTransfer(benchmark::State& state)
{
    auto source = openPg(QStringLiteral("BULKSOURCE"));
    auto target = openTarget(QStringLiteral("BULKTARGET"));
    runCase(state, [&] {
        BatchDefinition d;
        d.sourceSql = QStringList{QStringLiteral("SELECT * FROM items")};
        d.targetSql = QStringList{QStringLiteral("SELECT * FROM items")};
        // One relation for each column of items, in table order.
        d.relations = {relation("id"), relation("name"), relation("amount"), relation("note")};
        TQuery sourceQuery, targetQuery;
        sourceQuery.SetDatabaseName(source->DatabaseName());
        targetQuery.SetDatabaseName(target->DatabaseName());
        BatchEngine engine(d, {&sourceQuery, &targetQuery, nullptr});
        const bool ok = engine.Run();
        // Success requires Run to return true and the engine to report no errors.
        return ok && engine.Errors().isEmpty() ? QString() : engine.message() + engine.Errors().join(QLatin1Char(' '));
    });
}
BENCHMARK(BM_Ours_BatchTransfer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_Ours_TextImport(benchmark::State& state)
{
    auto target = openTarget(QStringLiteral("BULKTARGET"));
    runCase(state, [&] {
        TImpExpQuery query;
        query.SetDatabaseName(target->DatabaseName());
        query.SQL()->SetText(QStringLiteral("SELECT * FROM items"));
        // The open query on the target receives the imported rows.
        query.Open();
        TImportOptions options;
        options.separator = QStringLiteral(";");
        // The four file columns are taken in order, and each of them is imported.
        options.fields = {0, 1, 2, 3};
        options.columns = {true, true, true, true};
        const TImportResult r = ImportDelimitedFile(query, g_textFile, options);
        return r.ok && r.badLines.empty() ? QString() : r.error + r.badReasons.join(QLatin1Char(' '));
    });
}
BENCHMARK(BM_Ours_TextImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The dataset holds the appended records (cached); applying them is timed.
void BM_Ours_DatasetAppend(benchmark::State& state)
{
    auto target = openTarget(QStringLiteral("BULKTARGET"));
    std::unique_ptr<TQuery> query;
    // The prepare step builds a new live query each iteration, after the TRUNCATE and before the
    // timer. With cached updates on, each Post holds its record in the dataset.
    auto appendRecords = [&] {
        query = std::make_unique<TQuery>();
        query->SetDatabaseName(target->DatabaseName());
        query->SetRequestLive(true);
        query->SQL()->SetText(QStringLiteral("SELECT * FROM items"));
        query->Open();
        query->SetCachedUpdates(true);
        // The field pointers are taken once rather than looked up for every row.
        TField* fields[] = {query->Fields(0), query->Fields(1), query->Fields(2), query->Fields(3)};
        for (const HeldRow& row : g_held) {
            query->Append();
            fields[0]->SetAsInteger(row.id);
            fields[1]->SetAsString(row.name);
            fields[2]->SetAsFloat(row.amount);
            // A null note is left unset so it stays NULL, while an empty note is set as empty
            // text.
            if (!row.note.isNull())
                fields[3]->SetAsString(row.note);
            query->Post();
        }
    };
    runCase(
        state,
        [&] {
            // Writes the held records. An exception becomes the step's error text.
            try {
                target->ApplyUpdates({query.get()});
            } catch (const Exception& e) {
                return e.message();
            }
            return QString();
        },
        appendRecords);
    // Frees the last iteration's query while target is still open.
    query.reset();
}
BENCHMARK(BM_Ours_DatasetAppend)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

class Reporter : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: libpq COPY FROM STDIN (psql's \\copy) of the same rows into an identical table, in a "
               "transaction;\n  export and transfer: COPY ... TO STDOUT of the source streamed into it; import: the "
               "file's lines as CSV\n");
        // Each line divides an ours case by the peer case with the same rows.
        ratio("table export / COPY table to table", "BM_Ours_TableExport", "BM_Peer_CopyTableToTable", 1.3);
        ratio("batch transfer / COPY table to table", "BM_Ours_BatchTransfer", "BM_Peer_CopyTableToTable", 1.3);
        ratio("text import / COPY of the file", "BM_Ours_TextImport", "BM_Peer_CopyTextFile", 1.3);
        ratio("dataset append applied / COPY of the rows", "BM_Ours_DatasetAppend", "BM_Peer_CopyHeldRows", 1.3);
    }
};

// Creates and fills the source, then the target database and its table, then the source checksum,
// the text file and the held rows. A failure throws and stops the loading.
void loadRows()
{
    auto db = openPg(QStringLiteral("BULKSETUP"));
    // Some values of every awkward kind: quotes, tabs, backslashes, line
    // breaks, empty text and nulls.
    db->Execute(QStringLiteral("CREATE TABLE items ") + QString::fromLatin1(ItemsColumns));
    // The name gets a suffix when g%50 is 0 (space, quoted q, tab, x), 1 (backslash) or 2 (CR LF).
    // The note is NULL on multiples of 7 and empty on other multiples of 11: g=77 is NULL, g=22 is
    // empty.
    db->Execute(QStringLiteral("INSERT INTO items SELECT g, 'Customer ' || g || CASE g % 50 WHEN 0 THEN E' \"q\"\\tx' "
                               "WHEN 1 THEN E'\\\\back' WHEN 2 THEN E'\\r\\nline' ELSE '' END, g * 0.37, "
                               "CASE WHEN g % 7 = 0 THEN NULL WHEN g % 11 = 0 THEN '' ELSE 'note ' || (g % 13) END "
                               "FROM generate_series(1, %1) g").arg(g_rows));
    // Settles the freshly inserted table, both visibility information and statistics, before any
    // timed read of it.
    db->Execute(QStringLiteral("VACUUM ANALYZE items"));
    db->Execute(QStringLiteral("CREATE DATABASE ") + TargetDatabase);
    // The temporary connection only creates the table and is destroyed at the end of this
    // statement.
    openTarget(QStringLiteral("BULKMAKE"))->Execute(QStringLiteral("CREATE TABLE items ") + QString::fromLatin1(ItemsColumns));
    g_sourceSum = checksum(*db, QStringLiteral("items"));

    // The text file, written by the server as CSV (";" between values).
    PGconn* conn = PQconnectdb(sourceInfo().constData());
    // In the server's CSV, a NULL is written as an empty unquoted value and an empty string as "",
    // so the file keeps the two apart.
    PGresult* r = PQexec(conn, "COPY items TO STDOUT WITH (FORMAT csv, DELIMITER ';')");
    const bool out = PQresultStatus(r) == PGRES_COPY_OUT;
    PQclear(r);
    g_textFile = g_dir.filePath(QStringLiteral("rows.txt"));
    QFile file(g_textFile);
    if (!out || !file.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("the text file could not be written"));
    char* line = nullptr;
    int n;
    // Each copy line is written raw. Any negative return ends the loop.
    while ((n = PQgetCopyData(conn, &line, 0)) > 0) {
        file.write(line, n);
        PQfreemem(line);
    }
    while (PGresult* res = PQgetResult(conn))
        PQclear(res);
    PQfinish(conn);

    // The rows a dataset holds.
    TQuery q;
    q.SetDatabaseName(db->DatabaseName());
    // ORDER BY id keeps the held rows in key order.
    q.SQL()->SetText(QStringLiteral("SELECT * FROM items ORDER BY id"));
    q.Open();
    g_held.reserve(size_t(g_rows));
    // A NULL note is kept as a null QString.
    for (; !q.Eof(); q.Next())
        g_held.push_back(HeldRow{q.Fields(0)->AsInteger(), q.Fields(1)->AsString(), q.Fields(2)->AsFloat(),
                                 q.Fields(3)->IsNull() ? QString() : q.Fields(3)->AsString()});
}

} // namespace

int main(int argc, char** argv)
{
    // Benchmark flags are consumed first, and any unknown argument ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_printSpans = std::getenv("QV_PGBULK_SPANS") != nullptr;
    if (const char* rows = std::getenv("QV_PGBULK_ROWS"))
        g_rows = std::max(1000LL, std::atoll(rows));
    fprintf(stderr, "starting PostgreSQL and loading %lld rows...\n", g_rows);
    // On any failure the run continues, so every case reports the failure as a skip.
    if (g_pg.start()) {
        try {
            loadRows();
        } catch (const Exception& e) {
            g_failure = e.message();
        }
    } else {
        g_failure = g_pg.failure();
    }
    Reporter reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(3));
    g_pg.stop();
    return 0;
}
