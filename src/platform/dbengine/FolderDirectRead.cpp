// The folder driver's cursors: plain whole-table selects of .DBF files read
// the file directly, everything else runs as SQL.

#include "platform/dbengine/FolderDriver.h"

#include "platform/dbengine/PlainSelect.h"
#include "platform/dbengine/legacy/DbfDirectCursor.h"
#include "platform/dbengine/legacy/DbfTable.h"

namespace {

bool namesRowId(const QString& name)
{
    return name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("oid"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("_rowid_"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::unique_ptr<DbCursor> FolderConnection::openCursor(const QString& sql, const std::vector<DbParam>& params, bool readOnly)
{
    // The statement is prepared as SQL in every case: it checks the text and
    // the table as SQL does (same errors) and describes the result columns.
    // The statement has not run yet, so handing it back costs nothing.
    std::unique_ptr<DbCursor> viaSql = SqliteConnection::openCursor(sql, params, readOnly);
    if (!m_directReads || !params.empty())
        return viaSql;
    const sqltext::PlainSelect plain = sqltext::AnalyzePlainSelect(sql);
    if (!plain.ok)
        return viaSql;
    FileTable* file = fileTable(resolveTableName(plain.table, QString()));
    if (!file || file->paradox)
        return viaSql;
    auto dbf = std::dynamic_pointer_cast<legacy::DbfTable>(file->table);
    if (!dbf)
        return viaSql;
    // Each result column must be a field of that table, or its rowid (the
    // record number), as SQL names its origin.
    const auto& fields = dbf->fields();
    bool fieldNamedRowId = false;
    for (const legacy::DbfField& f : fields)
        fieldNamedRowId = fieldNamedRowId || namesRowId(f.name);
    std::vector<int> sources;
    for (const DbColumn& c : viaSql->columns()) {
        if (c.baseTable != file->name || c.baseColumn.isEmpty())
            return viaSql;
        int source = -2;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == c.baseColumn) {
                if (source != -2)
                    return viaSql; // two fields of one name
                source = int(i);
            }
        if (source == -2) {
            if (fieldNamedRowId || !namesRowId(c.baseColumn))
                return viaSql;
            source = legacy::DbfDirectCursor::RecordNumber;
        }
        sources.push_back(source);
    }
    std::vector<DbColumn> columns = viaSql->columns();
    viaSql.reset();
    return std::make_unique<legacy::DbfDirectCursor>(this, std::move(dbf), std::move(columns), std::move(sources));
}
