#pragma once
// TMAPISender: hands a message with one attached file to the desktop's
// mail client, which shows it to the user for sending. The hand-off runs
// xdg-email with an argument list (never through a shell): the subject,
// the notes as the body and the file as the attachment when it exists.
//
// The process runner can be replaced, so that tests see the program and
// arguments without starting a mail client.

#include "platform/classlib/Component.h"
#include "platform/classlib/StringList.h"

#include <QString>
#include <QStringList>

class IProcessRunner {
public:
    virtual ~IProcessRunner() = default;
    // Runs `program` with `arguments`; its exit code, or -1 when it could
    // not be started.
    virtual int run(const QString& program, const QStringList& arguments) = 0;
};

// Starts the program and waits for it while the window keeps painting (no
// user input meanwhile). A program still running after `waitMs` is left
// to run on and counts as a success: a mail client started by the hand-off
// may stay open until the user sends the message.
class TQtProcessRunner : public IProcessRunner {
public:
    explicit TQtProcessRunner(int waitMs = 15000) : m_waitMs(waitMs) {}
    int run(const QString& program, const QStringList& arguments) override;

private:
    int m_waitMs;
};

// The runner in use: the one set last, else a TQtProcessRunner.
IProcessRunner& ProcessRunner();
// Makes `runner` current (not owned; nullptr puts the default back) and
// returns the previous one (nullptr for the default).
IProcessRunner* setProcessRunner(IProcessRunner* runner);

class TMAPISender : public TComponent {
    QV_CLASS(TMAPISender)
public:
    explicit TMAPISender(TComponent* owner = nullptr);

    const QString& Attach() const { return m_attach; }
    void SetAttach(const QString& path) { m_attach = path; }
    const QString& Subject() const { return m_subject; }
    void SetSubject(const QString& subject) { m_subject = subject; }
    TStringList* Notes() { return &m_notes; }
    void SetNotes(const TStringList& notes) { m_notes.Assign(notes); }

    // The program and the arguments of the hand-off.
    static QString MailProgram() { return QStringLiteral("xdg-email"); }
    QStringList MailArguments() const;

    // Hands the message over; true when the mail client took it. On failure
    // "Error!" is shown when `showErrors` is set.
    bool Send(bool showErrors);

private:
    QString m_attach;
    QString m_subject;
    TStringList m_notes;
};
