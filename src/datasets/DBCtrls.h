#pragma once
// The data-aware controls of data forms, each bound to one field of a data
// source: TDBText (shows the value), TDBEdit, TDBMemo, TDBCheckBox and
// TDBComboBox (show and edit it). They follow the dataset: moving to
// another record shows its value; typing puts the dataset into edit state
// (a dataset that cannot be edited keeps the value as it is); the typed
// value goes into the record when the control is left, Enter is pressed or
// the record is posted. A value the field refuses, or a post that fails,
// is reported and the typed value stays in the control. Escape in an edit
// brings the record's value back.

#include "datasets/DBFieldBinding.h"
#include "platform/controls/StdCtrls.h"

class TDBText : public TCustomLabel {
    QV_CLASS(TDBText)
public:
    explicit TDBText(TComponent* owner = nullptr);

    TDataSource* GetDataSource() const { return m_binding.DataSource(); }
    void SetDataSource(TDataSource* source) { m_binding.SetDataSource(source); }
    QString GetDataField() const { return m_binding.DataField(); }
    void SetDataField(const QString& name) { m_binding.SetDataField(name); }
    TField* Field() const { return m_binding.Field(); }

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    bool captionFollowsName() const override { return false; }

private:
    void DataChange();
    TDBFieldBinding m_binding{*this};
};

class TDBEdit : public TCustomEdit {
    QV_CLASS(TDBEdit)
public:
    explicit TDBEdit(TComponent* owner = nullptr);

    TDataSource* GetDataSource() const { return m_binding.DataSource(); }
    void SetDataSource(TDataSource* source) { m_binding.SetDataSource(source); }
    QString GetDataField() const { return m_binding.DataField(); }
    void SetDataField(const QString& name) { m_binding.SetDataField(name); }
    bool ReadOnly() const { return m_binding.Link().ReadOnly(); }
    void SetReadOnly(bool on);
    TField* Field() const { return m_binding.Field(); }
    // Writes the typed value into the record; false (and said) when the field refuses it.
    bool UpdateRecord() { return m_binding.WritePending(this); }

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    bool KeyDown(quint16& key, TShiftState shift) override;
    void DoExit() override;

private:
    void DataChange();
    void UpdateData();
    void userEdited();
    TDBFieldBinding m_binding{*this};
    bool m_showing = false;
};

class TDBMemo : public TCustomMemo {
    QV_CLASS(TDBMemo)
public:
    explicit TDBMemo(TComponent* owner = nullptr);

    TDataSource* GetDataSource() const { return m_binding.DataSource(); }
    void SetDataSource(TDataSource* source) { m_binding.SetDataSource(source); }
    QString GetDataField() const { return m_binding.DataField(); }
    void SetDataField(const QString& name) { m_binding.SetDataField(name); }
    bool ReadOnly() const { return m_binding.Link().ReadOnly(); }
    void SetReadOnly(bool on);
    TField* Field() const { return m_binding.Field(); }
    bool UpdateRecord() { return m_binding.WritePending(this); }

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    bool KeyDown(quint16& key, TShiftState shift) override;
    void DoExit() override;

private:
    void DataChange();
    void UpdateData();
    void userEdited();
    TDBFieldBinding m_binding{*this};
    bool m_showing = false;
};

// Checked when the field is a true Boolean or its text is one of
// ValueChecked's ";"-separated values (letter case ignored); a Boolean
// field gets true or false, any other the first of ValueChecked's or
// ValueUnchecked's values. A null value shows grayed when AllowGrayed.
class TDBCheckBox : public TCustomCheckBox {
    QV_CLASS(TDBCheckBox)
public:
    explicit TDBCheckBox(TComponent* owner = nullptr);

    TDataSource* GetDataSource() const { return m_binding.DataSource(); }
    void SetDataSource(TDataSource* source) { m_binding.SetDataSource(source); }
    QString GetDataField() const { return m_binding.DataField(); }
    void SetDataField(const QString& name) { m_binding.SetDataField(name); }
    bool ReadOnly() const { return m_binding.Link().ReadOnly(); }
    void SetReadOnly(bool on) { m_binding.Link().SetReadOnly(on); }
    const QString& ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString& v);
    const QString& ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString& v);
    TField* Field() const { return m_binding.Field(); }

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void DataChange();
    void UpdateData();
    void userToggled();
    TCheckBoxState stateOfField() const;
    TDBFieldBinding m_binding{*this};
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_showing = false;
};

// The field's text in an editable list (csDropDown: any text may be typed)
// or a fixed one (csDropDownList: one of Items). A choice from the list
// goes into the record at once; typed text when the control is left.
class TDBComboBox : public TCustomComboBox {
    QV_CLASS(TDBComboBox)
public:
    explicit TDBComboBox(TComponent* owner = nullptr);

    TDataSource* GetDataSource() const { return m_binding.DataSource(); }
    void SetDataSource(TDataSource* source) { m_binding.SetDataSource(source); }
    QString GetDataField() const { return m_binding.DataField(); }
    void SetDataField(const QString& name) { m_binding.SetDataField(name); }
    bool ReadOnly() const { return m_binding.Link().ReadOnly(); }
    void SetReadOnly(bool on) { m_binding.Link().SetReadOnly(on); }
    TField* Field() const { return m_binding.Field(); }
    bool UpdateRecord() { return m_binding.WritePending(this); }

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void DoExit() override;
    void itemsChanged() override;

private:
    void DataChange();
    void UpdateData();
    void userChose();
    void userTyped();
    TDBFieldBinding m_binding{*this};
    bool m_showing = false;
};
