#include "reports/ExportTables.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/FieldTypes.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/FolderDriver.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>
#include <set>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ExportTables", text); }

QString kindName(TTableType kind)
{
    switch (kind) {
    case ttParadox: return QStringLiteral("PARADOX");
    case ttFoxPro: return QStringLiteral("FOXPRO");
    default: return QStringLiteral("DBASE");
    }
}

// Types a table kind may lack, and what holds their values instead.
std::vector<TFieldType> substitutesOf(TFieldType type)
{
    switch (type) {
    case ftWord:
    case ftSmallint: return {ftInteger, ftFloat};
    case ftAutoInc: return {ftInteger, ftFloat};
    case ftInteger:
    case ftLargeint:
    case ftCurrency:
    case ftBCD: return {ftFloat};
    case ftFixedChar:
    case ftWideString: return {ftString};
    case ftTime: return {ftDateTime, ftString};
    case ftDate: return {ftDateTime, ftString};
    case ftDateTime: return {ftString};
    case ftFmtMemo:
    case ftOraClob: return {ftMemo};
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob: return {ftBlob};
    default: return {};
    }
}

// The types a dBASE or FoxPro file has a field for.
bool fileHolds(TFieldType type, const QString& kind)
{
    static const std::set<TFieldType> types = {ftString, ftSmallint, ftInteger,    ftFloat,    ftBCD,
                                               ftCurrency, ftDate,   ftBoolean,    ftMemo,     ftBlob,
                                               ftGraphic,  ftTypedBinary, ftDBaseOle, ftParadoxOle};
    if (type == ftDateTime)
        return kind == QLatin1String("FOXPRO");
    return types.count(type) > 0;
}

bool kindHolds(const DbColumn& column, const QString& kind, QString* why)
{
    if (kind != QLatin1String("PARADOX") && !fileHolds(column.type, kind)) {
        if (why)
            *why = QCoreApplication::translate("ExportTables", "Field '%1': a %2 table file cannot hold the type %3")
                       .arg(column.name, kind == QLatin1String("FOXPRO") ? QStringLiteral("FoxPro") : QStringLiteral("dBASE"),
                            FieldTypeDisplayName(column.type));
        return false;
    }
    DbTableDefinition one;
    one.kind = kind;
    one.columns.push_back(column);
    try {
        FolderConnection::checkKindRules(one, kind);
        return true;
    } catch (const Exception& e) {
        if (why)
            *why = e.message();
        return false;
    }
}

// The column as the table kind can hold it (its own type, else a type that
// holds its values), or false when it cannot.
bool fitColumn(DbColumn& column, const QString& kind, QString& why)
{
    const int maxString = kind == QLatin1String("PARADOX") ? 255 : 254;
    if (IsStringType(column.type) && (column.size < 1 || column.size > maxString))
        column.size = maxString;
    if (kindHolds(column, kind, &why))
        return true;
    for (TFieldType substitute : substitutesOf(column.type)) {
        DbColumn other = column;
        other.type = substitute;
        other.size = substitute == ftString ? (IsStringType(column.type) ? column.size : 30) : 0;
        if (kindHolds(other, kind, nullptr)) {
            column = other;
            return true;
        }
    }
    return false;
}

// Defines the fields of `table` from the source fields of `columns`; the
// ones the kind cannot hold are named in `leftOut`.
void defineFields(TTable& table, TDataSet* source, const std::vector<TExportColumn>& columns, QStringList& leftOut)
{
    table.FieldDefs().Clear();
    const QString kind = kindName(table.TableType());
    for (const TExportColumn& c : columns) {
        TField* field = source->FindField(c.fieldName);
        if (field == nullptr)
            continue;
        DbColumn column;
        column.name = field->FieldName();
        column.type = field->DataType();
        column.size = field->Size();
        QString why;
        if (!fitColumn(column, kind, why)) {
            leftOut << why;
            continue;
        }
        table.FieldDefs().Add(column.name, column.type, column.size);
    }
}

// The files of a table file and its memo file: `base` with any extension.
QStringList tableFiles(const QString& folder, const QString& baseName)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (QFileInfo(name).completeBaseName().compare(baseName, Qt::CaseInsensitive) == 0)
            files << dir.filePath(name);
    return files;
}

void removeFiles(const QStringList& files)
{
    for (const QString& file : files)
        QFile::remove(file);
}

// Lets go of the folder's connection so that its files can be renamed.
void closeFolderDatabase(const QString& folder)
{
    if (TDatabase* db = Session().FindDatabase(folder); db && db->Temporary())
        Session().CloseDatabase(db);
}

// Ends the transaction of an export: committed when the export completed,
// else rolled back; a failed commit becomes the export's error.
void endTransaction(TDatabase* db, TExportResult& result)
{
    try {
        if (result.completed())
            db->Commit();
        else
            db->Rollback();
    } catch (const Exception& e) {
        if (result.completed())
            result.error = e.message();
        try {
            if (db->InTransaction())
                db->Rollback();
        } catch (const Exception&) {
        }
    }
}

// Fills `table` (open) in one transaction of its database.
TExportResult fillInTransaction(TDataSet* source, const std::vector<TExportColumn>& columns, TTable& table,
                                TExportProgress& progress)
{
    TDatabase* db = table.Database();
    const bool own = db && !db->InTransaction();
    if (own)
        db->StartTransaction();
    TExportResult result = CopyRecords(source, columns, &table, progress);
    if (own)
        endTransaction(db, result);
    return result;
}

// The table is a file (dBASE, FoxPro or Paradox, with its memo, blob or
// index files); the new one is made beside the old under a temporary name
// and renamed over it when complete.
TNewTableResult exportFileTable(TDataSet* source, const std::vector<TExportColumn>& columns, const QString& fileName,
                                TTableType kind, TExportProgress& progress)
{
    TNewTableResult out;
    const QFileInfo target(fileName);
    const QString folder = target.absolutePath();
    const QString tempBase =
        QStringLiteral("~QV%1").arg(QRandomGenerator::global()->bounded(0x100000), 5, 16, QLatin1Char('0')).toUpper();
    // The driver knows a table file by its extension, whatever the name
    // chosen: the new table is made as .DBF (.DB) and takes the chosen name last.
    const QString tableSuffix = kind == ttParadox ? QStringLiteral("DB") : QStringLiteral("DBF");
    const QString tempName = tempBase + QLatin1Char('.') + tableSuffix;
    QStringList created;
    {
        TTable table;
        table.SetDatabaseName(folder);
        table.SetTableName(tempName);
        table.SetTableType(kind);
        try {
            defineFields(table, source, columns, out.leftOut);
            table.CreateTable();
            created = tableFiles(folder, tempBase);
            table.Open();
        } catch (const Exception& e) {
            out.notCreated = true;
            out.rows.error = e.message();
            table.Close();
            closeFolderDatabase(folder);
            removeFiles(tableFiles(folder, tempBase));
            return out;
        }
        out.rows = fillInTransaction(source, columns, table, progress);
        table.Close();
    }
    closeFolderDatabase(folder);
    created = tableFiles(folder, tempBase);
    if (!out.rows.completed()) {
        removeFiles(created);
        return out;
    }
    // The table file first (one atomic replace), then its memo file; an
    // old memo file of the kind replaced that the new table has no use for
    // goes. Files of the other kind (ORDERS.MB beside ORDERS.DBF) belong
    // to another table.
    const QStringList old = tableFiles(folder, target.completeBaseName());
    QStringList placed;
    for (const QString& file : created) {
        const QFileInfo info(file);
        const bool isTable = info.suffix().compare(tableSuffix, Qt::CaseInsensitive) == 0;
        const QString to = isTable ? target.absoluteFilePath()
                                   : QDir(folder).filePath(target.completeBaseName() + QLatin1Char('.') + info.suffix());
        if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(to).constData()) != 0) {
            out.rows.error = tr("The new table could not take the place of %1.").arg(QDir::toNativeSeparators(to));
            removeFiles(created);
            return out;
        }
        placed << to;
    }
    for (const QString& file : old) {
        const QFileInfo info(file);
        bool oldMemo = false;
        const QStringList companions = kind == ttParadox ? QStringList{QStringLiteral("MB"), QStringLiteral("PX")}
                                                         : QStringList{QStringLiteral("DBT"), QStringLiteral("FPT")};
        for (const QString& companion : companions)
            oldMemo = oldMemo || info.suffix().compare(companion, Qt::CaseInsensitive) == 0;
        bool replaced = false;
        for (const QString& p : placed)
            replaced = replaced || QFileInfo(p).fileName() == info.fileName();
        if (oldMemo && !replaced)
            QFile::remove(file);
    }
    return out;
}

} // namespace

TNewTableResult ExportNewTable(TDataSet* source, const std::vector<TExportColumn>& columns, const QString& fileName,
                               TTableType kind, TExportProgress& progress)
{
    return exportFileTable(source, columns, fileName, kind, progress);
}

bool ReadsTable(TDataSet* source, TTable& target)
{
    auto* dbSource = dynamic_cast<TDBDataSet*>(source);
    if (!dbSource)
        return false;
    const bool sameDatabase = (dbSource->Database() && dbSource->Database() == target.Database())
                              || dbSource->DatabaseName().compare(target.DatabaseName(), Qt::CaseInsensitive) == 0;
    if (!sameDatabase)
        return false;
    QString text;
    if (auto* table = dynamic_cast<TTable*>(source))
        text = table->TableName();
    else if (auto* query = dynamic_cast<TQuery*>(source))
        text = query->SQL()->Text();
    // A folder table may be named with or without its extension.
    QString name = target.TableName();
    if (name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive))
        name.chop(4);
    else if (name.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        name.chop(3);
    const QRegularExpression word(QStringLiteral("(?<![\\w$])") + QRegularExpression::escape(name)
                                      + QStringLiteral("(\\.DBF?)?(?![\\w$])"),
                                  QRegularExpression::CaseInsensitiveOption);
    return word.match(text).hasMatch();
}

TExportResult ExportIntoTable(TDataSet* source, const std::vector<TExportColumn>& columns, TTable& target,
                              TExportProgress& progress)
{
    // Appending to the table being read would read its own new rows.
    if (ReadsTable(source, target)) {
        TExportResult refused;
        refused.error = tr("The rows shown are read from %1 itself: they cannot be appended to it. "
                           "Export them into another table.")
                            .arg(target.TableName());
        return refused;
    }
    return fillInTransaction(source, columns, target, progress);
}
