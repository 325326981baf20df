#pragma once
// TDBFieldBinding: what every data-aware control of a data form shares.
// It holds the control's field link, binds the data source only once a
// component stream has been read whole (the source may come later in the
// stream), hears when that source is freed, and writes the control's
// pending value into the record, saying why when the field refuses it.

#include "platform/classlib/Component.h"
#include "platform/dbengine/DataSource.h"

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

// A control class `Base` bound to one field: the published accessors
// (DataSource, DataField, ReadOnly), the binding after loading and the
// removal notice, shared by every data-aware control.
template <class Base>
class TDBBoundControl : public Base {
public:
    explicit TDBBoundControl(TComponent* owner) : Base(owner) {}

    TDataSource* GetDataSource() const { return m_binding.DataSource(); }
    void SetDataSource(TDataSource* source) { m_binding.SetDataSource(source); }
    QString GetDataField() const { return m_binding.DataField(); }
    void SetDataField(const QString& name) { m_binding.SetDataField(name); }
    bool ReadOnly() const { return m_binding.Link().ReadOnly(); }
    void SetReadOnly(bool on)
    {
        m_binding.Link().SetReadOnly(on);
        readOnlyChanged();
    }
    TField* Field() const { return m_binding.Field(); }

    void Loaded() override
    {
        Base::Loaded();
        m_binding.Loaded();
    }
    void Notification(TComponent* component, TOperation operation) override
    {
        Base::Notification(component, operation);
        if (operation == TOperation::Remove)
            m_binding.Removed(component);
    }

protected:
    // The control shows the new ReadOnly (the base does nothing).
    virtual void readOnlyChanged() {}
    TDBFieldBinding m_binding{*this};
};
