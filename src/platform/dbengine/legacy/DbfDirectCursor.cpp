/*
 * Streams a table's records into a RowStore in file order, one row per fetch, reading up to
 * BufferBytes of records at a time into m_buffer. advance finds the next record that is not
 * deleted, refreshing the record count on its first call. fetch then stores each requested column,
 * either the record number or a field decoded by the table. Any FileError ends the cursor through
 * release, which unregisters it from the connection, and is rethrown as EDatabaseError. release
 * can run more than once, so the destructor, detach and the end of the scan may all call it.
 */
#include "platform/dbengine/legacy/DbfDirectCursor.h"

#include "platform/dbengine/RowStore.h"

#include <cmath>

namespace legacy {

namespace {
// Records read from the file at a time.
constexpr int64_t BufferBytes = 256 * 1024;
} // namespace

// Chooses each column's storage rule once, from its declared type. The constructor also registers
// the cursor with the connection; m_registered tells release whether that registration still has
// to be undone.
DbfDirectCursor::DbfDirectCursor(DbConnection* connection, std::shared_ptr<DbfTable> table, std::vector<DbColumn> columns,
                                 std::vector<int> sources)
    : m_connection(connection), m_table(std::move(table)), m_columns(std::move(columns)), m_sources(std::move(sources))
{
    for (const DbColumn& c : m_columns)
        m_storeAs.push_back(sqlitevalue::storeAsFor(c.type));
    m_connection->registerCursor(this);
    m_registered = true;
}

DbfDirectCursor::~DbfDirectCursor() { release(); }

// Only the first call unregisters. Each call also drops the buffer and the record pointer and
// marks the scan done, so later fetch and skip calls answer false at once.
void DbfDirectCursor::release()
{
    if (m_registered) {
        m_registered = false;
        m_connection->unregisterCursor(this);
    }
    m_done = true;
    m_record = nullptr;
    m_buffer = {};
}

// A cursor that already ran out or failed keeps released() false; only one stopped while it was
// still running reports it.
void DbfDirectCursor::detach()
{
    if (m_done)
        return;
    release();
    m_released = true;
}

// m_current starts at 0, so the first call moves to record 1. m_last fixes the end of the scan at
// the count read when the scan begins, so records appended afterwards are not visited.
bool DbfDirectCursor::advance()
{
    const DbfTable& t = *m_table;
    if (m_last < 0) {
        // As the SQL module does when its scan starts: outside a transaction
        // of ours another writer may have added records.
        if (!m_table->inTransaction())
            m_table->refresh();
        m_last = t.recordCount();
    }
    const int length = t.recordLength();
    for (++m_current; m_current <= m_last; ++m_current) {
        if (m_current < m_bufferFirst || m_current >= m_bufferFirst + m_bufferCount) {
            // Reads at least one record per call even when a record is longer than BufferBytes.
            // With 100-byte records, 2621 are read at once, or fewer near m_last.
            const int64_t want = std::max<int64_t>(1, BufferBytes / length);
            m_buffer.resize(size_t(want * length));
            m_bufferFirst = m_current;
            m_bufferCount = t.readRecords(m_current, std::min(want, m_last - m_current + 1), m_buffer.data());
            if (m_bufferCount <= 0)
                break; // the file became shorter
        }
        // m_current lies inside the buffer here, whether the buffer was filled earlier or just
        // now.
        const char* r = m_buffer.data() + (m_current - m_bufferFirst) * length;
        if (!DbfTable::isDeleted(r)) {
            m_record = r;
            return true;
        }
    }
    m_record = nullptr;
    return false;
}

// A plain ASCII character field goes straight from the record into the store. Everything else goes
// through decode into the reused m_value.
void DbfDirectCursor::storeField(RowStore& store, int field, sqlitevalue::StoreAs as)
{
    const char* text;
    size_t length;
    if (m_table->asciiText(m_record, size_t(field), text, length)) {
        sqlitevalue::storeText(store, as, text, int(length));
        return;
    }
    FieldValue& v = m_value;
    m_table->decode(m_record, size_t(field), v);
    switch (v.kind) {
    case FieldValue::Null: store.addNull(); break;
    case FieldValue::Integer: sqlitevalue::storeInteger(store, as, v.integer); break;
    case FieldValue::Double:
        // SQLite keeps no NaN: a NaN result is NULL.
        if (std::isnan(v.real))
            store.addNull();
        else
            sqlitevalue::storeReal(store, as, v.real);
        break;
    case FieldValue::Text: sqlitevalue::storeText(store, as, v.bytes.data(), int(v.bytes.size())); break;
    case FieldValue::Blob: store.addBytes(v.bytes.data(), qsizetype(v.bytes.size())); break;
    }
}

bool DbfDirectCursor::fetch(RowStore& store)
{
    if (m_done)
        return false;
    try {
        if (!advance()) {
            release();
            return false;
        }
        store.beginRow();
        const int n = int(m_sources.size());
        int i = 0;
        // Columns are stored in order, and i records how far the row got when a read failed.
        try {
            for (; i < n; ++i) {
                const int source = m_sources[size_t(i)];
                if (source == RecordNumber)
                    sqlitevalue::storeInteger(store, m_storeAs[size_t(i)], m_current);
                else
                    storeField(store, source, m_storeAs[size_t(i)]);
            }
        } catch (const FileError&) {
            // A value that cannot be read (a damaged memo): the row begun
            // is dropped, the store keeps the whole rows before it.
            for (; i < n; ++i)
                store.addNull();
            // The row is filled with NULLs and ended before it is cut off, so the store is never
            // left with a row half begun.
            store.endRow();
            store.truncate(store.rowCount() - 1);
            throw;
        }
        store.endRow();
        return true;
    } catch (const FileError& e) {
        release();
        // Any read failure ends the cursor, and callers see it as a database error carrying the
        // file's message.
        throw EDatabaseError(e.message());
    }
}

// Moves past up to rows records that are not deleted, without storing them. Reaching the end
// releases the cursor and answers false. A count of zero or less answers true without moving.
bool DbfDirectCursor::skip(qint64 rows)
{
    if (m_done)
        return false;
    try {
        for (qint64 i = 0; i < rows; ++i)
            if (!advance()) {
                release();
                return false;
            }
    } catch (const FileError& e) {
        release();
        throw EDatabaseError(e.message());
    }
    return true;
}

} // namespace legacy
