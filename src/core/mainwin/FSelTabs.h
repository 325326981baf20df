#pragma once
// TFormSelectTables: the check list of a database's tables for which table
// objects are made at once (Project > Add Tables), with All and None.

#include "core/childwin/FDlgVoid.h"

#include <QStringList>

class QListWidget;
class QPushButton;
class TPatternPanel;

class TFormSelectTables : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormSelectTables(QWidget* parent = nullptr);

    TPatternPanel* PanelClient() const { return m_panel; }
    QListWidget* CheckListTabs() const { return m_list; }
    QPushButton* BtnSelectAll() const { return m_all; }
    QPushButton* BtnSelectNone() const { return m_none; }
    QPushButton* BtnOk() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }

    // The tables offered, unchecked, in the order given.
    void SetTables(const QStringList& tables);
    // The checked tables, in list order.
    QStringList CheckedTables() const;
    void BtnSelectAllClick() { checkAll(true); }
    void BtnSelectNoneClick() { checkAll(false); }

private:
    void checkAll(bool on);

    TPatternPanel* m_panel = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_none = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
