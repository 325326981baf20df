#pragma once
// TFormNVXBatch: the batch procedure dialog. It edits a batch definition
// (mode, options, source select, target select or table and keys, and the
// relation list), loads and saves it from a project object's stream, and
// runs it through BatchEngine with progress and Break.

#include "core/childwin/FDlgVoid.h"
#include "dbtools/batch/BatchDefinition.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

class BatchEngine;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QIODevice;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TDataSet;
class TDataSource;
class TDatabase;
class TEnhDBGrid;
class TQuery;
class TTable;

class TFormNVXBatch : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormNVXBatch(QWidget* parent = nullptr);
    ~TFormNVXBatch() override;

    // --- Called by the main window ---
    // Reads a definition into the dialog; one that cannot be read leaves
    // the dialog as it was and says why.
    void LoadDefinition(QIODevice& stream);
    // Empties the stream and writes the definition of the controls; false
    // (and a message) when a text cannot be stored.
    bool SaveDefinition(QIODevice& stream);
    // Shows a stored procedure read-only, ready to be executed.
    int ExecuteDefinition(const QString& objectName, QIODevice& stream);
    // The stand-alone utility: every alias, no name, no OK.
    int ShowUtility();

    // The definition the controls describe, and the reverse.
    BatchDefinition Definition() const;
    void SetDefinition(const BatchDefinition& definition);

    // The dialog's texts and commands, for the main window and tests.
    QLineEdit* EditName() const { return m_editName; }
    QLineEdit* EditDesc() const { return m_editDesc; }
    QTreeWidget* ListViewRelat() const { return m_list; }
    QComboBox* CBCustVal() const { return m_custVal; }
    QComboBox* CBTransFunc() const { return m_transFunc; }
    QLineEdit* EditCondValue() const { return m_condValue; }
    QPlainTextEdit* MemoErrors() const { return m_memoErrors; }
    QLabel* STRecNum() const { return m_recNum; }
    QLabel* STErrNum() const { return m_errNum; }
    QPushButton* BtnTransfer() const { return m_btnTransfer; }
    TQuery* QuerySrc() const { return m_querySrc.get(); }
    TQuery* QueryDst() const { return m_queryDst.get(); }
    TTable* TableDst() const { return m_tableDst.get(); }
    void SelectRelation(int row);
    void BtnNewRelClick();
    void BtnDelRelClick();
    void BtnClearRelClick();
    void BtnGetDefRelClick();
    void BtnCondAlwaysClick();
    // Execute, or Break while a run goes on.
    void BtnTransferClick();
    bool BtnRunSQLSrcClick();
    bool BtnRunSQLDstClick();
    void BtnOkClick();

    static QString sourceDatabaseName();
    static QString targetDatabaseName();

    // Closes as Cancel; while a run goes on it offers to break the run
    // instead and stays open.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    BatchMode mode() const;
    void modeChanged();
    void sourceAliasChanged();
    void targetAliasChanged();
    void closeSource();
    void closeTarget();
    void fillFieldBoxes();
    TDataSet* targetDataSetForFields() const;
    QString typeCaption(TDataSet* ds, const QString& field) const;
    void relationToRow(int row);
    void relationEdited();
    void conditionEdited();
    void enableRelationEditors(bool on);
    void runStarted();
    void runEnded();

    BatchDefinition m_loaded; // what the last load gave (kept parts not shown)
    std::vector<TransferRelation> m_relations;
    bool m_filling = false;
    bool m_running = false;
    QList<QPointer<QWidget>> m_lockedDuringRun; // disabled while a run goes on
    BatchEngine* m_engine = nullptr;

    std::unique_ptr<TDatabase> m_dbSrc, m_dbDst;
    std::unique_ptr<TQuery> m_querySrc, m_queryDst;
    std::unique_ptr<TTable> m_tableDst;
    std::unique_ptr<TDataSource> m_sourceSrc, m_sourceDst;

    QWidget* m_panelName = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    QGroupBox* m_modality = nullptr;
    QRadioButton* m_rbTransfer = nullptr;
    QRadioButton* m_rbUpdateDest = nullptr;
    QRadioButton* m_rbUpdate = nullptr;
    QCheckBox* m_emptyDst = nullptr;
    QCheckBox* m_breakOnError = nullptr;
    QComboBox* m_aliasSrc = nullptr;
    QComboBox* m_aliasDst = nullptr;
    QPlainTextEdit* m_sqlSrc = nullptr;
    QPlainTextEdit* m_sqlDst = nullptr;
    QComboBox* m_tableBox = nullptr;
    QLineEdit* m_srcKeys = nullptr;
    QLineEdit* m_dstKeys = nullptr;
    QPushButton* m_openSrc = nullptr;
    QPushButton* m_openDst = nullptr;
    QWidget* m_panelDstMemo = nullptr;
    QWidget* m_panelDstTable = nullptr;
    QTreeWidget* m_list = nullptr;
    QWidget* m_panelRelaz = nullptr;
    QComboBox* m_fieldSrc = nullptr;
    QComboBox* m_fieldDst = nullptr;
    QComboBox* m_transFunc = nullptr;
    QComboBox* m_custVal = nullptr;
    QGroupBox* m_groupCond = nullptr;
    QComboBox* m_condField = nullptr;
    QComboBox* m_condOp = nullptr;
    QLineEdit* m_condValue = nullptr;
    QLabel* m_srcType = nullptr;
    QLabel* m_dstType = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnDel = nullptr;
    QPushButton* m_btnDefault = nullptr;
    QPushButton* m_btnClear = nullptr;
    QTabWidget* m_pages = nullptr;
    TEnhDBGrid* m_gridSrc = nullptr;
    TEnhDBGrid* m_gridDst = nullptr;
    QPlainTextEdit* m_memoErrors = nullptr;
    QLabel* m_recNum = nullptr;
    QLabel* m_errNum = nullptr;
    QLabel* m_summary = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_btnTransfer = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
