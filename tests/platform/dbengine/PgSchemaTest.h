#pragma once
// A test on the private PostgreSQL server through a database component of
// its own, over an emptied public schema, with the reads the tests share.
// A fixture that sets up more calls SetUp() first and stops when it failed
// (HasFatalFailure()).

#include "PgServer.h"

#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"

#include <gtest/gtest.h>

#include <memory>

class PgSchemaTest : public ::testing::Test {
protected:
    // `alias`: the name the tests' datasets reach the database by.
    explicit PgSchemaTest(QString alias)
        : m_alias(std::move(alias))
    {
    }

    void SetUp() override
    {
        REQUIRE_PG_SERVER();
        db = std::make_unique<TDatabase>();
        PgServer::configure(*db, m_alias, PgServer::password());
        db->Open();
        db->Execute(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
        db->Execute(QStringLiteral("CREATE SCHEMA public"));
    }

    DbConnection& conn() { return db->connection(); }
    // An open query over `sql`; `live` asks for an editable result.
    std::unique_ptr<TQuery> query(const QString& sql, bool live = false)
    {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(m_alias);
        q->SetRequestLive(live);
        q->SQL()->SetText(sql);
        q->Open();
        return q;
    }
    // The first column of the first row, as an integer.
    qint64 scalar(const QString& sql) { return query(sql)->Fields(0)->AsInteger(); }

    std::unique_ptr<TDatabase> db;

private:
    QString m_alias;
};
