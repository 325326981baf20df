/*
 * Starts and stops a throwaway PostgreSQL cluster for tests. start() makes a temporary folder and
 * writes the password file. Under root it hands that folder to the postgres account. It then
 * copies a shared template cluster, or runs initdb when that fails, and starts pg_ctl on a
 * loopback port, trying up to three ports. A cluster copied from the template gets its role's
 * password changed through psql. Each failure goes through fail(), which records the reason and
 * deletes the folder; stop() halts the server at once and deletes the folder, and the destructor
 * calls it.
 */
#include "PrivatePgServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <pwd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString BinDir = QStringLiteral("/usr/lib/postgresql/15/bin");

// Result of one child process: its exit code, or -1 when it could not start or did not exit
// normally, with stdout and stderr merged into one text.
struct Run {
    int code = -1;
    QString output;
};

// Runs program and waits up to timeoutMs. With a non-empty runAs it goes through runuser -u runAs
// -- program args, so a root process can launch the postgres tools as another user. env lets a
// caller add variables such as PGPASSWORD.
Run run(const QString& runAs, const QString& program, const QStringList& args, int timeoutMs = 120000,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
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
    // A crash becomes -1, so every caller comparing the code with 0 treats it as failure.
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
    // getsockname reports the port the kernel chose for port 0. The socket is closed before
    // returning, so the port is free only until someone else binds it; start() copes with that by
    // trying again.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}
const QString TemplatePassword = QStringLiteral("quarvel-template");

// initdb options: the superuser is named by PrivatePgServer::user(), its password is read from
// pwfile, scram-sha-256 is the auth method, encoding is UTF8 with the C locale, and -N skips
// syncing to disk.
QStringList initdbArgs(const QString& data, const QString& pwfile)
{
    return {QStringLiteral("-D"), data, QStringLiteral("-U"), PrivatePgServer::user(), QStringLiteral("--pwfile=") + pwfile,
            QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
            QStringLiteral("--locale=C"), QStringLiteral("-N")};
}

// Uid that must own the template: the effective uid, or runAs's uid from the password database.
// When that user is unknown it is uint(-1), which no file owner matches, so no template is ever
// usable then.
uint ownerUid(const QString& runAs)
{
    if (runAs.isEmpty())
        return geteuid();
    const passwd* pw = ::getpwnam(runAs.toLocal8Bit().constData());
    return pw ? pw->pw_uid : uint(-1);
}

// initdb costs about two seconds of CPU a server, most of a short test's
// time; a cluster made once per machine and user and copied for each server
// costs a tenth of that. The template is made under a lock in a folder of its
// own and renamed into place whole, so a reader sees it complete or not at
// all; one owned by anybody else is not used. Empty when there is none.
QString templateCluster(const QString& runAs)
{
    // One template path per effective uid of the test process, so root and an ordinary user never
    // share one, even though root's copy is owned by runAs.
    const QString base = QDir::tempPath() + QStringLiteral("/quarvel-pg-template-15-%1").arg(geteuid());
    // Usable only when PG_VERSION exists and both the folder and that file belong to the uid the
    // server will run as.
    const auto usable = [&] {
        const QFileInfo info(base + QStringLiteral("/data/PG_VERSION"));
        return info.exists() && QFileInfo(base).ownerId() == ownerUid(runAs) && info.ownerId() == ownerUid(runAs);
    };
    if (usable())
        return base + QStringLiteral("/data");
    QLockFile lock(base + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // Waits up to three minutes for another process that may be building the template; giving up
    // means no template, not failure.
    if (!lock.tryLock(180000))
        return QString();
    // Checked again under the lock, because another process may have finished the template while
    // this one waited.
    if (usable())
        return base + QStringLiteral("/data");
    // A base folder that exists but is not usable, through a wrong owner or no PG_VERSION, gives
    // no template; start() then runs initdb itself.
    if (QFileInfo::exists(base))
        return QString(); // somebody else's, or a broken one: leave it alone
    // Built in a sibling of base in the same parent folder, so the rename below puts the whole
    // cluster in place in one step.
    QTemporaryDir tmp(base + QStringLiteral("-make-XXXXXX"));
    if (!tmp.isValid())
        return QString();
    const QString pwfile = tmp.path() + QStringLiteral("/pw");
    QFile f(pwfile);
    if (!f.open(QIODevice::WriteOnly) || f.write(TemplatePassword.toUtf8()) < 0)
        return QString();
    f.close();
    // As root the folder goes to runAs first, because initdb run as that user must write into it.
    if (!runAs.isEmpty() && run(QString(), QStringLiteral("/bin/chown"), {QStringLiteral("-R"), runAs, tmp.path()}).code != 0)
        return QString();
    if (run(runAs, BinDir + QStringLiteral("/initdb"), initdbArgs(tmp.path() + QStringLiteral("/data"), pwfile)).code != 0)
        return QString();
    // The password file is deleted before the rename so it never becomes part of the template.
    QFile::remove(pwfile);
    if (!QDir().rename(tmp.path(), base))
        return QString();
    // Turned off once the rename succeeded, so destroying tmp leaves the moved folder alone.
    tmp.setAutoRemove(false);
    // The final check runs with the lock still held; the lock is released when the function
    // returns.
    return usable() ? base + QStringLiteral("/data") : QString();
}
} // namespace

PrivatePgServer::PrivatePgServer(Options options) : m_options(std::move(options)) {}

PrivatePgServer::~PrivatePgServer() { stop(); }

// Records why and deletes whatever folder was made so far. It always returns false so callers can
// write return fail(...).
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
    // A second start() on a running server does nothing and reports success.
    if (m_running)
        return true;
    if (!QFile::exists(BinDir + QStringLiteral("/initdb")))
        return fail(QStringLiteral("initdb not found in %1 (install the postgresql package)").arg(BinDir));
    // Under effective uid 0 every postgres tool runs as postgres; m_runAs keeps that for stop() as
    // well.
    if (geteuid() == 0)
        m_runAs = QStringLiteral("postgres");
    QTemporaryDir tmp(QDir::tempPath() + QLatin1Char('/') + m_options.folderPrefix + QStringLiteral("-XXXXXX"));
    // The folder must outlive this local object; fail() and stop() remove it through m_dir
    // instead.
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
    // A copy of the template keeps the template's password until the server
    // runs; it is then changed to the one asked for.
    const QString templateData = m_options.password.isEmpty() ? QString() : templateCluster(m_runAs);
    // cp -a keeps owners and modes, so a copy made as root stays owned by runAs. If the copy
    // fails, fromTemplate is false and initdb runs.
    const bool fromTemplate = !templateData.isEmpty()
                              && run(QString(), QStringLiteral("/bin/cp"), {QStringLiteral("-a"), templateData, data}).code == 0;
    if (!fromTemplate) {
        // Clears any partial copy left by a failed cp, since initdb will not write into a
        // non-empty data folder.
        QDir(data).removeRecursively();
        const Run init = run(m_runAs, BinDir + QStringLiteral("/initdb"), initdbArgs(data, pwfile));
        if (init.code != 0)
            return fail(QStringLiteral("initdb failed: %1").arg(init.output));
    }
    // Another test's server may take the port between our asking for a free
    // one and the server binding it: try again on another port.
    QString lastFailure;
    // Three tries; an empty lastFailure after the loop means one of them started the server.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freeLoopbackPort();
        if (m_port == 0)
            return fail(QStringLiteral("no free port on 127.0.0.1"));
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off "
                                               "-c synchronous_commit=off %3")
                                    .arg(m_port)
                                    .arg(m_dir, m_options.settings);
        // -w with -t 60 waits up to 60 s for the server to accept connections, so exit code 0
        // means it is ready. On failure the log file is read into the reason.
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
    // Set before the password change, so the stop() on failure below really shuts the server down.
    m_running = true;
    if (fromTemplate) {
        // Single quotes are doubled for the SQL literal: a password a'b is sent as 'a''b'.
        QString quoted = m_options.password;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // psql logs in with the template's password, which the copied role still has at this
        // point.
        env.insert(QStringLiteral("PGPASSWORD"), TemplatePassword);
        // -X skips any psqlrc; ON_ERROR_STOP=1 turns an SQL error into a nonzero exit code.
        const Run alter = run(QString(), BinDir + QStringLiteral("/psql"),
                              {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                               QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                               QStringLiteral("-U"), user(), QStringLiteral("-d"), database(), QStringLiteral("-c"),
                               QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(user(), quoted)},
                              60000, env);
        if (alter.code != 0) {
            // stop() removes the folder and clears m_dir, so the fail() after it only records the
            // reason.
            stop();
            return fail(QStringLiteral("cannot set the password: %1").arg(alter.output));
        }
    }
    // A successful start clears any reason left by an earlier failed one.
    m_failure.clear();
    return true;
}

void PrivatePgServer::stop()
{
    // Immediate mode stops without waiting for clients. The folder is deleted right after, so
    // nothing in the cluster survives stop().
    if (m_running)
        run(m_runAs, BinDir + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("stop")});
    m_running = false;
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
    m_dir.clear();
}
