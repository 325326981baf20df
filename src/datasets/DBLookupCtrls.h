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

class TDBLookupComboBox : public TCustomComboBox {
    QV_CLASS(TDBLookupComboBox)
public:
    explicit TDBLookupComboBox(TComponent* owner = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource* GetDataSource() const { return m_binding.DataSource(); }
    void SetDataSource(TDataSource* source) { m_binding.SetDataSource(source); }
    QString GetDataField() const { return m_binding.DataField(); }
    void SetDataField(const QString& name) { m_binding.SetDataField(name); }
    bool ReadOnly() const { return m_binding.Link().ReadOnly(); }
    void SetReadOnly(bool on) { m_binding.Link().SetReadOnly(on); }
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* source);
    const QString& ListField() const { return m_listField; }
    void SetListField(const QString& name);
    const QString& KeyField() const { return m_keyField; }
    void SetKeyField(const QString& name);
    TField* Field() const { return m_binding.Field(); }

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
    TDBFieldBinding m_binding{*this};
    std::unique_ptr<ListLink> m_listLink;
    TDataSource* m_pendingListSource = nullptr;
    QString m_listField;
    QString m_keyField;
    std::vector<Variant> m_keys;
    bool m_showing = false;
};
