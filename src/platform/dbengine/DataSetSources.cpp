// TDataSet's data sources and controls: attaching links, disabling and enabling the controls, and
// the notices to the links. Calls only the fields' drop of parked fields.
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSetPrivate.h"
#include "platform/dbengine/DataSource.h"

#include <algorithm>

using namespace dbengine::dataset;

void TDataSet::DisableControls() { ++m_disableCount; }

void TDataSet::EnableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    const bool activeChanged = m_activeChangedWhileDisabled;
    const bool dataChanged = m_changedWhileDisabled;
    const bool followersMissedIt = m_followersMissedChange;
    m_activeChangedWhileDisabled = m_changedWhileDisabled = m_followersMissedChange = false;
    Guard drop{[this] {
        if (m_disableCount == 0)
            dropParkedFields();
    }};
    auto sources = m_dataSources;
    for (TDataSource* s : sources)
        s->controlsEnabled(activeChanged, dataChanged, followersMissedIt);
}

void TDataSet::attachDataSource(TDataSource* source)
{
    if (std::find(m_dataSources.begin(), m_dataSources.end(), source) == m_dataSources.end())
        m_dataSources.push_back(source);
}

void TDataSet::detachDataSource(TDataSource* source)
{
    m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source), m_dataSources.end());
}

[[gnu::hot]] void TDataSet::notifyDataSetChanged()
{
    if (ControlsDisabled()) {
        m_changedWhileDisabled = true;
        for (TDataSource* s : m_dataSources)
            s->dataEvent(TDataEvent::DataSetChange, nullptr, 0, TDataEventReach::WhileDisabled);
        return;
    }
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::DataSetChange, nullptr, 0);
}

[[gnu::hot]] void TDataSet::notifyRecordChanged(TField* field)
{
    if (ControlsDisabled()) {
        m_changedWhileDisabled = true;
        m_followersMissedChange = true;
        return;
    }
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::FieldChange, field, 0);
}

[[gnu::hot]] void TDataSet::notifyStateChanged()
{
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::UpdateState, nullptr, 0);
}

void TDataSet::notifyActiveChanged()
{
    // Opening or closing with the controls disabled: the links that follow
    // at once hear it now, the controls once when they are enabled.
    if (ControlsDisabled()) {
        m_activeChangedWhileDisabled = true;
        for (TDataSource* s : m_dataSources)
            s->dataEvent(TDataEvent::ActiveChange, nullptr, 0, TDataEventReach::WhileDisabled);
        return;
    }
    for (TDataSource* s : m_dataSources)
        s->dataEvent(TDataEvent::ActiveChange, nullptr, 0);
}
