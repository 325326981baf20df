#pragma once
// TDBFieldBinding: what every data-aware control of a data form shares.
// It holds the control's field link, binds the data source only once a
// component stream has been read whole (the source may come later in the
// stream), hears when that source is freed, and writes the control's
// pending value into the record, saying why when the field refuses it.

#include "platform/dbengine/DataSource.h"

class TComponent;
class QWidget;

class TDBFieldBinding {
public:
    explicit TDBFieldBinding(TComponent& control);
    ~TDBFieldBinding();
    TDBFieldBinding(const TDBFieldBinding&) = delete;
    TDBFieldBinding& operator=(const TDBFieldBinding&) = delete;

    TFieldDataLink& Link() { return m_link; }
    const TFieldDataLink& Link() const { return m_link; }
    TField* Field() const { return m_link.Field(); }
    TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource* source);
    const QString& DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString& name) { m_link.SetFieldName(name); }

    // The control's Loaded, Notification.
    void Loaded();
    void Removed(TComponent* component);

    // The user changed the control's value: puts the dataset in edit state
    // (false when it cannot be edited: the value shown must go back) and
    // marks the value pending.
    bool BeginChange();
    // Writes a pending value into the record now. A value the field
    // refuses is reported; the control keeps it (false).
    bool WritePending(QWidget* control);

private:
    TComponent& m_control;
    TFieldDataLink m_link;
    TDataSource* m_pendingSource = nullptr;
};
