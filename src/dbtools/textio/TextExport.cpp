/*
 * Writes the chosen fields of an open query to a delimited text file through QSaveFile, so the
 * target is replaced only on commit. A header line of field names comes first. The rows then come
 * from a fresh forward cursor on the query's SQL when its columns match the fields, otherwise from
 * walking the dataset itself. LineWriter buffers lines and writes once a megabyte gathers. The
 * progress callback, asked every 4096 rows, can cancel, which leaves the old file untouched.
 */
#include "dbtools/textio/TextExport.h"

#include "dbtools/textio/DelimitedText.h"
#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/RowStore.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qsizetype kFlushBytes = 1 << 20;
constexpr qint64 kProgressRows = 4096;

class LineWriter {
public:
    LineWriter(QSaveFile& file, const TExportOptions& options) : m_file(file), m_options(options) {}

    // `isNull`: the field has no value (written as nothing, where an empty
    // text is written as "").
    void value(const TField* field, const QString& text, bool first, bool isNull = false)
    {
        if (!first)
            m_buffer += m_separator;
        const bool textField = field && (IsStringType(field->DataType()) || IsTextBlobType(field->DataType()));
        // Text fields are quoted when the options ask. An empty non-null text is quoted anyway, so
        // it stays apart from a null, which is written as nothing. Header names pass a null field
        // and are never quoted.
        const bool quote = (m_options.quoteStrings && textField && !isNull) || (textField && !isNull && text.isEmpty());
        AppendDelimitedValue(m_buffer, text, m_options.separator, quote);
    }
    void endLine()
    {
        // Lines end in CR LF. The buffer is written only once it reaches the flush size, or on an
        // explicit flush.
        m_buffer += "\r\n";
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }
    void flush()
    {
        // A short write throws; ExportDelimitedFile catches it, discards the file and reports the
        // error.
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            throw Exception(QStringLiteral("The file %1 cannot be written: %2").arg(m_file.fileName(), m_file.errorString()));
        m_buffer.clear();
    }

private:
    QSaveFile& m_file;
    const TExportOptions& m_options;
    // This is initialised from m_options, so m_options must stay declared before it.
    QByteArray m_separator = m_options.separator.toUtf8();
    QByteArray m_buffer;
};

// The statement's rows read through a cursor of our own: true when done,
// false when the query's columns could not be matched (the caller walks
// the dataset instead).
bool writeFromCursor(TQuery& query, const std::vector<TField*>& fields, LineWriter& writer, TTextExportResult& result,
                     const std::function<bool(qint64)>& progress)
{
    // A statement with parameters, or a query without a database, is not reopened as a cursor; the
    // dataset is walked instead.
    if (query.ParamCount() > 0 || !query.Database())
        return false;
    std::unique_ptr<DbCursor> cursor = query.Database()->connection().openCursor(query.SQL()->Text(), {}, true);
    const std::vector<DbColumn>& columns = cursor->columns();
    std::vector<int> columnOf;
    for (TField* f : fields) {
        // Each field is matched by position and name. A field with FieldNo 3 named NAME needs
        // cursor column 2 named NAME, in any case. Any mismatch falls back before a row is
        // written.
        const int c = f->FieldNo() - 1;
        if (c < 0 || size_t(c) >= columns.size() || columns[size_t(c)].name.compare(f->FieldName(), Qt::CaseInsensitive) != 0)
            return false;
        columnOf.push_back(c);
    }
    std::vector<TFieldType> types;
    for (const DbColumn& c : columns)
        types.push_back(c.type);
    // Read forward only: each row straight into the values, none kept.
    RowStore scratch;
    std::vector<Variant> values;
    // values is refilled for every row and indexed by cursor column, which columnOf maps each
    // field to.
    while (cursor->fetchRecord(types, values, scratch)) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const Variant& v = values[size_t(columnOf[i])];
            writer.value(fields[i], fields[i]->FormatValue(v, false), i == 0, v.isEmptyOrNull());
        }
        writer.endLine();
        ++result.rows;
        if (result.rows % kProgressRows == 0 && progress && !progress(result.rows)) {
            result.cancelled = true;
            // A cancel still answers true, so the dataset walk is not started after it.
            return true;
        }
    }
    return true;
}

void writeFromDataSet(TQuery& query, const std::vector<TField*>& fields, LineWriter& writer, TTextExportResult& result,
                      const std::function<bool(qint64)>& progress)
{
    result.rows = 0;
    // Controls are disabled while the rows are walked, so attached grids do not follow each row.
    // The walk ends back on the first row.
    query.DisableControls();
    query.First();
    while (!query.Eof()) {
        for (size_t i = 0; i < fields.size(); ++i)
            writer.value(fields[i], fields[i]->Text(), i == 0, fields[i]->IsNull());
        writer.endLine();
        ++result.rows;
        if (progress && result.rows % kProgressRows == 0 && !progress(result.rows)) {
            result.cancelled = true;
            break;
        }
        query.Next();
    }
    query.First();
    query.EnableControls();
}

} // namespace

TTextExportResult ExportDelimitedFile(TQuery& query, const QString& path, const TExportOptions& options,
                                  const std::function<bool(qint64)>& progress)
{
    TTextExportResult result;
    if (!query.Active()) {
        result.ok = false;
        result.error = QStringLiteral("There are no rows to export: the select is not open.");
        return result;
    }
    if (!IsUsableSeparator(options.separator)) {
        result.ok = false;
        result.error = UnusableSeparatorMessage();
        return result;
    }
    std::vector<TField*> fields;
    for (int index : options.fields)
        fields.push_back(query.Fields(index));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.ok = false;
        result.error = QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString());
        return result;
    }
    try {
        LineWriter writer(file, options);
        for (size_t i = 0; i < fields.size(); ++i)
            writer.value(nullptr, fields[i]->FieldName(), i == 0);
        writer.endLine();
        query.CheckBrowseMode();
        if (!writeFromCursor(query, fields, writer, result, progress))
            writeFromDataSet(query, fields, writer, result, progress);
        // A cancel discards the new file, so any earlier file at path stays as it was.
        if (result.cancelled) {
            file.cancelWriting();
            return result;
        }
        writer.flush();
    } catch (const Exception& e) {
        file.cancelWriting();
        result.ok = false;
        result.error = e.message();
        return result;
    }
    if (!file.commit()) {
        result.ok = false;
        result.error = QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString());
    }
    // The final call reports the total row count, and its answer is ignored.
    if (progress)
        progress(result.rows);
    return result;
}

QString ExportFileName(const QString& chosen, int filterIndex)
{
    // Only the file name part is checked, so a dot in a folder name does not count. "out" or
    // "out." give "out.CSV" with filter 2 and "out.TXT" with any other filter, while "out.txt" is
    // kept.
    const QString name = QFileInfo(chosen).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool noExtension = dot < 0 || dot == name.size() - 1;
    if (!noExtension)
        return chosen;
    const QString extension = filterIndex == 2 ? QStringLiteral("CSV") : QStringLiteral("TXT");
    return (chosen.endsWith(QLatin1Char('.')) ? chosen : chosen + QLatin1Char('.')) + extension;
}
