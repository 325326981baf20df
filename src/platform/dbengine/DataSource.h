#pragma once
// TDataSource connects datasets to data-aware controls; TDataLink is what a
// control (a grid, an edit, a detail dataset) holds to follow a data
// source: it is told when the dataset opens or closes, scrolls, changes
// state or changes a field, and is asked to write its pending value.

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"

#include <functional>
#include <vector>

class TDataSet;
class TField;
class TDataLink;

enum class TDataEvent {
    FieldChange, RecordChange, DataSetChange, DataSetScroll, LayoutChange, UpdateRecord, UpdateState,
    CheckBrowseMode, ActiveChange,
};

// Who hears a data event. While a dataset's controls are disabled only the
// links that follow it at once hear its events (WhileDisabled); the others
// hear one event when the controls are enabled again.
enum class TDataEventReach { All, WhileDisabled };

class TDataSource : public TComponent {
    QV_CLASS(TDataSource)
public:
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on) { m_autoEdit = on; }
    // The dataset's state, dsInactive without a dataset.
    int State() const;
    // Puts the dataset in edit state when AutoEdit allows it.
    void Edit();

    TEvent<TDataSource*, TField*> OnDataChange;
    TEvent<TDataSource*> OnStateChange;
    TEvent<TDataSource*> OnUpdateData;

    // Called by the dataset.
    void dataEvent(TDataEvent event, TField* field, int distance, TDataEventReach reach = TDataEventReach::All);
    // Called by the dataset when its controls are enabled again: each link
    // that did not follow at once hears one event, ActiveChange when the
    // dataset was closed or opened meanwhile, else DataSetChange when
    // anything changed; the links that follow at once hear DataSetChange
    // when a change was made without telling them (`followersMissedIt`).
    void controlsEnabled(bool activeChanged, bool dataChanged, bool followersMissedIt);
    void addLink(TDataLink* link);
    void removeLink(TDataLink* link);
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    std::vector<TDataLink*> m_links;
};

class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const;
    bool Editing() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    // Starts editing the dataset (when the source allows it); true when editing.
    bool Edit();

    // Hooks.
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { (void)distance; DataSetChanged(); }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}
    // Links of detail datasets follow their master even while its
    // controls are disabled.
    virtual bool IsDetailLink() const { return false; }
    // Whether the link hears `event` while the dataset's controls are
    // disabled (detail links hear all they are sent); the others wait for
    // the one event that EnableControls sends.
    virtual bool FollowsWhileDisabled(TDataEvent event) const
    {
        (void)event;
        return IsDetailLink();
    }

private:
    friend class TDataSource;
    void dataEvent(TDataEvent event, TField* field, int distance);
    TDataSource* m_dataSource = nullptr;
    bool m_readOnly = false;
    bool m_editing = false;
};

// The link of a control bound to one field: it finds the field by name and
// calls back when the field's value should be shown again or written.
class TFieldDataLink : public TDataLink {
public:
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    TField* Field() const { return m_field; }
    bool CanModify() const;
    // The control changed its value: starts editing and remembers it.
    void Modified() { m_modified = true; }
    void Reset();

    std::function<void()> OnDataChange;   // show the field's value
    std::function<void()> OnUpdateData;   // write the control's value
    std::function<void()> OnActiveChange;
    std::function<void()> OnEditingChange;

    // The field is looked up again at once when the dataset opens or
    // closes, so that a value written back never goes to a field of the
    // previous open.
    bool FollowsWhileDisabled(TDataEvent event) const override { return event == TDataEvent::ActiveChange; }
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void UpdateData() override;

private:
    void updateField();
    QString m_fieldName;
    TField* m_field = nullptr;
    bool m_modified = false;
};
