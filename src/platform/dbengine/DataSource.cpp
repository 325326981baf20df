/*
 * Carries dataset notices to the data links attached to a source. A TDataSet calls dataEvent for
 * each notice and controlsEnabled when its controls are enabled again. The source first fires its
 * own OnStateChange, OnUpdateData or OnDataChange handler, then hands the event to a stack copy of
 * its links. TDataLink turns each event into a virtual call, and TFieldDataLink follows one field
 * by name. A source and its links point at each other: the source's destructor clears each link's
 * pointer back, and a link's destructor removes it from its source's list.
 */
#include "platform/dbengine/DataSource.h"

#include "platform/dbengine/DataSet.h"

#include <QVarLengthArray>

#include <algorithm>

// AutoEdit and Enabled are published with a default of true.
QV_DEFINE_CLASS(TDataSource, TComponent, [](TClassBuilder<TDataSource>& b) {
    b.boolean(QStringLiteral("AutoEdit"), &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true);
    b.component(QStringLiteral("DataSet"), &TDataSource::DataSet, &TDataSource::SetDataSet);
    b.boolean(QStringLiteral("Enabled"), &TDataSource::Enabled, &TDataSource::SetEnabled, true);
    b.event(QStringLiteral("OnStateChange"), &TDataSource::OnStateChange);
    b.event(QStringLiteral("OnDataChange"), &TDataSource::OnDataChange);
    b.event(QStringLiteral("OnUpdateData"), &TDataSource::OnUpdateData);
})

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    // Setting this first makes isDestroying() true, so the SetDataSet(nullptr) below skips its
    // ActiveChange notice during teardown.
    setStateFlag(csDestroying, true);
    SetDataSet(nullptr);
    // Clearing each link's pointer stops a link destroyed later from calling removeLink on this
    // freed source.
    auto links = m_links;
    for (TDataLink* l : links)
        l->m_dataSource = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The old dataset is detached before the new one is attached. The free notification lets
    // Notification clear m_dataSet if that dataset is freed first.
    if (m_dataSet) {
        m_dataSet->detachDataSource(this);
        RemoveFreeNotification(m_dataSet);
    }
    m_dataSet = dataSet;
    if (dataSet) {
        dataSet->attachDataSource(this);
        FreeNotification(dataSet);
    }
    if (!isDestroying())
        dataEvent(TDataEvent::ActiveChange, nullptr, 0);
}

void TDataSource::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    dataEvent(TDataEvent::ActiveChange, nullptr, 0);
}

// Reports dsInactive while the source is disabled or has no dataset.
int TDataSource::State() const { return m_dataSet && m_enabled ? int(m_dataSet->State()) : int(dsInactive); }

void TDataSource::Edit()
{
    // Only moves a browsing dataset into edit. A dataset already in insert or edit is left as it
    // is.
    if (m_autoEdit && m_dataSet && m_dataSet->State() == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The dataset is being freed, so the pointer is only dropped (no detachDataSource), and the
    // links are told it went inactive.
    if (operation == TOperation::Remove && component == m_dataSet) {
        m_dataSet = nullptr;
        dataEvent(TDataEvent::ActiveChange, nullptr, 0);
    }
}

void TDataSource::addLink(TDataLink* link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TDataSource::removeLink(TDataLink* link) { m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end()); }

namespace {

// The links as they were when an event began (a link may come or go while
// it is told); kept on the stack, as an event is sent several times a step.
using LinkSnapshot = QVarLengthArray<TDataLink*, 8>;

} // namespace

void TDataSource::dataEvent(TDataEvent event, TField* field, int distance, TDataEventReach reach)
{
    // This path runs while the dataset's controls are disabled. The source's own handlers do not
    // fire, and only links whose FollowsWhileDisabled accepts the event hear it. A disabled source
    // still passes on ActiveChange.
    if (reach == TDataEventReach::WhileDisabled) {
        if (!m_enabled && event != TDataEvent::ActiveChange)
            return;
        const LinkSnapshot links(m_links.begin(), m_links.end());
        for (TDataLink* l : links)
            if (l->FollowsWhileDisabled(event))
                l->dataEvent(event, field, distance);
        return;
    }
    // State and update-data handlers fire even when the source is disabled. OnDataChange fires
    // only when enabled, and gets the field only for FieldChange.
    if (event == TDataEvent::UpdateState)
        OnStateChange(this);
    else if (event == TDataEvent::UpdateRecord)
        OnUpdateData(this);
    else if (m_enabled && (event == TDataEvent::DataSetChange || event == TDataEvent::DataSetScroll
                           || event == TDataEvent::FieldChange || event == TDataEvent::ActiveChange))
        OnDataChange(this, event == TDataEvent::FieldChange ? field : nullptr);
    if (!m_enabled && event != TDataEvent::ActiveChange)
        return;
    const LinkSnapshot links(m_links.begin(), m_links.end());
    for (TDataLink* l : links)
        l->dataEvent(event, field, distance);
}

// Replays, once per link, what was held back while the controls were disabled. A link that
// followed along already heard each DataSetChange, so it gets one only if followersMissedIt is
// set; notifyRecordChanged sends no FieldChange while disabled.
void TDataSource::controlsEnabled(bool activeChanged, bool dataChanged, bool followersMissedIt)
{
    if (!activeChanged && !dataChanged && !followersMissedIt)
        return;
    if (m_enabled && (activeChanged || dataChanged))
        OnDataChange(this, nullptr);
    const LinkSnapshot links(m_links.begin(), m_links.end());
    for (TDataLink* l : links) {
        const bool follows = l->FollowsWhileDisabled(TDataEvent::DataSetChange);
        // ActiveChange wins over DataSetChange, so each link hears at most one of them here.
        if (activeChanged && !l->FollowsWhileDisabled(TDataEvent::ActiveChange))
            l->dataEvent(TDataEvent::ActiveChange, nullptr, 0);
        else if (m_enabled && (follows ? followersMissedIt : dataChanged))
            l->dataEvent(TDataEvent::DataSetChange, nullptr, 0);
    }
}

// --- TDataLink --------------------------------------------------------------

TDataLink::~TDataLink()
{
    if (m_dataSource)
        m_dataSource->removeLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource)
        m_dataSource->removeLink(this);
    m_dataSource = source;
    if (source)
        source->addLink(this);
    // Taken from the new source, so the next UpdateState only reports a real change in editing.
    m_editing = Editing();
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

bool TDataLink::Active() const
{
    TDataSet* ds = DataSet();
    return ds && m_dataSource->Enabled() && ds->Active();
}

bool TDataLink::Editing() const
{
    TDataSet* ds = DataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    return Editing();
}

void TDataLink::dataEvent(TDataEvent event, TField* field, int distance)
{
    switch (event) {
    case TDataEvent::ActiveChange:
        ActiveChanged();
        break;
    case TDataEvent::DataSetChange:
        DataSetChanged();
        break;
    case TDataEvent::DataSetScroll:
        DataSetScrolled(distance);
        break;
    case TDataEvent::FieldChange:
    // A single field change and a whole-record change both reach RecordChanged.
    case TDataEvent::RecordChange:
        RecordChanged(field);
        break;
    case TDataEvent::LayoutChange:
        LayoutChanged();
        break;
    case TDataEvent::UpdateRecord:
        UpdateData();
        break;
    case TDataEvent::UpdateState: {
        // EditingChanged fires only when Editing() flips. A move from dsEdit to dsInsert keeps it
        // true and fires nothing.
        bool now = Editing();
        if (now != m_editing) {
            m_editing = now;
            EditingChanged();
        }
        break;
    }
    default:
        break;
    }
}

// --- TFieldDataLink -----------------------------------------------------

void TFieldDataLink::SetFieldName(const QString& name)
{
    m_fieldName = name;
    updateField();
}

void TFieldDataLink::updateField()
{
    TDataSet* ds = DataSet();
    // The field is null while the link is inactive, while the name is empty, or when FindField
    // finds no field. It is looked up again on each active or layout change.
    m_field = (Active() && ds && !m_fieldName.isEmpty()) ? ds->FindField(m_fieldName) : nullptr;
    if (OnDataChange)
        OnDataChange();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && m_field && m_field->CanModify(); }

void TFieldDataLink::Reset()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::ActiveChanged()
{
    updateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::LayoutChanged() { updateField(); }

void TFieldDataLink::RecordChanged(TField* field)
{
    // A null field means the whole record changed. Either way, any unsent local change is dropped.
    if (field == nullptr || field == m_field) {
        m_modified = false;
        if (OnDataChange)
            OnDataChange();
    }
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::UpdateData()
{
    // Pushes the value only when the control changed it, and clears the flag once the handler has
    // run.
    if (m_modified && OnUpdateData) {
        OnUpdateData();
        m_modified = false;
    }
}
