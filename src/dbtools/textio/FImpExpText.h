#pragma once
// TFormImportExportText: the text import and export tool. The user picks a
// database (its own connection "KQ_QVB10_ImpExpText"), runs a select and
// sees its rows; from there rows are imported from a delimited text file
// into the select's table, exported to one, or the select's rows deleted.

#include "core/childwin/FDlgVoid.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDataSource;
class TDatabase;
class TDatabaseChooser;
class TEnhDBGrid;
class TImpExpQuery;

class TFormImportExportText : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormImportExportText(QWidget* parent = nullptr);
    ~TFormImportExportText() override;

    static QString toolDatabaseName();

    void BtnExecuteClick();
    // Deletes the select's rows, after asking.
    void BtnEmptyClick();
    void BtnImportClick();
    void BtnExportClick();

    TDatabaseChooser* Chooser() const { return m_chooser; }
    QPlainTextEdit* MemoScript() const { return m_memo; }
    QTabWidget* PageControl() const { return m_pages; }
    TImpExpQuery* Query() const { return m_query.get(); }
    TDatabase* DatabaseSrc() const { return m_database.get(); }
    TEnhDBGrid* DBGrid() const { return m_grid; }

private:
    void buildForm();
    bool checkWritable();

    std::unique_ptr<TDatabase> m_database;
    std::unique_ptr<TImpExpQuery> m_query;
    std::unique_ptr<TDataSource> m_source;
    TDatabaseChooser* m_chooser = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_gridPage = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    TEnhDBGrid* m_grid = nullptr;
};
