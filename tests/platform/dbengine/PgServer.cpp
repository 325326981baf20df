#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString BinDir = QStringLiteral("/usr/lib/postgresql/15/bin");

// Registered before main runs; gtest owns it.
PgServer* const g_server = [] {
    auto* s = new PgServer;
    ::testing::AddGlobalTestEnvironment(s);
    return s;
}();

bool pgTestsSelected()
{
    auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        if (!QString::fromLatin1(suite->name()).startsWith(QLatin1String("Pg")))
            continue;
        for (int j = 0; j < suite->total_test_count(); ++j)
            if (suite->GetTestInfo(j)->should_run())
                return true;
    }
    return false;
}

struct Run {
    int code = -1;
    QString output;
};

Run run(const QString& runAs, const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (runAs.isEmpty())
        p.start(program, args);
    else
        p.start(QStringLiteral("/usr/sbin/runuser"), QStringList{QStringLiteral("-u"), runAs, QStringLiteral("--"), program} + args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.output = QStringLiteral("cannot start %1: %2").arg(program, p.errorString());
        return r;
    }
    p.waitForFinished(timeoutMs);
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return r;
}
} // namespace

PgServer& PgServer::instance() { return *g_server; }

void PgServer::SetUp()
{
    if (!pgTestsSelected())
        return;
    if (!start() && !m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

bool PgServer::start()
{
    if (!QFile::exists(BinDir + QStringLiteral("/initdb"))) {
        m_failure = QStringLiteral("initdb not found in %1 (install the postgresql package)").arg(BinDir);
        return false;
    }
    // The server refuses to run as root: it runs as an unprivileged user.
    if (geteuid() == 0)
        m_runAs = QStringLiteral("postgres");
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/quarvel-pg-XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.isValid()) {
        m_failure = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    m_dir = tmp.path();
    const QString data = m_dir + QStringLiteral("/data");
    const QString pwfile = m_dir + QStringLiteral("/pw");
    {
        QFile f(pwfile);
        f.open(QIODevice::WriteOnly);
        f.write(password().toUtf8());
    }
    if (!m_runAs.isEmpty()) {
        Run chown = run(QString(), QStringLiteral("/bin/chown"), {QStringLiteral("-R"), m_runAs, m_dir});
        if (chown.code != 0) {
            m_failure = QStringLiteral("cannot give the folder to %1: %2").arg(m_runAs, chown.output);
            return false;
        }
    }
    Run init = run(m_runAs, BinDir + QStringLiteral("/initdb"),
                   {QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("--pwfile=") + pwfile,
                    QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                    QStringLiteral("--locale=C"), QStringLiteral("-N")});
    if (init.code != 0) {
        m_failure = QStringLiteral("initdb failed: %1").arg(init.output);
        return false;
    }
    {
        // A free port: bind to port 0 and take what the system gave.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            if (fd >= 0)
                ::close(fd);
            m_failure = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        m_port = ntohs(addr.sin_port);
        ::close(fd);
    }
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off "
                                           "-c synchronous_commit=off -c shared_buffers=16MB -c max_connections=20")
                                .arg(m_port)
                                .arg(m_dir);
    Run ctl = run(m_runAs, BinDir + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"), m_dir + QStringLiteral("/log"),
                   QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
    if (ctl.code != 0) {
        QFile log(m_dir + QStringLiteral("/log"));
        log.open(QIODevice::ReadOnly);
        m_failure = QStringLiteral("the server did not start: %1 %2").arg(ctl.output, QString::fromLocal8Bit(log.readAll()));
        return false;
    }
    m_running = true;
    return true;
}

void PgServer::TearDown()
{
    if (m_running)
        run(m_runAs, BinDir + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    m_running = false;
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}
