#pragma once
// TFormGetFields ("Fields Selection"): a check list of field names that
// the caller fills; "&All" checks and "&Clear" unchecks every item. After
// OK the caller reads the checked names in list order (JoinedFields gives
// them as the callers store them: joined by ";", no trailing separator).

#include "core/childwin/FDlgVoid.h"

class QListWidget;
class QPushButton;
class TPatternPanel;

class TFormGetFields : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormGetFields(QWidget* parent = nullptr);

    // Lists `names`, each checked when it is among `checked`.
    void SetFields(const QStringList& names, const QStringList& checked = {});
    QStringList CheckedFields() const;
    QString JoinedFields() const { return CheckedFields().join(u';'); }

    TPatternPanel* PanelClient() const { return m_panel; }
    QListWidget* CLBFields() const { return m_clbFields; }
    QPushButton* BtnAll() const { return m_btnAll; }
    QPushButton* BtnClear() const { return m_btnClear; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }

    void BtnAllClick() { checkAll(true); }
    void BtnClearClick() { checkAll(false); }

private:
    void checkAll(bool on);

    TPatternPanel* m_panel = nullptr;
    QListWidget* m_clbFields = nullptr;
    QPushButton* m_btnAll = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
