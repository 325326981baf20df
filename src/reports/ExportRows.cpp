/*
 * Exports a dataset's records as delimited text, to a file, a device or a string, or copies them
 * into another dataset, all through one record walk. walkRecords opens the dataset and runs a
 * setup step once, then a per-record step for each record. It drives TExportProgress and turns an
 * Exception into the result's error and the number of the failing record. delimitedWalk builds the
 * title line and each record line with AppendDelimitedValue and passes every line to a sink.
 * ExportDelimitedFile writes through a QSaveFile, so the target file is replaced only after every
 * line was written.
 */
#include "reports/ExportRows.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/FieldTypes.h"
#include "platform/dbengine/Fields.h"
#include "reports/ExportWalk.h"
#include "reports/Utf8Writer.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSaveFile>


namespace {

QString tr(const char* text) { return QCoreApplication::translate("ExportRows", text); }

// The fields of the columns, in order; raises naming the first one missing.
std::vector<TField*> columnFields(TDataSet* dataSet, const std::vector<TExportColumn>& columns)
{
    std::vector<TField*> fields;
    fields.reserve(columns.size());
    for (const TExportColumn& column : columns) {
        TField* field = dataSet->FindField(column.fieldName);
        if (field == nullptr)
            throw Exception(tr("The field %1 is not in the data any more.").arg(column.fieldName));
        fields.push_back(field);
    }
    return fields;
}

// Runs a record walk over `dataSet`; `perRecord` handles the current
// record and may raise, which stops the walk at that record.
TExportResult walkRecords(TDataSet* dataSet, TExportProgress& progress, const std::function<void()>& before,
                          const std::function<void(TExportResult&)>& perRecord)
{
    TExportResult result;
    // A null dataset ends with only an error: progress is never begun.
    if (dataSet == nullptr) {
        result.error = tr("There is no data to export.");
        return result;
    }
    TExportWalk walk(dataSet);
    // The walk's own error text goes into the message when it has one.
    if (!walk.ready()) {
        result.error = walk.error().isEmpty() ? tr("The data could not be opened.")
                                              : tr("The data could not be opened: %1").arg(walk.error());
        return result;
    }
    // The 1-based number of the record being handled, so an exception names it. It stays 0 when
    // the count or the setup step raises.
    qint64 record = 0;
    try {
        // The walk ends at the rows there were when it began: rows added
        // meanwhile (to the table being read) never make it endless.
        const qint64 total = dataSet->RecordCount();
        progress.Begin(total);
        before();
        dataSet->First();
        // A negative total means the count is unknown, and the walk then runs until Eof. Example:
        // total 3 and two rows appended during the walk still stops after 3.
        while (!dataSet->Eof() && (total < 0 || record < total)) {
            ++record;
            // The record is handled before Step, so a cancel seen at Step still counts the current
            // record in `written`.
            perRecord(result);
            if (!progress.Step()) {
                result.cancelled = true;
                break;
            }
            dataSet->Next();
        }
    } catch (const Exception& e) {
        result.failedRecord = record;
        result.error = e.message();
    }
    progress.End();
    return result;
}

class TLineWriter {
public:
    TLineWriter(QIODevice& device, QByteArray lineEnd)
        : m_out(device, tr("The file could not be written: %1")), m_lineEnd(std::move(lineEnd))
    {
    }
    // The line end follows every line, the last one included.
    void line(const QString& text) { m_out << text << m_lineEnd; }
    void flush() { m_out.flush(); }

private:
    TUtf8Writer m_out;
    QByteArray m_lineEnd;
};

void titleLine(QString& line, const std::vector<TExportColumn>& columns, const QString& separator)
{
    // resize(0) keeps the buffer's capacity, so one allocation serves every line.
    line.resize(0);
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            line += separator;
        // Titles are never quoted on request; only their content can force quotes.
        AppendDelimitedValue(line, columns[i].title, separator, false);
    }
}

void recordLine(QString& line, const std::vector<TField*>& fields, const std::vector<bool>& quoted,
                const QString& separator)
{
    line.resize(0);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        AppendDelimitedValue(line, fields[i]->AsString(), separator, quoted[i]);
    }
}

// A column is quoted only when quoting is asked for and its field is a string type. Other fields
// stay bare unless their content forces quotes.
std::vector<bool> quotedColumns(const std::vector<TField*>& fields, bool quoteStrings)
{
    std::vector<bool> quoted;
    quoted.reserve(fields.size());
    for (TField* field : fields)
        quoted.push_back(quoteStrings && IsQuotedStringType(field->DataType()));
    return quoted;
}

// Writes the lines of a delimited export through `emit`.
TExportResult delimitedWalk(TDataSet* dataSet, const std::vector<TExportColumn>& columns, const QString& separator,
                            bool quoteStrings, TExportProgress& progress,
                            const std::function<void(const QString&)>& emitLine, const std::function<void()>& finish)
{
    // Filled by the setup step and shared by reference with the per-record step. `line` is one
    // buffer reused for every line.
    std::vector<TField*> fields;
    std::vector<bool> quoted;
    QString line;
    TExportResult result = walkRecords(
        dataSet, progress,
        [&] {
            // A missing field raises in the setup step. The result then carries the error with
            // failedRecord 0, and no line has been emitted.
            fields = columnFields(dataSet, columns);
            quoted = quotedColumns(fields, quoteStrings);
            titleLine(line, columns, separator);
            // The title line is emitted before any record, so a dataset with no records still
            // gives one line.
            emitLine(line);
        },
        [&](TExportResult& r) {
            recordLine(line, fields, quoted, separator);
            emitLine(line);
            ++r.written;
        });
    // finish runs only after a walk whose result is completed(). A failure inside finish becomes
    // the error and leaves `written` unchanged.
    if (result.completed()) {
        try {
            finish();
        } catch (const Exception& e) {
            result.error = e.message();
        }
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------- progress

void TExportProgress::Begin(qint64 maximum)
{
    // An unknown (negative) count becomes 0.
    m_maximum = std::max<qint64>(maximum, 0);
    m_position = 0;
    m_timer.start();
    report();
}

bool TExportProgress::Step()
{
    ++m_position;
    // Looking at the clock costs little, but not nothing: every 64 records.
    if ((m_position & 63) == 0 && m_timer.elapsed() >= interval) {
        m_timer.restart();
        report();
    }
    // Each step returns false once m_cancelled is set; that is how the walk sees a cancel.
    return !m_cancelled;
}

void TExportProgress::End()
{
    // The final report shows at least the maximum. A walk stopped at 40 of 100 reports 100 of 100,
    // while 120 records against a count of 100 stay at 120.
    m_position = std::max(m_position, m_maximum);
    report();
}

void TExportProgress::report()
{
    if (OnProgress)
        OnProgress(m_position, m_maximum);
}

// ---------------------------------------------------------------- result

QString TExportResult::Summary(const QString& target) const
{
    QString text;
    // Cancellation comes before any error. An error names its record only when failedRecord is
    // above 0. The skipped line is added in every case.
    if (cancelled)
        text = tr("The export to %1 was cancelled after %2 records; nothing was kept.").arg(target).arg(written);
    else if (!error.isEmpty() && failedRecord > 0)
        text = tr("The export to %1 stopped at record %2: %3").arg(target).arg(failedRecord).arg(error);
    else if (!error.isEmpty())
        text = tr("The export to %1 failed: %2").arg(target, error);
    else
        text = tr("%1 records were exported to %2.").arg(written).arg(target);
    if (skipped > 0)
        text += QLatin1Char('\n') + tr("%1 records could not be written and were skipped (the first, record %2: %3).")
                                        .arg(skipped)
                                        .arg(firstSkipped)
                                        .arg(firstSkipError);
    return text;
}

// ---------------------------------------------------------------- delimited text

QString SeparatorFromText(const QString& text)
{
    // "^T", in either case, stands for a tab; any other text is used as it is.
    return text.compare(QLatin1String("^T"), Qt::CaseInsensitive) == 0 ? QStringLiteral("\t") : text;
}

bool IsUsableSeparator(const QString& separator)
{
    // A quote character is refused because AppendDelimitedValue encloses values in single quotes.
    return !separator.isEmpty() && !separator.contains(QLatin1Char('\'')) && !separator.contains(QLatin1Char('"'));
}

QString UnusableSeparatorMessage()
{
    return QStringLiteral("The fields separator cannot be empty or hold a quote character (' or \"): "
                          "quotes enclose values.");
}

bool IsQuotedStringType(int fieldType) { return IsStringType(TFieldType(fieldType)); }

// Values are enclosed in single quotes, with each single quote inside doubled. With separator ",",
// "it's" becomes 'it''s' and "a,b" becomes 'a,b'.
void AppendDelimitedValue(QString& out, const QString& text, const QString& separator, bool quote)
{
    const QChar q = QLatin1Char('\'');
    // Leading or trailing blanks are quoted too: readers trim bare values.
    // A leading double quote would open a quoted value for readers of CSV.
    bool needed = quote
                  || (!text.isEmpty()
                      && (text.front().isSpace() || text.back().isSpace() || text.front() == QLatin1Char('"')));
    if (!needed) {
        // One pass over the text for the characters that force quotes.
        const QChar first = separator.isEmpty() ? q : separator.front();
        for (const QChar c : text) {
            if (c == q || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                needed = true;
                break;
            }
            // A separator longer than one character forces quotes only when the text holds it
            // whole. With ";;", the text "a;b" stays bare.
            if (c == first && (separator.size() <= 1 || text.contains(separator))) {
                needed = true;
                break;
            }
        }
    }
    if (!needed) {
        out += text;
        return;
    }
    out += q;
    qsizetype from = 0;
    // Each piece is copied up to and including a quote, and that quote is then added once more.
    for (qsizetype at = text.indexOf(q); at >= 0; at = text.indexOf(q, at + 1)) {
        out += QStringView(text).mid(from, at + 1 - from);
        out += q;
        from = at + 1;
    }
    out += QStringView(text).mid(from);
    out += q;
}

QString DelimitedValue(const QString& text, const QString& separator, bool quote)
{
    QString out;
    AppendDelimitedValue(out, text, separator, quote);
    return out;
}

TExportResult WriteDelimitedText(TDataSet* dataSet, const std::vector<TExportColumn>& columns,
                                 const QString& separator, bool quoteStrings, QIODevice& device,
                                 const QByteArray& lineEnd, TExportProgress& progress)
{
    // The separator is used as given; only ExportDelimitedFile checks it with IsUsableSeparator.
    TLineWriter writer(device, lineEnd);
    return delimitedWalk(
        dataSet, columns, separator, quoteStrings, progress, [&](const QString& line) { writer.line(line); },
        [&] { writer.flush(); });
}

TExportResult ExportDelimitedFile(TDataSet* dataSet, const std::vector<TExportColumn>& columns,
                                  const QString& separator, bool quoteStrings, const QString& fileName,
                                  TExportProgress& progress)
{
    // Checked before the file is opened, so an unusable separator leaves the target file
    // untouched.
    if (!IsUsableSeparator(separator)) {
        TExportResult result;
        result.error = UnusableSeparatorMessage();
        return result;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        TExportResult result;
        result.error = tr("The file %1 cannot be written: %2").arg(fileName, file.errorString());
        return result;
    }
    TExportResult result =
        WriteDelimitedText(dataSet, columns, separator, quoteStrings, file, QByteArrayLiteral("\r\n"), progress);
    if (!result.completed()) {
        // Cancelled or failed exports discard the unfinished QSaveFile, so an existing file keeps
        // its content.
        file.cancelWriting();
        return result;
    }
    // The target is replaced only here; a failed commit becomes the error while `written` still
    // counts the records.
    if (!file.commit())
        result.error = tr("The file %1 cannot be written: %2").arg(fileName, file.errorString());
    return result;
}

TExportResult DelimitedText(TDataSet* dataSet, const std::vector<TExportColumn>& columns, const QString& separator,
                            bool quoteStrings, QString& text, TExportProgress& progress)
{
    // Lines end with "\n" only, and there is no finish step.
    text.clear();
    return delimitedWalk(
        dataSet, columns, separator, quoteStrings, progress,
        [&](const QString& line) {
            text += line;
            text += QLatin1Char('\n');
        },
        [] {});
}

// ---------------------------------------------------------------- records into a table

TExportResult CopyRecords(TDataSet* source, const std::vector<TExportColumn>& columns, TDataSet* target,
                          TExportProgress& progress)
{
    // Only columns whose field name also exists in `target` are paired; the other columns are not
    // copied.
    std::vector<std::pair<TField*, TField*>> pairs;
    return walkRecords(
        source, progress,
        [&] {
            for (TField* field : columnFields(source, columns))
                if (TField* to = target->FindField(field->FieldName()))
                    pairs.emplace_back(field, to);
        },
        [&](TExportResult& r) {
            // Step has not run yet for this record, so the position plus one is its number.
            const qint64 record = progress.Position() + 1;
            try {
                target->Append();
                for (const auto& [from, to] : pairs)
                    to->SetValue(from->Value());
                target->Post();
                ++r.written;
            } catch (const Exception& e) {
                // Cancelling the pending append lets the next record's Append start afresh. A
                // failure while cancelling is ignored so the skip is still counted.
                try {
                    target->Cancel();
                } catch (const Exception&) {
                }
                // A failed record is skipped and the walk goes on. The number and message of the
                // first skipped record are kept for Summary.
                if (r.skipped++ == 0) {
                    r.firstSkipped = record;
                    r.firstSkipError = e.message();
                }
            }
        });
}
