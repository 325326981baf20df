// Opening and closing TDataSet, Refresh, ReleaseRows, and letting go of the rows read. Calls fields,
// the cursor, rows, filters, the visible rows, navigation, editing's Cancel and the notices.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetClosing.h"
#include "platform/dbengine/DataSetPrivate.h"

#include <QtEndian>
#include <algorithm>

using namespace dbengine::dataset;

namespace {
// The datasets whose BeforeClose runs, innermost last (a handler may close
// another dataset).
thread_local std::vector<const TDataSet*> g_beforeClose;

// Keeps the dataset on this thread's BeforeClose stack for the mark's lifetime and pops it even
// when the handler throws; it cannot be copied, so each push pairs with one pop.
struct BeforeCloseMark {
    explicit BeforeCloseMark(const TDataSet* dataSet) { g_beforeClose.push_back(dataSet); }
    ~BeforeCloseMark() { g_beforeClose.pop_back(); }
    BeforeCloseMark(const BeforeCloseMark&) = delete;
    BeforeCloseMark& operator=(const BeforeCloseMark&) = delete;
};
} // namespace

// True while this dataset's BeforeClose runs on this thread, also when that call is nested inside
// another dataset's handler.
bool dbengine::RunningBeforeClose(const TDataSet* dataSet)
{
    return std::find(g_beforeClose.begin(), g_beforeClose.end(), dataSet) != g_beforeClose.end();
}

// --- Opening and closing -------------------------------------------------

void TDataSet::SetActive(bool active)
{
    // While loading, the request is only remembered; Loaded then clears it.
    if (isLoading()) {
        m_openAfterLoad = active;
        return;
    }
    if (active == Active())
        return;
    if (active)
        openCore();
    else
        closeCore();
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    // Reading a stream never opens a dataset: the owning window does that.
    m_openAfterLoad = false;
}

void TDataSet::setColumns(std::vector<Column> columns)
{
    // m_columnTypes follows m_columns index by index and is what rows are decoded with, so the two
    // are set together.
    m_columns = std::move(columns);
    m_columnTypes.clear();
    for (const Column& c : m_columns)
        m_columnTypes.push_back(c.type);
}

void TDataSet::setCursor(std::unique_ptr<DbCursor> cursor) { m_cursor = std::move(cursor); }

void TDataSet::openCore()
{
    QString filterError;
    // BeforeOpen runs outside the try block: if it throws, nothing is open and no close runs.
    BeforeOpen(this);
    // m_opening stops a closeCore that is called on failure from running BeforeClose and
    // AfterClose for an open that never finished.
    m_opening = true;
    m_mayDropRows = true;
    m_memoryOnly = IsMemoryOnly();
    dropOverlay();
    try {
        InternalOpen();
        m_keyColumns = RowKeyColumns();
        // Field definitions map onto the visible columns in order.
        m_fieldDefColumn.clear();
        // Hidden columns get no field definition: the columns [id, hidden key, name] give
        // m_fieldDefColumn = [0, 2], so field definition 1 reads column 2.
        for (int c = 0; c < int(m_columns.size()); ++c)
            if (!m_columns[size_t(c)].hidden)
                m_fieldDefColumn.push_back(c);
        if (m_fields.empty() && !reuseParkedFields())
            createDefaultFields();
        int calc = 0;
        for (TField* f : m_fields) {
            // Calculated and lookup fields take the next calculated slot instead of a column;
            // their number becomes m_calcCount.
            if (f->Calculated() || f->FieldKind() == fkLookup) {
                f->bind(0, calc++);
                continue;
            }
            int d = m_fieldDefs.IndexOf(f->FieldName());
            if (d < 0 || columnOfFieldDef(d) < 0)
                throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(dataSetLabel(), f->FieldName()));
            // A declared type must match its definition unless the fields are default fields, the
            // type is unknown, or both types are string types.
            f->bind(d + 1, columnOfFieldDef(d));
            if (f->DataType() != m_fieldDefs[d]->DataType() && !m_defaultFields && f->DataType() != ftUnknown
                && !(IsStringType(f->DataType()) && IsStringType(m_fieldDefs[d]->DataType())))
                throw EDatabaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                                         .arg(f->FieldName(), FieldTypeDisplayName(f->DataType()),
                                              FieldTypeDisplayName(m_fieldDefs[d]->DataType())));
        }
        m_calcCount = calc;
        FieldsBound();
        // The state is browse before the filter test and the first load, because both of them read
        // m_state.
        m_state = dsBrowse;
        m_opening = false;
        // A filter that does not parse does not stop the open: Filtered turns off, and the message
        // is raised only after AfterOpen.
        if (m_filtered) {
            try {
                parseFilter(m_filterText);
            } catch (const EDatabaseError& e) {
                // The dataset opens unfiltered; the fault is reported below.
                m_filtered = false;
                filterError = e.message();
            }
            applySourceFilter();
        }
        resetView();
        // The forward-only read is used only when rows are numbered as they are read and a source
        // lies behind them.
        m_forward = m_forwardOnly && m_identity && !IsMemoryOnly();
        if (m_forward) {
            openForward();
        } else {
            m_cur = ensureVisible(0) ? 0 : -1;
            m_bof = true;
            m_eof = m_cur < 0;
            loadCurrent();
        }
    } catch (...) {
        m_opening = false;
        m_state = dsBrowse;
        // Errors from this close are dropped, so the caller sees the error that ended the open.
        try {
            closeCore();
        } catch (...) {
        }
        throw;
    }
    notifyActiveChanged();
    notifyStateChanged();
    AfterOpen(this);
    if (m_cur >= 0)
        AfterScroll(this);
    if (!filterError.isEmpty())
        throw EDatabaseError(filterError);
}

void TDataSet::closeCore()
{
    // A pending edit is cancelled before BeforeClose sees the dataset.
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    // BeforeClose is skipped on the close that follows a failed open and while the dataset is
    // being destroyed.
    if (!m_opening && !isDestroying()) {
        const BeforeCloseMark mark(this);
        BeforeClose(this);
    }
    InternalClose();
    m_cursor.reset();
    m_store.clear();
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_memRows.clear();
    m_identity = true;
    m_mayDropRows = true;
    m_forward = false;
    m_forwardFetched = 0;
    // -2 means the source has not been asked yet; RecordCount asks it once, and a negative answer
    // means the source cannot tell.
    m_sourceCount = -2;
    m_sourceFiltered = false;
    dropOverlay();
    resetView();
    m_cur = -1;
    m_bof = m_eof = true;
    m_buffer.clear();
    m_oldBuffer.clear();
    m_calcBuffer.clear();
    m_updateLog.clear();
    m_modified = false;
    m_state = dsInactive;
    for (TField* f : m_fields)
        f->bind(0, -1);
    // With the controls disabled the fields stay until they are enabled
    // again (the controls may still hold them), and a reopen over the same
    // columns takes them back.
    if (ControlsDisabled() && m_defaultFields && !isDestroying())
        parkDefaultFields();
    else
        destroyDefaultFields();
    // A dataset being destroyed sends no notices and runs no AfterClose.
    if (isDestroying())
        return;
    notifyActiveChanged();
    notifyStateChanged();
    if (!m_opening)
        AfterClose(this);
}

// --- Reading anew --------------------------------------------------------

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    checkNotForward("refresh");
    BeforeRefresh(this);
    resolveAnchor();
    TBookmark mark = GetBookmark();
    qint64 row = m_cur;
    DisableControls();
    Guard enable{[this] { EnableControls(); }};
    const bool memory = IsMemoryOnly();
    if (!memory) {
        // Reading again would lose the cached updates; memory-only rows are not read again, and
        // only their view is rebuilt.
        if (UpdatesPending())
            throw EDatabaseError(QStringLiteral("%1: Cannot refresh while cached updates are pending").arg(dataSetLabel()));
        InternalClose();
        forgetRows();
        InternalOpen();
        m_keyColumns = RowKeyColumns();
    }
    resetView();
    // The same record when it is still there, else the same row number.
    qint64 pos = -1;
    // A source that is read again is searched by the old row number, while memory rows are looked
    // up by the bookmark's id; if either fails, the first row is used, or no row at all.
    if (!mark.isEmpty() && !memory && row >= 0) {
        ensureVisible(row);
        pos = row;
    } else if (!mark.isEmpty()) {
        pos = positionOfId(qFromBigEndian<qint64>(mark.constData()));
        pos = pos >= 0 ? visibleRowOfPosition(pos) : -1;
    }
    if (pos < 0 || !ensureVisible(pos))
        pos = ensureVisible(0) ? 0 : -1;
    m_cur = pos;
    m_bof = m_cur <= 0;
    m_eof = m_cur < 0;
    loadCurrent();
    // Nothing is notified here: these flags record the change for EnableControls, which the guard
    // calls after AfterRefresh.
    m_changedWhileDisabled = true;
    m_followersMissedChange = true;
    AfterRefresh(this);
}

void TDataSet::ReleaseRows()
{
    checkActive();
    CheckBrowseMode();
    if (UpdatesPending())
        throw EDatabaseError(QStringLiteral("%1: Cannot let go of rows while cached updates are pending").arg(dataSetLabel()));
    // The rows this dataset knows of, its own changes counted: what the
    // source gives when read again in the same transaction.
    const bool countKnown = m_identity && !IsMemoryOnly() && m_baseCount >= 0 && !filterActive() && !m_sourceFiltered;
    const qint64 known = countKnown ? allRowCount() : -1;
    Close();
    Open();
    // This applies only when the reopen has not asked for the count itself and nothing has changed
    // since.
    if (known >= 0 && m_sourceCount == -2 && m_overlay.empty())
        m_sourceCount = known;
}

// Drops the cursor and every row, but keeps the fields, the state and m_cur; callers reset the
// view and the position themselves.
void TDataSet::forgetRows()
{
    m_cursor.reset();
    m_store.clear();
    m_slots.clear();
    m_memRows.clear();
    m_identity = true;
    m_mayDropRows = true;
    m_sourceCount = -2;
    dropOverlay();
}
