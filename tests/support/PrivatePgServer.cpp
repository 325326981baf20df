#include "PrivatePgServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString BinDir = QStringLiteral("/usr/lib/postgresql/15/bin");

struct Run {
    int code = -1;
    QString output;
};

Run run(const QString& runAs, const QString& program, const QStringList& args, int timeoutMs = 120000)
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

// A free port: bind to port 0 and take what the system gave; 0 if none.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}
} // namespace

PrivatePgServer::PrivatePgServer(Options options) : m_options(std::move(options)) {}

PrivatePgServer::~PrivatePgServer() { stop(); }

bool PrivatePgServer::fail(const QString& why)
{
    m_failure = why;
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
    m_dir.clear();
    return false;
}

bool PrivatePgServer::start()
{
    if (m_running)
        return true;
    if (!QFile::exists(BinDir + QStringLiteral("/initdb")))
        return fail(QStringLiteral("initdb not found in %1 (install the postgresql package)").arg(BinDir));
    if (geteuid() == 0)
        m_runAs = QStringLiteral("postgres");
    QTemporaryDir tmp(QDir::tempPath() + QLatin1Char('/') + m_options.folderPrefix + QStringLiteral("-XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.isValid())
        return fail(QStringLiteral("cannot make a temporary folder"));
    m_dir = tmp.path();
    const QString data = m_dir + QStringLiteral("/data");
    const QString pwfile = m_dir + QStringLiteral("/pw");
    {
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly) || f.write(m_options.password.toUtf8()) < 0)
            return fail(QStringLiteral("cannot write the password file"));
    }
    if (!m_runAs.isEmpty()) {
        const Run chown = run(QString(), QStringLiteral("/bin/chown"), {QStringLiteral("-R"), m_runAs, m_dir});
        if (chown.code != 0)
            return fail(QStringLiteral("cannot give the folder to %1: %2").arg(m_runAs, chown.output));
    }
    const Run init = run(m_runAs, BinDir + QStringLiteral("/initdb"),
                         {QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("--pwfile=") + pwfile,
                          QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"),
                          QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("-N")});
    if (init.code != 0)
        return fail(QStringLiteral("initdb failed: %1").arg(init.output));
    // Another test's server may take the port between our asking for a free
    // one and the server binding it: try again on another port.
    QString lastFailure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freeLoopbackPort();
        if (m_port == 0)
            return fail(QStringLiteral("no free port on 127.0.0.1"));
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off "
                                               "-c synchronous_commit=off %3")
                                    .arg(m_port)
                                    .arg(m_dir, m_options.settings);
        const Run ctl = run(m_runAs, BinDir + QStringLiteral("/pg_ctl"),
                            {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
                             m_dir + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                             QStringLiteral("start")});
        if (ctl.code == 0) {
            lastFailure.clear();
            break;
        }
        QFile log(m_dir + QStringLiteral("/log"));
        log.open(QIODevice::ReadOnly);
        lastFailure = QStringLiteral("the server did not start: %1 %2").arg(ctl.output, QString::fromLocal8Bit(log.readAll()));
    }
    if (!lastFailure.isEmpty())
        return fail(lastFailure);
    m_failure.clear();
    m_running = true;
    return true;
}

void PrivatePgServer::stop()
{
    if (m_running)
        run(m_runAs, BinDir + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("stop")});
    m_running = false;
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
    m_dir.clear();
}
