#pragma once
// TDBLookupComboBox: chooses a field's value from another dataset. The
// list shows ListField of the rows of ListSource's dataset; the field
// (DataField of DataSource) receives the chosen row's KeyField. The list
// follows its dataset (opened, closed, changed).

#include "datasets/DBFieldBinding.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/StdCtrls.h"

#include <memory>
#include <vector>

class TDBLookupComboBox : public TDBBoundControl<TCustomComboBox> {
    QV_CLASS(TDBLookupComboBox)
public:
    explicit TDBLookupComboBox(TComponent* owner = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource* ListSource() const;
    void SetListSource(TDataSource* source);
    const QString& ListField() const { return m_listField; }
    void SetListField(const QString& name);
    const QString& KeyField() const { return m_keyField; }
    void SetKeyField(const QString& name);

    // The key of the row shown (Null when none).
    Variant KeyValue() const;
    // Chooses the row of that list index as the user would.
    void SelectIndex(int index);

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    class ListLink;
    void DataChange();
    void UpdateData();
    void userChose();
    void refillList();
    std::unique_ptr<ListLink> m_listLink;
    TDataSource* m_pendingListSource = nullptr;
    QString m_listField;
    QString m_keyField;
    std::vector<Variant> m_keys;
    bool m_showing = false;
};
