#pragma once
// Delimited text as the text import and export tools write and read it,
// by the rule the grid export writes it (reports/ExportRows):
//
// Writing: a value is put between single quotes, each inner single quote
// doubled, when it holds the separator, a single quote, a line break or
// leading or trailing blanks (the reader trims values that are not
// quoted), or always when the caller asks for it. Files are written as
// UTF-8 with CR LF line ends.
//
// Reading: a record is one line (a line ends at CR LF, LF or a lone CR),
// split at the separator into trimmed values. A value that begins with a
// single quote, or with a double quote as other programs write it, runs to
// the same quote closing it (that quote doubled inside gives one;
// separators and line ends inside are part of the value), so what the
// writer wrote comes back whole. Reading takes time in proportion to the
// file, however long a quoted value runs; a quote never closed is told
// with the line it opened on.
// An empty value written bare is read as a null QString (no value), an
// empty text between quotes as an empty one: the export writes a null as
// nothing and an empty text as ''.
// A file that starts with a UTF-16 byte-order mark is read as UTF-16;
// otherwise as UTF-8 when the whole of it is valid UTF-8 (a leading
// byte-order mark dropped, one further on kept as text), else as code
// page 1252.

#include "platform/classlib/TextDecoding.h"
#include "reports/ExportRows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;
class QStringDecoder;

// SeparatorFromText and DelimitedValue (one value as text) are the grid
// export's (reports/ExportRows.h).
// Appends the UTF-8 form of DelimitedValue to `out` (the export's fast path).
void AppendDelimitedValue(QByteArray& out, const QString& value, const QString& separator, bool alwaysQuote);

// Splits the first record held in `text` into its values (see above). A
// quote left open takes the rest of the text.
QStringList SplitDelimitedRecord(const QString& text, const QString& separator);


// The encoding of a file (TTextEncoding, DetectTextEncoding) is the one
// rule of every text file read (platform/classlib/TextDecoding.h).

// Reads the records of a delimited file one at a time, holding only a
// small buffer whatever the file's size.
class TDelimitedReader {
public:
    TDelimitedReader(QIODevice& device, TTextEncoding encoding, const QString& separator);
    // Reads the records of a text already in memory.
    TDelimitedReader(const QString& text, const QString& separator);
    ~TDelimitedReader();

    // The next record's values; false at the end of the file. A record
    // whose quoted value spans lines counts as one.
    bool Next(QStringList& values);
    // The number of the line the last record began on (from 1).
    qint64 LineNumber() const { return m_recordLine; }
    // The line a quoted value of the last record opened on when no quote
    // closed it (the value then took the rest of the file); 0 otherwise.
    qint64 UnclosedQuoteLine() const { return m_unclosedLine; }
    // Bytes read from the device so far (for progress).
    qint64 BytesRead() const { return m_bytesRead; }
    // Reads no further than line `lastLine` (0: no limit): a quoted value
    // still open there ends the reading, told by UnclosedQuoteLine, so
    // that a look at the start of a file never reads the whole of it.
    void SetLineLimit(qint64 lastLine) { m_lineLimit = lastLine; }
    // Whether the reading stopped at the line limit.
    bool StoppedAtLineLimit() const { return m_stoppedAtLimit; }

private:
    bool have(qsizetype count);
    bool fill();
    bool atSeparator();
    void readQuoted(QChar quote, QString& value);
    void stopAtLimit(qint64 openLine, QString& value);
    // Appends the bare value at the reading position to `value`, or puts
    // it in place of what `value` holds when `replace`.
    void readBare(QString& value, bool replace = false);
    bool endOfLine();

    QIODevice* m_device = nullptr;
    TTextEncoding m_encoding;
    QString m_separator;
    std::unique_ptr<QStringDecoder> m_decoder;
    QByteArray m_bytes; // the chunk last read from the device
    QString m_text;     // decoded and not yet read from m_pos on
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    qint64 m_line = 1;
    qint64 m_recordLine = 0;
    qint64 m_unclosedLine = 0;
    qint64 m_bytesRead = 0;
    qint64 m_lineLimit = 0;
    bool m_stoppedAtLimit = false;
};

// The lines the import's look at a file's first record reads at most.
inline constexpr qint64 kFirstRecordLineLimit = 1000;

// The first record of a file (empty when it holds none), for the import's
// column list. It reads no more than kFirstRecordLineLimit lines: when a
// quote opened in the record is not closed by then, `unclosedQuoteLine`
// gets the line it opened on and the values before it are given.
QStringList FirstDelimitedRecord(const QString& path, const QString& separator, bool* hasLines = nullptr,
                                 qint64* unclosedQuoteLine = nullptr);
