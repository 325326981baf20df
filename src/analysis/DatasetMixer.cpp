/*
 * Merges chosen fields of up to four source datasets into one result table, one row per key. Each
 * entry of m_columns pairs a "SourceField=ColumnName" text with its dataset. BuildResultFields
 * creates the key columns and then one column per entry, and records each entry's column position
 * in m_builtColumns. Mix empties the table, and CollectRecords walks each entry's dataset and puts
 * its field value into the TMixerCache cell of that record's joined key; each cache row then
 * becomes one table row. Without DoLookUp, keys match without regard to case; with it, entry 0's
 * records each give a row and later entries fill rows of the exactly equal key.
 */
#include "analysis/DatasetMixer.h"

#include "analysis/CalcSupport.h"
#include "datasets/memotab/MemoTab.h"

QV_DEFINE_CLASS(TDBDatasetMixer, TComponent, [](TClassBuilder<TDBDatasetMixer>& b) {
    b.component(QStringLiteral("ResultTable"), &TDBDatasetMixer::ResultTable, &TDBDatasetMixer::SetResultTable);
    b.component(QStringLiteral("SrcDataSet1"), &TDBDatasetMixer::SrcDataSet1, &TDBDatasetMixer::SetSrcDataSet1);
    b.component(QStringLiteral("SrcDataSet2"), &TDBDatasetMixer::SrcDataSet2, &TDBDatasetMixer::SetSrcDataSet2);
    b.component(QStringLiteral("SrcDataSet3"), &TDBDatasetMixer::SrcDataSet3, &TDBDatasetMixer::SetSrcDataSet3);
    b.component(QStringLiteral("SrcDataSet4"), &TDBDatasetMixer::SrcDataSet4, &TDBDatasetMixer::SetSrcDataSet4);
    b.string(QStringLiteral("SrcFields1"), &TDBDatasetMixer::SrcFields1, &TDBDatasetMixer::SetSrcFields1);
    b.string(QStringLiteral("SrcFields2"), &TDBDatasetMixer::SrcFields2, &TDBDatasetMixer::SetSrcFields2);
    b.string(QStringLiteral("SrcFields3"), &TDBDatasetMixer::SrcFields3, &TDBDatasetMixer::SetSrcFields3);
    b.string(QStringLiteral("SrcFields4"), &TDBDatasetMixer::SrcFields4, &TDBDatasetMixer::SetSrcFields4);
    b.string(QStringLiteral("SIdxFields"), &TDBDatasetMixer::SIdxFields, &TDBDatasetMixer::SetSIdxFields);
    b.boolean(QStringLiteral("DoLookUp"), &TDBDatasetMixer::DoLookUp, &TDBDatasetMixer::SetDoLookUp, false);
    b.event(QStringLiteral("AfterMix"), &TDBDatasetMixer::AfterMix);
})

// --- TMixerKeyIndex ---

void TMixerKeyIndex::Clear()
{
    // The slot array keeps its size; each slot is only marked empty.
    for (Slot& slot : m_slots)
        slot.row = -1;
    m_count = 0;
}

void TMixerKeyIndex::Insert(size_t hash, int row)
{
    // Keeps at most half the slots used: the first insert grows an empty table to 64 slots, and
    // with 32 used the 33rd insert doubles it to 128 first.
    if ((m_count + 1) * 2 > m_slots.size())
        grow();
    // Linear probing; the size is a power of two, so masking wraps the index, and since at most
    // half the slots are used the loop finds a free one.
    size_t i = hash & m_mask;
    while (m_slots[i].row >= 0)
        i = (i + 1) & m_mask;
    // Insert does not look for an equal key; FindOrAdd and Append call Find first.
    m_slots[i] = Slot{hash, row};
    ++m_count;
}

void TMixerKeyIndex::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    // Sizes run 64, 128, 256 and on, always a power of two, which the mask needs.
    const size_t size = old.empty() ? 64 : old.size() * 2;
    m_slots.assign(size, Slot{0, -1});
    m_mask = size - 1;
    // Zeroed because each reinsertion below counts its row again.
    m_count = 0;
    // A slot's place depends on the mask, so every used slot is placed again; these inserts never
    // grow the table, since at most half of the new slots fill.
    for (const Slot& slot : old)
        if (slot.row >= 0)
            Insert(slot.hash, slot.row);
}

// --- TMixerCache ---

namespace {

// The code point at `i` (a surrogate pair read as one), `i` moved past it.
char32_t nextCodePoint(QStringView text, qsizetype& i)
{
    char32_t c = text[i].unicode();
    // A surrogate pair is read as one code point so that case folding sees the whole character; a
    // lone surrogate is read as itself.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
        ++i;
    }
    ++i;
    return c;
}

size_t keyHash(QStringView text, bool fold)
{
    quint64 h = 1469598103934665603ULL; // FNV-1a, then a final mix for the low bits
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        // With fold off, the hash tells apart keys that differ only in case.
        h ^= quint64(fold ? QChar::toCaseFolded(c) : c);
        h *= 1099511628211ULL;
    }
    // The mask keeps only the low bits, so the high bits are mixed down into them.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return size_t(h);
}

// Equal after case folding, code point by code point (as the hash sees them).
bool sameWithoutCase(QStringView a, QStringView b)
{
    // Steps code point by code point in each string, so "Köln" and "KÖLN" compare equal; the
    // strings match only when both end at the same time.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size())
        if (QChar::toCaseFolded(nextCodePoint(a, i)) != QChar::toCaseFolded(nextCodePoint(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

} // namespace

void TMixerCache::Clear(int cells)
{
    // The cell count per row stays fixed until the next Clear, and every index and chain is
    // emptied with the keys.
    m_cellCount = cells;
    m_keys.clear();
    m_cells.clear();
    m_byFoldedKey.Clear();
    m_byExactKey.Clear();
    m_lastSameKey.clear();
    m_nextSameKey.clear();
}

int TMixerCache::add(const QString& key)
{
    const int row = Count();
    m_keys.push_back(key);
    // All cells lie in one vector, m_cellCount per row, added as each row is.
    m_cells.resize(m_cells.size() + size_t(m_cellCount));
    return row;
}

int TMixerCache::FindOrAdd(const QString& key)
{
    // Hashing the folded key puts keys that differ only in case on the same probe chain, where the
    // predicate picks the matching row.
    const size_t hash = keyHash(key, true);
    const int found = m_byFoldedKey.Find(hash, [&](int row) {
        const QString& known = m_keys[size_t(row)];
        // The exact comparison spares the folding walk for the common case.
        return known == key || sameWithoutCase(known, key);
    });
    if (found >= 0)
        return found;
    const int row = add(key);
    m_byFoldedKey.Insert(hash, row);
    return row;
}

int TMixerCache::Append(const QString& key)
{
    const int row = add(key);
    // The new row starts as the last of its own chain with no successor; row equals the old size,
    // so each resize adds only this element.
    m_lastSameKey.resize(size_t(row) + 1, row);
    m_nextSameKey.resize(size_t(row) + 1, -1);
    const size_t hash = keyHash(key, false);
    const int first = m_byExactKey.Find(hash, [&](int r) { return m_keys[size_t(r)] == key; });
    if (first < 0) {
        m_byExactKey.Insert(hash, row);
    } else {
        // Appends to the tail of the key's chain: rows 0 and 3 with key "A" give next[0]=3,
        // last[0]=3, and a row 5 with "A" then sets next[3]=5, last[0]=5. Only chain heads keep a
        // valid last.
        m_nextSameKey[size_t(m_lastSameKey[size_t(first)])] = row;
        m_lastSameKey[size_t(first)] = row;
    }
    return row;
}

int TMixerCache::FirstWithKey(const QString& key) const
{
    // Gives a negative row when no row has exactly this key.
    return m_byExactKey.Find(keyHash(key, false), [&](int r) { return m_keys[size_t(r)] == key; });
}

// --- TDBDatasetMixer ---

TDBDatasetMixer::TDBDatasetMixer(TComponent* owner) : TComponent(owner) {}

TDBDatasetMixer::~TDBDatasetMixer() = default;

void TDBDatasetMixer::SetResultTable(TMemoTable* table)
{
    TMemoTable* old = m_resultTable;
    if (old == table)
        return;
    m_resultTable = table;
    // The watch makes Notification clear the pointer when the table is freed.
    if (table)
        table->FreeNotification(this);
    // The old table stays watched while it is still a source or an entry's dataset.
    releaseIfUnused(old);
}

void TDBDatasetMixer::SetSrcDataSet(int index, TDataSet* dataSet)
{
    TDataSet* old = m_sources[size_t(index)];
    if (old == dataSet)
        return;
    m_sources[size_t(index)] = dataSet;
    if (dataSet)
        dataSet->FreeNotification(this);
    releaseIfUnused(old);
}

void TDBDatasetMixer::releaseIfUnused(TComponent* component)
{
    // A component keeps its watch while it is the result table, an entry's dataset or any of the
    // four sources.
    if (!component || component == m_resultTable || UsesDataSet(dynamic_cast<TDataSet*>(component)))
        return;
    for (TDataSet* source : m_sources)
        if (source == component)
            return;
    component->RemoveFreeNotification(this);
}

void TDBDatasetMixer::watchColumns()
{
    // Every object attached to an entry is watched, so that Notification can drop entries whose
    // dataset is freed.
    for (int i = 0; i < m_columns.Count(); ++i)
        if (auto* component = dynamic_cast<TComponent*>(m_columns.Objects(i)))
            component->FreeNotification(this);
}

void TDBDatasetMixer::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    for (TDataSet*& source : m_sources)
        if (component == source)
            source = nullptr;
    if (component == m_resultTable)
        m_resultTable = nullptr;
    // Entries of a dataset that is freed would point nowhere: they go too.
    bool removed = false;
    // Walks backwards so that deleting an entry does not skip the next one.
    for (int i = m_columns.Count() - 1; i >= 0; --i)
        if (m_columns.Objects(i) == static_cast<TObject*>(component)) {
            m_columns.Delete(i);
            removed = true;
        }
    // Remaining entries no longer line up with m_builtColumns; clearing it makes entryColumns
    // match columns by name.
    if (removed)
        m_builtColumns.clear();
}

bool TDBDatasetMixer::UsesDataSet(const TDataSet* dataSet) const
{
    for (int i = 0; i < m_columns.Count(); ++i)
        if (m_columns.Objects(i) == dataSet)
            return true;
    return false;
}

void TDBDatasetMixer::ReadColumnEntry(const QString& entry, QString& sourceField, QString& columnName)
{
    // Splits at the first "=": "Amount=Total" reads field Amount into column Total, and "Amount"
    // alone uses Amount for both; "=Total" leaves the source empty, and that entry is skipped
    // later.
    const int eq = int(entry.indexOf(u'='));
    if (eq < 0) {
        sourceField = calcsupport::Trimmed(entry);
        columnName = sourceField;
    } else {
        sourceField = calcsupport::Trimmed(entry.left(eq));
        columnName = calcsupport::Trimmed(entry.mid(eq + 1));
    }
}

QStringList TDBDatasetMixer::keyNames() const
{
    QStringList names;
    // Key names are separated by ";"; a trailing ";" gives an empty last name.
    for (const QString& piece : m_keyFields.split(u';'))
        names << calcsupport::Trimmed(piece);
    return names;
}

void TDBDatasetMixer::BuildResultFields()
{
    if (m_keyFields.isEmpty() || !m_resultTable)
        return;
    watchColumns();
    // Entries come from SrcFields only while none exist, so changing SrcFields later does not
    // rebuild existing entries.
    if (m_columns.Count() == 0)
        for (int s = 0; s < 4; ++s) {
            if (!m_sources[s] || m_fields[s].isEmpty())
                continue;
            for (const QString& piece : m_fields[s].split(u';'))
                m_columns.AddObject(calcsupport::Trimmed(piece), m_sources[s]);
        }

    TMemoTable& table = *m_resultTable;
    table.Close();
    table.FieldDefs().Clear();
    // -1 marks an entry that gets no column.
    m_builtColumns.assign(size_t(m_columns.Count()), -1);
    if (m_columns.Count() == 0)
        return;
    const QStringList keys = keyNames();
    for (const QString& key : keys)
        table.FieldDefs().Add(key, ftString, 32);
    for (int i = 0; i < m_columns.Count(); ++i) {
        QString sourceField;
        QString columnName;
        ReadColumnEntry(m_columns[i], sourceField, columnName);
        auto* dataSet = dynamic_cast<TDataSet*>(m_columns.Objects(i));
        TField* field = dataSet && !sourceField.isEmpty() ? dataSet->FindField(sourceField) : nullptr;
        if (!field)
            continue;
        // A name already given (a key, or an earlier entry) gets no second column.
        if (table.FieldDefs().IndexOf(columnName) >= 0)
            continue;
        // The index the column gets in FieldDefs, used by entryColumns as its field position.
        m_builtColumns[size_t(i)] = table.FieldDefs().Count();
        // String fields keep their source size; other types are copied as they are.
        if (IsStringType(field->DataType()))
            table.FieldDefs().Add(columnName, ftString, field->DataSize());
        else
            table.FieldDefs().Add(columnName, field->DataType(), 0);
    }
    table.RebuildFields();
    table.Open();
}

std::vector<TField*> TDBDatasetMixer::entryColumns(TMemoTable& table, int keyCount) const
{
    std::vector<TField*> columns(size_t(m_columns.Count()), nullptr);
    // Positions count only while there is one per entry; after Notification cleared them, names
    // are matched instead.
    const bool built = int(m_builtColumns.size()) == m_columns.Count();
    for (int i = 0; i < m_columns.Count(); ++i) {
        QString sourceField;
        QString columnName;
        ReadColumnEntry(m_columns[i], sourceField, columnName);
        if (sourceField.isEmpty())
            continue;
        if (built) {
            const int position = m_builtColumns[size_t(i)];
            // The position is trusted only if the field there still has the column name; otherwise
            // the entry is not written.
            if (position >= 0 && position < table.FieldCount()
                && table.Fields(position)->FieldName().compare(columnName, Qt::CaseInsensitive) == 0)
                columns[size_t(i)] = table.Fields(position);
            continue;
        }
        // Columns changed since the table was built: by name, past the keys.
        for (int f = keyCount; f < table.FieldCount(); ++f)
            if (table.Fields(f)->FieldName().compare(columnName, Qt::CaseInsensitive) == 0) {
                columns[size_t(i)] = table.Fields(f);
                break;
            }
    }
    return columns;
}

void TDBDatasetMixer::CollectRecords()
{
    // One cell per entry in each cache row, addressed by the entry's index.
    m_cache.Clear(m_columns.Count());
    const QStringList keys = keyNames();
    for (int i = 0; i < m_columns.Count(); ++i) {
        QString sourceField;
        QString columnName;
        ReadColumnEntry(m_columns[i], sourceField, columnName);
        auto* dataSet = dynamic_cast<TDataSet*>(m_columns.Objects(i));
        if (!dataSet || sourceField.isEmpty() || !dataSet->Active())
            continue;
        TField* field = dataSet->FindField(sourceField);
        if (!field)
            continue;
        std::vector<TField*> keyFields;
        for (const QString& key : keys)
            keyFields.push_back(dataSet->FindField(key));
        if (std::find(keyFields.begin(), keyFields.end(), nullptr) != keyFields.end())
            continue; // every record of this source would fail on its key
        collectEntry(i, *dataSet, *field, keyFields);
    }
}

void TDBDatasetMixer::collectEntry(int entry, TDataSet& dataSet, TField& field, const std::vector<TField*>& keys)
{
    // The dataset's position and controls come back after the walk, also on an error.
    TDataSetKeeper keep(&dataSet, true, true);
    QString key;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        try {
            key.clear();
            for (size_t k = 0; k < keys.size(); ++k) {
                if (k > 0)
                    key += u';';
                // Key values are joined with ";", the separator Mix splits on to refill the key
                // columns.
                key += keys[k]->AsString();
            }
            const Variant value = field.Value();
            if (!m_lookUp) {
                // One row per key regardless of case; a later record with the same key overwrites
                // this entry's cell, so the last record wins.
                m_cache.Cell(m_cache.FindOrAdd(key), entry) = value;
            } else if (entry == 0) {
                // Entry 0 gives a row for every record, even with repeated keys; entries are
                // collected in index order, so these rows exist before later entries look them up.
                m_cache.Cell(m_cache.Append(key), 0) = value;
            } else {
                // Later entries only fill rows entry 0 created with exactly this key; keys absent
                // from entry 0 add no row.
                for (int row = m_cache.FirstWithKey(key); row >= 0; row = m_cache.NextWithSameKey(row))
                    m_cache.Cell(row, entry) = value;
            }
        } catch (const Exception&) {
            // The record contributes nothing.
        }
    }
}

void TDBDatasetMixer::Mix()
{
    // Mix does not build columns: the table must already be open with the layout BuildResultFields
    // made.
    if (m_keyFields.isEmpty() || !m_resultTable || !m_resultTable->Active())
        return;
    watchColumns();
    TMemoTable& table = *m_resultTable;
    {
        // The block ends before AfterMix, so the table's controls are back on when the event
        // fires.
        TDataSetKeeper tableControls(&table, false, true);
        table.EmptyTable();
        CollectRecords();
        const int keyCount = int(keyNames().size());
        const std::vector<TField*> columns = entryColumns(table, keyCount);
        for (int r = 0; r < m_cache.Count(); ++r) {
            try {
                table.Append();
                const QStringList values = m_cache.Key(r).split(u';');
                // Key pieces go to the first fields; the bounds stop at the fewer of key names,
                // pieces and fields.
                for (int k = 0; k < keyCount && k < int(values.size()) && k < table.FieldCount(); ++k)
                    table.Fields(k)->SetAsString(values[k]);
                for (size_t i = 0; i < columns.size(); ++i) {
                    const Variant& cell = m_cache.Cell(r, int(i));
                    // A cell no record filled stays empty and leaves its column unset.
                    if (columns[i] && !cell.isEmpty())
                        columns[i]->SetValue(cell);
                }
                table.Post();
            } catch (const Exception&) {
                try {
                    // A row that fails is cancelled and dropped, and the next cache row is
                    // written; an error from Cancel itself is ignored.
                    table.Cancel();
                } catch (const Exception&) {
                }
            }
        }
        table.First();
    }
    // Fired whenever the checks at the top passed, also when no row was written.
    AfterMix(this, &table);
}
