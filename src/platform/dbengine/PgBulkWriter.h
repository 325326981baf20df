#pragma once
// Rows written into a PostgreSQL table through COPY ... FROM STDIN in text
// form. Each value is written as the driver's statements bind it (the same
// text, the column's input function reading it); a value bound with a type
// of its own (a logical, a date, bytes) goes this way only into a column of
// that type, else the row is handed back to be written by INSERT. Rows are
// gathered into pieces of 64 KiB sent while the next is made; before
// anything else runs on the connection, the rows queued are sent and the
// COPY ended (its outcome kept for flush()).

#include "platform/dbengine/Driver.h"

#include <QByteArray>

class PgConnection;

// Rows queued or a COPY in progress on a connection: sent and ended before
// the next command.
class PgCopyStream {
public:
    virtual ~PgCopyStream() = default;
    virtual void endCopy() = 0;
};

// Appends one value of a COPY text row to `line` for a column of type
// `columnType` (an oid; a domain's base type). False when the value cannot
// be written this way exactly as a statement binds it.
bool PgAppendCopyValue(const DbParam& value, unsigned columnType, QByteArray& line, QByteArray& scratch);

class PgBulkWriter : public DbBulkWriter, public PgCopyStream {
public:
    PgBulkWriter(PgConnection& connection, QByteArray copySql, std::vector<unsigned> columnTypes,
                 std::vector<bool> defaults);
    ~PgBulkWriter() override;

    bool add(const std::vector<DbParam>& row) override;
    bool flush(QString* error = nullptr) override;
    bool hasDefault(int index) const override { return m_defaults.at(size_t(index)); }
    void endCopy() override;

private:
    void send();
    void fail(const QString& message);

    PgConnection& m_conn;
    QByteArray m_sql;
    std::vector<unsigned> m_types;
    std::vector<bool> m_defaults;
    QByteArray m_buffer;
    QByteArray m_scratch;
    bool m_open = false;
    bool m_failed = false;
    QString m_error;
};
