#pragma once
// The private PostgreSQL server of this test program: started only when a
// test that needs it runs (a suite named "Pg..."), stopped at the end.

#include "PrivatePgServer.h"

#include <gtest/gtest.h>

class TDatabase;

class PgServer : public ::testing::Environment {
public:
    static PgServer& instance();

    void SetUp() override;
    void TearDown() override { m_server.stop(); }

    bool running() const { return m_server.running(); }
    // Why the server could not start (empty when it runs).
    const QString& failure() const { return m_server.failure(); }
    int port() const { return m_server.port(); }
    static QString user() { return PrivatePgServer::user(); }
    static QString password() { return QStringLiteral("t3st-Pa55"); }
    static QString database() { return PrivatePgServer::database(); }
    // Points `d`, named `name`, at this server as its user, with `password`
    // unless empty; no login prompt.
    static void configure(TDatabase& d, const QString& name, const QString& password);

private:
    PrivatePgServer m_server{{password(), QStringLiteral("quarvel-pg"),
                              QStringLiteral("-c shared_buffers=16MB -c max_connections=20")}};
};

// Fails the test (never skips) when the server is not running.
#define REQUIRE_PG_SERVER() \
    ASSERT_TRUE(PgServer::instance().running()) << "PostgreSQL test server: " << PgServer::instance().failure().toStdString()
