#pragma once
// The record walks of the export and print dialog, apart from the dialog
// so that they can be used and measured on their own: delimited text (to a
// file or as one text), and copying records into a table. Each walk goes
// from the first record to the end, reports progress at most a few times a
// second, can be cancelled, and says how it ended: every record written,
// stopped by an error at a named record, or cancelled. Nothing is kept in
// memory per record: a file export writes each line as it is made.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <vector>

class QIODevice;
class TDataSet;

// One exported column: the title written for it and the field it shows.
struct TExportColumn {
    QString title;
    QString fieldName;
};

// Progress and Cancel of one export.
class TExportProgress {
public:
    // Told the position and the maximum when the export begins and ends,
    // and in between at most every `interval` milliseconds. The handler
    // may call Cancel (and may process pending window messages).
    std::function<void(qint64 position, qint64 maximum)> OnProgress;
    int interval = 200;

    void Begin(qint64 maximum);
    // One record done; false when the export is to stop (cancelled).
    bool Step();
    void End();
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }
    qint64 Position() const { return m_position; }
    qint64 Maximum() const { return m_maximum; }

private:
    void report();

    qint64 m_position = 0;
    qint64 m_maximum = 0;
    bool m_cancelled = false;
    QElapsedTimer m_timer;
};

// How an export ended.
struct TExportResult {
    qint64 written = 0;       // records written
    qint64 skipped = 0;       // records left out after an error of their own
    qint64 firstSkipped = 0;  // the first of them (1-based), and why
    QString firstSkipError;
    bool cancelled = false;
    qint64 failedRecord = 0;  // the record the export stopped at (1-based; 0: none or not a record)
    QString error;            // why it stopped; empty when it did not

    bool completed() const { return !cancelled && error.isEmpty(); }
    // A sentence for the user: what was written, what was skipped, why it
    // stopped (or that it was cancelled).
    QString Summary(const QString& target) const;
};

// "^T" (letter case ignored) means a tab; any other text is itself.
QString SeparatorFromText(const QString& text);
// Whether a separator can be read back at all: not empty, and no quote
// character (a quote opens a value). The import and both exports refuse
// any other where it is typed, with UnusableSeparatorMessage.
bool IsUsableSeparator(const QString& separator);
QString UnusableSeparatorMessage();
// Whether a field of this type is quoted as a string field.
bool IsQuotedStringType(int fieldType);
// A value as written in delimited text. The value is put between single
// quotes, each inner single quote doubled, when `quote` asks for it or when
// it holds the separator, a single quote, a line break or leading or
// trailing blanks, so that a reader of the file gets it back whole.
QString DelimitedValue(const QString& text, const QString& separator, bool quote = false);
// The same, appended to `out`.
void AppendDelimitedValue(QString& out, const QString& text, const QString& separator, bool quote);

// Writes the title line and one line per record (UTF-8, each line ended by
// `lineEnd`) to `device`. With `quoteStrings` the values of string fields
// are quoted. A column whose field is missing stops the export before the
// first line.
TExportResult WriteDelimitedText(TDataSet* dataSet, const std::vector<TExportColumn>& columns,
                                 const QString& separator, bool quoteStrings, QIODevice& device,
                                 const QByteArray& lineEnd, TExportProgress& progress);
// The same into a file that is replaced only when the whole export
// succeeded: after an error or a cancel the previous file (or none) stays.
TExportResult ExportDelimitedFile(TDataSet* dataSet, const std::vector<TExportColumn>& columns,
                                  const QString& separator, bool quoteStrings, const QString& fileName,
                                  TExportProgress& progress);
// The same as one text, each line ended by "\n" (the clipboard's form).
TExportResult DelimitedText(TDataSet* dataSet, const std::vector<TExportColumn>& columns, const QString& separator,
                            bool quoteStrings, QString& text, TExportProgress& progress);

// Appends every record of `source` to the open `target`: each column's
// value goes to the target field of the same name (skipped where the
// target has none). A record that cannot be posted is cancelled, counted
// and skipped. A column whose source field is missing stops the export.
TExportResult CopyRecords(TDataSet* source, const std::vector<TExportColumn>& columns, TDataSet* target,
                          TExportProgress& progress);
