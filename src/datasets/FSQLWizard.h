#pragma once
// TFormSQLWizard: the modal dialog that edits one enhanced query, the
// target, in one of three modes: the wizard (pages for the table, the
// fields and calculated fields, the conditions, the grouping and the
// ordering build the five clause lists), "Free Definition" (the five
// clause lists typed as text) and "Free Query" (the whole statement typed).
// It also edits the name and description the caller gives the query.
//
// The pages work on a copy of the target; OK tests the result, then writes
// it into the target and reopens the target when it was open. Cancel
// leaves the target exactly as it was. In script mode (SQL script objects)
// the text is a statement to execute: Test runs it inside a transaction
// that is rolled back, and OK does not try to open it.
//
// Use: set TargetQuery, QueryName, QueryDescription (ScriptMode for
// scripts), exec(); on Accepted read QueryName and QueryDescription.

#include "core/childwin/FDlgVoid.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEnhQuery;
class TPatternHolder;
class TPatternPanel;
class DbConnection;
namespace sqlwiz {
struct ClauseNames;
}

class TFormSQLWizard : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormSQLWizard(QWidget* parent = nullptr);
    ~TFormSQLWizard() override;

    // --- Set by the caller before showing (none is owned) ---
    TEnhQuery* TargetQuery = nullptr;
    QString QueryName;
    QString QueryDescription;
    bool ScriptMode = false;
    // Set while a list's selection fills the editors.
    bool Updating = false;
    // Asked on OK with the typed name: why it cannot be taken ("" when it
    // can). The empty name is refused before it is asked; a name edit the
    // caller disabled keeps the caller's name, even an empty one.
    std::function<QString(const QString& name)> NameProblem;

    // The background of the left and bottom panels.
    void SetPatternHolder(TPatternHolder* holder);

    // --- Operations ---
    void LoadConditions();
    void BuildSelectList();
    // The copy the pages edit (the target's state until OK).
    TEnhQuery* EditedQuery() const { return m_work.get(); }
    // The query that tests the text without touching the target.
    TEnhQuery* QueryTest() const { return m_test.get(); }
    // The statement of the current choices as the "Query Text" page shows
    // it; false with `error` set when it cannot be built.
    bool BuiltSql(QString& sql, QString& error);

    // --- Handlers ---
    void FormShow();
    void CheckBoxFreeClick();
    void CheckBoxFreeWizClick();
    void CBTableListChange();
    void CLBFieldsClickCheck();
    void CBSelectAllClick();
    void ListViewCalcChange();
    void BtnNewCalcClick();
    void BtnDelCalcClick();
    void CBCalcChange();
    void ListViewCondChange();
    void BtnNewCondClick();
    void BtnDelCondClick();
    void CBCondEditorsChange();
    void BtnTestCondClick();
    void ListBoxFldRagDblClick(int row);
    void ListBoxRagDblClick(int row);
    void ListBoxFldOrdDblClick(int row);
    void ListBoxOrdDblClick(int row);
    void CLBOrdDescClickCheck();
    void PageControlChange();
    void BtnOpenSQLClick();
    void BtnSaveSQLClick();
    // Tests the text of "Query Text"; true when it worked. The result is
    // shown in a message.
    bool BtnTestSQLClick();
    void BtnOkClick();

    // --- Components ---
    QTabWidget* PageControl() const { return m_pages; }
    QWidget* TabSheetFrom() const { return m_tabFrom; }
    QWidget* TabSheetSelect() const { return m_tabSelect; }
    QWidget* TabSheetWhere() const { return m_tabWhere; }
    QWidget* TabSheetGroupBy() const { return m_tabGroup; }
    QWidget* TabSheetOrderBy() const { return m_tabOrder; }
    QWidget* TabSheetClauses() const { return m_tabClauses; }
    QWidget* TabSheetQuery() const { return m_tabQuery; }
    QLineEdit* EditQName() const { return m_editName; }
    QLineEdit* EditQDesc() const { return m_editDesc; }
    QComboBox* CBTableList() const { return m_cbTables; }
    QCheckBox* CheckBoxFree() const { return m_checkFree; }
    QCheckBox* CheckBoxFreeWiz() const { return m_checkFreeWiz; }
    QListWidget* CLBFields() const { return m_clbFields; }
    QCheckBox* CBSelectAll() const { return m_cbSelectAll; }
    QTreeWidget* ListViewCalc() const { return m_listCalc; }
    QComboBox* CBFieldsCalc() const { return m_cbFieldsCalc; }
    QComboBox* CBCalcFunc() const { return m_cbCalcFunc; }
    QToolButton* BtnNewCalc() const { return m_btnNewCalc; }
    QToolButton* BtnDelCalc() const { return m_btnDelCalc; }
    QTreeWidget* ListViewCond() const { return m_listCond; }
    QComboBox* CBField() const { return m_cbField; }
    QComboBox* CBCond() const { return m_cbCond; }
    QComboBox* CBValue() const { return m_cbValue; }
    QToolButton* BtnNewCond() const { return m_btnNewCond; }
    QToolButton* BtnDelCond() const { return m_btnDelCond; }
    QToolButton* BtnTestCond() const { return m_btnTestCond; }
    QLabel* LabelCondStatus() const { return m_condStatus; }
    QListWidget* ListBoxFldRag() const { return m_fldRag; }
    QListWidget* ListBoxRag() const { return m_rag; }
    QListWidget* ListBoxFldOrd() const { return m_fldOrd; }
    QListWidget* ListBoxOrd() const { return m_ord; }
    QListWidget* CLBOrdDesc() const { return m_ordDesc; }
    QPlainTextEdit* MemoDefSelect() const { return m_memoDef[0]; }
    QPlainTextEdit* MemoDefFrom() const { return m_memoDef[1]; }
    QPlainTextEdit* MemoDefWhere() const { return m_memoDef[2]; }
    QPlainTextEdit* MemoDefGroup() const { return m_memoDef[3]; }
    QPlainTextEdit* MemoDefOrder() const { return m_memoDef[4]; }
    QPlainTextEdit* MemoSQL() const { return m_memoSql; }
    QPushButton* BtnOpenSQL() const { return m_btnOpenSql; }
    QPushButton* BtnSaveSQL() const { return m_btnSaveSql; }
    QPushButton* BtnTestSQL() const { return m_btnTestSql; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Columns of the two report lists.
    static constexpr int kColField = 0;
    static constexpr int kColCond = 1;
    static constexpr int kColValue = 2;
    static constexpr int kColCalcFunction = 0;
    static constexpr int kColCalcField = 1;

    void buildTablePage();
    void buildFieldsPage();
    void buildConditionPage();
    void buildGroupOrderPages();
    void buildClausesPage();
    void buildQueryPage();
    void connectHandlers();

    DbConnection* connection() const;
    sqlwiz::ClauseNames clauseNames() const;
    void showModeControls();
    void afterModeSwitch(bool on, QCheckBox* twin, void (TFormSQLWizard::*twinClick)());
    void fillTableList();
    // Opens the test query on `table` and lists its fields.
    bool listFieldsOf(const QString& table);
    void fillFieldLists(const QStringList& names);
    // Empties the calculated fields, conditions, grouping and ordering.
    void clearChoiceLists();
    void readChoicesFromWork();
    void writeGroupBy();
    void writeOrderBy();
    // Writes the condition items into the copy's ZWhere; false (and the
    // reason) when an item cannot be written.
    bool writeConditions(QString& problem);
    void clausesFromMemos(TEnhQuery& query) const;
    void clausesToMemos();
    bool fieldIsQuoted(const QString& field) const;
    void storeCondValue(QTreeWidgetItem* item);
    QTreeWidgetItem* selectedCalc() const;
    QTreeWidgetItem* selectedCond() const;
    // The copy's state handed to the test query (five lists or the text).
    void prepareTest();
    bool testStatement(QString& error);
    bool runScriptTest(QString& report);
    bool applyToTarget(QString& error);

    std::unique_ptr<TEnhQuery> m_work;
    bool m_shown = false;
    // The text typed in "Free Query", kept while another mode is chosen.
    QString m_freeText;
    // Per listed field (in capitals): whether its values are quoted.
    QHash<QString, bool> m_quotedFields;
    std::unique_ptr<TEnhQuery> m_test;
    QStringList m_fieldNames;

    QTabWidget* m_pages = nullptr;
    TPatternPanel* m_panelLeft = nullptr;
    TPatternPanel* m_panelBottom = nullptr;
    QWidget* m_tabFrom = nullptr;
    QWidget* m_tabSelect = nullptr;
    QWidget* m_tabWhere = nullptr;
    QWidget* m_tabGroup = nullptr;
    QWidget* m_tabOrder = nullptr;
    QWidget* m_tabClauses = nullptr;
    QWidget* m_tabQuery = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    QLabel* m_labelTables = nullptr;
    QComboBox* m_cbTables = nullptr;
    QCheckBox* m_checkFree = nullptr;
    QCheckBox* m_checkFreeWiz = nullptr;
    QListWidget* m_clbFields = nullptr;
    QCheckBox* m_cbSelectAll = nullptr;
    QTreeWidget* m_listCalc = nullptr;
    QComboBox* m_cbFieldsCalc = nullptr;
    QComboBox* m_cbCalcFunc = nullptr;
    QToolButton* m_btnNewCalc = nullptr;
    QToolButton* m_btnDelCalc = nullptr;
    QTreeWidget* m_listCond = nullptr;
    QComboBox* m_cbField = nullptr;
    QComboBox* m_cbCond = nullptr;
    QComboBox* m_cbValue = nullptr;
    QToolButton* m_btnNewCond = nullptr;
    QToolButton* m_btnDelCond = nullptr;
    QToolButton* m_btnTestCond = nullptr;
    QLabel* m_condStatus = nullptr;
    QListWidget* m_fldRag = nullptr;
    QListWidget* m_rag = nullptr;
    QListWidget* m_fldOrd = nullptr;
    QListWidget* m_ord = nullptr;
    QListWidget* m_ordDesc = nullptr;
    QPlainTextEdit* m_memoDef[5] = {};
    QPlainTextEdit* m_memoSql = nullptr;
    QPushButton* m_btnOpenSql = nullptr;
    QPushButton* m_btnSaveSql = nullptr;
    QPushButton* m_btnTestSql = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
