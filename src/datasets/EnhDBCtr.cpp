/*
 * Binds a date or time picker to one dataset field through a field data link. The constructor
 * routes the link's data-change, update-data and active-change callbacks to DataChange, UpdateData
 * and ActiveChange. It also routes the picker's own dateTimeChanged signal to Change. DataChange
 * raises m_showing while it puts the record's value in the picker, so that value is not taken back
 * as a user edit. A data source set while the component is loading waits in m_pendingSource and is
 * bound in Loaded.
 */
#include "datasets/EnhDBCtr.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/ControlProps.h"
#include "platform/dbengine/DataSet.h"

#include <cmath>

// DataField, DataSource and ReadOnly are the streamed properties; ReadOnly defaults to false.
QV_DEFINE_CLASS(TDBDateTimePicker, TDateTimePicker, [](TClassBuilder<TDBDateTimePicker>& b) {
    b.string(QStringLiteral("DataField"), &TDBDateTimePicker::GetDataField, &TDBDateTimePicker::SetDataField);
    b.component(QStringLiteral("DataSource"), &TDBDateTimePicker::GetDataSource, &TDBDateTimePicker::SetDataSource);
    b.boolean(QStringLiteral("ReadOnly"), &TDBDateTimePicker::ReadOnly, &TDBDateTimePicker::SetReadOnly, false);
})

TDBDateTimePicker::TDBDateTimePicker(TComponent* owner) : TDateTimePicker(owner)
{
    // These lambdas capture this, which is why the destructor clears them before the link is
    // detached.
    m_link.OnDataChange = [this] { DataChange(); };
    m_link.OnUpdateData = [this] { UpdateData(); };
    m_link.OnActiveChange = [this] { ActiveChange(); };
    // m_showing keeps a value DataChange puts in the picker from being written back as an edit;
    // isLoading keeps streamed values out too.
    QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_showing && !isLoading())
            Change();
    });
}

TDBDateTimePicker::~TDBDateTimePicker()
{
    // Cleared first, so detaching the source below cannot call back into a picker that is being
    // destroyed.
    m_link.OnDataChange = nullptr;
    m_link.OnUpdateData = nullptr;
    m_link.OnActiveChange = nullptr;
    if (m_link.DataSource())
        RemoveFreeNotification(m_link.DataSource());
    m_link.SetDataSource(nullptr);
}

void TDBDateTimePicker::SetDataSource(TDataSource* source)
{
    if (isLoading()) {
        // Bound once the whole stream is read.
        m_pendingSource = source;
        // Registered already, so Notification can drop m_pendingSource if the source is destroyed
        // before Loaded runs.
        if (source)
            FreeNotification(source);
        return;
    }
    // The previous source's notification is removed before switching, so only the bound source
    // notifies this picker.
    if (m_link.DataSource())
        RemoveFreeNotification(m_link.DataSource());
    m_link.SetDataSource(source);
    if (source)
        FreeNotification(source);
}

void TDBDateTimePicker::Loaded()
{
    TDateTimePicker::Loaded();
    if (m_pendingSource) {
        TDataSource* source = m_pendingSource;
        // Cleared before binding, so the pending slot never holds a source that is already bound.
        m_pendingSource = nullptr;
        m_link.SetDataSource(source);
    }
}

void TDBDateTimePicker::SetReadOnly(bool on)
{
    m_link.SetReadOnly(on);
    // A read-only picker uses the up-down mode, an editable one the combo-box mode.
    SetDateMode(on ? dmUpDown : dmComboBox);
}

void TDBDateTimePicker::Notification(TComponent* component, TOperation operation)
{
    TDateTimePicker::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    if (component == m_link.DataSource())
        m_link.SetDataSource(nullptr);
    // A pending source destroyed during loading is forgotten, so Loaded does not bind it.
    if (component == m_pendingSource)
        m_pendingSource = nullptr;
}

void TDBDateTimePicker::DataChange()
{
    m_showing = true;
    try {
        // Exceptions of type Exception are swallowed here, so m_showing is reset below after them.
        if (TField* f = m_link.Field()) {
            const TFieldType t = f->DataType();
            // A null field shows as 0.0.
            const double value = f->IsNull() ? 0.0 : f->AsDateTime();
            // Only the part the picker's Kind shows is set: a date-and-time field sets the date in
            // a date picker and the time in a time picker, while a time field on a date picker
            // leaves the picker as it is.
            if ((t == ftDate || t == ftDateTime) && Kind() == dtkDate)
                SetDate(value);
            if ((t == ftTime || t == ftDateTime) && Kind() == dtkTime)
                SetTime(value);
        } else {
            // No field behind the link shows as 0.0.
            SetDateTime(0.0);
        }
    } catch (const Exception&) {
    }
    m_showing = false;
}

// Runs from the picker's change signal: nothing raised here may leave it.
// A change the record cannot take (a read-only picker or dataset, a
// refused edit) puts the record's own value back in the picker.
void TDBDateTimePicker::Change()
{
    try {
        if (m_link.CanModify() && m_link.Edit()) {
            m_link.Modified();
            if (TDataSet* ds = m_link.DataSet())
                ds->UpdateRecord();
            return;
        }
    } catch (const Exception& e) {
        ShowError(e.message());
    }
    // Reached when the record cannot be modified, Edit fails or an exception was shown.
    DataChange();
    update();
}

void TDBDateTimePicker::UpdateData()
{
    TField* f = m_link.Field();
    if (!f || !m_link.CanModify())
        return;
    const TDateTime picked = DateTime();
    switch (f->DataType()) {
    case ftDate: f->SetAsDateTime(DateOf(picked)); break;
    case ftTime: f->SetAsDateTime(TimeOf(picked)); break;
    case ftDateTime: {
        // The part the picker does not show stays as the record has it.
        const TDateTime current = f->IsNull() ? picked : f->AsDateTime();
        if (Kind() == dtkTime)
            f->SetAsDateTime(ComposeDateTime(DateOf(current), TimeOf(picked)));
        else
            f->SetAsDateTime(ComposeDateTime(DateOf(picked), TimeOf(current)));
        break;
    }
    // Other field types are not written.
    default: break;
    }
}

void TDBDateTimePicker::ActiveChange()
{
    // The picker takes focus only when it is visible and enabled.
    if (isVisible() && isEnabled())
        setFocus();
}
