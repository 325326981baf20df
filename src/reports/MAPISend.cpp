/*
 * Hands a message to the desktop mail client by running a program with an argument list built from
 * the sender's subject, notes and attachment. Send asks ProcessRunner() for the runner in use and
 * counts only an exit code of 0 as success. The runner in use is the one installed through
 * setProcessRunner, or else a function-local TQtProcessRunner. That runner waits in a local event
 * loop until the process ends, fails to start or runs out of time.
 */
#include "reports/MAPISend.h"

#include "core/MessRes.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/UiService.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

// Attach and Subject are published with a getter and a setter, and Notes through its getter alone,
// under those names.
QV_DEFINE_CLASS(TMAPISender, TComponent, [](auto& b) {
    b.string("Attach", &TMAPISender::Attach, &TMAPISender::SetAttach);
    b.strings("Notes", &TMAPISender::Notes);
    b.string("Subject", &TMAPISender::Subject, &TMAPISender::SetSubject);
})

namespace {
IProcessRunner* g_runner = nullptr;
}

int TQtProcessRunner::run(const QString& program, const QStringList& arguments)
{
    auto* process = new QProcess();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    bool done = false, failed = false;
    QObject::connect(process, &QProcess::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failed = true;
            loop.quit();
        }
    });
    QTimer::singleShot(m_waitMs, &loop, &QEventLoop::quit);
    process->start();
    // start() can report a failure to start before it returns; in that case the loop is never
    // entered.
    if (!done && !failed)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (failed) {
        delete process;
        return -1;
    }
    if (!done) {
        // Still running: let it go on and free it when it ends.
        QObject::disconnect(process, nullptr, &loop, nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 0;
    }
    // A crashed process gives -1, like one that never started; Send treats both, and any non-zero
    // exit code, as failure.
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    delete process;
    return code;
}

IProcessRunner& ProcessRunner()
{
    static TQtProcessRunner standard;
    return g_runner ? *g_runner : standard;
}

IProcessRunner* setProcessRunner(IProcessRunner* runner)
{
    IProcessRunner* previous = g_runner;
    g_runner = runner;
    return previous;
}

TMAPISender::TMAPISender(TComponent* owner) : TComponent(owner) {}

// Example: subject "Sales", notes "a" and "b", and an existing relative file "r.QVR" give --utf8
// --subject Sales --body with "a", a newline and "b", then --attach with the absolute path of
// r.QVR. An empty subject or body, or an attachment that is not a file, leaves its option out.
QStringList TMAPISender::MailArguments() const
{
    // The texts are passed as UTF-8, the encoding of Qt's process arguments.
    QStringList arguments{QStringLiteral("--utf8")};
    if (!m_subject.isEmpty())
        arguments << QStringLiteral("--subject") << m_subject;
    const QString body = m_notes.toQStringList().join(QLatin1Char('\n'));
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    if (!m_attach.isEmpty() && QFileInfo(m_attach).isFile())
        arguments << QStringLiteral("--attach") << QFileInfo(m_attach).absoluteFilePath();
    return arguments;
}

bool TMAPISender::Send(bool showErrors)
{
    const int result = ProcessRunner().run(MailProgram(), MailArguments());
    if (result == 0)
        return true;
    if (showErrors)
        UiService().showMessage(TMessageKind::Error, Msg::Error);
    return false;
}
