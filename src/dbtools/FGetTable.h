#pragma once
// TFormGetTable: the small modal dialog in which the user names one table of
// any database, by alias or folder. It connects its own tool database
// ("KQ_QVB10_GetTable"), which stays open while the dialog lives, so that a
// caller can use the chosen table before freeing the dialog.

#include "core/childwin/FDlgVoid.h"

#include <memory>

class QComboBox;
class QPushButton;
class TDatabase;
class TDatabaseChooser;
class TTable;

// What OK returned: the mode, the database name a dataset of the caller
// uses (the alias, or the picker's own database name for a folder), and
// the table.
struct TPickedTable {
    bool aliasMode = true;
    QString databaseName;
    QString tableName;
};

class TFormGetTable : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormGetTable(QWidget* parent = nullptr);
    ~TFormGetTable() override;

    static QString toolDatabaseName();

    TDatabaseChooser* Chooser() const { return m_chooser; }
    QComboBox* CBTables() const { return m_tables; }
    TDatabase* Database() const { return m_database.get(); }
    // The picker's table on the tool database, closed until a caller opens it.
    TTable* Table() const { return m_table.get(); }
    // Valid after OK, while the dialog exists.
    TPickedTable Picked() const;

private:
    std::unique_ptr<TDatabase> m_database;
    std::unique_ptr<TTable> m_table;
    TDatabaseChooser* m_chooser;
    QComboBox* m_tables;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
