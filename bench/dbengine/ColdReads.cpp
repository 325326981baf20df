#include "ColdReads.h"

#include "BenchDatabases.h"
#include "ChildRun.h"

#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Query.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace coldread {

QString Sql() { return QStringLiteral("SELECT * FROM T ORDER BY ID"); }

namespace {

void printFigures(const QElapsedTimer& timer, qint64 rows, double checksum)
{
    benchmem::PrintFigure("seconds", double(timer.nsecsElapsed()) / 1e9);
    benchmem::PrintFigure("rows", double(rows));
    // In full: a difference in the last digits must show.
    std::printf("checksum %.17g\n", checksum);
    std::fflush(stdout);
}

// Both sides add up the same figures of a row: the numbers, the lengths of
// the texts (ASCII in this table: bytes and characters agree), the amount
// in cents and the date's day number (days from 1899-12-30, as a date-time
// value counts them).
double rowChecksum(qint64 id, qint64 nameLength, qint64 cityLength, double amount, qint64 qty, double date)
{
    return double(id + nameLength + cityLength + qty) + double(std::llround(amount * 100)) + date;
}

// Days from 1899-12-30 of an ISO "YYYY-MM-DD" text (the peer's own parse,
// as the driver turns a DATE column's text into a date value); NaN when the
// text is not one.
double isoDay(const unsigned char* s, int n)
{
    auto digits = [s](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    if (!s || n != 10 || s[4] != '-' || s[7] != '-')
        return std::nan("");
    int y = digits(0, 4);
    const int m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nan("");
    // Days from 1970-01-01 of a civil date (proleptic Gregorian).
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return double(era * 146097 + doe - 719468) + 25569.0;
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
// Both reads here never move back, as an export does: they read forward
// only.
struct OpenQuery {
    explicit OpenQuery(const QString& file) : db(OpenSqliteDatabase(QStringLiteral("COLD"), file))
    {
        q.SetDatabaseName(QStringLiteral("COLD"));
        q.SQL()->SetText(Sql());
        q.SetForwardOnly(true);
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
    double checksum = 0;
    {
        OpenQuery open(file);
        TField* const* f = open.fields.data();
        for (; !open.q.Eof(); ++rows) {
            {
                // Let go before the next row, as a reader does: the record
                // then reuses its texts' storage.
                const Variant id = f[0]->Value(), name = f[1]->Value(), city = f[2]->Value(),
                              amount = f[3]->Value(), qty = f[4]->Value(), created = f[5]->Value();
                checksum += rowChecksum(id.toInt64(), name.toString().size(), city.toString().size(), amount.toDouble(),
                                        qty.toInt64(), created.toDateTime());
            }
            open.q.Next();
        }
    }
    printFigures(timer, rows, checksum);
    return 0;
}

int RawFullRead(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    // Opened as the driver opens its connections (SqliteConnection::open):
    // without the per-connection mutex, which would cost a lock in every
    // column call, with the same busy timeout, in WAL mode, the synchronous
    // setting left at SQLite's default as the driver leaves it.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, Sql().toUtf8().constData(), -1, &st, nullptr);
    qint64 rows = 0;
    double checksum = 0;
    // Each column in the type the dataset gives it: numbers as numbers,
    // texts as texts, the DATE column's text parsed into a day number.
    for (; sqlite3_step(st) == SQLITE_ROW; ++rows) {
        const qint64 id = sqlite3_column_int64(st, 0);
        sqlite3_column_text(st, 1);
        const int name = sqlite3_column_bytes(st, 1);
        sqlite3_column_text(st, 2);
        const int city = sqlite3_column_bytes(st, 2);
        const double amount = sqlite3_column_double(st, 3);
        const qint64 qty = sqlite3_column_int64(st, 4);
        const unsigned char* created = sqlite3_column_text(st, 5);
        const double day = isoDay(created, sqlite3_column_bytes(st, 5));
        checksum += rowChecksum(id, name, city, amount, qty, day);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    printFigures(timer, rows, checksum);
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
