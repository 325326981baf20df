/*
 * Implements the binding that each data-aware control holds. It holds back the data source until
 * the control has finished loading, and keeps a free notification on that source so Removed can
 * drop it. It turns a user's change into the dataset's edit state and writes pending values into
 * the record. Controls call BeginChange before accepting a value and WritePending when the value
 * must reach the record; dataset exceptions are shown as errors and reported as false.
 */
#include "datasets/DBFieldBinding.h"

#include "platform/classlib/Component.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"

#include <QWidget>

TDBFieldBinding::TDBFieldBinding(TComponent& control) : m_control(control) {}

TDBFieldBinding::~TDBFieldBinding()
{
    // The callbacks reach into the control being destroyed, so they are cleared before the source
    // is detached.
    m_link.OnDataChange = nullptr;
    m_link.OnUpdateData = nullptr;
    m_link.OnActiveChange = nullptr;
    m_link.OnEditingChange = nullptr;
    m_link.SetDataSource(nullptr);
}

void TDBFieldBinding::SetDataSource(TDataSource* source)
{
    if (m_control.isLoading()) {
        // Bound once the whole stream is read.
        m_pendingSource = source;
        if (source)
            m_control.FreeNotification(source);
        return;
    }
    // The old source's notification is dropped only when a different source replaces it.
    if (m_link.DataSource() && m_link.DataSource() != source)
        m_control.RemoveFreeNotification(m_link.DataSource());
    m_link.SetDataSource(source);
    if (source)
        m_control.FreeNotification(source);
}

void TDBFieldBinding::Loaded()
{
    if (!m_pendingSource)
        return;
    TDataSource* source = m_pendingSource;
    m_pendingSource = nullptr;
    m_link.SetDataSource(source);
}

void TDBFieldBinding::Removed(TComponent* component)
{
    if (component == m_link.DataSource())
        m_link.SetDataSource(nullptr);
    if (component == m_pendingSource)
        m_pendingSource = nullptr;
}

bool TDBFieldBinding::BeginChange()
{
    TDataSet* ds = m_link.DataSet();
    // Refused without asking the dataset when the link is read-only or has no field, or when the
    // dataset is missing or cannot be modified.
    if (m_link.ReadOnly() || !m_link.Field() || !ds || !ds->CanModify())
        return false;
    try {
        if (!m_link.Edit() || !m_link.CanModify())
            return false;
    } catch (const Exception& e) {
        ShowError(e.message());
        return false;
    }
    m_link.Modified();
    return true;
}

bool TDBFieldBinding::WritePending(QWidget* control)
{
    TDataSet* ds = m_link.DataSet();
    // With no dataset there is nothing to write, so the call counts as success.
    if (!ds)
        return true;
    try {
        ds->UpdateRecord();
        return true;
    } catch (const Exception& e) {
        // The typed value stays in the control, and so does the focus.
        ShowError(e.message());
        if (control && control->isVisible())
            control->setFocus();
        return false;
    }
}
