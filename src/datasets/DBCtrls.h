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

class TDBText : public TDBBoundControl<TCustomLabel> {
    QV_CLASS(TDBText)
public:
    explicit TDBText(TComponent* owner = nullptr);

protected:
    bool captionFollowsName() const override { return false; }

private:
    void DataChange();
};

class TDBEdit : public TDBBoundControl<TCustomEdit> {
    QV_CLASS(TDBEdit)
public:
    explicit TDBEdit(TComponent* owner = nullptr);

    // Writes the typed value into the record; false (and said) when the field refuses it.
    bool UpdateRecord() { return m_binding.WritePending(this); }

protected:
    bool KeyDown(quint16& key, TShiftState shift) override;
    void DoExit() override;
    void readOnlyChanged() override { DataChange(); }

private:
    void DataChange();
    void UpdateData();
    void userEdited();
    bool m_showing = false;
};

class TDBMemo : public TDBBoundControl<TCustomMemo> {
    QV_CLASS(TDBMemo)
public:
    explicit TDBMemo(TComponent* owner = nullptr);

    bool UpdateRecord() { return m_binding.WritePending(this); }

protected:
    bool KeyDown(quint16& key, TShiftState shift) override;
    void DoExit() override;
    void readOnlyChanged() override { DataChange(); }

private:
    void DataChange();
    void UpdateData();
    void userEdited();
    bool m_showing = false;
};

// Checked when the field is a true Boolean or its text is one of
// ValueChecked's ";"-separated values (letter case ignored); a Boolean
// field gets true or false, any other the first of ValueChecked's or
// ValueUnchecked's values. A null value shows grayed when AllowGrayed.
class TDBCheckBox : public TDBBoundControl<TCustomCheckBox> {
    QV_CLASS(TDBCheckBox)
public:
    explicit TDBCheckBox(TComponent* owner = nullptr);

    const QString& ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString& v);
    const QString& ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString& v);

private:
    void DataChange();
    void UpdateData();
    void userToggled();
    TCheckBoxState stateOfField() const;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_showing = false;
};

// The field's text in an editable list (csDropDown: any text may be typed)
// or a fixed one (csDropDownList: one of Items). A choice from the list
// goes into the record at once; typed text when the control is left.
class TDBComboBox : public TDBBoundControl<TCustomComboBox> {
    QV_CLASS(TDBComboBox)
public:
    explicit TDBComboBox(TComponent* owner = nullptr);

    bool UpdateRecord() { return m_binding.WritePending(this); }

protected:
    void DoExit() override;
    void itemsChanged() override;

private:
    void DataChange();
    void UpdateData();
    void userChose();
    void userTyped();
    bool m_showing = false;
};
