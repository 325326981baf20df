#pragma once
// TDataSet: the dataset core every dataset kind shares (queries, tables,
// the memory table). It keeps the rows fetched so far in a compact store
// and fetches further rows from its cursor only when navigation or a
// caller needs them, so opening a huge result reads only its first rows.
// On top of that row sequence it gives the cursor semantics of the
// data-access layer: states, navigation, bookmarks, fields, Locate, client
// filters, editing with events, cached updates and data-aware links.

#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"
#include "platform/classlib/Variant.h"
#include "platform/dbengine/Driver.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/RowKeySet.h"
#include "platform/dbengine/RowOverlay.h"
#include "platform/dbengine/RowStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <unordered_set>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TDataSource;
class FilterExpression;

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue,
    dsCurValue, dsBlockRead, dsInternalCalc, dsOpening,
};

enum TLocateOption : unsigned { loCaseInsensitive = 1u << 0, loPartialKey = 1u << 1 };
enum TFilterOption : unsigned { foCaseInsensitive = 1u << 0, foNoPartialCompare = 1u << 1 };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TDataAction { daFail, daAbort, daRetry };

// A bookmark: the identity of a record, valid while the dataset stays open
// (across inserts, deletes and sorts). Empty means none.
using TBookmark = QByteArray;

class TDataSet : public TComponent {
    QV_CLASS(TDataSet)
public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    // A number unique in the process, carried by "DATACHANGED".
    int SerialId() const { return m_serialId; }

    // --- Opening and closing ---
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return m_state; }
    // Closes and opens again, keeping the position where it can.
    void Refresh();
    // Lets go of every row the dataset holds, those it wrote included (they
    // are in the database), and opens again at the first row. A count of
    // the rows known before is kept, so that appending afterwards need not
    // count them again. For long runs of writes that must not hold what
    // they wrote.
    void ReleaseRows();

    // --- Forward-only read ---
    // Set while closed, for readers that never move back (exports, batches,
    // printing): each row is read from the source straight into the current
    // record and not kept, so a long read costs no row memory. Moving back
    // (Prior, a negative MoveBy, First once moved, a bookmark or record
    // number behind), Locate, editing and sorting are refused with an error
    // naming the dataset. Memory datasets ignore it.
    bool ForwardOnly() const { return m_forwardOnly; }
    void SetForwardOnly(bool on);

    // --- Navigation ---
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty();
    // The record's position from 1 in the whole row list (-1 without one).
    int RecNo() const;
    void SetRecNo(int recNo);
    // Records that pass the filter; without a filter the whole count, which
    // a query asks the database for (COUNT over the statement) instead of
    // fetching every row.
    int RecordCount();

    // --- Bookmarks ---
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
    bool BookmarkValid(const TBookmark& bookmark);
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& b) { GotoBookmark(b); }

    // --- Fields ---
    int FieldCount() const { return int(m_fields.size()); }
    TField* Fields(int index) const;
    TField* FindField(const QString& name) const; // case ignored; nullptr
    TField* FieldByName(const QString& name) const; // raises EDatabaseError
    TField* FieldByNumber(int fieldNo) const;
    QStringList FieldNames() const;
    void GetFieldNames(QStringList& list) const { list = FieldNames(); }
    // The fields named in "A;B;C", in order; raises for an unknown name.
    std::vector<TField*> GetFieldList(const QString& names) const;
    TFieldDefs& FieldDefs() { return m_fieldDefs; }
    const TFieldDefs& FieldDefs() const { return m_fieldDefs; }
    Variant FieldValues(const QString& names) const;
    void SetFieldValues(const QString& name, const Variant& value);
    // True when fields were created from the definitions at open (not
    // persistent fields the owner made).
    bool DefaultFields() const { return m_defaultFields; }

    // --- Editing ---
    virtual bool CanModify() const;
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void AppendRecord(const std::vector<Variant>& values);
    void InsertRecord(const std::vector<Variant>& values);
    bool Modified() const { return m_modified; }
    // Posts a pending edit or insert.
    void CheckBrowseMode();
    void UpdateRecord(); // asks data-aware controls to write their values

    // --- Cached updates ---
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool on);
    bool UpdatesPending() const { return !m_updateLog.empty(); }
    // Writes every cached change to the database as one unit: all or nothing.
    void ApplyUpdates();
    // After ApplyUpdates (before CommitUpdates): the records it inserted
    // or changed take the values the database stored (keys, defaults,
    // what triggers changed), read by their key, where the dataset can.
    void ReadBackUpdates();
    void CommitUpdates();
    void CancelUpdates();
    TUpdateStatus UpdateStatus() const;

    // --- Searching ---
    bool Locate(const QString& keyFields, const Variant& keyValues, unsigned options);
    Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields);

    // --- Client filter ---
    const QString& Filter() const { return m_filterText; }
    // Raises EDatabaseError when Filtered is on and the text does not parse.
    void SetFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    // Turning it on with a text that does not parse raises and stays off.
    void SetFiltered(bool on);
    unsigned FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(unsigned options);
    quint32 FilterOptionsSet() const { return m_filterOptions; }
    void SetFilterOptionsSet(quint32 o) { SetFilterOptions(o); }
    TEvent<TDataSet*, bool&> OnFilterRecord;

    // --- Data-aware controls ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    bool HasDataSources() const { return !m_dataSources.empty(); }
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool v) { m_autoCalcFields = v; }

    // --- Reading rows without moving (grids) ---
    // While a record is being inserted it is one of the visible rows: it
    // stands before the row that was current (Insert), or after the last
    // row when their count is known (Append; else where Insert puts it),
    // and it is the current row.
    // Number of visible rows known now (after filtering), fetching at most
    // up to `atLeast` of them; `complete` tells whether that is all.
    qint64 VisibleRowCount(qint64 atLeast, bool* complete = nullptr);
    // The value of field `field` in visible row `row` (0-based); Null when
    // out of range. The record being edited shows its edited values.
    Variant VisibleRowValue(qint64 row, const TField* field);
    // The visible row the cursor stands on, -1 without one.
    qint64 CurrentVisibleRow();
    // Moves to visible row `row` (fires the scroll events); the current row
    // itself is no move and leaves an edit open.
    void GotoVisibleRow(qint64 row);

    // --- Events ---
    TEvent<TDataSet*> BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
        AfterScroll, BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
    TEvent<TDataSet*, EDatabaseError&, TDataAction&> OnPostError, OnDeleteError, OnEditError;

    // --- Used by fields and data sources ---
    Variant fieldValue(const TField* field) const;
    void setFieldValue(TField* field, const Variant& value);
    void setFieldValue(TField* field, Variant&& value); // moves it in when it can
    Variant fieldOldValue(const TField* field) const;
    void addField(TField* field);
    void removeField(TField* field);
    void attachDataSource(TDataSource* source);
    void detachDataSource(TDataSource* source);

    // Memory held by fetched and changed rows (for the memory checks).
    size_t RowMemoryBytes() const { return m_store.memoryBytes() + m_overlay.memoryBytes(); }

    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

protected:
    // --- What a dataset kind supplies ---
    // Opens the row source: fills FieldDefs (when it defines them) and calls
    // setCursor / setColumns.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // The number of rows of the source when it can tell without fetching,
    // -1 otherwise (the core then fetches to the end).
    virtual qint64 SourceRecordCount() { return -1; }
    // Writes a posted record to the database (nothing for memory datasets).
    // `values` may be completed (an auto-increment key).
    virtual void InternalPostRecord(bool inserting, const std::vector<Variant>* oldValues,
                                    std::vector<Variant>& values)
    {
        (void)inserting, (void)oldValues, (void)values;
    }
    virtual void InternalDeleteRecord(const std::vector<Variant>& values) { (void)values; }
    // Cached updates are written through these inside one unit.
    virtual void BeginApplyUpdates() {}
    virtual void EndApplyUpdates(bool success) { (void)success; }
    // Writes what the unit queued; false when the database refused it.
    virtual bool FinishQueuedWrites() { return true; }
    // After a failure in a unit that queued writes: back to the unit's
    // start with queuing off, so the changes go again one by one and the
    // failing one reports its own error; false when nothing was queued.
    virtual bool RestartApplyUpdates() { return false; }
    // Called once the fields are bound at open.
    virtual void FieldsBound() {}
    // A new cursor over the same rows from the first, so rows that were let
    // go to bound the memory can be read again; nullptr when there is none.
    virtual std::unique_ptr<DbCursor> ReopenCursor() { return nullptr; }
    // Whether the dataset keeps its rows only in memory (the memory table).
    virtual bool IsMemoryOnly() const { return false; }
    // The integer key under which the record InternalPostRecord just
    // inserted can be read back by ReadWrittenRecord, when it can: the
    // dataset then keeps the key, not the values.
    virtual std::optional<qint64> WrittenRecordKey(const std::vector<Variant>& values)
    {
        (void)values;
        return std::nullopt;
    }
    // The values of a record written under `key`; false when it is gone.
    virtual bool ReadWrittenRecord(qint64 key, std::vector<Variant>& out)
    {
        (void)key, (void)out;
        return false;
    }
    // `values` with what the database stores for that record, found by its
    // key; false when it cannot be read (no key, gone, not a table's row).
    virtual bool ReadStoredRecord(const std::vector<Variant>& values, std::vector<Variant>& out)
    {
        (void)values, (void)out;
        return false;
    }
    // A cursor over the source's rows with the filter expression applied by
    // the database (a WHERE on the server), or over all of them when
    // `filter` is nullptr; nullptr when the source cannot apply it, and the
    // client then tests each row. Once it did, the source applies it again
    // whenever it opens (see sourceFilter).
    virtual std::unique_ptr<DbCursor> OpenFilteredCursor(const FilterExpression* filter, unsigned options)
    {
        (void)filter, (void)options;
        return nullptr;
    }
    // The filter expression the source applies, nullptr when none.
    const FilterExpression* sourceFilter() const { return m_sourceFiltered ? m_filter.get() : nullptr; }
    // The columns that identify a row (a key or the row identity); empty
    // when rows cannot be told apart. Rows are matched by them when the
    // result is read again after this dataset changed the database.
    virtual std::vector<int> RowKeyColumns() const { return {}; }
    // A cursor over the rows that follow `row` in the result's order, found
    // by its key on the server; nullptr when the order does not allow it
    // (the core then opens the result again and skips rows).
    virtual std::unique_ptr<DbCursor> ReopenCursorAfter(const std::vector<Variant>& row)
    {
        (void)row;
        return nullptr;
    }
    // A cursor over the last `rows` rows of the result in reverse order,
    // when the server can reverse the result's order (plain columns that
    // tell every row apart); nullptr otherwise. Last() reads the end of a
    // big result so, without reading the rows before it.
    virtual std::unique_ptr<DbCursor> ReopenCursorReversed(qint64 rows)
    {
        (void)rows;
        return nullptr;
    }
    // Keyed positioning: the number of rows of the result before the row
    // the anchor cursor started on (see anchorAt), -1 when unknown.
    virtual qint64 RowsBeforeAnchor() { return -1; }

    // --- Helpers for dataset kinds ---
    // The columns of each row: value types and the hidden (non-field) ones.
    struct Column {
        QString name;
        TFieldType type = ftUnknown;
        bool hidden = false;
    };
    void setColumns(std::vector<Column> columns);
    void setCursor(std::unique_ptr<DbCursor> cursor);
    DbCursor* cursor() const { return m_cursor.get(); }
    const std::vector<Column>& columns() const { return m_columns; }
    // The value list of the current record (all columns, hidden ones too).
    const std::vector<Variant>& currentValues() const { return m_buffer; }
    // Row values of field-def index -> column index.
    int columnOfFieldDef(int fieldDefIndex) const;
    // Creates default fields from FieldDefs (when no persistent fields exist).
    void createDefaultFields();
    void destroyDefaultFields();
    // Default fields closed while the controls are disabled wait aside:
    // the next open takes them back when its columns are the same, and
    // EnableControls frees what is left.
    void parkDefaultFields();
    bool reuseParkedFields();
    void dropParkedFields();
    void fetchAll();
    // Reorders the rows (a stable sort); the cursor keeps its record, or
    // with `keepRowNumber` its row number.
    void sortRows(const std::function<bool(const std::vector<Variant>&, const std::vector<Variant>&)>& less,
                  bool keepRowNumber = false);
    void removeAllRows();
    void notifyDataSetChanged();
    // Inline: every change of a record asks it; the error is out of line.
    void checkActive() const
    {
        if (!Active()) [[unlikely]]
            refuseClosed();
    }
    void checkInactive() const;
    // Inline: Append runs it for every record; only links hear the change.
    void setState(TDataSetState state)
    {
        if (m_state == state)
            return;
        m_state = state;
        if (!m_dataSources.empty())
            notifyStateChanged();
    }
    // Inline: appending after the last row asks it for every record.
    qint64 allRowCount() const
    {
        if (!m_identity)
            return qint64(m_slots.size());
        if (m_overlay.empty())
            return m_store.rowCount();
        const bool complete = m_baseCount >= 0;
        return m_overlay.visibleCount(complete ? m_baseCount : m_store.rowCount(), complete);
    }
    // Key entry (TTable.SetKey): field writes go to an empty key record.
    void beginSetKey();
    std::vector<Variant> endSetKey();
    bool allFetched() const { return !m_cursor; }
    // Keyed positioning: the rows now come from `cursor`, which starts at
    // the record to make current (its first row); the rows before it are
    // counted only when a position or a move back needs them. False (and
    // nothing changed) when the cursor has no row or `accept` refuses it.
    bool anchorAt(std::unique_ptr<DbCursor> cursor, const std::function<bool(const std::vector<Variant>&)>& accept);
    // Whether the core may re-anchor now (no pending change, no client filter).
    bool canAnchor() const;
    bool m_locating = false;

private:
    struct Slot {
        qint64 id;
        qint64 storeRow; // -1: the values live in m_memRows
        int memRow;      // -1: the values live in the store
    };
    struct UpdateEntry {
        qint64 id;
        TUpdateStatus status;
        std::vector<Variant> original; // values when the record was first changed
        std::vector<Variant> current;  // values to write (deleted: as at delete)
        qint64 position = -1;          // deleted records: where they stood
    };

    void openCore();
    void closeCore();
    // fieldValue of what is not a data field of the record shown.
    Variant otherFieldValue(const TField* field) const;
    // VisibleRowValue of what is not a row as read while browsing.
    Variant otherVisibleRowValue(qint64 row, const TField* field);
    // Reads the next row of the source into the store; with `record`, that
    // row's values are also written over it (a forward read loading the
    // current record as it fetches).
    bool fetchOne(std::vector<Variant>* record = nullptr);
    bool ensureRow(qint64 position);
    bool fetchNextCurrent(qint64 next);
    bool nextBaseUnchanged(qint64 next) const;
    void materializeSlots();
    Slot slotAt(qint64 position) const;
    void readRow(qint64 position, std::vector<Variant>& out);
    Variant rowValue(qint64 position, int column);
    void refetchFrom(qint64 storeRow);
    void keepAllRows();
    // Overlay (rows changed in a result read from a database).
    RowOverlay::Element elementAt(qint64 position);
    bool ensureBase(qint64 base);
    qint64 idAt(qint64 position);
    void afterFetch();
    bool fetchReconciled(std::vector<Variant>* record = nullptr, qint64 wanted = -1);
    void reopenReconciling(qint64 from);
    QString rowKey(const std::vector<Variant>& values) const;
    QString storeRowKey(const RowStore& store, qint64 row) const;
    void buildSkipKeys();
    void noteTouched(qint64 position, const std::vector<Variant>& before);
    void ensureBaseCount();
    void dropOverlay();
    void resolveAnchor();
    qint64 newMemRow(std::vector<Variant> values);
    void setRowValues(qint64 position, std::vector<Variant> values);
    void insertSlot(qint64 position, Slot slot);
    void eraseSlot(qint64 position);
    qint64 positionOfId(qint64 id);

    // View (visible rows under the filter).
    bool filterActive() const { return m_filtered && ((m_filter && !m_sourceFiltered) || OnFilterRecord.assigned()); }
    // Last() without reading every row: the source's count and its last
    // rows read in reverse order; false when that cannot be done here.
    bool jumpToEnd();
    bool passesFilter(qint64 position);
    // Tests m_filterRecord against the client filter.
    bool filterAccepts();
    void resetView()
    {
        m_view.clear();
        m_viewScanned = 0;
    }
    bool ensureVisible(qint64 row);
    qint64 viewPosition(qint64 row) const;
    qint64 visibleRowOfPosition(qint64 position);

    void loadCurrent();
    void currentLoaded();
    void calculateFields();
    void moveTo(qint64 row, bool fireEvents);
    void doBeforeScroll();
    void doAfterScroll();
    void notifyScrolled();
    void notifyRecordChanged(TField* field);
    void notifyStateChanged();
    // Whether a notice has anyone to reach or anything to note (controls
    // disabled): records written one after another skip the calls when not.
    bool noticesHeard() const { return !m_dataSources.empty() || ControlsDisabled(); }
    void notifyActiveChanged();
    void checkCanModify() const;
    void checkRequiredFields();
    void beginInsert(bool appending);
    // Where an appended record is shown (see VisibleRowCount).
    qint64 appendedRecordRow() const;
    [[noreturn, gnu::cold, gnu::noinline]] void refuseClosed() const;
    // Parts of setFieldValue: the plain case's test and what follows a
    // write; every other case (conversions, handlers, key entry, errors).
    bool takesInPlace(const TField* field, const Variant& value) const;
    void fieldWritten(TField* field);
    [[gnu::noinline]] void setFieldValueChecked(TField* field, const Variant& value);
    // Parts of Post (see there).
    [[noreturn, gnu::cold, gnu::noinline]] void refuseNotEditing() const;
    [[gnu::noinline]] RowOverlay::Element insertionPoint();
    void writePosted(bool inserting);
    [[gnu::noinline]] qint64 placePosted(bool inserting);
    [[gnu::noinline]] qint64 rowNearRefused();
    // The visible row of the record being inserted, -1 when none is.
    qint64 newRecordRow() const { return m_state == dsInsert ? m_newRecordRow : -1; }
    std::vector<Variant> emptyRecord() const;
    void logUpdate(qint64 id, TUpdateStatus status, const std::vector<Variant>& before,
                   const std::vector<Variant>& after, qint64 position);
    void parseFilter(const QString& text);
    // Moves the filter expression to the source when it can apply it (and
    // back when it no longer can or the filter is off), reading the rows anew.
    void applySourceFilter();
    void checkSourceFilterChange() const;
    // Drops the rows read and changed so far and the cursor, before the
    // rows are read anew (Refresh, a filter moving to or from the source).
    void forgetRows();
    void dropCalcFieldsLayout();
    QString dataSetLabel() const;
    // The forward-only read (DataSetForward.cpp).
    bool forwardStep();
    void openForward();
    [[noreturn]] void refuseForward(const char* what) const;
    void checkNotForward(const char* what) const
    {
        if (m_forward)
            refuseForward(what);
    }

    int m_serialId;
    bool m_forwardOnly = false;   // asked for (a property)
    bool m_forward = false;       // this open reads forward only
    qint64 m_forwardFetched = 0;  // rows taken from the source this open
    TDataSetState m_state = dsInactive;
    bool m_opening = false;
    bool m_openAfterLoad = false;
    std::vector<TField*> m_fields;
    TFieldDefs m_fieldDefs;
    bool m_defaultFields = false;
    std::vector<Column> m_columns;
    std::vector<TFieldType> m_columnTypes;
    std::vector<int> m_fieldDefColumn;
    int m_calcCount = 0;

    std::unique_ptr<DbCursor> m_cursor;
    RowStore m_store;
    bool m_identity = true; // position i is store row i, id i + 1
    // Once false, fetched rows stay; while true, a forward read keeps only
    // the last rows in memory and reads older ones again when asked.
    bool m_mayDropRows = true;
    std::vector<Slot> m_slots;
    std::vector<std::unique_ptr<std::vector<Variant>>> m_memRows;
    qint64 m_nextId = qint64(1) << 40;
    qint64 m_sourceCount = -2; // cached count of the source, -2 unknown
    // Rows this dataset changed, beside the store (datasets over a cursor).
    RowOverlay m_overlay{&m_columnTypes};
    qint64 m_baseCount = -1;   // rows of the result as read (-1 unknown)
    bool m_reconcile = false;  // the cursor is read again after changes
    bool m_changed = false;    // the overlay was written since the open
    std::vector<int> m_keyColumns;
    std::map<qint64, std::vector<Variant>> m_checkpoints; // some base rows, as read
    std::map<qint64, std::vector<Variant>> m_originals;   // changed base rows, as read
    std::unordered_set<QString> m_touchedKeys; // keys of rows as first read, then changed
    RowKeySet m_skipKeys; // rows a read after changes passes over
    RowStore m_scratch;
    // Keyed positioning: the store row the anchor cursor started at, and
    // the rows before it once counted (-1: not anchored or not counted).
    qint64 m_anchorRow = -1;
    qint64 m_anchorEpoch = 0;
    std::map<qint64, qint64> m_anchorShifts; // start of a counted range -> its shift

    // Visible rows: identity without a filter, else positions passing it.
    std::vector<qint64> m_view;
    qint64 m_viewScanned = 0;

    qint64 m_cur = -1; // visible row of the current record
    bool m_bof = true;
    bool m_eof = true;
    std::vector<Variant> m_buffer;     // current record (all columns)
    std::vector<Variant> m_oldBuffer;  // as it was before editing
    std::vector<Variant> m_calcBuffer; // calculated fields
    std::vector<Variant> m_filterRecord;
    const std::vector<Variant>* m_testRecord = nullptr; // record under a filter or locate test
    bool m_modified = false;
    qint64 m_insertRow = -1; // visible row the inserted record goes before
    bool m_appending = false;
    qint64 m_newRecordRow = -1; // visible row the inserted record is shown on

    QString m_filterText;
    bool m_filtered = false;
    unsigned m_filterOptions = 0;
    std::unique_ptr<FilterExpression> m_filter;
    bool m_sourceFiltered = false; // the source applies m_filter

    bool m_cachedUpdates = false;
    bool m_memoryOnly = false; // IsMemoryOnly, asked once at open
    std::vector<UpdateEntry> m_updateLog;
    // Where each record's entry stands in m_updateLog, so that logging the
    // millionth change does not search the other entries. Made again when
    // stale: entries removed, ids moved, or the log cleared (the sizes then
    // differ).
    std::unordered_map<qint64, size_t> m_updateIndex;
    bool m_updateIndexStale = true;

    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    bool m_activeChangedWhileDisabled = false;
    // A change made while disabled that even the links following at once
    // (details) did not hear: they hear it on EnableControls.
    bool m_followersMissedChange = false;
    std::vector<TField*> m_parkedFields;
    std::vector<TField*> m_retiredFields;
    bool m_autoCalcFields = true;
    std::vector<TDataSource*> m_dataSources;
};

// Inline: it is the whole of TField::Value, which callers run for every
// field of every row they read. A data field of an open dataset is read
// with three tests (the field's record index, no record under a filter
// test, open); the rest (closed, calculated, out of range, a record under
// test) out of line.
inline Variant TDataSet::fieldValue(const TField* field) const
{
    const auto idx = size_t(unsigned(field->recordIndex())); // -1: past any record
    if (idx >= m_buffer.size() || m_testRecord || m_state == dsInactive) [[unlikely]]
        return otherFieldValue(field);
    return m_buffer[idx];
}

inline Variant TField::Value() const
{
    if (!m_dataSet)
        throwNoDataSet();
    return m_dataSet->fieldValue(this);
}
