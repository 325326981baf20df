#pragma once
// TDBDateTimePicker: a date or time picker bound to one field of a
// dataset (data forms). It shows the current record's value and writes
// the user's choice into the record at once. A date-and-time field keeps
// the part the picker does not show: a time picker changes only the time
// of day, a date picker only the date.

#include "platform/controls/ComCtrls.h"
#include "platform/dbengine/DataSource.h"

class TDBDateTimePicker : public TDateTimePicker {
    QV_CLASS(TDBDateTimePicker)
public:
    explicit TDBDateTimePicker(TComponent* owner = nullptr);
    ~TDBDateTimePicker() override;

    TDataSource* GetDataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource* source);
    QString GetDataField() const { return m_link.FieldName(); }
    void SetDataField(const QString& name) { m_link.SetFieldName(name); }
    bool ReadOnly() const { return m_link.ReadOnly(); }
    void SetReadOnly(bool on);
    TField* Field() const { return m_link.Field(); }

    // The user changed the picker.
    void Change();
    // Link handlers.
    void DataChange();
    void UpdateData();
    void ActiveChange();

    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

private:
    TFieldDataLink m_link;
    bool m_showing = false;
    TDataSource* m_pendingSource = nullptr;
};
