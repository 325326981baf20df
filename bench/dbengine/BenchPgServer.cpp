/*
 * Starts a throwaway PostgreSQL server and tears it down. start makes a temporary folder, writes
 * the password file, runs initdb with password login, picks a free loopback port and starts the
 * server through pg_ctl; on failure it returns false with the tool's output in failure. stop shuts
 * the server down at once when running and deletes the folder. When the program runs as root,
 * every server command runs as the postgres account and the folder is handed to it first.
 */
#include "BenchPgServer.h"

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

// Runs the program directly or through runuser -u; returns its exit code, or -1 if it did not
// start within 10 s or did not exit normally. Output and errors are merged so a failure message
// holds both.
int runAsUser(const QString& runAs, const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (runAs.isEmpty())
        p.start(program, args);
    else
        p.start(QStringLiteral("/usr/sbin/runuser"), QStringList{QStringLiteral("-u"), runAs, QStringLiteral("--"), program} + args);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

bool BenchPgServer::start()
{
    // initdb and the server refuse to run as root, hence the switch of account.
    if (geteuid() == 0)
        runAs = QStringLiteral("postgres");
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/quarvel-pgbench-XXXXXX"));
    // The folder must outlive this object; stop deletes it.
    tmp.setAutoRemove(false);
    dir = tmp.path();
    {
        QFile f(dir + QStringLiteral("/pw"));
        f.open(QIODevice::WriteOnly);
        f.write(password().toUtf8());
    }
    if (!runAs.isEmpty())
        runAsUser(QString(), QStringLiteral("/bin/chown"), {QStringLiteral("-R"), runAs, dir});
    QString out;
    if (runAsUser(runAs, BinDir + QStringLiteral("/initdb"),
                  {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-U"), user(),
                   QStringLiteral("--pwfile=") + dir + QStringLiteral("/pw"), QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                   QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("-N")},
                  &out)
        != 0) {
        failure = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    // Binding port 0 makes the kernel pick a free port, read back by getsockname; the socket is
    // closed so the server can bind it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    ::close(fd);
    // -k puts the Unix socket in the folder; fsync and the commit settings are off because the
    // data need not survive a crash.
    QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off "
                                     "-c synchronous_commit=off -c shared_buffers=128MB")
                          .arg(port)
                          .arg(dir);
    // -w makes pg_ctl wait until the server accepts connections, so callers can connect once start
    // returns.
    if (runAsUser(runAs, BinDir + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-o"), options, QStringLiteral("-l"),
                   dir + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("start")},
                  &out)
        != 0) {
        failure = QStringLiteral("the server did not start: ") + out;
        return false;
    }
    running = true;
    return true;
}

void BenchPgServer::stop()
{
    if (running)
        runAsUser(runAs, BinDir + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    running = false;
    // The folder is removed even when start failed after making it.
    if (!dir.isEmpty())
        QDir(dir).removeRecursively();
}
