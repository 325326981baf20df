#pragma once
// A private PostgreSQL server for a test or benchmark run: initdb into a
// temporary folder, run as an unprivileged user when we are root (the
// server refuses root), listening on 127.0.0.1 on a free port, with a
// password for its one user so that password login is exercised. The
// destructor stops it and removes its folder.

#include <QString>

class PrivatePgServer {
public:
    struct Options {
        QString password;
        QString folderPrefix = QStringLiteral("quarvel-pg");
        // More "-c name=value" server settings.
        QString settings;
    };

    explicit PrivatePgServer(Options options);
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer&) = delete;
    PrivatePgServer& operator=(const PrivatePgServer&) = delete;

    // True when the server runs; otherwise failure() says why.
    bool start();
    void stop();

    bool running() const { return m_running; }
    const QString& failure() const { return m_failure; }
    int port() const { return m_port; }
    static QString user() { return QStringLiteral("quarvel"); }
    const QString& password() const { return m_options.password; }
    static QString database() { return QStringLiteral("postgres"); }

private:
    bool fail(const QString& why);
    Options m_options;
    QString m_dir;
    QString m_runAs;
    int m_port = 0;
    bool m_running = false;
    QString m_failure;
};
