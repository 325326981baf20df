// How long a Cancel takes to give control back: a statement that would run
// for minutes is started in a window under TStatementRun, Esc is pressed
// (a key event posted from another thread, as the window system delivers
// it) once the Cancel panel shows, and the time from the Cancel to the
// statement's call returning with its error is taken. SQLite (a recursive
// count) and PostgreSQL (the private server sleeping) alike.
//
// Absolute figures, no peer: the goal is a latency, under 100 ms. Each case
// runs several times; the median and the worst are printed with the goal.

#include "BenchDatabases.h"
#include "SameCpu.h"

#include "datasets/StatementRun.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Query.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString SlowSqlite = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000000000) SELECT count(*) FROM c");
const QString SlowPg = QStringLiteral("SELECT 1 AS one FROM pg_sleep(600)");
constexpr int Runs = 15;

// Milliseconds from Cancel to control back, one run; negative when the
// statement was not cancelled.
double cancelOnce(const QString& database, const QString& sql, TDatabase& db)
{
    QWidget window;
    window.resize(640, 400);
    window.show();
    TQuery query;
    query.SetDatabaseName(database);
    query.SQL()->SetText(sql);
    Clock::time_point cancelledAt{};
    TStatementRun run(db, &window);
    run.onCancel = [&] { cancelledAt = Clock::now(); };
    std::thread presser([&window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(TStatementRun::PanelDelayMs + 200));
        // The key is made and sent on the GUI thread, as the window system's
        // events are; the call that delivers it is queued from here.
        QMetaObject::invokeMethod(
            qApp,
            [&window] {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&window, &esc);
            },
            Qt::QueuedConnection);
    });
    bool failed = false;
    try {
        query.Open();
    } catch (const Exception&) {
        failed = true;
    }
    const Clock::time_point back = Clock::now();
    presser.join();
    if (!failed || !run.cancelled())
        return -1;
    return std::chrono::duration<double, std::milli>(back - cancelledAt).count();
}

void report(const char* what, std::vector<double> ms)
{
    if (ms.empty() || *std::min_element(ms.begin(), ms.end()) < 0) {
        std::printf("  %-34s not measured: the statement was not cancelled\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double worst = ms.back();
    std::printf("  %-34s median %6.1f ms, worst %6.1f ms (%zu runs); goal under 100 ms: %s\n", what, median, worst,
                ms.size(), worst < 100 ? "met" : median < 100 ? "met by the median only" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quarvel-bench-XXXXXX"));
    auto sqlite = OpenSqliteDatabase(QStringLiteral("CANCELLITE"), dir.filePath(QStringLiteral("cancel.sqlite")));
    PrivatePgServer pg{{QStringLiteral("b3nch-Pa55"), QStringLiteral("quarvel-pgcancel"), QString()}};
    std::unique_ptr<TDatabase> server;
    if (pg.start()) {
        try {
            server = OpenPgDatabase(QStringLiteral("CANCELPG"), pg.port(), QStringLiteral("b3nch-Pa55"));
        } catch (const Exception& e) {
            std::fprintf(stderr, "PostgreSQL: %s\n", e.message().toUtf8().constData());
        }
    } else {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", pg.failure().toUtf8().constData());
    }
    benchcpu::PinToCurrentCpu();
    std::vector<double> lite, post;
    // The sides alternate run by run.
    for (int i = 0; i < Runs; ++i) {
        lite.push_back(cancelOnce(QStringLiteral("CANCELLITE"), SlowSqlite, *sqlite));
        if (server)
            post.push_back(cancelOnce(QStringLiteral("CANCELPG"), SlowPg, *server));
    }
    std::printf("\nCancel to control back (Esc in the window's Cancel panel; no peer: an absolute goal):\n");
    report("SQLite, recursive count", lite);
    if (server)
        report("PostgreSQL, server sleeping", post);
    else
        std::printf("  %-34s not measured: the server did not start\n", "PostgreSQL");
    server.reset();
    pg.stop();
    return 0;
}
