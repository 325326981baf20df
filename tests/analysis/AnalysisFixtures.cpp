/*
 * Test helpers: define and fill memory tables, read one field of a dataset back as texts, and
 * provide a throwaway SQLite database that queries reach by the name "ANALYSISDB".
 */
#include "AnalysisFixtures.h"

void DefineMemoTable(TMemoTable& table, std::initializer_list<ColumnDef> columns,
                     const std::vector<std::vector<Variant>>& rows)
{
    // Closing first lets a table that is already open be given a new set of fields.
    table.Close();
    table.FieldDefs().Clear();
    for (const ColumnDef& c : columns)
        table.FieldDefs().Add(QString::fromLatin1(c.name), c.type, c.size);
    table.RebuildFields();
    table.Open();
    for (const auto& row : rows)
        table.AppendRecord(row);
    table.First();
}

QStringList ColumnTexts(TDataSet& ds, const QString& field)
{
    QStringList out;
    const TBookmark mark = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TField* f = ds.FieldByName(field);
        out << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
    }
    // With an empty or stale bookmark the cursor is left past the last record.
    if (!mark.isEmpty() && ds.BookmarkValid(mark))
        ds.GotoBookmark(mark);
    return out;
}

SqliteDb::SqliteDb()
{
    EXPECT_TRUE(m_dir.isValid());
    m_db = std::make_unique<TDatabase>();
    m_db->SetDatabaseName(QStringLiteral("ANALYSISDB"));
    m_db->SetDriverName(QStringLiteral("SQLITE"));
    // The database file sits in m_dir. That member is declared before m_db, so the database is
    // destroyed before the directory is removed.
    m_db->Params()->Add(QStringLiteral("DATABASE NAME=") + m_dir.filePath(QStringLiteral("analysis.sqlite")));
    m_db->SetLoginPrompt(false);
    m_db->SetCreateIfMissing(true);
    m_db->Open();
}

SqliteDb::~SqliteDb() = default;

void SqliteDb::exec(const QString& sql) { m_db->Execute(sql); }

std::unique_ptr<TQuery> SqliteDb::query(const QString& sql)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("ANALYSISDB"));
    q->SQL()->SetText(sql);
    q->Open();
    return q;
}
