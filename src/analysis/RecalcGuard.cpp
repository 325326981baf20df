/*
 * Holds one process-wide set of the serials being recomputed. A guard adds its dataset's serial
 * only when it is absent, and on destruction removes it only if it added it.
 */
#include "analysis/RecalcGuard.h"

#include "platform/dbengine/DataSet.h"

#include <QSet>

namespace {
QSet<int>& activeSerials()
{
    static QSet<int> serials;
    return serials;
}
} // namespace

TRecalcGuard::TRecalcGuard(const TDataSet& dataSet) : m_serial(dataSet.SerialId())
{
    QSet<int>& active = activeSerials();
    m_entered = !active.contains(m_serial);
    if (m_entered)
        active.insert(m_serial);
}

TRecalcGuard::~TRecalcGuard()
{
    if (m_entered)
        activeSerials().remove(m_serial);
}

bool TRecalcGuard::Active(const TDataSet& dataSet)
{
    return activeSerials().contains(dataSet.SerialId());
}
