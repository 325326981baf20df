#pragma once
// TFormCreateTable: defines a new table field by field, with its indexes,
// and creates it in a folder of local tables (dBASE, Paradox, FoxPro) or in
// a database reached by alias. A definition starts empty, is copied from an
// existing table (through the table picker), or is handed in by the table
// export dialog (ShowForTable).
//
// The fields are rows of a memory table (TabRoster) shown in a data grid
// whose "Tipo Dati" and "Required" columns offer pick lists; a field's type
// must be given before its row is stored. Down on the last row stores it
// and appends a new row, Insert inserts one, Ctrl+Del deletes one; an
// empty roster offers a new row when the grid is entered, and a new row
// left untouched is dropped. A stored row is checked (its warnings are
// shown, the row is kept); creation checks everything again and creates
// nothing unless every field and index is accepted.

#include "core/childwin/FDlgVoid.h"
#include "dbtools/tables/TableDefinition.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSource;
class TDatabase;
class TDatabaseChooser;
class TDBGrid;
class TField;
class TMemoTable;
class TTable;

class TFormCreateTable : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    enum TRosterColumn { colName, colType, colSize, colRequired };

    explicit TFormCreateTable(QWidget* parent = nullptr);
    ~TFormCreateTable() override;

    static QString toolDatabaseName();

    // Points the dialog at a folder or alias, copies the definition of
    // `table` (a closed table of another database, opened and closed here)
    // and shows the dialog modally (`showModal` false leaves it hidden, for
    // callers that drive it). False, with the error shown, when the table
    // cannot be opened.
    bool ShowForTable(bool isFolder, const QString& folderOrAlias, TTable& table, bool showModal = true);

    // Runs the table picker of "Copy Definition"; by default modally.
    std::function<int(class TFormGetTable& picker)> OnRunPicker;
    // The roster's rows from a table's fields; the index rows from its
    // indexes, primary ones first.
    void LoadFieldDefs(TTable& table);
    void LoadIndexDefs(TTable& table);

    // --- Handlers ---
    void ModeClick();
    void CBTabTypeChange();
    void BtnNewClick();
    void BtnBorrowClick();
    // True when the table was created.
    bool BtnCreateClick();
    void PageControlChange();
    void ListViewIdxChange();
    void EditIdxNameChange();
    void BtnAddIdxClick();
    void BtnDelIdxClick();
    void CBPrimaryClick();
    void CBUniqueClick();
    void CBDescendClick();
    void ListBoxIdxFldDblClick();
    void ListBoxTabFldDblClick();
    // The row check after a roster row is stored (the current record).
    void TabRosterAfterPost();

    // --- The roster and the index list as data ---
    // The stored rows (a row being typed is stored first).
    std::vector<TRosterRow> RosterRows();
    // Appends a row and stores it, as if typed into the grid.
    void AddRosterRow(const TRosterRow& row);
    // Stores the row being typed (runs its check); a new row left untouched
    // is dropped. False, with the error shown, when the row is refused (a
    // field without a type).
    bool PostRoster();
    // Deletes a roster row; a new row not yet stored is dropped.
    void DeleteRosterRow(int row);
    std::vector<TIndexRow> IndexRows() const;
    void AddIndexRow(const TIndexRow& row);
    // The pick list the "Tipo Dati" column offers now.
    const QStringList& TypePickList() const { return *m_typePickList; }

    // --- Controls ---
    TDatabaseChooser* Chooser() const { return m_chooser; }
    QComboBox* CBTabType() const { return m_cbTabType; }
    QLabel* LabelTabType() const { return m_labelTabType; }
    QLineEdit* EditTabName() const { return m_editTabName; }
    TDBGrid* DBGridRoster() const { return m_roster; }
    TMemoTable* TabRoster() const { return m_tabRoster.get(); }
    TField* TabRosterFName() const;
    TField* TabRosterFType() const;
    TField* TabRosterFSize() const;
    TField* TabRosterFReq() const;
    QTreeWidget* ListViewIdx() const { return m_listViewIdx; }
    QLineEdit* EditIdxName() const { return m_editIdxName; }
    QCheckBox* CBPrimary() const { return m_cbPrimary; }
    QCheckBox* CBUnique() const { return m_cbUnique; }
    QCheckBox* CBDescend() const { return m_cbDescend; }
    QListWidget* ListBoxIdxFld() const { return m_listIdxFld; }
    QListWidget* ListBoxTabFld() const { return m_listTabFld; }
    QTabWidget* PageControl() const { return m_pages; }
    TDatabase* DatabaseDst() const { return m_database.get(); }
    TTable* TableCrt() const { return m_table.get(); }

private:
    void buildForm();
    void applyModeDifferences();
    void buildRoster();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setTypePickList(const QStringList& list);
    void goToRosterRow(int row);
    QTreeWidgetItem* selectedIndex() const;
    void setIndexItem(QTreeWidgetItem* item, const TIndexRow& row);
    void writeIndexFields();
    void writeIndexMark(int column, bool on);
    TTableType chosenKind() const;

    std::unique_ptr<TDatabase> m_database;
    std::unique_ptr<TTable> m_table;
    std::unique_ptr<TMemoTable> m_tabRoster;
    std::unique_ptr<TDataSource> m_rosterSource;
    TDatabaseChooser* m_chooser = nullptr;
    QLabel* m_labelTabType = nullptr;
    QComboBox* m_cbTabType = nullptr;
    QLineEdit* m_editTabName = nullptr;
    QPushButton* m_btnCreate = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnBorrow = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QTabWidget* m_pages = nullptr;
    TDBGrid* m_roster = nullptr;
    QTreeWidget* m_listViewIdx = nullptr;
    QLineEdit* m_editIdxName = nullptr;
    QCheckBox* m_cbPrimary = nullptr;
    QCheckBox* m_cbUnique = nullptr;
    QCheckBox* m_cbDescend = nullptr;
    QToolButton* m_btnAddIdx = nullptr;
    QToolButton* m_btnDelIdx = nullptr;
    QListWidget* m_listIdxFld = nullptr;
    QListWidget* m_listTabFld = nullptr;
    const QStringList* m_typePickList = nullptr;
    int m_lastPage = 0;
    bool m_loading = false;
};
