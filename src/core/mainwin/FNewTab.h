#pragma once
// TFormNewTable: the dialog of a table object: the table it shows (from
// the database's catalog), the object's name and its description. Table
// names are offered and returned as the catalog spells them: letter case
// kept, and the schema kept where the server lists one (PostgreSQL tables
// outside the search path), so the window's query names the right table.

#include "core/childwin/FDlgVoid.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TPatternPanel;

class TFormNewTable : public TFormNVXDialogVoid {
    Q_OBJECT
public:

    explicit TFormNewTable(QWidget* parent = nullptr);

    TPatternPanel* PanelClient() const { return m_panel; }
    QComboBox* CBDBTables() const { return m_tables; }
    QLineEdit* EditName() const { return m_editName; }
    QLineEdit* EditDesc() const { return m_editDesc; }
    QPushButton* BtnOk() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }

    // Why a name cannot be used ("" when it can); asked on OK.
    std::function<QString(const QString& name)> NameCheck;

    // The database's tables (no system tables) as the catalog lists them;
    // raises the engine's error when they cannot be read.
    static QStringList TableNamesOf(const QString& databaseName);
    // The table as the window's query names it on that driver: a part
    // (schema or table) that is not a plain identifier, or on PostgreSQL
    // holds capitals, is put in double quotes, so that its letters reach
    // the server as listed.
    static QString SqlTableName(const QString& driver, const QString& listed);
    // The reverse: the name as the catalog lists it.
    static QString ListedTableName(const QString& sqlName);
    // Fills the list with the database's tables, selects `currentTable`,
    // shows the dialog and returns the chosen table ("" when cancelled or
    // when the tables could not be read, which is said in a message).
    QString SelectTable(const QString& databaseName, const QString& currentTable);

    void accept() override;

private:
    TPatternPanel* m_panel = nullptr;
    QComboBox* m_tables = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
