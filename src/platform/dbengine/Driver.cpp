/*
 * Shared code of the database connections and cursors: quoting of identifiers and literals, simple
 * DDL statements built from that quoting, row fetching and skipping over a RowStore, a throttled
 * wait hook run during long statements, the list of open cursors detached before writes, and
 * executeRefs, which copies referenced parameter values into a reused vector.
 */
#include "platform/dbengine/Driver.h"

#include "platform/dbengine/RowStore.h"

#include <algorithm>

QString DbConnection::quoteIdentifier(const QString& name) const
{
    QString inner = name;
    // A doubled quote stands for one inside the name: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString DbConnection::quoteTableName(const QString& name) const
{
    // Each dot-separated part is quoted alone: schema.t becomes "schema"."t".
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString& p : parts)
        p = quoteIdentifier(p);
    return parts.join(QLatin1Char('.'));
}

QString DbConnection::quoteLiteral(const QString& text) const
{
    QString inner = text;
    // O'Brien becomes 'O''Brien'.
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

bool DbCursor::fetchInto(RowStore& store, const std::vector<TFieldType>& types, std::vector<Variant>& record)
{
    if (!fetch(store))
        return false;
    // fetch appends the row, so the row to decode is the store's last one.
    store.decodeRow(store.rowCount() - 1, types, record);
    return true;
}

bool DbCursor::fetchRecord(const std::vector<TFieldType>& types, std::vector<Variant>& record, RowStore& scratch)
{
    // One row at a time: the scratch store never grows past a row.
    scratch.resetAt(0);
    return fetchInto(scratch, types, record);
}

bool DbCursor::skip(qint64 rows)
{
    RowStore scratch;
    // Returns false when the rows run out before `rows` were skipped.
    for (qint64 i = 0; i < rows; ++i) {
        if (!fetch(scratch))
            return false;
        // Every 1024 rows the store restarts at its current count, so skipping a long result keeps
        // little memory.
        if (scratch.rowCount() % 1024 == 0)
            scratch.resetAt(scratch.rowCount());
    }
    return true;
}

namespace {
// How often a long statement lets the wait hook run: often enough that a
// Cancel answers well within a tenth of a second.
constexpr auto WaitHookInterval = std::chrono::milliseconds(20);
} // namespace

void DbConnection::setWaitHook(std::function<void()> hook)
{
    m_waitHook = std::move(hook);
    // Clearing the last run time lets the new hook run at the next check.
    m_lastWaitHook = {};
    waitHookChanged();
}

void DbConnection::runWaitHook()
{
    // The flag stops a hook that leads back into a wait from running itself again.
    if (!m_waitHook || m_inWaitHook)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Calls closer together than 20 ms return at once.
    if (now - m_lastWaitHook < WaitHookInterval)
        return;
    m_lastWaitHook = now;
    m_inWaitHook = true;
    try {
        m_waitHook();
    } catch (...) {
        // The hook runs inside the database library's call: nothing may
        // unwind through it.
    }
    m_inWaitHook = false;
}

void DbConnection::throwBusy()
{
    throw EDatabaseError(QStringLiteral("The database connection is busy running a statement; wait for it or cancel it"));
}

QString DbConnection::cancelledMessage() { return QStringLiteral("The statement was cancelled"); }

void DbConnection::dropTable(const QString& table)
{
    execute(QStringLiteral("DROP TABLE ") + quoteTableName(table), {});
}

void DbConnection::emptyTable(const QString& table)
{
    execute(QStringLiteral("DELETE FROM ") + quoteTableName(table), {});
}

void DbConnection::addIndex(const QString& table, const DbIndex& index)
{
    // Only secondary indexes are added here.
    if (index.options & ixPrimary)
        throw EDatabaseError(QStringLiteral("A primary index can only be given when the table is created"));
    QStringList cols;
    // With no field list, the expression's '+' separators act as ';': "Name+City" gives Name and
    // City. ixDescending applies to every column.
    for (const QString& f : SplitFieldNames(index.fields.isEmpty() ? QString(index.expression).replace(QLatin1Char('+'), QLatin1Char(';')) : index.fields))
        cols << quoteIdentifier(f) + ((index.options & ixDescending) ? QStringLiteral(" DESC") : QString());
    if (cols.isEmpty())
        throw EDatabaseError(QStringLiteral("The index %1 has no fields").arg(index.name));
    QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg((index.options & ixUnique) ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(index.name),
                           quoteTableName(table), cols.join(QStringLiteral(", ")));
    execute(sql, {});
}

void DbConnection::deleteIndex(const QString& table, const QString& indexName)
{
    (void)table;
    // The table is not named because DROP INDEX takes only the index name.
    execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(indexName), {});
}

[[gnu::hot]] void DbConnection::detachCursors()
{
    // Run before every write: mostly with no cursor or one (a dataset's),
    // which need no copy of the list.
    if (m_cursors.empty())
        return;
    if (m_cursors.size() == 1) {
        m_cursors.front()->detach();
        return;
    }
    // A copy is walked, so a detach that changes m_cursors does not disturb the loop.
    auto cursors = m_cursors;
    for (DbCursor* c : cursors)
        c->detach();
}

void DbConnection::registerCursor(DbCursor* cursor) { m_cursors.push_back(cursor); }

void DbConnection::unregisterCursor(DbCursor* cursor)
{
    // Erase-remove drops every entry of the cursor, and does nothing when it is absent.
    m_cursors.erase(std::remove(m_cursors.begin(), m_cursors.end(), cursor), m_cursors.end());
}

QStringList SplitFieldNames(const QString& text)
{
    QStringList out;
    // Parts are trimmed and empty ones dropped: "a; ;b" gives a and b.
    for (const QString& part : text.split(QLatin1Char(';'))) {
        QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

qint64 DbConnection::executeRefs(const QString& sql, const std::vector<DbParamRef>& params)
{
    // Taken while in use, so that a statement run from inside this one
    // gets a list of its own.
    std::vector<DbParam> copies = std::move(m_paramCopies);
    copies.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        // Each value is copied from where it is referenced into storage whose capacity lasts from
        // call to call.
        copies[i].value = *params[i].value;
        copies[i].type = params[i].type;
    }
    struct GiveBack {
        std::vector<DbParam>& from;
        std::vector<DbParam>& to;
        // The destructor returns the vector even when execute throws, so the next call reuses it.
        ~GiveBack() { to = std::move(from); }
    } giveBack{copies, m_paramCopies};
    return execute(sql, copies);
}
