#include "ColdReads.h"

#include "BenchDatabases.h"
#include "ChildRun.h"

#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace coldread {

QString Sql() { return QStringLiteral("SELECT * FROM T ORDER BY ID"); }

namespace {

void printFigures(const QElapsedTimer& timer, qint64 rows)
{
    benchmem::PrintFigure("seconds", double(timer.nsecsElapsed()) / 1e9);
    benchmem::PrintFigure("rows", double(rows));
}

// Standard output in large writes, as a C program's stdio buffer does it.
class CsvOut {
public:
    CsvOut() { m_buffer.reserve(Flush + 4096); }
    ~CsvOut() { flush(); }
    // A value as the shell's csv mode writes it: in double quotes (inner
    // quotes doubled) when it holds a comma, a quote, a blank or control
    // character, or anything beyond ASCII.
    void value(const QString& text, bool last)
    {
        const qsizetype n = text.size();
        const QChar* c = text.constData();
        bool quote = false;
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = c[i].unicode();
            quote = quote || u <= u' ' || u == u',' || u == u'"' || u >= 0x7f;
            ascii = ascii && u < 0x80;
        }
        if (quote)
            m_buffer.push_back('"');
        if (ascii && !quote) {
            for (qsizetype i = 0; i < n; ++i)
                m_buffer.push_back(char(c[i].unicode()));
        } else {
            const QByteArray utf8 = text.toUtf8();
            for (char b : utf8) {
                if (b == '"')
                    m_buffer.push_back('"');
                m_buffer.push_back(b);
            }
        }
        if (quote)
            m_buffer.push_back('"');
        if (last) {
            m_buffer.push_back('\n');
            if (m_buffer.size() >= Flush)
                flush();
        } else {
            m_buffer.push_back(',');
        }
    }
    void flush()
    {
        const char* p = m_buffer.data();
        size_t left = m_buffer.size();
        while (left > 0) {
            const ssize_t n = ::write(STDOUT_FILENO, p, left);
            if (n <= 0)
                break;
            p += n;
            left -= size_t(n);
        }
        m_buffer.clear();
    }

private:
    static constexpr size_t Flush = 64 * 1024;
    std::string m_buffer;
};

} // namespace

// The query of every case opened on the file through a dataset, with its
// fields taken once (as a caller reading many rows takes them).
struct OpenQuery {
    explicit OpenQuery(const QString& file) : db(OpenSqliteDatabase(QStringLiteral("COLD"), file))
    {
        q.SetDatabaseName(QStringLiteral("COLD"));
        q.SQL()->SetText(Sql());
        q.Open();
        for (int i = 0; i < q.FieldCount(); ++i)
            fields.push_back(q.Fields(i));
    }
    ~OpenQuery() { q.Close(); }
    std::unique_ptr<TDatabase> db;
    TQuery q;
    std::vector<TField*> fields;
};

int DatasetFullRead(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    qint64 rows = 0;
    {
        OpenQuery open(file);
        for (; !open.q.Eof(); ++rows) {
            for (TField* f : open.fields) {
                Variant v = f->Value();
                benchmark::DoNotOptimize(v);
            }
            open.q.Next();
        }
    }
    printFigures(timer, rows);
    return 0;
}

int RawFullRead(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    // Opened as the driver opens its connections: without the
    // per-connection mutex, which would cost a lock in every column call.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, Sql().toUtf8().constData(), -1, &st, nullptr);
    qint64 rows = 0;
    for (; sqlite3_step(st) == SQLITE_ROW; ++rows) {
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        for (int column : {1, 2, 5}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, column));
            benchmark::DoNotOptimize(sqlite3_column_bytes(st, column));
        }
        benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 4));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    printFigures(timer, rows);
    return 0;
}

int DatasetDisplayCsv(const QString& file)
{
    OpenQuery open(file);
    CsvOut out;
    const size_t n = open.fields.size();
    for (; !open.q.Eof(); open.q.Next())
        for (size_t i = 0; i < n; ++i)
            out.value(open.fields[i]->DisplayText(), i + 1 == n);
    out.flush();
    return 0;
}

} // namespace coldread
