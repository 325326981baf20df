#pragma once
// A private PostgreSQL server for the tests: initdb into a temporary
// folder, run as an unprivileged user, listening on 127.0.0.1 on a free
// port, with a password for the test user so that password login is
// exercised. One server per test program, started only when a test that
// needs it runs, stopped at the end.

#include <QString>
#include <gtest/gtest.h>

class PgServer : public ::testing::Environment {
public:
    static PgServer& instance();

    void SetUp() override;
    void TearDown() override;

    bool running() const { return m_running; }
    // Why the server could not start (empty when it runs).
    const QString& failure() const { return m_failure; }
    int port() const { return m_port; }
    static QString user() { return QStringLiteral("quarvel"); }
    static QString password() { return QStringLiteral("t3st-Pa55"); }
    static QString database() { return QStringLiteral("postgres"); }

private:
    bool start();
    QString m_dir;
    QString m_runAs;
    int m_port = 0;
    bool m_running = false;
    QString m_failure;
};

// Fails the test (never skips) when the server is not running.
#define REQUIRE_PG_SERVER() \
    ASSERT_TRUE(PgServer::instance().running()) << "PostgreSQL test server: " << PgServer::instance().failure().toStdString()
