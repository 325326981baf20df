// The console's script path against the sqlite3 shell: a file of 100,000
// INSERT statements is read, split and run in one transaction by the
// console's splitter and executor, and fed to the shell inside one
// transaction (BEGIN; .read file; COMMIT), each time into a fresh copy of
// the same empty database. Both sides are whole processes, timed from start
// to exit: ours this program started again (it reads the file, splits it,
// opens the database, runs the statements and exits), the peer the shell.
//
// The empty database is made by our driver, so the shell finds it in the
// same WAL journal mode; both use the library's default synchronous
// setting. After every run the table filled is checked equal to the other
// side's. The sides run in 5 alternating pairs (QV_BENCH_PAIRS); the ratio
// is the median of the pairs' ratios.

#include "MedianRatios.h"
#include "SideResults.h"
#include "SqliteDigest.h"
#include "dbtools/SqlScript.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

namespace {

QString g_dir;
QString g_script;
QString g_empty; // an empty database with the table, copied before each run
constexpr int g_statements = 100000;
int g_run = 0;
benchratio::SideResults g_results;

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

// Our side as a whole process: the script file run into `path`.
int consoleScript(const QString& path)
{
    QFile f(g_script);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QStringList statements = SplitSqlScript(DecodeScriptFile(f.readAll()));
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("BENCH_CONSOLE"));
    db.SetDriverName(QStringLiteral("SQLITE"));
    db.Params()->Add(QStringLiteral("DATABASE NAME=") + path);
    db.Open();
    const TScriptRunResult r = RunSqlScript(db, statements);
    if (!r.ok || r.executed != g_statements) {
        fprintf(stderr, "%s\n", r.message.toUtf8().constData());
        return 1;
    }
    return 0;
}

// Wall time of a process from start to exit; -1 when it failed.
double processSeconds(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// A run of one side into a fresh copy of the empty database, whose rows
// are then checked against the other side's.
void scriptRuns(benchmark::State& state, const char* side, const std::function<double(const QString&)>& run)
{
    QString path;
    for (auto _ : state) {
        path = freshCopy();
        const double s = run(path);
        if (s < 0)
            return state.SkipWithError("the run failed");
        state.SetIterationTime(s);
    }
    const benchsqlite::Digest d = benchsqlite::FileQueryDigest(path, "SELECT * FROM items ORDER BY id");
    QFile::remove(path);
    if (d.rows != g_statements)
        return state.SkipWithError("the script did not leave every row");
    if (!g_results.agree("script", side, std::to_string(d.rows) + ":" + d.hash.toStdString()))
        return state.SkipWithError("the two sides left other rows");
}

void BM_Console_Script(benchmark::State& state)
{
    scriptRuns(state, "console", [](const QString& path) {
        return processSeconds(QStringLiteral("/proc/self/exe"),
                              {QStringLiteral("--console_script=") + path, QStringLiteral("--script=") + g_script}, {});
    });
}
BENCHMARK(BM_Console_Script)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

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
    scriptRuns(state, "shell", [](const QString& path) {
        return processSeconds(QStringLiteral("sqlite3"), {path},
                              QStringLiteral("BEGIN;\n.read '%1'\nCOMMIT;\n.quit\n").arg(g_script).toUtf8());
    });
}
BENCHMARK(BM_Sqlite3Shell_Script)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

class Reporter : public benchratio::MedianRatioReporter {
    void printRatios() override
    {
        printf("  fair peer: the sqlite3 shell, BEGIN; .read FILE; COMMIT on a copy of the same empty database (WAL,\n"
               "  the library's default synchronous setting); both sides whole processes timed from start to exit,\n"
               "  the rows each left checked equal after every run\n");
        ratio("100,000 INSERTs: console / sqlite3 shell", "BM_Console_Script", "BM_Sqlite3Shell_Script", 1.5);
        ratio("read and split alone, in this process / sqlite3 shell", "BM_Console_SplitOnly", "BM_Sqlite3Shell_Script", 0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strncmp(argv[1], "--console_script=", 17) == 0 && std::strncmp(argv[2], "--script=", 9) == 0) {
        g_script = QString::fromLocal8Bit(argv[2] + 9);
        return consoleScript(QString::fromLocal8Bit(argv[1] + 17));
    }
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quarvel-bench-XXXXXX"));
    g_dir = dir.path();
    makeFiles();
    Reporter reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(5));
    return 0;
}
