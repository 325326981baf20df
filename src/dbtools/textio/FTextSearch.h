#pragma once
// TFormNVXTextSearch: finds rows whose text fields hold given words, in one
// table or in every table of a database, and shows the hit in a grid over
// the table with the found field's text beside it. The search runs on the
// database (TTextSearcher); the grid's query shows the whole table and is
// moved to the hit by its key or, without one, by its values.

#include "core/childwin/FDlgVoid.h"
#include "dbtools/textio/TextSearch.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TDataSource;
class TDatabase;
class TDatabaseChooser;
class TEnhDBGrid;
class TEnhQuery;

class TFormNVXTextSearch : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormNVXTextSearch(QWidget* parent = nullptr);
    ~TFormNVXTextSearch() override;

    static QString toolDatabaseName();

    void CBSearchAllClick();
    void EditWordChange();
    void BtnFindFirstClick();
    void BtnFindNextClick();
    // While a search runs: stops it after the table being searched.
    void CancelSearch() { m_cancel = true; }

    TDatabaseChooser* Chooser() const { return m_chooser; }
    QComboBox* CBTables() const { return m_tables; }
    QLineEdit* EditWord() const { return m_editWord; }
    QCheckBox* CBSearchAll() const { return m_searchAll; }
    QCheckBox* CBCase() const { return m_case; }
    QPushButton* BtnFindNext() const { return m_btnFindNext; }
    QLabel* LabelTable() const { return m_labelTable; }
    QLabel* LabelField() const { return m_labelField; }
    QPlainTextEdit* DBMemo() const { return m_memo; }
    TEnhQuery* Query() const { return m_query.get(); }
    TDatabase* Database() const { return m_database.get(); }
    TEnhDBGrid* DBGrid() const { return m_grid; }
    // Runs between tables while searching (tests stop a search with it).
    std::function<void(const QString& table)> OnTableSearched;

private:
    void buildForm();
    // Searches `tables` in order, going on in the first when `resume`;
    // true on a hit (then shown).
    bool searchTables(const QStringList& tables, bool resume);
    void showHit(const TSearchHit& hit);
    void showMemo();
    void resetLabels();
    void closeQueries();

    std::unique_ptr<TDatabase> m_database;
    std::unique_ptr<TEnhQuery> m_query;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TTextSearcher> m_searcher;
    QString m_hitField;
    bool m_searching = false;
    bool m_cancel = false;
    TDatabaseChooser* m_chooser = nullptr;
    QComboBox* m_tables = nullptr;
    QLineEdit* m_editWord = nullptr;
    QCheckBox* m_searchAll = nullptr;
    QCheckBox* m_case = nullptr;
    QPushButton* m_btnFindFirst = nullptr;
    QPushButton* m_btnFindNext = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QLabel* m_labelTable = nullptr;
    QLabel* m_labelField = nullptr;
    TEnhDBGrid* m_grid = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QProgressBar* m_progress = nullptr;
};
