// TDataSet's client filter: its text and options, moving it to the source when the source can
// apply it, and the test of a row. Calls forgetRows, First, CheckBrowseMode and the notices.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"
#include "platform/dbengine/FilterExpression.h"

using namespace dbengine::dataset;

// Here beside the filter's test, which asks it for every field of every row
// it tests.
int TDataSet::columnOfFieldDef(int fieldDefIndex) const
{
    if (fieldDefIndex < 0 || fieldDefIndex >= int(m_fieldDefColumn.size()))
        return -1;
    return m_fieldDefColumn[size_t(fieldDefIndex)];
}

bool TDataSet::filterAccepts()
{
    TDataSetState saved = m_state;
    m_state = dsFilter;
    m_testRecord = &m_filterRecord;
    Guard restore{[&] {
        m_state = saved;
        m_testRecord = nullptr;
    }};
    bool accept = true;
    if (m_filter && !m_sourceFiltered) {
        FilterExpression::Record rec{
            [this](int i) { return m_filterRecord[size_t(columnOfFieldDef(i))]; },
            [this](int i) { return m_fieldDefs[i]->DataType(); },
        };
        accept = m_filter->matches(rec, m_filterOptions & foCaseInsensitive, !(m_filterOptions & foNoPartialCompare));
    }
    if (accept && OnFilterRecord.assigned()) {
        try {
            OnFilterRecord(this, accept);
        } catch (const Exception&) {
            accept = false;
        }
    }
    return accept;
}

void TDataSet::parseFilter(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        m_filter.reset();
        return;
    }
    auto lookup = [this](const QString& name) { return m_fieldDefs.IndexOf(name); };
    m_filter = FilterExpression::parse(text, lookup);
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == m_filterText && (m_filter || !m_filtered))
        return;
    if (m_filtered && Active()) {
        checkSourceFilterChange();
        // A text that does not parse leaves the filter as it was.
        parseFilter(text);
        m_filterText = text;
        CheckBrowseMode();
        applySourceFilter();
        resetView();
        First();
        notifyDataSetChanged();
        return;
    }
    m_filterText = text;
    m_filter.reset();
}

void TDataSet::SetFiltered(bool on)
{
    if (isLoading()) {
        m_filtered = on;
        return;
    }
    if (on == m_filtered && (!on || m_filter || m_filterText.trimmed().isEmpty() || !Active()))
        return;
    if (Active())
        checkSourceFilterChange();
    if (on && Active())
        parseFilter(m_filterText); // raises: Filtered stays off
    if (Active())
        CheckBrowseMode();
    m_filtered = on;
    if (!on)
        m_filter.reset();
    if (Active()) {
        applySourceFilter();
        resetView();
        First();
        notifyDataSetChanged();
    }
}

void TDataSet::SetFilterOptions(unsigned options)
{
    if (options == m_filterOptions)
        return;
    if (Active())
        checkSourceFilterChange();
    m_filterOptions = options;
    const bool refilter = Active() && (filterActive() || m_sourceFiltered);
    if (Active() && m_filtered && m_filter)
        applySourceFilter();
    if (refilter) {
        resetView();
        First();
        notifyDataSetChanged();
    }
}

void TDataSet::checkSourceFilterChange() const
{
    checkNotForward("change the filter of");
    // The rows are read anew, which would lose the cached changes.
    if (m_sourceFiltered && UpdatesPending())
        throw EDatabaseError(QStringLiteral("%1: Apply or cancel the cached updates before changing the filter").arg(dataSetLabel()));
}

void TDataSet::applySourceFilter()
{
    if (IsMemoryOnly() || UpdatesPending())
        return;
    const bool wanted = m_filtered && m_filter;
    if (!wanted && !m_sourceFiltered)
        return;
    std::unique_ptr<DbCursor> cursor = wanted ? OpenFilteredCursor(m_filter.get(), m_filterOptions) : nullptr;
    const bool onSource = cursor != nullptr;
    if (!onSource) {
        if (!m_sourceFiltered)
            return; // the client tests the rows it has
        cursor = OpenFilteredCursor(nullptr, 0);
        if (!cursor)
            throw EDatabaseError(QStringLiteral("%1: The rows can no longer be read").arg(dataSetLabel()));
    }
    // Another set of rows: what was read goes, as on Refresh.
    forgetRows();
    m_cursor = std::move(cursor);
    resetView();
    m_sourceFiltered = onSource;
}
