#pragma once
// TFormShowInfo: the structure of a table (its fields and indexes), a CREATE
// script for it in the dialect of the database it lives in, and its rows.
// As a tool the user picks the database and the table; ShowTableInfo shows
// one given table without the source strip and without the data page.

#include "core/childwin/FDlgVoid.h"
#include "platform/dbengine/FieldTypes.h"

#include <QStringList>
#include <memory>
#include <vector>

class DbConnection;
class QComboBox;
class QFrame;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TDataSource;
class TDatabase;
class TDatabaseChooser;
class TEnhDBGrid;
class TTable;

struct TInfoField {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
    int precision = 0; // BCD: the declared digits in all (size holds the decimals); 0 when not known
    bool required = false;
    bool rowId = false; // SQLite's INTEGER PRIMARY KEY: never null, though not declared NOT NULL
    bool autoIncrement = false;
    QString declaredType; // the type as the database declares it, when known
};

struct TInfoIndex {
    QString name;
    QString fields;     // separated by ";"
    QString expression; // expression indexes: fields joined by "+"
    unsigned options = 0;
};

struct TTableInfo {
    QString tableName;
    std::vector<TInfoField> fields;
    std::vector<TInfoIndex> indexes; // in definition order
};

// The structure of an open table; the columns' declared types and
// auto-increment flags come from the table's connection when it has one.
TTableInfo ReadTableInfo(TTable& table);
// The rows of the field list: ID, Field Name, Type, Size, Null, Index.
std::vector<QStringList> FieldListRows(const TTableInfo& info);
// The rows of the index list, primary ones first: Index Name, Primary,
// Unique, Descend, Fields.
std::vector<QStringList> IndexListRows(const TTableInfo& info);
// The CREATE script of a table. With `dialect` (a SQL database's
// connection) names and types are written so that that database runs it;
// without (a folder of local tables) the generic type words are written.
QStringList BuildTableScript(const TTableInfo& info, const DbConnection* dialect);

class TFormShowInfo : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormShowInfo(QWidget* parent = nullptr);
    ~TFormShowInfo() override;

    static QString toolDatabaseName();

    // Opens the table and shows the dialog modally when it has fields; a
    // table that cannot be opened shows the error. `showModal` false
    // fills the dialog without showing it. True when the table opened.
    bool ShowTableInfo(const QString& databaseName, const QString& tableName, bool showModal = true);

    // The tool's handlers.
    void CBTablesChange();
    void BtnSaveScriptClick();
    void BtnSaveSQLClick();
    void PageControlChange();
    void CopyTableListClick();

    TDatabaseChooser* Chooser() const { return m_chooser; }
    QComboBox* CBTables() const { return m_tables; }
    QTreeWidget* ListView() const { return m_fieldList; }
    QTreeWidget* ListViewIdx() const { return m_indexList; }
    QPlainTextEdit* MemoScript() const { return m_script; }
    QTabWidget* PageControl() const { return m_pages; }
    TTable* Table() const { return m_table.get(); }
    QFrame* PanelTop() const { return m_panelTop; }

private:
    void buildForm();
    void clearLists();
    // Opens `Table` on a table; the error's text when it fails.
    QString openTable(const QString& databaseName, const QString& tableName);
    void showStructure();
    // The connection whose dialect the script is written in (nullptr: generic).
    const DbConnection* dialectOf(const QString& databaseName) const;
    void gridExportPrint();

    std::unique_ptr<TDatabase> m_database;
    std::unique_ptr<TTable> m_table;
    std::unique_ptr<TDataSource> m_source;
    TTableInfo m_info;
    QString m_shownDatabase;
    QFrame* m_panelTop = nullptr;
    TDatabaseChooser* m_chooser = nullptr;
    QComboBox* m_tables = nullptr;
    QToolButton* m_btnSaveScript = nullptr;
    QTabWidget* m_pages = nullptr;
    QTreeWidget* m_fieldList = nullptr;
    QTreeWidget* m_indexList = nullptr;
    QPlainTextEdit* m_script = nullptr;
    QWidget* m_dataPage = nullptr;
    TEnhDBGrid* m_grid = nullptr;
};
