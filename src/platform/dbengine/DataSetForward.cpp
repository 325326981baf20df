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

// Reads the next row that passes the client filter into the current
// record; false at the end (the record then stays as it was).
bool TDataSet::forwardStep()
{
    const bool filtering = filterActive();
    for (;;) {
        if (!m_cursor)
            return false;
        std::vector<Variant>& into = filtering ? m_filterRecord : m_buffer;
        if (!m_cursor->fetchRecord(m_columnTypes, into, m_scratch)) {
            std::unique_ptr<DbCursor> again;
            // The connection took the statement back for a write: open it
            // again and go on after the rows already read.
            if (m_cursor->released()) {
                m_cursor.reset();
                again = ReopenCursor();
                if (again && !again->skip(m_forwardFetched))
                    again.reset();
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
