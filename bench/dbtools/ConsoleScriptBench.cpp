// The console's script path against the sqlite3 shell: a file of 100,000
// INSERT statements is read, split and run in one transaction by the
// console's splitter and executor, and fed to the shell inside one
// transaction (BEGIN; .read file; COMMIT), each time into a fresh copy of
// the same empty database. Both sides start from the file on disk and end
// with the rows committed; the shell's process start is part of its time
// as opening the database is part of ours.
//
// The empty database is made by our driver, so the shell finds it in the
// same WAL journal mode; both use the library's default synchronous
// setting. At the end the tables the two sides filled are checked equal.
// The cases run 5 times in random interleaving; the ratios are of medians.

#include "InterleavedArgs.h"
#include "MedianRatios.h"
#include "SqliteDigest.h"
#include "dbtools/SqlScript.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString g_dir;
QString g_script;
QString g_empty; // an empty database with the table, copied before each run
constexpr int g_statements = 100000;
int g_run = 0;
QString g_lastOurs, g_lastShell; // the databases the last runs filled

QString freshCopy()
{
    const QString path = QDir(g_dir).filePath(QStringLiteral("run%1.sqlite").arg(++g_run));
    QFile::remove(path);
    QFile::copy(g_empty, path);
    return path;
}

void makeFiles()
{
    g_script = QDir(g_dir).filePath(QStringLiteral("inserts.sql"));
    QFile f(g_script);
    f.open(QIODevice::WriteOnly);
    QByteArray text;
    for (int i = 1; i <= g_statements; ++i)
        text += QByteArray("INSERT INTO items VALUES (") + QByteArray::number(i) + ", 'Item " + QByteArray::number(i)
                + "; with a semicolon', " + QByteArray::number(i * 0.25) + ");\n";
    f.write(text);
    f.close();
    g_empty = QDir(g_dir).filePath(QStringLiteral("empty.sqlite"));
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("BENCH_EMPTY"));
    db.SetDriverName(QStringLiteral("SQLITE"));
    db.SetCreateIfMissing(true);
    db.Params()->Add(QStringLiteral("DATABASE NAME=") + g_empty);
    db.Open();
    db.Execute(QStringLiteral("CREATE TABLE items (id INTEGER, name VARCHAR(40), price FLOAT)"));
}

void BM_Console_Script(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy();
        g_lastOurs = path;
        state.ResumeTiming();
        QFile f(g_script);
        f.open(QIODevice::ReadOnly);
        const QStringList statements = SplitSqlScript(DecodeScriptFile(f.readAll()));
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("BENCH_CONSOLE"));
        db.SetDriverName(QStringLiteral("SQLITE"));
        db.Params()->Add(QStringLiteral("DATABASE NAME=") + path);
        db.Open();
        const TScriptRunResult r = RunSqlScript(db, statements);
        if (!r.ok || r.executed != g_statements)
            state.SkipWithError(r.message.toUtf8().constData());
    }
}
BENCHMARK(BM_Console_Script)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reading and splitting part alone, for reference.
void BM_Console_SplitOnly(benchmark::State& state)
{
    for (auto _ : state) {
        QFile f(g_script);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(SplitSqlScript(DecodeScriptFile(f.readAll())));
    }
}
BENCHMARK(BM_Console_SplitOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Sqlite3Shell_Script(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy();
        g_lastShell = path;
        state.ResumeTiming();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {path});
        shell.write(QStringLiteral("BEGIN;\n.read '%1'\nCOMMIT;\n.quit\n").arg(g_script).toUtf8());
        shell.closeWriteChannel();
        if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
            state.SkipWithError("the sqlite3 shell failed");
    }
}
BENCHMARK(BM_Sqlite3Shell_Script)->Unit(benchmark::kMillisecond)->Iterations(1);

class Reporter : public benchratio::MedianRatioReporter {
    void printRatios() override
    {
        printf("  fair peer: the sqlite3 shell as a whole process, BEGIN; .read FILE; COMMIT on a copy of the same\n"
               "  empty database (WAL, the library's default synchronous setting)\n");
        ratio("100,000 INSERTs: console / sqlite3 shell", "BM_Console_Script", "BM_Sqlite3Shell_Script", 1.5);
        ratio("read and split alone / sqlite3 shell", "BM_Console_SplitOnly", "BM_Sqlite3Shell_Script", 0);
    }
};

// The last runs of both sides left the same rows.
bool sameTables()
{
    if (g_lastOurs.isEmpty() || g_lastShell.isEmpty())
        return true;
    const char* sql = "SELECT * FROM items ORDER BY id";
    const benchsqlite::Digest ours = benchsqlite::FileQueryDigest(g_lastOurs, sql);
    const benchsqlite::Digest shell = benchsqlite::FileQueryDigest(g_lastShell, sql);
    benchsqlite::RequireSameResult("script run", ours, shell);
    if (ours.rows != g_statements) {
        fprintf(stderr, "script run: %lld rows, not %d\n", ours.rows, g_statements);
        return false;
    }
    printf("  both sides left the same %lld rows\n", ours.rows);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchratio::InterleavedArgs interleaved(argc, argv, benchratio::benchRepetitions(5));
    benchmark::Initialize(&interleaved.argc(), interleaved.argv());
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quarvel-bench-XXXXXX"));
    g_dir = dir.path();
    makeFiles();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return sameTables() ? 0 : 1;
}
