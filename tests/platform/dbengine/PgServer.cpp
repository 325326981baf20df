/*
 * Holds the single PgServer environment, which is registered with gtest during static
 * initialisation. Its SetUp starts the private server only when at least one selected test belongs
 * to a suite whose name begins with "Pg". configure fills a TDatabase's parameters so that it
 * reaches that server.
 */
#include "PgServer.h"

#include "platform/dbengine/Database.h"

namespace {

// Registered before main runs; gtest owns it.
PgServer* const g_server = [] {
    auto* s = new PgServer;
    ::testing::AddGlobalTestEnvironment(s);
    return s;
}();

bool pgTestsSelected()
{
    // should_run reflects the test filter given to the program, so a filtered run with no selected
    // Pg test never starts the server.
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

} // namespace

PgServer& PgServer::instance() { return *g_server; }

void PgServer::SetUp()
{
    if (pgTestsSelected())
        m_server.start();
}

void PgServer::configure(TDatabase& d, const QString& name, const QString& password)
{
    d.SetDatabaseName(name);
    d.SetDriverName(QStringLiteral("POSTGRESQL"));
    d.SetLoginPrompt(false);
    d.Params()->Add(QStringLiteral("SERVER NAME=127.0.0.1"));
    d.Params()->Add(QStringLiteral("PORT=%1").arg(instance().port()));
    d.Params()->Add(QStringLiteral("DATABASE NAME=") + database());
    d.Params()->Add(QStringLiteral("USER NAME=") + user());
    if (!password.isEmpty())
        d.Params()->Add(QStringLiteral("PASSWORD=") + password);
}
