/*
 * Holds the source and target fields of a plain transfer and, on each append, reads the current
 * source row into a buffer sized once in set, then hands it to the target's queue of appends.
 */
#include "dbtools/batch/PlainAppendRoute.h"

#include "platform/dbengine/DbDataSet.h"

void PlainAppendRoute::clear()
{
    m_target = nullptr;
    m_sources.clear();
    m_targets.clear();
    m_values.clear();
}

void PlainAppendRoute::set(TDBDataSet& target, const std::vector<std::pair<TField*, TField*>>& pairs)
{
    clear();
    for (const auto& [source, written] : pairs) {
        // One pair that lacks either field clears the whole route, so open() is false and every
        // row goes the usual way.
        if (!source || !written) {
            clear();
            return;
        }
        m_sources.push_back(source);
        m_targets.push_back(written);
    }
    m_values.resize(m_sources.size());
    if (!m_sources.empty())
        m_target = &target;
}

bool PlainAppendRoute::append()
{
    for (size_t k = 0; k < m_sources.size(); ++k)
        m_values[k] = m_sources[k]->Value();
    const bool queued = m_target->QueueNewRecord(m_targets, m_values);
    // The source's record then holds the only copy of its texts, and takes
    // the next row's in place.
    for (Variant& v : m_values)
        v.setNull();
    return queued;
}
