#pragma once
// A digest of what a query answers (every row, every column as its text, a
// NULL told apart from an empty text), so that a benchmark can check that
// both sides of a case wrote the same rows and values.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace benchsqlite {

struct Digest {
    qint64 rows = 0;
    QByteArray hash;
    bool operator==(const Digest&) const = default;
};

// The digest of `sql` on `db`; exits with the error printed when it fails.
inline Digest QueryDigest(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot check the result (%s): %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    Digest d;
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++d.rows;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(s, c) == SQLITE_NULL) {
                hash.addData(QByteArrayView("\1N", 2));
                continue;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            hash.addData(QByteArrayView(text, sqlite3_column_bytes(s, c)));
            hash.addData(QByteArrayView("\0", 1));
        }
    }
    sqlite3_finalize(s);
    d.hash = hash.result().toHex();
    return d;
}

// The same for a file, opened read-only for the check alone.
inline Digest FileQueryDigest(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s to check the result\n", qPrintable(file));
        std::exit(1);
    }
    const Digest d = QueryDigest(db, sql);
    sqlite3_close(db);
    return d;
}

// Exits with a message when the two sides' results differ.
inline void RequireSameResult(const char* what, const Digest& ours, const Digest& peer)
{
    if (ours == peer)
        return;
    std::fprintf(stderr, "%s: the two sides' results differ (ours %lld rows %s, peer %lld rows %s)\n", what,
                 ours.rows, ours.hash.constData(), peer.rows, peer.hash.constData());
    std::exit(1);
}

} // namespace benchsqlite
