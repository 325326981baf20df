#pragma once
// TFormEditFilter: the dialog that edits one personal filter of a dataset
// window: its name and its conditions, each a field, an operator and a
// value. A value of a text, date or time field is kept as an SQL string
// literal (between single quotes, inner quotes doubled) unless the
// operator is IS; the value editor shows it without the quoting. The
// stored value follows the field, the operator and the typed text
// whichever of them changes.
//
// Use: set Query (and, to edit a filter, call SetFilterDef), exec(), and
// on Accepted read GetFilterDef: "NAME#COND§COND..." where each condition
// is "FIELD OPERATOR VALUE".

#include "core/childwin/FDlgVoid.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;
class TPatternHolder;
class TPatternPanel;

class TFormEditFilter : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    // The separator of conditions in a definition (byte 0xA7).
    static const QChar ConditionSeparator;
    // The placeholder values offered by the value editor.
    static const QStringList ValueTokens;
    static const QStringList Operators;

    explicit TFormEditFilter(QWidget* parent = nullptr);

    // The dataset whose fields the conditions use (not owned).
    TDataSet* Query = nullptr;
    // Set while the editors are filled from the selected condition.
    bool Updating = false;

    // The background of the dialog (the main window's child pattern).
    void SetPatternHolder(TPatternHolder* holder);

    // Fills the name and one condition per line ("FIELD OPERATOR VALUE").
    void SetFilterDef(const QString& name, const QStringList& conditions);
    // The name, "#", then the conditions separated by ConditionSeparator.
    QString GetFilterDef() const;

    // Why the dialog cannot be closed with OK ("" when it can).
    QString DefinitionProblem() const;

    // --- Components ---
    TPatternPanel* PanelDefFilter() const { return m_panel; }
    QLineEdit* EditName() const { return m_editName; }
    QToolButton* BtnNew() const { return m_btnNew; }
    QToolButton* BtnDel() const { return m_btnDel; }
    QTreeWidget* ListViewCond() const { return m_list; }
    QComboBox* CBField() const { return m_cbField; }
    QComboBox* CBCond() const { return m_cbCond; }
    QComboBox* CBValue() const { return m_cbValue; }
    QPushButton* BtnOkDef() const { return m_btnOk; }
    QPushButton* BtnCancelDef() const { return m_btnCancel; }

    // --- Handlers ---
    void FormShow();
    void BtnNewClick();
    void BtnDelClick();
    void ListViewCondChange();
    void CBFieldChange();
    void CBCondChange();
    void CBValueChange();
    void BtnOkDefClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* selectedItem() const;
    bool fieldNeedsQuotes(const QString& fieldName) const;
    // The value as stored for the editors' field, operator and text.
    QString storedValue(const QString& fieldName, const QString& op, const QString& text) const;
    // The stored value as the value editor shows it.
    QString shownValue(const QString& fieldName, const QString& op, const QString& value) const;
    void storeValueOf(QTreeWidgetItem* item);

    TPatternPanel* m_panel = nullptr;
    QLineEdit* m_editName = nullptr;
    QToolButton* m_btnNew = nullptr;
    QToolButton* m_btnDel = nullptr;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_cbField = nullptr;
    QComboBox* m_cbCond = nullptr;
    QComboBox* m_cbValue = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
