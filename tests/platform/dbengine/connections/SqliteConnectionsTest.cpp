// Connections to SQLite files: two connections on one file, files that are
// missing or cannot be written, and the prepared statements a connection
// keeps.

#include "platform/dbengine/Database.h"
#include "platform/dbengine/RowStore.h"
#include "platform/dbengine/SqliteDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

DbParam param(const Variant& v) { return DbParam{v, ftUnknown}; }

// Reads the rest of a cursor; the rows read.
qint64 readAll(DbCursor& cursor, RowStore& rows)
{
    qint64 n = 0;
    while (cursor.fetch(rows))
        ++n;
    return n;
}

qint64 count(SqliteConnection& c, const QString& table)
{
    auto cursor = c.openCursor(QStringLiteral("SELECT count(*) FROM ") + table, {}, true);
    RowStore rows;
    EXPECT_TRUE(cursor->fetch(rows));
    return rows.value(0, 0, ftLargeint).toInt64();
}

class SqliteConnections : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("shared.sqlite"));
    }
    std::unique_ptr<SqliteConnection> connect(bool create = false, bool readOnly = false)
    {
        auto c = std::make_unique<SqliteConnection>();
        DbConnectParams p;
        p.database = file;
        p.create = create;
        p.readOnly = readOnly;
        c->open(p);
        return c;
    }
    // A file with `rows` rows in T (ID, NAME).
    void makeFile(int rows)
    {
        auto c = connect(true);
        c->execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"), {});
        if (rows > 0)
            c->execute(QStringLiteral("WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < %1) "
                                      "INSERT INTO T SELECT x, 'row ' || x FROM s")
                           .arg(rows),
                       {});
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(SqliteConnections, ASecondConnectionWritesWhileTheFirstIsPartWayThroughAResult)
{
    makeFile(5000);
    auto reader = connect();
    auto writer = connect();
    EXPECT_EQ(reader->journalMode(), QStringLiteral("wal"));
    auto cursor = reader->openCursor(QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID"), {}, true);
    RowStore rows;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(cursor->fetch(rows));

    // Both a single statement and a transaction of the writer commit while
    // the reader holds its statement open.
    EXPECT_EQ(writer->execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?1, ?2)"), {param(Variant(9001)), param(Variant(QStringLiteral("new")))}), 1);
    writer->startTransaction(TTransIsolation::tiReadCommitted);
    writer->execute(QStringLiteral("UPDATE T SET NAME = 'changed' WHERE ID = 4000"), {});
    writer->execute(QStringLiteral("DELETE FROM T WHERE ID = 10"), {});
    writer->commit();

    // The reader reads on to the end of the rows its statement began with.
    EXPECT_EQ(readAll(*cursor, rows), 4900);
    ASSERT_EQ(rows.rowCount(), 5000);
    EXPECT_EQ(rows.value(3999, 1, ftString).toString(), QStringLiteral("row 4000"));
    EXPECT_EQ(rows.value(4999, 0, ftLargeint).toInt64(), 5000);
    cursor.reset();
    // A new statement sees what the writer committed.
    EXPECT_EQ(count(*reader, QStringLiteral("T")), 5000);
    auto check = reader->openCursor(QStringLiteral("SELECT NAME FROM T WHERE ID = 4000"), {}, true);
    RowStore changed;
    ASSERT_TRUE(check->fetch(changed));
    EXPECT_EQ(changed.value(0, 0, ftString).toString(), QStringLiteral("changed"));
}

TEST_F(SqliteConnections, AMissingFileIsReportedAndMadeOnlyWhenAsked)
{
    struct Case {
        const char* what;
        bool create;
        bool readOnly;
        bool opens;
    };
    const Case cases[] = {
        {"plain open", false, false, false},
        {"read-only open", false, true, false},
        {"create read-only", true, true, false},
        {"create", true, false, true},
    };
    for (const Case& c : cases) {
        QFile::remove(file);
        if (c.opens) {
            auto conn = connect(c.create, c.readOnly);
            EXPECT_TRUE(conn->isOpen()) << c.what;
            EXPECT_FALSE(conn->isReadOnly()) << c.what;
            conn->execute(QStringLiteral("CREATE TABLE X (A INTEGER)"), {});
            conn->close();
            EXPECT_TRUE(QFileInfo::exists(file)) << c.what;
            continue;
        }
        try {
            connect(c.create, c.readOnly);
            ADD_FAILURE() << c.what << ": a missing file opened";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("shared.sqlite does not exist"))) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(QFileInfo::exists(file)) << c.what;
    }

    // TDatabase makes the file only when the program asks for it.
    QFile::remove(file);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("MISSINGDB"));
    db.SetDriverName(QStringLiteral("SQLITE"));
    db.SetLoginPrompt(false);
    db.Params()->Add(QStringLiteral("DATABASE NAME=") + file);
    EXPECT_THROW(db.Open(), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(file));
    db.SetCreateIfMissing(true);
    db.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(QFileInfo::exists(file));
}

// Runs `check` in a child process without the rights of root (file modes
// do not stop root); its exit code, 0 when it passed.
int runUnprivileged(const std::function<int()>& check)
{
    if (geteuid() != 0)
        return check();
    pid_t pid = fork();
    if (pid < 0)
        return 100;
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(101);
        int rc = 102;
        try {
            rc = check();
        } catch (...) {
            rc = 103;
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 104;
}

TEST_F(SqliteConnections, AFileOrFolderThatCannotBeWrittenOpensReadOnly)
{
    struct Case {
        const char* what;
        mode_t fileMode;
        mode_t folderMode;
    };
    const Case cases[] = {
        {"read-only file", 0444, 0777},
        {"read-only folder", 0666, 0555},
    };
    for (const Case& c : cases) {
        QFile::remove(file);
        chmod(QFile::encodeName(dir.path()).constData(), 0777);
        makeFile(50); // in WAL mode, as every file we open for writing
        chmod(QFile::encodeName(file).constData(), c.fileMode);
        chmod(QFile::encodeName(dir.path()).constData(), c.folderMode);
        const int rc = runUnprivileged([&] {
            auto conn = std::make_unique<SqliteConnection>();
            DbConnectParams p;
            p.database = file;
            conn->open(p);
            if (!conn->isReadOnly())
                return 1;
            if (count(*conn, QStringLiteral("T")) != 50)
                return 2;
            try {
                conn->execute(QStringLiteral("DELETE FROM T"), {});
                return 3;
            } catch (const EDatabaseError&) {
            }
            return 0;
        });
        chmod(QFile::encodeName(dir.path()).constData(), 0777);
        chmod(QFile::encodeName(file).constData(), 0666);
        EXPECT_EQ(rc, 0) << c.what;
        // Nothing was changed, and the file opens for writing again.
        auto conn = connect();
        EXPECT_FALSE(conn->isReadOnly());
        EXPECT_EQ(count(*conn, QStringLiteral("T")), 50) << c.what;
    }
}

TEST_F(SqliteConnections, StatementsArePreparedOncePerText)
{
    makeFile(0);
    auto c = connect();
    const QString insert = QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?1, ?2)");
    for (int i = 1; i <= 200; ++i)
        c->execute(insert, {param(Variant(i)), param(Variant(QStringLiteral("n%1").arg(i)))});
    EXPECT_EQ(c->cachedStatementCount(), 1);
    EXPECT_EQ(count(*c, QStringLiteral("T")), 200);

    // A failed run leaves the statement ready for the next values.
    EXPECT_THROW(c->execute(insert, {param(Variant(5)), param(Variant(QStringLiteral("dup")))}), EDatabaseError);
    EXPECT_EQ(c->execute(insert, {param(Variant(201)), param(Variant::Null())}), 1);
    auto nullName = c->openCursor(QStringLiteral("SELECT NAME FROM T WHERE ID = 201"), {}, true);
    RowStore row;
    ASSERT_TRUE(nullName->fetch(row));
    EXPECT_TRUE(row.value(0, 0, ftString).isNull());
    nullName.reset();

    // Many texts: the cache keeps a bounded number, the least used leave.
    for (int i = 0; i < 100; ++i)
        c->execute(QStringLiteral("UPDATE T SET NAME = ?1 WHERE ID = %1").arg(i + 1), {param(Variant(QStringLiteral("u")))});
    EXPECT_LE(c->cachedStatementCount(), 32);
    EXPECT_EQ(c->execute(QStringLiteral("UPDATE T SET NAME = ?1 WHERE ID = 1"), {param(Variant(QStringLiteral("again")))}), 1);

    // The rules hold for texts run before.
    EXPECT_THROW(c->openCursor(QStringLiteral("DELETE FROM T WHERE ID = 1 RETURNING ID"), {}, true), EDatabaseError);
    EXPECT_THROW(c->execute(insert + QStringLiteral("; DELETE FROM T"), {param(Variant(300)), param(Variant(QStringLiteral("x")))}),
                 EDatabaseError);
    EXPECT_EQ(count(*c, QStringLiteral("T")), 201);

    // A change of the schema drops the statements; the next run sees it.
    auto before = c->openCursor(QStringLiteral("SELECT * FROM T WHERE ID = ?1"), {param(Variant(1))}, true);
    EXPECT_EQ(before->columns().size(), 2u);
    before.reset();
    c->execute(QStringLiteral("ALTER TABLE T ADD COLUMN QTY INTEGER DEFAULT 7"), {});
    EXPECT_EQ(c->cachedStatementCount(), 0);
    auto after = c->openCursor(QStringLiteral("SELECT * FROM T WHERE ID = ?1"), {param(Variant(1))}, true);
    ASSERT_EQ(after->columns().size(), 3u);
    RowStore r;
    ASSERT_TRUE(after->fetch(r));
    EXPECT_EQ(r.value(0, 2, ftInteger).toInt(), 7);
}

// A script's statements run once each: none stays prepared, and each keeps
// execute's rules (one statement, no parameter left unbound, open cursors
// let go before a write, a schema change drops the cached statements).
TEST_F(SqliteConnections, TextsRunOnceStayOutOfTheCache)
{
    makeFile(0);
    auto c = connect();
    c->execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?1, 'p')"), {param(Variant(1000))});
    ASSERT_EQ(c->cachedStatementCount(), 1);
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(c->executeOnce(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (%1, 'n')").arg(i)), 1);
    EXPECT_EQ(c->cachedStatementCount(), 1);
    EXPECT_EQ(count(*c, QStringLiteral("T")), 51);
    EXPECT_EQ(c->executeOnce(QStringLiteral("SELECT * FROM T")), 0);

    try {
        c->executeOnce(QStringLiteral("DELETE FROM T WHERE ID = ?1"));
        ADD_FAILURE() << "a parameter without a value ran";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("expects 1 parameters"))) << e.message().toStdString();
    }
    EXPECT_THROW(c->executeOnce(QStringLiteral("DELETE FROM T WHERE ID = 1; DELETE FROM T")), EDatabaseError);
    EXPECT_THROW(c->executeOnce(QStringLiteral("INSERT INTO nowhere VALUES (1)")), EDatabaseError);
    EXPECT_EQ(count(*c, QStringLiteral("T")), 51);

    auto open = c->openCursor(QStringLiteral("SELECT ID FROM T ORDER BY ID"), {}, true);
    RowStore row;
    ASSERT_TRUE(open->fetch(row));
    EXPECT_EQ(c->executeOnce(QStringLiteral("DELETE FROM T WHERE ID = 1")), 1);
    EXPECT_TRUE(open->released());
    open.reset();

    for (const char* change : {"  alter table T add column A integer", "/* note */ CREATE INDEX TI ON T (NAME)"}) {
        c->execute(QStringLiteral("UPDATE T SET NAME = ?1 WHERE ID = 2"), {param(Variant(QStringLiteral("x")))});
        ASSERT_GT(c->cachedStatementCount(), 0);
        c->executeOnce(QString::fromLatin1(change));
        EXPECT_EQ(c->cachedStatementCount(), 0) << change;
    }
}

// Statements that read or write rows stay prepared, whatever their first
// word's case and whatever stands before it; others run once.
TEST_F(SqliteConnections, OnlyStatementsOfRowsStayPrepared)
{
    makeFile(0);
    struct Case {
        const char* sql;
        bool kept;
    };
    const Case cases[] = {
        {"select count(*) from T", true},
        {" \r\n\tSelect(1)", true},
        {"/* a note */ SELECT 1", true},
        {"-- a note\nSELECT 2", true},
        {"  with X AS (SELECT 1) SELECT * FROM X", true},
        {"VALUES (1)", true},
        {"update T set NAME = 'a' where ID = -1", true},
        {"PRAGMA user_version", false},
        {"SAVEPOINT S1", false},
        {"RELEASE S1", false},
    };
    auto c = connect();
    for (const Case& item : cases) {
        const int before = c->cachedStatementCount();
        c->execute(QString::fromLatin1(item.sql), {});
        EXPECT_EQ(c->cachedStatementCount(), before + (item.kept ? 1 : 0)) << item.sql;
    }
}

TEST_F(SqliteConnections, CursorsOverOneTextEachGetAStatement)
{
    makeFile(300);
    auto c = connect();
    const QString select = QStringLiteral("SELECT ID FROM T WHERE ID > ?1 ORDER BY ID");
    auto first = c->openCursor(select, {param(Variant(0))}, true);
    RowStore a, b;
    ASSERT_TRUE(first->fetch(a));
    // The cached statement is in use: a second cursor of the same text gets
    // one of its own, and each reads its own rows.
    auto second = c->openCursor(select, {param(Variant(250))}, true);
    EXPECT_EQ(readAll(*second, b), 50);
    EXPECT_EQ(b.value(0, 0, ftInteger).toInt(), 251);
    EXPECT_EQ(readAll(*first, a), 299);
    EXPECT_EQ(a.value(299, 0, ftInteger).toInt(), 300);
    first.reset();
    second.reset();
    // A write lets go of open cursors; their statement serves the next one
    // from the start.
    auto third = c->openCursor(select, {param(Variant(0))}, true);
    RowStore d;
    ASSERT_TRUE(third->fetch(d));
    c->execute(QStringLiteral("DELETE FROM T WHERE ID = 2"), {});
    EXPECT_TRUE(third->released());
    auto fourth = c->openCursor(select, {param(Variant(0))}, true);
    RowStore e;
    EXPECT_EQ(readAll(*fourth, e), 299);
    EXPECT_EQ(e.value(1, 0, ftInteger).toInt(), 3);
    EXPECT_EQ(c->cachedStatementCount(), 2); // the select and the delete
}

TEST_F(SqliteConnections, IndexNamesAreFreeAcrossTables)
{
    auto c = connect(true);
    for (const char* table : {"A", "B"}) {
        DbTableDefinition def;
        def.name = QString::fromLatin1(table);
        def.columns = {DbColumn{QStringLiteral("ID"), ftInteger}, DbColumn{QStringLiteral("NAME"), ftString, 20}};
        def.indexes = {DbIndex{QStringLiteral("ByName"), QStringLiteral("NAME"), QString(), 0}};
        c->createTable(def);
    }
    EXPECT_EQ(c->tableIndexes(QStringLiteral("A")).at(0).name, QStringLiteral("ByName"));
    EXPECT_EQ(c->tableIndexes(QStringLiteral("B")).at(0).name, QStringLiteral("ByName_2"));
    EXPECT_EQ(c->tableIndexes(QStringLiteral("B")).at(0).fields, QStringLiteral("NAME"));
}

} // namespace
