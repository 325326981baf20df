#pragma once
// TFormNVXExportTables: copies the checked tables of a source database into
// a target database. For each table the target is created when missing
// (keys and types translated between folders of local tables and SQL
// databases) or emptied, and the rows are copied; the Errors page lists
// every table and row that failed, and the end tells how many tables and
// rows were copied and how many failed. "Cancel" breaks the transfer after
// the current row; the rows copied so far are committed.

#include "core/childwin/FDlgVoid.h"
#include "dbtools/tables/TableExporter.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TDatabase;
class TDatabaseChooser;
class TFormCreateTable;
class TTable;

class TFormNVXExportTables : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormNVXExportTables(QWidget* parent = nullptr);
    ~TFormNVXExportTables() override;

    static QString sourceDatabaseName();
    static QString targetDatabaseName();

    // --- Handlers ---
    void BtnSelectAllClick();
    void BtnSelectNoneClick();
    void BtnExportAllClick();
    void BtnBreakClick();
    void BtnShowInfoClick();
    void BtnCreateManClick();

    // The create-table dialog of "Create utility..." is shown modally unless
    // this is set: it is then handed the prepared dialog instead.
    std::function<void(TFormCreateTable&)> OnCreateDialogReady;
    // Called during an export at each progress step (tests press Cancel).
    std::function<void()> OnExportProgress;

    // Totals of the last export.
    struct Totals {
        int tables = 0;
        int failedTables = 0;
        qint64 rows = 0;
        qint64 failedRows = 0;
        bool broken = false;
    };
    const Totals& LastTotals() const { return m_totals; }
    // Checks or unchecks the list entry of that name; false when not listed.
    bool SetTableChecked(const QString& name, bool checked);

    // --- Controls ---
    TDatabaseChooser* ChooserSrc() const { return m_chooserSrc; }
    TDatabaseChooser* ChooserDst() const { return m_chooserDst; }
    QListWidget* CheckListTabs() const { return m_tables; }
    QCheckBox* CBCopyData() const { return m_cbCopyData; }
    QCheckBox* CBEmpty() const { return m_cbEmpty; }
    QCheckBox* CBCopyOnPos() const { return m_cbCopyOnPos; }
    QCheckBox* CBCreate() const { return m_cbCreate; }
    QPushButton* BtnExportAll() const { return m_btnExportAll; }
    QPushButton* BtnBreak() const { return m_btnBreak; }
    QLabel* STTabName() const { return m_stTabName; }
    QLabel* STErrNum() const { return m_stErrNum; }
    QLabel* STResult() const { return m_stResult; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    QProgressBar* ProgrBarTab() const { return m_progrBarTab; }
    QPlainTextEdit* MemoErrors() const { return m_memoErrors; }
    TDatabase* DatabaseSrc() const { return m_databaseSrc.get(); }
    TDatabase* DatabaseDst() const { return m_databaseDst.get(); }

public slots:
    void reject() override;

private:
    void buildForm();
    void fillTableList();
    void addErrorLine(const QString& line);
    void reconnectTarget();
    void setToolsEnabled(bool on);

    std::unique_ptr<TDatabase> m_databaseSrc;
    std::unique_ptr<TDatabase> m_databaseDst;
    std::unique_ptr<TTable> m_tableManCrt;
    TDatabaseChooser* m_chooserSrc = nullptr;
    TDatabaseChooser* m_chooserDst = nullptr;
    QListWidget* m_tables = nullptr;
    QCheckBox* m_cbCopyData = nullptr;
    QCheckBox* m_cbEmpty = nullptr;
    QCheckBox* m_cbCopyOnPos = nullptr;
    QCheckBox* m_cbCreate = nullptr;
    QPushButton* m_btnExportAll = nullptr;
    QPushButton* m_btnBreak = nullptr;
    QPushButton* m_btnSelectAll = nullptr;
    QPushButton* m_btnSelectNone = nullptr;
    QPushButton* m_btnCreateMan = nullptr;
    QPushButton* m_btnShowInfo = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QLabel* m_stTabName = nullptr;
    QLabel* m_stErrNum = nullptr;
    QLabel* m_stResult = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QProgressBar* m_progrBarTab = nullptr;
    QTabWidget* m_pages = nullptr;
    QPlainTextEdit* m_memoErrors = nullptr;
    int m_errorLines = 0;
    bool m_exporting = false;
    bool m_break = false;
    Totals m_totals;
};
