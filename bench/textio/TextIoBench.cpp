// The text tools against their peers, on a table of 1,000,000 rows with five
// text fields (SQLite):
// - search: three words in the five text fields (the only hit in the last
//   row), ignoring case by Unicode's rules, by the tool's searcher, beside
//   the same LIKE query run through the SQLite C API over a case-folding
//   function the benchmark registers itself (upper case, then case folding,
//   as the tool folds; ASCII lowered straight into memory handed to SQLite)
//   and stepped to its end;
// - import: 1,000,000 comma-separated lines into an empty table through
//   the tool's import (the select opened as the dialog opens it), beside
//   the sqlite3 shell's ".import --csv";
// - export: the whole table to a comma-separated file with a title line,
//   beside "sqlite3 -csv -header".
// Import and export are timed as whole processes on both sides, from start
// to exit as this program sees them: our side a fresh child process (this
// program, which opens the database, runs the tool and exits), the peer the
// sqlite3 shell. The search runs in a fresh child process on both sides and
// is timed inside it. Memory is our child's growth over a baseline taken
// just before the case, also at a tenth of the rows: flat means about the
// same. The two sides alternate, and the ratio is the median of the pairs'
// ratios (PairedRatios.h).
//
// Options: --full (1,000,000 rows; by default 100,000), --reps=N, --only=search|import|export. The tables are kept under
// /tmp/quarvel-bench-textio between runs.

#include "ChildRun.h"
#include "PairedRatios.h"
#include "DelimitedDigest.h"
#include "SqliteDigest.h"
#include "SqliteLikeDriver.h"
#include "SqliteScript.h"
#include "dbtools/textio/ImpExpQuery.h"
#include "dbtools/textio/TextExport.h"
#include "dbtools/textio/TextImport.h"
#include "dbtools/textio/TextSearch.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kDataDir = QStringLiteral("/tmp/quarvel-bench-textio");
const char* kWords[] = {"KESTREL", "MARZIPAN", "OBSIDIAN"};
const char* kTableDdl = "CREATE TABLE items (id INTEGER PRIMARY KEY, c1 VARCHAR(40), c2 VARCHAR(40), c3 VARCHAR(40), "
                        "c4 VARCHAR(40), c5 VARCHAR(40), qty INTEGER);";

[[noreturn]] void die(const QString& why)
{
    fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    std::exit(1);
}

QString tablePath(int rows)
{
    return kDataDir + QStringLiteral("/items-%1.sqlite").arg(rows);
}
QString linesPath(int rows)
{
    return kDataDir + QStringLiteral("/lines-%1.csv").arg(rows);
}
QString emptyPath()
{
    return kDataDir + QStringLiteral("/empty.sqlite");
}

// Text made of syllables, so that LIKE has real text to look through.
void makeData(int rows)
{
    QDir().mkpath(kDataDir);
    if (!QFile::exists(emptyPath()) && !RunSqliteScript(emptyPath(), QString::fromLatin1(kTableDdl)))
        die(QStringLiteral("cannot make the empty table"));
    if (QFile::exists(tablePath(rows)) && QFile::exists(linesPath(rows)))
        return;
    QFile::remove(tablePath(rows));
    const QString cte = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(rows);
    const QString word = QStringLiteral("printf('%s%s%s row %d', substr('kalumenotiravesu', 1 + (i * %1) % 13, 3), "
                                        "substr('dorapelinuxamo', 1 + (i * %2) % 11, 4), "
                                        "substr('velgrasimotupern', 1 + (i * %3) % 12, 5), i)");
    const QString sql = QString::fromLatin1(kTableDdl) + QStringLiteral("INSERT INTO items ") + cte
                        + QStringLiteral("SELECT i, %1, %2, %3, %4, %5, i % 100 FROM n;")
                              .arg(word.arg(7).arg(3).arg(5), word.arg(11).arg(5).arg(7), word.arg(13).arg(7).arg(3),
                                   word.arg(17).arg(2).arg(9), word.arg(19).arg(9).arg(2))
                        + QStringLiteral("UPDATE items SET c5 = c5 || ' obsidian' WHERE id = %1;").arg(rows);
    if (!RunSqliteScript(tablePath(rows), sql))
        die(QStringLiteral("cannot make the table"));
    // The lines to import: the table as the shell writes CSV.
    QProcess shell;
    shell.setStandardOutputFile(linesPath(rows));
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), tablePath(rows), QStringLiteral("SELECT * FROM items")});
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
        die(QStringLiteral("cannot write the lines file"));
}

QString freshTarget(const QString& dir)
{
    const QString path = dir + QStringLiteral("/target.sqlite");
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (!QFile::copy(emptyPath(), path))
        die(QStringLiteral("cannot copy the empty table"));
    return path;
}

std::unique_ptr<TDatabase> openSqlite(const QString& file)
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(QStringLiteral("KQ_QVB10_BenchText"));
    db->SetDriverName(QStringLiteral("SQLITE"));
    db->Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    db->SetLoginPrompt(false);
    db->Open();
    return db;
}

bool runShell(const QStringList& args, const QString& input, const QString& outputFile = QString())
{
    QProcess shell;
    if (!outputFile.isEmpty())
        shell.setStandardOutputFile(outputFile);
    shell.start(QStringLiteral("sqlite3"), args);
    if (!input.isEmpty())
        shell.write(input.toUtf8());
    shell.closeWriteChannel();
    return shell.waitForFinished(600000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// --- One side of one case, in a child process -------------------------------

struct ChildArgs {
    QString kind;
    QString dir;
    int rows = 0;
};

std::unique_ptr<TImpExpQuery> openItems()
{
    auto q = std::make_unique<TImpExpQuery>();
    q->SetDatabaseName(QStringLiteral("KQ_QVB10_BenchText"));
    q->SQL()->SetText(QStringLiteral("SELECT * FROM items"));
    q->Open();
    return q;
}

void searchOurs(int rows)
{
    auto db = openSqlite(tablePath(rows));
    TTextSearcher searcher(db->connection());
    const QString text = QStringLiteral("%1 %2 %3").arg(QLatin1String(kWords[0]), QLatin1String(kWords[1]), QLatin1String(kWords[2]));
    if (!searcher.Begin(QStringLiteral("items"), ParseSearchWords(text, false), false))
        die(QStringLiteral("no text fields"));
    auto hit = searcher.Next();
    if (!hit || hit->values[0].toInt() != rows || searcher.Next())
        die(QStringLiteral("the search did not find the one hit"));
}

// The peer's fold: upper case, then case folding (Qt's tables, as the
// tool's); an ASCII text lowered into a buffer kept from call to call,
// which SQLite copies into the result's own memory (reused row after row).
void peerFold(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* text = sqlite3_value_text(arguments[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const int size = sqlite3_value_bytes(arguments[0]);
    if (std::any_of(text, text + size, [](unsigned char c) { return c >= 0x80; })) {
        const QByteArray folded =
            QString::fromUtf8(reinterpret_cast<const char*>(text), size).toUpper().toCaseFolded().toUtf8();
        sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
        return;
    }
    static std::string lowered;
    lowered.resize(size_t(size));
    for (int i = 0; i < size; ++i)
        lowered[size_t(i)] = char(text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i]);
    sqlite3_result_text(context, lowered.data(), size, SQLITE_TRANSIENT);
}

void searchRaw(int rows)
{
    sqlite3* db = benchsqlite::OpenLikeOurDriver(tablePath(rows));
    sqlite3_create_function_v2(db, "peer_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, peerFold, nullptr,
                               nullptr, nullptr);
    QStringList tests;
    for (int c = 1; c <= 5; ++c)
        for (int w = 0; w < 3; ++w)
            tests.append(QStringLiteral("peer_fold(c%1) LIKE ? ESCAPE '\\'").arg(c));
    const QByteArray sql = (QStringLiteral("SELECT * FROM items WHERE ") + tests.join(QStringLiteral(" OR "))).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        die(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 0; i < 15; ++i) {
        // The pattern folded once, here.
        const QByteArray pattern = "%" + QString::fromLatin1(kWords[i % 3]).toUpper().toCaseFolded().toUtf8() + "%";
        sqlite3_bind_text(stmt, i + 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    }
    int found = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        if (sqlite3_column_int(stmt, 0) == rows)
            ++found;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (found != 1)
        die(QStringLiteral("the raw search did not find the one hit"));
}

void importOurs(const QString& target, int rows)
{
    auto db = openSqlite(target);
    auto q = openItems();
    TImportOptions options;
    options.separator = QStringLiteral(",");
    options.fields = {0, 1, 2, 3, 4, 5, 6};
    options.columns = std::vector<bool>(7, true);
    const TImportResult r = ImportDelimitedFile(*q, linesPath(rows), options);
    if (!r.ok || r.imported != rows)
        die(QStringLiteral("the import failed: %1 (%2 rows)").arg(r.error).arg(r.imported));
}

void exportOurs(const QString& out, int rows)
{
    auto db = openSqlite(tablePath(rows));
    auto q = openItems();
    TExportOptions options;
    options.separator = QStringLiteral(",");
    options.fields = {0, 1, 2, 3, 4, 5, 6};
    const TTextExportResult r = ExportDelimitedFile(*q, out, options);
    if (!r.ok || r.rows != rows)
        die(QStringLiteral("the export failed: %1").arg(r.error));
}

// The target of an import (made fresh by the parent before each run).
QString targetPath(const QString& dir)
{
    return dir + QStringLiteral("/target.sqlite");
}

int runChild(const ChildArgs& a)
{
    const QString target = targetPath(a.dir);
    const QString out = a.dir + QStringLiteral("/out.csv");
    benchmem::PeakGrowth memory;
    QElapsedTimer clock;
    clock.start();
    try {
        if (a.kind == QStringLiteral("search-ours"))
            searchOurs(a.rows);
        else if (a.kind == QStringLiteral("search-peer"))
            searchRaw(a.rows);
        else if (a.kind == QStringLiteral("import-ours"))
            importOurs(target, a.rows);
        else if (a.kind == QStringLiteral("export-ours"))
            exportOurs(out, a.rows);
        else
            return 2;
    } catch (const Exception& e) {
        die(e.message());
    }
    benchmem::PrintFigure("seconds", clock.nsecsElapsed() / 1e9);
    benchmem::PrintFigure("growthKiB", double(memory.growthKiB()));
    return 0;
}

// --- The parent --------------------------------------------------------------

// What a side left behind, for the two sides to be checked equal: the
// imported table, or the values of the exported file (ours quotes with a
// single quote and ends its lines with CR LF, the shell's CSV quotes with a
// double quote and ends them with LF).
benchsqlite::Digest sideResult(const QString& kind, const QString& dir, const QString& side)
{
    if (kind == QStringLiteral("import"))
        return benchsqlite::FileQueryDigest(targetPath(dir), "SELECT * FROM items ORDER BY id");
    if (kind != QStringLiteral("export"))
        return {}; // each search side checks its one hit itself
    const QChar quote = side == QStringLiteral("ours") ? QLatin1Char('\'') : QLatin1Char('"');
    const benchtext::TextDigest d = benchtext::DelimitedDigest(dir + QStringLiteral("/out.csv"), QLatin1Char(','), quote);
    if (d.hash.isEmpty())
        die(QStringLiteral("no exported file"));
    return {d.lines, d.hash};
}

// Wall time of `run`, a whole process started and waited for.
double processSeconds(const std::function<bool()>& run, const QString& what)
{
    QElapsedTimer clock;
    clock.start();
    if (!run())
        die(what + QStringLiteral(" failed"));
    return double(clock.nsecsElapsed()) / 1e9;
}

benchratio::PairsWithMemory runCase(const QString& kind, const QString& dir, int rows, int reps)
{
    // Import and export: both sides whole processes, timed here.
    const bool wholeProcesses = kind != QStringLiteral("search");
    std::vector<double> oursKiB;
    benchsqlite::Digest ourResult, peerResult;
    auto prepare = [&] {
        QFile::remove(dir + QStringLiteral("/out.csv"));
        if (kind == QStringLiteral("import"))
            freshTarget(dir);
    };
    auto runOurs = [&] {
        prepare();
        const QStringList args{QStringLiteral("--child=%1-ours").arg(kind), QStringLiteral("--dir=") + dir,
                               QStringLiteral("--rows=%1").arg(rows)};
        QMap<QString, double> f;
        const double whole = processSeconds([&] { return !(f = benchmem::ChildFigures(args)).isEmpty(); },
                                            QStringLiteral("our %1 run").arg(kind));
        oursKiB.push_back(f.value(QStringLiteral("growthKiB")));
        ourResult = sideResult(kind, dir, QStringLiteral("ours"));
        return wholeProcesses ? whole : f.value(QStringLiteral("seconds"));
    };
    auto runPeer = [&] {
        prepare();
        double s = 0;
        if (wholeProcesses) {
            const QString out = dir + QStringLiteral("/out.csv");
            s = processSeconds(
                [&] {
                    return kind == QStringLiteral("import")
                               // The journal our driver switches a file to.
                               ? runShell({targetPath(dir)},
                                          QStringLiteral("PRAGMA journal_mode = WAL;\n.import --csv '%1' items\n").arg(linesPath(rows)))
                               : runShell({QStringLiteral("-csv"), QStringLiteral("-header"), tablePath(rows),
                                           QStringLiteral("SELECT * FROM items")},
                                          QString(), out);
                },
                QStringLiteral("the shell's %1").arg(kind));
        } else {
            const QMap<QString, double> f = benchmem::ChildFigures(
                {QStringLiteral("--child=%1-peer").arg(kind), QStringLiteral("--dir=") + dir, QStringLiteral("--rows=%1").arg(rows)});
            if (!f.contains(QStringLiteral("seconds")))
                die(QStringLiteral("the %1 peer run failed").arg(kind));
            s = f.value(QStringLiteral("seconds"));
        }
        peerResult = sideResult(kind, dir, QStringLiteral("peer"));
        return s;
    };
    benchratio::PairsWithMemory result;
    result.times = benchratio::RunPairs(reps, runOurs, runPeer, [&](int) {
        benchsqlite::RequireSameResult(qPrintable(kind), ourResult, peerResult);
        if (kind != QStringLiteral("search") && peerResult.rows < rows)
            die(QStringLiteral("the %1 left %2 rows, not %3").arg(kind).arg(peerResult.rows).arg(rows));
    });
    result.oursKiB = benchratio::MedianOf(oursKiB);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ChildArgs child;
    bool full = false;
    int reps = benchratio::PairCount(5);
    QString only;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--child=")))
            child.kind = arg.mid(8);
        else if (arg.startsWith(QStringLiteral("--dir=")))
            child.dir = arg.mid(6);
        else if (arg.startsWith(QStringLiteral("--rows=")))
            child.rows = arg.mid(7).toInt();
        else if (arg.startsWith(QStringLiteral("--reps=")))
            reps = std::max(1, arg.mid(7).toInt());
        else if (arg == QStringLiteral("--full"))
            full = true;
        else if (arg.startsWith(QStringLiteral("--only=")))
            only = arg.mid(7);
    }
    if (!child.kind.isEmpty())
        return runChild(child);

    const int rows = full ? 1000000 : 100000;
    makeData(rows);
    makeData(rows / 10);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quarvel-bench-textio-XXXXXX"));
    printf("Text tools, %d rows, median of %d paired ratios each (the sides alternating):\n", rows, reps);
    printf("  fair peer: search beside a LIKE query through the SQLite C API (%s) over a fold function the\n"
           "  benchmark registers (upper case, then case folding, as ours folds); import and export beside the\n"
           "  sqlite3 shell (its own library defaults, serialized; the import switched to WAL as our driver does),\n"
           "  both sides timed as whole processes from start to exit. The imported tables and the exported files\n"
           "  of both sides are checked equal\n",
           benchsqlite::SqliteOpenFlagsText());
    struct Case {
        const char* kind;
        const char* what;
        double target;
    } cases[] = {
        {"search", "search 3 words in 5 fields / LIKE over a fold", 1.5},
        {"import", "import / sqlite3 .import", 2.0},
        {"export", "export / sqlite3 -csv", 1.5},
    };
    for (const Case& c : cases) {
        if (!only.isEmpty() && only != QLatin1String(c.kind))
            continue;
        const benchratio::PairsWithMemory big = runCase(QString::fromLatin1(c.kind), work.path(), rows, reps);
        const benchratio::PairsWithMemory small = runCase(QString::fromLatin1(c.kind), work.path(), rows / 10, 1);
        benchratio::PrintPairsWithMemory(c.what, big, small, c.target);
    }
    return 0;
}
