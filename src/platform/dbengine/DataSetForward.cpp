// The forward-only read of TDataSet: rows go from the cursor straight into
// the current record, none is kept, so nothing can be read a second time
// and every move back is refused.

#include "platform/dbengine/DataSet.h"

void TDataSet::SetForwardOnly(bool on)
{
    if (on == m_forwardOnly)
        return;
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot change a forward-only read while the dataset is open").arg(dataSetLabel()));
    m_forwardOnly = on;
}

void TDataSet::refuseForward(const char* what) const
{
    throw EDatabaseError(QStringLiteral("%1: Cannot %2 a forward-only read: its rows are read once, forward")
                             .arg(dataSetLabel(), QLatin1String(what)));
}

void TDataSet::openForward()
{
    m_forwardFetched = 0;
    m_cur = forwardStep() ? 0 : -1;
    m_bof = true;
    m_eof = m_cur < 0;
    loadCurrent();
}

namespace {
// After the connection took the statement back for a write, the rows that
// follow are read ahead up to this size: a run that writes after every row
// it reads (a batch into the same database) then opens the statement again
// once per so many rows, not once per row.
constexpr size_t ReadAheadBytes = 2u << 20;
} // namespace

// Reads the next row that passes the client filter into the current
// record; false at the end (the record then stays as it was).
bool TDataSet::forwardStep()
{
    const bool filtering = m_filtered && filterActive(); // no call for a read without filter
    for (;;) {
        std::vector<Variant>& into = filtering ? m_filterRecord : m_buffer;
        bool got;
        if (m_store.hasRow(m_forwardFetched)) {
            m_store.decodeRow(m_forwardFetched, m_columnTypes, into);
            got = true;
        } else if (!m_cursor) {
            return false;
        } else if (!(got = m_cursor->fetchRecord(m_columnTypes, into, m_scratch))) {
            std::unique_ptr<DbCursor> again;
            if (m_cursor->released()) {
                // Opened again after the rows read, and the next ones read
                // ahead before anything can take the statement back again.
                m_cursor.reset();
                again = ReopenCursor();
                if (again && !again->skip(m_forwardFetched))
                    again.reset();
                m_store.resetAt(m_forwardFetched);
                while (again && m_store.memoryBytes() < ReadAheadBytes && again->fetch(m_store)) {
                }
            }
            m_cursor = std::move(again);
            continue;
        }
        ++m_forwardFetched;
        if (!filtering)
            return true;
        if (filterAccepts()) {
            m_buffer.swap(m_filterRecord);
            return true;
        }
    }
}
