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
// Reading: a record is one line, split at the separator into trimmed
// values; a value that begins with a single quote runs to its closing
// quote (doubled quotes inside give one, separators and line breaks
// inside are part of it), so what the writer wrote comes back whole.
// An empty value written bare is read as a null QString (no value), an
// empty text between quotes as an empty one: the export writes a null as
// nothing and an empty text as ''.
// A file is read as UTF-8 when the whole of it is valid UTF-8 (a leading
// byte-order mark dropped), else as code page 1252.

#include "reports/ExportRows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

// SeparatorFromText and DelimitedValue (one value as text) are the grid
// export's (reports/ExportRows.h).
// Appends the UTF-8 form of DelimitedValue to `out` (the export's fast path).
void AppendDelimitedValue(QByteArray& out, const QString& value, const QString& separator, bool alwaysQuote);

// Splits one record held in `text` into its values (see above). A quote
// left open takes the rest of the text.
QStringList SplitDelimitedRecord(const QString& text, const QString& separator);

enum class TTextEncoding { Utf8, Cp1252 };

// Whether the whole device (read from its start, then put back there) is
// valid UTF-8.
TTextEncoding DetectTextEncoding(QIODevice& device);

// Reads the records of a delimited file one at a time, holding only a
// small buffer whatever the file's size.
class TDelimitedReader {
public:
    TDelimitedReader(QIODevice& device, TTextEncoding encoding, const QString& separator);
    ~TDelimitedReader();

    // The next record's values; false at the end of the file. A record
    // whose quoted value spans lines counts as one.
    bool Next(QStringList& values);
    // The record's text as read (its lines joined by their line ends).
    const QString& RecordText() const { return m_record; }
    // The number of the line the last record began on (from 1).
    qint64 LineNumber() const { return m_recordLine; }
    // Bytes read from the device so far (for progress).
    qint64 BytesRead() const { return m_bytesRead; }

private:
    bool readLine(QString& line);
    bool fillBuffer();

    QIODevice& m_device;
    TTextEncoding m_encoding;
    QString m_separator;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_first = true;
    qint64 m_line = 0;
    qint64 m_recordLine = 0;
    qint64 m_bytesRead = 0;
    bool m_crlf = false; // the last line read ended with CR LF
    QString m_record;
};

// The first record of a file (empty when it holds none), for the import's
// column list.
QStringList FirstDelimitedRecord(const QString& path, const QString& separator, bool* hasLines = nullptr);
