// TDataSet's searches: Locate, Lookup and the key entry of a search by key. Calls fields, rows,
// the visible rows, navigation (bookmarks, loadCurrent), CheckBrowseMode and the notices.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"

using namespace dbengine::dataset;

// --- Key entry -----------------------------------------------------------

void TDataSet::beginSetKey()
{
    // The key values are entered into m_buffer itself while the state is dsSetKey, so the record
    // shown before is blanked until endSetKey loads the current row again.
    checkActive();
    CheckBrowseMode();
    checkNotForward("search by key in");
    m_buffer = emptyRecord();
    setState(dsSetKey);
}

std::vector<Variant> TDataSet::endSetKey()
{
    // Copied before anything else, because loadCurrent below refills m_buffer with the current row
    // and would wipe the key values; outside dsSetKey the buffer is returned as it is and nothing
    // is reloaded.
    std::vector<Variant> values = m_buffer;
    if (m_state == dsSetKey) {
        setState(dsBrowse);
        loadCurrent();
    }
    return values;
}

// --- Locate and Lookup ---------------------------------------------------

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, unsigned options)
{
    checkActive();
    CheckBrowseMode();
    checkNotForward("search (Locate) in");
    resolveAnchor();
    std::vector<TField*> fields;
    std::vector<Variant> keys;
    // An unknown field name makes Locate answer false instead of raising.
    try {
        fields = GetFieldList(keyFields);
    } catch (const EDatabaseError&) {
        return false;
    }
    if (fields.empty())
        return false;
    // With one field, a one-element array is unwrapped, so a key of 5 and a key of [5] search
    // alike; with several fields, the key must be an array holding exactly one value per field, or
    // nothing matches.
    if (fields.size() == 1)
        keys.push_back(keyValues.isArray() && keyValues.arrayCount() == 1 ? keyValues.at(0) : keyValues);
    else {
        if (!keyValues.isArray() || keyValues.arrayCount() != int(fields.size()))
            return false;
        keys = keyValues.items();
    }
    const bool partial = options & loPartialKey;
    const bool noCase = options & loCaseInsensitive;
    // The key texts are built once, not once per row, and upper-cased for a case-insensitive
    // search; a key whose conversion throws keeps an empty text.
    std::vector<QString> keyTexts;
    for (const Variant& k : keys) {
        QString t;
        try {
            t = k.toString();
        } catch (const Exception&) {
        }
        keyTexts.push_back(noCase ? t.toUpper() : t);
    }
    auto matches = [&](qint64 position) -> bool {
        for (size_t i = 0; i < fields.size(); ++i) {
            const TField* f = fields[i];
            // Calculated fields are not in the stored row, so they read as null and match only a
            // null key.
            Variant v = f->Calculated() ? Variant::Null() : rowValue(position, f->valueIndex());
            try {
                // A null key matches only a null value, and a null value matches no other key.
                if (keys[i].isEmptyOrNull()) {
                    if (!v.isEmptyOrNull())
                        return false;
                    continue;
                }
                if (v.isEmptyOrNull())
                    return false;
                // With either option, the comparison is on formatted text: the key 'sm' with
                // loPartialKey and loCaseInsensitive becomes 'SM' and matches 'Smith', read as
                // 'SMITH'. Otherwise the key is converted to the field's type and compared as a
                // value.
                if (partial || noCase) {
                    QString text = f->FormatValue(v, false);
                    if (noCase)
                        text = text.toUpper();
                    if (partial ? !text.startsWith(keyTexts[i]) : text != keyTexts[i])
                        return false;
                } else if (!Variant::equals(v, f->ConvertValue(keys[i]))) {
                    return false;
                }
            } catch (const Exception&) {
                // A value that fails to format or convert counts as no match, and the search goes
                // on to the next row.
                return false;
            }
        }
        return true;
    };
    // BeforeScroll runs whatever the search finds; AfterScroll runs only when a row is found.
    doBeforeScroll();
    qint64 found = -1;
    {
        // The search reads rows without moving: the controls stay quiet.
        DisableControls();
        Guard enable{[this] { EnableControls(); }};
        // Visible rows are made available from the first one onward, and ensureVisible ends the
        // loop past the last one, so a miss reads the whole result.
        for (qint64 row = 0; ensureVisible(row); ++row) {
            if (matches(viewPosition(row))) {
                found = row;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    // Moved as any other move: the controls are enabled again, so the
    // links and the after-scroll handlers see the record found.
    m_cur = found;
    m_bof = m_eof = false;
    loadCurrent();
    notifyDataSetChanged();
    doAfterScroll();
    return true;
}

Variant TDataSet::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields)
{
    checkActive();
    // The bookmark is taken before Locate moves and is used to go back afterwards, so a successful
    // Lookup leaves the position where it was, as long as the mark is still valid.
    TBookmark mark = GetBookmark();
    m_locating = true;
    Guard restore{[&] { m_locating = false; }};
    Variant result = Variant::Null();
    // The controls stay disabled across the search and the move back, so they never show the
    // record that was found in between.
    DisableControls();
    Guard enable{[this] { EnableControls(); }};
    // Options 0 mean an exact, case-sensitive match.
    if (Locate(keyFields, keyValues, 0))
        result = FieldValues(resultFields);
    if (!mark.isEmpty() && BookmarkValid(mark))
        GotoBookmark(mark);
    return result;
}
