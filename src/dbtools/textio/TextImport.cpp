#include "dbtools/textio/TextImport.h"

#include "dbtools/textio/DelimitedText.h"
#include "dbtools/textio/ImpExpQuery.h"
#include "dbtools/textio/PlainNumbers.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/FormatSettings.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr int kReasonsKept = 10;

// What a field of this type takes, in words; empty for text fields.
QString expectedValue(TFieldType type)
{
    if (IsIntegerType(type))
        return QStringLiteral("a whole number");
    if (IsFloatType(type))
        return QStringLiteral("a number");
    switch (type) {
    case ftDate:
        return QStringLiteral("a date");
    case ftTime:
        return QStringLiteral("a time");
    case ftDateTime:
        return QStringLiteral("a date and time");
    case ftBoolean:
        return QStringLiteral("true or false");
    default:
        return QString();
    }
}

struct PendingRow {
    qint64 line = 0;
    qint64 record = 0; // of the file's records, from 0
    int filled = 0;
    std::vector<DbParam> params;
};

// Rows to be written again, their values in one list.
class PendingRows {
public:
    size_t size() const { return m_rows.size(); }
    // Takes the row's values (its list stays, empty, for the next row).
    void take(PendingRow& row)
    {
        m_rows.push_back(Kept{row.line, row.record, row.filled, m_params.size(), row.params.size()});
        m_params.insert(m_params.end(), std::make_move_iterator(row.params.begin()),
                        std::make_move_iterator(row.params.end()));
        row.params.clear();
    }
    PendingRow at(size_t i) const
    {
        const Kept& k = m_rows[i];
        const auto first = m_params.begin() + qsizetype(k.first);
        return PendingRow{k.line, k.record, k.filled, std::vector<DbParam>(first, first + qsizetype(k.count))};
    }
    qint64 line(size_t i) const { return m_rows[i].line; }
    qint64 record(size_t i) const { return m_rows[i].record; }
    void erase(size_t i)
    {
        const Kept gone = m_rows[i];
        m_params.erase(m_params.begin() + qsizetype(gone.first), m_params.begin() + qsizetype(gone.first + gone.count));
        m_rows.erase(m_rows.begin() + qsizetype(i));
        for (size_t j = i; j < m_rows.size(); ++j)
            m_rows[j].first -= gone.count;
    }
    void clear()
    {
        m_rows.clear();
        m_params.clear();
    }

private:
    struct Kept {
        qint64 line;
        qint64 record;
        int filled;
        size_t first; // of its values in m_params
        size_t count;
    };
    std::vector<Kept> m_rows;
    std::vector<DbParam> m_params;
};

class Importer {
public:
    Importer(TImpExpQuery& query, const TImportOptions& options, TImportResult& result, const QString& path,
             TTextEncoding encoding)
        : m_query(query), m_options(options), m_result(result), m_db(*query.Database()), m_conn(m_db.connection()),
          m_path(path), m_fileSize(QFileInfo(path).size()), m_fileTime(QFileInfo(path).lastModified()),
          m_encoding(encoding)
    {
    }

    bool prepare()
    {
        TImpExpQuery::Target target;
        if (!m_query.ImportTarget(target)) {
            m_result.ok = false;
            m_result.error = QStringLiteral("The rows of this select cannot be written: select the columns of one table.");
            return false;
        }
        m_table = m_conn.quoteTableName(target.table);
        for (size_t i = 0; i < m_options.columns.size(); ++i)
            if (m_options.columns[i])
                m_checkedColumns.push_back(qsizetype(i));
        for (int index : m_options.fields) {
            TField* field = m_query.Fields(index);
            const QString column = target.columns[size_t(index)];
            if (column.isEmpty()) {
                m_result.ok = false;
                m_result.error = QStringLiteral("The field %1 cannot be written: it is not a column of %2.")
                                     .arg(field->FieldName(), target.table);
                return false;
            }
            m_fields.push_back(field);
            m_columns.append(m_conn.quoteIdentifier(column));
            m_columnNames.append(column);
        }
        if (m_replay) {
            try {
                m_bulk = m_conn.openBulkWriter(target.table, m_columnNames, false);
            } catch (const Exception&) {
                // The catalog could not tell: the rows go by INSERT.
            }
        }
        return true;
    }

    // Fills `row` from one record's values; false with the reason when a
    // value does not convert.
    bool convert(const QStringList& values, PendingRow& row, QString& reason)
    {
        row.params.clear();
        row.params.reserve(m_fields.size());
        const QChar decimalSeparator = FormatSettings().DecimalSeparator;
        const size_t mapped = std::min(m_fields.size(), m_checkedColumns.size());
        for (size_t f = 0; f < mapped; ++f) {
            TField* const field = m_fields[f];
            const qsizetype cursor = m_checkedColumns[f];
            if (cursor >= values.size())
                break;
            const QString& text = values[cursor];
            try {
                if (text.isNull()) {
                    row.params.push_back({Variant::Null(), field->DataType()});
                    continue;
                }
                int number;
                if ((field->DataType() == ftInteger || field->DataType() == ftAutoInc) && PlainWholeNumber(text, number)) {
                    row.params.push_back({Variant(number), field->DataType()});
                    continue;
                }
                // A plain decimal is read here as the field reads it from
                // text; the field then treats the number as it would
                // (a currency rounded to its places).
                double decimal;
                if (IsFloatType(field->DataType()) && PlainDecimalNumber(text, decimalSeparator, decimal)) {
                    Variant value(decimal);
                    if (!field->TakesAsIs(value))
                        value = field->ConvertValue(value);
                    row.params.push_back({std::move(value), field->DataType()});
                    continue;
                }
                // The text itself where the field takes it as it is (shared:
                // the reader writes the next record over it once the row
                // has let it go).
                Variant value(text);
                if (!field->TakesAsIs(value))
                    value = field->ConvertValue(value);
                row.params.push_back({std::move(value), field->DataType()});
            } catch (const Exception& e) {
                reason = BadValueText(*field, int(cursor) + 1, text, e.message());
                return false;
            }
        }
        row.filled = int(row.params.size());
        return true;
    }

    bool insert(const PendingRow& row, QString* reason)
    {
        // Queued for COPY: the server answers for them at the commit.
        if (m_bulk && !m_replaying && m_bulk->add(row.params))
            return true;
        try {
            m_conn.execute(statement(row.filled), row.params);
            return true;
        } catch (const Exception& e) {
            if (reason)
                *reason = e.message();
            return false;
        }
    }

    void add(PendingRow& row)
    {
        QString reason;
        bool inserted = insert(row, &reason);
        if (!inserted && m_bulk && !m_bulk->flush()) {
            // The copied rows before this one failed first: they are
            // written again, then this row once more.
            recover();
            inserted = insert(row, &reason);
        }
        if (inserted) {
            // Where a failed statement ends the transaction, its rows are
            // read again from the file to be written once more.
            m_writtenEnd = row.record + 1;
            if (++m_inTransaction >= m_options.rowsPerTransaction)
                commit();
            return;
        }
        bad(row.line, reason);
        m_refusedRecords.insert(row.record);
        if (m_replay) {
            recover();
        } else if (!m_conn.inTransaction()) {
            // The database gave the transaction up (a full disk, a lost
            // file): what it held is gone, so the import stops here.
            m_inTransaction = 0;
            throw EDatabaseError(QStringLiteral("The import stopped at line %1: %2").arg(row.line).arg(reason));
        }
    }

    void begin()
    {
        m_conn.detachCursors();
        m_conn.startTransaction(m_db.TransIsolation());
    }

    void commit()
    {
        finish();
        m_conn.startTransaction(m_db.TransIsolation());
    }

    // The rows queued for COPY reach the server; a refused one sends the
    // transaction's rows again one by one, which names it.
    void settleQueued()
    {
        if (m_bulk && !m_bulk->flush())
            recover();
    }

    void finish()
    {
        settleQueued();
        m_conn.commit();
        m_result.imported += m_inTransaction;
        m_inTransaction = 0;
        m_firstRecord = m_writtenEnd;
        m_refusedRecords.clear();
    }

    void abandon()
    {
        if (m_conn.inTransaction())
            m_conn.rollback();
        m_inTransaction = 0;
        m_refusedRecords.clear();
    }

    void bad(qint64 line, const QString& reason)
    {
        m_result.badLines.push_back(line);
        if (m_result.badReasons.size() < kReasonsKept)
            m_result.badReasons.append(QStringLiteral("Line %1: %2").arg(line).arg(reason));
    }

private:

    const QString& statement(int filled)
    {
        auto found = m_statements.find(filled);
        if (found != m_statements.end())
            return found->second;
        QString sql = QStringLiteral("INSERT INTO ") + m_table;
        if (filled == 0) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marks;
            for (int i = 1; i <= filled; ++i)
                marks.append(m_conn.placeholder(i));
            sql += QStringLiteral(" (") + m_columns.mid(0, filled).join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                   + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return m_statements.emplace(filled, sql).first->second;
    }

    // A failed insert may have ended the transaction (servers abort it):
    // the rows of this transaction are written again without the bad one.
    void recover()
    {
        m_replaying = true;
        m_conn.rollback();
        m_conn.startTransaction(m_db.TransIsolation());
        PendingRows pending = readTransactionAgain();
        for (size_t i = 0; i < pending.size();) {
            QString reason;
            if (insert(pending.at(i), &reason)) {
                ++i;
                continue;
            }
            bad(pending.line(i), reason);
            m_refusedRecords.insert(pending.record(i));
            pending.erase(i);
            --m_inTransaction;
            m_conn.rollback();
            m_conn.startTransaction(m_db.TransIsolation());
            i = 0;
        }
        m_replaying = false;
    }

    // The rows written in the open transaction, as they were read: its
    // records from m_firstRecord up to m_writtenEnd that convert and were
    // not refused. The file is read afresh (it must not have changed).
    PendingRows readTransactionAgain()
    {
        const QFileInfo now(m_path);
        if (now.size() != m_fileSize || now.lastModified() != m_fileTime)
            throw EDatabaseError(QStringLiteral("The file %1 changed while it was imported: the rows since the last commit "
                                                "were not written.")
                                     .arg(m_path));
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("The file %1 cannot be read again: %2").arg(m_path, file.errorString()));
        TDelimitedReader reader(file, m_encoding, m_options.separator);
        PendingRows pending;
        QStringList values;
        PendingRow row;
        QString reason;
        for (qint64 record = 0; record < m_writtenEnd && reader.Next(values); ++record) {
            if (record < m_firstRecord || (record == 0 && m_options.skipFirst) || m_refusedRecords.count(record))
                continue;
            row.line = reader.LineNumber();
            row.record = record;
            // A line that does not convert was told when it was first read.
            if (convert(values, row, reason))
                pending.take(row);
        }
        return pending;
    }

    TImpExpQuery& m_query;
    const TImportOptions& m_options;
    TImportResult& m_result;
    TDatabase& m_db;
    DbConnection& m_conn;
    QString m_table;
    std::vector<TField*> m_fields;
    // The text columns checked, in order: the n-th field takes the n-th.
    std::vector<qsizetype> m_checkedColumns;
    QStringList m_columns;
    QStringList m_columnNames;
    std::map<int, QString> m_statements;
    // Rows go by COPY where the table takes them; written again by INSERT
    // (m_replaying) when the server refused one.
    std::unique_ptr<DbBulkWriter> m_bulk;
    bool m_replaying = false;
    // PostgreSQL ends a transaction at its first failed statement; SQLite
    // takes back only the statement.
    const bool m_replay = m_conn.driverName() == QLatin1String("POSTGRESQL");
    qint64 m_inTransaction = 0;
    const QString m_path;
    const qint64 m_fileSize; // as the import found the file
    const QDateTime m_fileTime;
    const TTextEncoding m_encoding;
    qint64 m_firstRecord = 0; // the open transaction's first record
    qint64 m_writtenEnd = 0;  // just after the last record written
    std::set<qint64> m_refusedRecords; // of the open transaction, told already
};

} // namespace

TImportResult ImportDelimitedFile(TImpExpQuery& query, const QString& path, const TImportOptions& options,
                                  const std::function<bool(qint64, qint64)>& progress)
{
    TImportResult result;
    if (!query.Active() || !query.CanModify() || !query.Database()) {
        result.ok = false;
        result.error = QStringLiteral("The data cannot be modified.");
        return result;
    }
    if (!IsUsableSeparator(options.separator)) {
        result.ok = false;
        result.error = QStringLiteral("The separator cannot be empty or hold a quote character (' or \"): "
                                      "quotes enclose values.");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.ok = false;
        result.error = QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString());
        return result;
    }
    const qint64 size = file.size();
    const TTextEncoding encoding = DetectTextEncoding(file);
    Importer importer(query, options, result, path, encoding);
    if (!importer.prepare())
        return result;
    TDelimitedReader reader(file, encoding, options.separator);
    qint64 unclosedQuote = 0;
    try {
        importer.begin();
        QStringList values;
        PendingRow row;
        bool first = true;
        qint64 sinceProgress = 0;
        for (qint64 record = 0; reader.Next(values); ++record) {
            if (first && options.skipFirst) {
                first = false;
                continue;
            }
            first = false;
            if (progress && ++sinceProgress >= 1000) {
                sinceProgress = 0;
                if (!progress(reader.BytesRead(), size)) {
                    result.cancelled = true;
                    break;
                }
            }
            row.line = reader.LineNumber();
            row.record = record;
            if (reader.UnclosedQuoteLine() > 0) {
                // The record ran to the end of the file: nothing of it is
                // a row.
                unclosedQuote = reader.UnclosedQuoteLine();
                break;
            }
            QString reason;
            if (!importer.convert(values, row, reason)) {
                // Lines are named in their order: the rows before it first.
                importer.settleQueued();
                importer.bad(row.line, reason);
                row.params.clear();
                continue;
            }
            importer.add(row);
            // The values let go, so that the reader writes the next
            // record over their storage.
            row.params.clear();
        }
        importer.finish();
    } catch (const Exception& e) {
        // Only the transaction itself failing ends here (commit, a lost
        // connection): what it held is not written.
        importer.abandon();
        result.ok = false;
        result.error = e.message();
    }
    if (unclosedQuote > 0 && result.ok) {
        result.ok = false;
        result.error = QStringLiteral("Line %1: a quoted value opens here and is never closed; "
                                      "the lines from there to the end of the file were not imported.")
                           .arg(unclosedQuote);
    }
    if (progress)
        progress(size, size);
    try {
        query.Close();
        query.Open();
    } catch (const Exception& e) {
        if (result.error.isEmpty())
            result.error = e.message();
    }
    return result;
}

QString BadValueText(const TField& field, int column, const QString& text, const QString& error)
{
    const QString where = QStringLiteral("field %1 (text column %2)").arg(field.FieldName()).arg(column);
    const QString expected = expectedValue(field.DataType());
    // The engine's own text names variant types; say what was wrong instead.
    if (!expected.isEmpty() && error.contains(QLatin1String("Could not convert")))
        return QStringLiteral("%1: \"%2\" is not %3.").arg(where, text, expected);
    return QStringLiteral("%1: \"%2\": %3").arg(where, text, error);
}

QString ImportResultText(const TImportResult& result)
{
    QString text;
    if (!result.ok)
        text = QStringLiteral("The import failed: %1\n").arg(result.error);
    text += QStringLiteral("%1 row(s) imported.").arg(result.imported);
    if (result.cancelled)
        text += QStringLiteral(" The import was cancelled; the rows read before are kept.");
    if (!result.badLines.empty()) {
        text += QStringLiteral("\n%1 line(s) could not be imported and were skipped:\n").arg(result.badLines.size());
        text += result.badReasons.join(QLatin1Char('\n'));
        if (result.badLines.size() > size_t(result.badReasons.size()))
            text += QStringLiteral("\n...");
    }
    return text;
}
