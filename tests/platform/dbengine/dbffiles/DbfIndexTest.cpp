/*
 * Checks how index files beside .DBF tables are read and enforced. The tags of a FoxPro compound
 * index and a dBASE multiple index are listed with their fields, expressions and flags. A table
 * flagged as keeping a production index whose file is out of date refuses every write, and a
 * damaged index file is named in the error while the table still reads. Each test writes its
 * tables with python3-dbf, sets the production-index flag, writes index bytes built by the
 * fixtures, and only then connects, so the connection sees the files as written.
 */
#include "IndexFixtures.h"
#include "platform/dbengine/legacy/LegacyTestSupport.h"

#include "platform/dbengine/FolderDriver.h"

#include <QFile>

namespace {

// A FoxPro table and a dBASE table written by python3-dbf (a dBASE IV
// table without memos has the same header, and the flag below says it keeps
// a production index).
const char* const IndexTables = R"(
t = dbf.Table('CUST.DBF', 'ID I; NAME C(20); CITY C(15)', dbf_type='vfp')
t.open(dbf.READ_WRITE)
for r in [(1, 'Ann', 'Oslo'), (2, 'Bob', 'Rome')]: t.append(r)
t.close()
t = dbf.Table('PEOPLE.DBF', 'LAST C(15); FIRST C(10); AMOUNT N(10,2)', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('Smith', 'Jo', 12.5))
t.close()
)";

// Three tags for CUST. ID, the only one with both flags set, is the one listed below as unique and
// descending, and CITYUP is the only one with a filter.
const std::vector<FixtureTag> CustTags = {
    {"NAME", "NAME", "", false, false},
    {"CITYUP", "UPPER(CITY)", "!DELETED()", false, false},
    {"ID", "ID", "", true, true},
};

// One line per index: name, fields, expression, then the set flags in a fixed order. Lists of
// indexes can then be compared as plain strings.
QString describe(const DbIndex& ix)
{
    QStringList flags;
    if (ix.options & ixUnique)
        flags << QStringLiteral("unique");
    if (ix.options & ixDescending)
        flags << QStringLiteral("descending");
    if (ix.options & ixExpression)
        flags << QStringLiteral("expression");
    return ix.name + QLatin1Char('|') + ix.fields + QLatin1Char('|') + ix.expression + QLatin1Char('|') + flags.join(QLatin1Char(','));
}

class DbfIndexFiles : public LegacyFolder {
protected:
    QStringList indexes(const QString& table)
    {
        // Indexes in the order the connection reports them.
        QStringList out;
        for (const DbIndex& ix : db->connection().tableIndexes(table))
            out << describe(ix);
        return out;
    }
    // The message of a statement that must fail.
    QString failure(const QString& sql)
    {
        // This returns the error's message. If the statement ran, it records a test failure and
        // returns an empty string.
        try {
            db->Execute(sql);
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        ADD_FAILURE() << "no error: " << sql.toStdString();
        return QString();
    }
};

TEST_F(DbfIndexFiles, TagsOfCompoundAndMultipleIndexFilesAreListed)
{
    RunPython(dir.path(), QString::fromLatin1(IndexTables));
    FlagProductionIndex(path(QStringLiteral("CUST.DBF")));
    FlagProductionIndex(path(QStringLiteral("PEOPLE.DBF")));
    WriteFile(path(QStringLiteral("PEOPLE.MDX")),
              MdxBytes({{"NAMES", "LAST+FIRST", "", false, false}, {"AMOUNT", "AMOUNT", "", false, true}, {"SUM", "AMOUNT+AMOUNT", "", true, false}},
                       "PEOPLE"));
    // Both directory layouts of the compound file must give the same tags. The file is rewritten
    // and the connection remade each time, so the new bytes are read.
    for (bool leavesOfTwo : {false, true}) {
        SCOPED_TRACE(leavesOfTwo ? "directory of two levels" : "directory of one leaf");
        WriteFile(path(QStringLiteral("cust.cdx")), CdxBytes(CustTags, leavesOfTwo));
        connect();
        // Laid out as an independent reader reads such files...
        EXPECT_EQ(IndependentIndexTags(path(QStringLiteral("cust.cdx"))),
                  (QStringList{QStringLiteral("CITYUP|UPPER(CITY)|!DELETED()"), QStringLiteral("ID|ID|"), QStringLiteral("NAME|NAME|")}));
        // ... and listed in the directory's order (by name); a key of one
        // field names it.
        EXPECT_EQ(indexes(QStringLiteral("CUST")),
                  (QStringList{QStringLiteral("CITYUP||UPPER(CITY)|expression"), QStringLiteral("ID|ID||unique,descending"),
                               QStringLiteral("NAME|NAME||")}));
    }
    // The independent reader lists PEOPLE.MDX's tags sorted by name with empty key and filter
    // parts. The connection below returns them in the order they were written.
    EXPECT_EQ(IndependentIndexTags(path(QStringLiteral("PEOPLE.MDX"))),
              (QStringList{QStringLiteral("AMOUNT||"), QStringLiteral("NAMES||"), QStringLiteral("SUM||")}));
    // Character fields joined by "+" are the fields of the key; numbers
    // added up are an expression.
    EXPECT_EQ(indexes(QStringLiteral("PEOPLE.DBF")),
              (QStringList{QStringLiteral("NAMES|LAST;FIRST||"), QStringLiteral("AMOUNT|AMOUNT||descending"),
                           QStringLiteral("SUM||AMOUNT+AMOUNT|unique,expression")}));
    // The table still reads and sorts with its index file present.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM CUST ORDER BY ID")), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
}

TEST_F(DbfIndexFiles, ATableWhoseIndexFileIsNotKeptIsReadOnly)
{
    RunPython(dir.path(), QString::fromLatin1(IndexTables));
    FlagProductionIndex(path(QStringLiteral("CUST.DBF")));
    WriteFile(path(QStringLiteral("CUST.CDX")), CdxBytes(CustTags, false));
    connect();
    // The table's bytes are captured before the refused writes, to show afterwards that none of
    // them touched the file.
    const QByteArray before = [&] {
        QFile f(path(QStringLiteral("CUST.DBF")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (const QString& sql : {QStringLiteral("INSERT INTO CUST (ID, NAME) VALUES (3, 'Cid')"),
                               QStringLiteral("UPDATE CUST SET NAME = 'Al' WHERE ID = 1"), QStringLiteral("DELETE FROM CUST")}) {
        const QString message = failure(sql);
        EXPECT_TRUE(message.contains(QStringLiteral("CUST.CDX")) && message.contains(QStringLiteral("out of date")))
            << message.toStdString();
    }
    // emptyTable is refused as well, and the table file stays byte for byte what it was.
    EXPECT_THROW(db->connection().emptyTable(QStringLiteral("CUST")), EDatabaseError);
    QFile after(path(QStringLiteral("CUST.DBF")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    // A table without an index file stays writable.
    db->Execute(QStringLiteral("INSERT INTO PEOPLE (LAST) VALUES ('Doe')"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PEOPLE")), QStringList{QStringLiteral("2")});
    // Dropping the table takes its index file with it.
    db->connection().dropTable(QStringLiteral("CUST"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("CUST.CDX"))));
}

TEST_F(DbfIndexFiles, ADamagedIndexFileIsNamedAndTheTableStillReads)
{
    struct Case {
        const char* what;
        QString file;
        std::string bytes;
    };
    // Each case copies a valid compound or multiple index file and spoils one part of it.
    const std::string cdx = CdxBytes(CustTags, true);
    const std::string mdx = MdxBytes({{"NAME", "NAME", "", false, false}}, "CUST");
    std::vector<Case> cases;
    // The compound file is cut to its first 1500 bytes.
    cases.push_back({"cut compound file", QStringLiteral("CUST.CDX"), cdx.substr(0, 1500)});
    std::string loop = cdx;
    PutLe32(loop, 1024 + 512 + 8, 1024 + 512); // a leaf followed by itself
    cases.push_back({"leaves in a circle", QStringLiteral("CUST.CDX"), loop});
    std::string keys = cdx;
    PutLe16(keys, 1024 + 512 + 2, 400); // more entries than the node holds
    cases.push_back({"huge key count", QStringLiteral("CUST.CDX"), keys});
    std::string root = cdx;
    PutLe32(root, 0, 0x7FFFFE00); // root node far past the end
    cases.push_back({"root past the end", QStringLiteral("CUST.CDX"), root});
    std::string count = mdx;
    PutLe16(count, 28, 60); // more tags than its table has entries
    cases.push_back({"tag count", QStringLiteral("CUST.MDX"), count});
    std::string page = mdx;
    PutLe32(page, 544, 0x00FFFFFF); // tag header page past the end
    cases.push_back({"tag header past the end", QStringLiteral("CUST.MDX"), page});

    // Every case starts from a fresh one-row CUST.DBF flagged as keeping a production index: a
    // FoxPro table for a .CDX, a dBASE III table for a .MDX. Only the damaged file lies beside it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path(QStringLiteral("CUST.DBF")));
        QFile::remove(path(QStringLiteral("CUST.CDX")));
        QFile::remove(path(QStringLiteral("CUST.MDX")));
        const bool fox = c.file.endsWith(QLatin1String("CDX"));
        RunPython(dir.path(), QStringLiteral("t = dbf.Table('CUST.DBF', 'ID N(5,0); NAME C(20)', dbf_type='%1')\n"
                                             "t.open(dbf.READ_WRITE)\nt.append((1, 'Ann'))\nt.close()\n")
                                  .arg(fox ? QStringLiteral("vfp") : QStringLiteral("db3")));
        FlagProductionIndex(path(QStringLiteral("CUST.DBF")));
        WriteFile(path(c.file), c.bytes);
        connect();
        // The table still reads and lists no indexes. Any write is refused with a message that
        // names the damaged file.
        EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM CUST")), QStringList{QStringLiteral("Ann")});
        EXPECT_TRUE(indexes(QStringLiteral("CUST")).isEmpty());
        const QString message = failure(QStringLiteral("INSERT INTO CUST (ID) VALUES (2)"));
        EXPECT_TRUE(message.contains(QStringLiteral("The index file")) && message.contains(c.file) && message.contains(QStringLiteral("damaged")))
            << message.toStdString();
    }
}

} // namespace
