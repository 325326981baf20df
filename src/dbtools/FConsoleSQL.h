#pragma once
// TFormConsoleSQL: the SQL console. The user picks a database by alias or
// folder (the console's own connection "KQ_QVB10_ConsoleSQL"), writes or
// loads a script in the colouring editor and runs it: a single selection
// opens in the grid; anything else runs, after a confirmation that names
// the number of statements, inside one transaction.

#include "core/childwin/FDlgVoid.h"

#include <memory>

class QLabel;
class QTabWidget;
class QToolButton;
class TDataSource;
class TDatabase;
class TDatabaseChooser;
class TEnhDBGrid;
class TEnhQuery;
class TFindReplaceDialog;
class TKQEditor;

class TFormConsoleSQL : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormConsoleSQL(QWidget* parent = nullptr);
    ~TFormConsoleSQL() override;

    static QString toolDatabaseName();

    // --- Commands ---
    void BtnExecuteClick();
    void BtnOpenClick();
    void BtnSaveSQLClick();
    void BtnClearClick();
    void BtnFindClick();
    void BtnReplaceClick();
    // Searches the find dialog's text from the caret on and selects the
    // hit; false (selection cleared) when there is none.
    bool FindNextInScript();
    void ReplaceOne();
    void ReplaceAll();
    void ExportPrintClick();
    // The caption of an export of the grid.
    QString ExportCaption() const;

    TDatabaseChooser* Chooser() const { return m_chooser; }
    TKQEditor* MemoScript() const { return m_editor; }
    TEnhQuery* Query() const { return m_query.get(); }
    TDatabase* Database() const { return m_database.get(); }
    TEnhDBGrid* DBGrid() const { return m_grid; }
    QLabel* LabelRecCount() const { return m_recCount; }
    QTabWidget* PageControl() const { return m_pages; }
    TFindReplaceDialog* FindDialog() const { return m_findDialog; }
    TFindReplaceDialog* ReplaceDialog() const { return m_replaceDialog; }

    // The editor's text, lines joined by line breaks.
    QString ScriptText() const;
    void SetScriptText(const QString& text);

private:
    void buildForm();
    void setupEditor();
    bool memoKeyDown(quint16 key, quint32 shift);
    void openSelection(const QString& statement);

    std::unique_ptr<TDatabase> m_database;
    std::unique_ptr<TEnhQuery> m_query;
    std::unique_ptr<TDataSource> m_source;
    TDatabaseChooser* m_chooser = nullptr;
    TKQEditor* m_editor = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_scriptPage = nullptr;
    QWidget* m_gridPage = nullptr;
    TEnhDBGrid* m_grid = nullptr;
    QLabel* m_recCount = nullptr;
    TFindReplaceDialog* m_findDialog = nullptr;
    TFindReplaceDialog* m_replaceDialog = nullptr;
};
