#pragma once
// TFormDBAnalizer: the relation analyser, opened by a relation tree
// (TDBTreeView::EditTree). The user picks a database by alias or folder,
// checks the tables to analyse, and "Analize" reads their keys from the
// catalog (no table is opened) into the tree's index list and builds the
// relation tree of masters, details and links. The pages "Tab Desc." and
// "Tree View" give tables descriptions and edit the tree; OK hands the
// results to the tree, Cancel leaves it as it was.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QComboBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class DbConnection;
class TDBTreeView;
class TImageList;
class TMyTreeView;
class TTreeNode;

class TFormDBAnalizer : public QDialog {
    Q_OBJECT
public:
    TFormDBAnalizer(TDBTreeView* tree, bool analyseOnly, QWidget* parent = nullptr);
    ~TFormDBAnalizer() override;

    // --- Handlers ---
    void FormShow();
    void RBDBAliasSrcClick();
    void CBDBAliasChange();
    void BtnBrwDBSrcClick();
    void BtnExploreClick();
    void BtnOkClick();
    void BtnCancelClick();
    void BtnSaveTreeClick();
    void NewNodeClick();
    void DeleteNodeClick();

    // Lists the tables of a database name (connected first through the
    // tree's OnDBConnect) or a folder into the check list, unchecked;
    // false (and the error shown) when the database cannot be reached.
    bool ListTables(const QString& nameOrFolder, bool isFolder);
    // Reads the keys of the checked tables into the tree's index list.
    void ReadIndexes();
    void BuildRelationTree();
    // Whether the table at check-list position `position` has every field
    // of `fieldList` (names compared with letter case ignored).
    bool TableHasFields(int position, const QString& fieldList);

    // --- Controls ---
    QRadioButton* RBDBAliasSrc() const { return m_rbAlias; }
    QComboBox* CBDBAlias() const { return m_cbAlias; }
    QRadioButton* RBDBPathSrc() const { return m_rbPath; }
    QLineEdit* EditDBPathSrc() const { return m_editPath; }
    QListWidget* CLBTables() const { return m_tables; }
    QTableWidget* StringGrid() const { return m_grid; }
    TMyTreeView* TreeView() const { return m_treeView; }
    QTabWidget* PageControl() const { return m_pages; }
    QProgressBar* ProgressBar() const { return m_progress; }
    bool Analysed() const { return m_analysed; }
    // The database name the analysis reads (after OnDBConnect), or the folder.
    const QString& DatabaseName() const { return m_databaseName; }

    // Checks or unchecks the check-list entry of that name; false when none.
    bool SetTableChecked(const QString& name, bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void buildForm();
    void enableChooser();
    void checkAll();
    void resetGrid();
    // The connection of the chosen database (null, error shown, when it
    // cannot be reached).
    DbConnection* connection();
    QStringList fieldsOf(int position);
    // The open editor of a node's label, or nullptr.
    QWidget* labelEditor() const;
    void endLabelEdit(QWidget* editor, bool keep);
    void openPopup(const QPoint& pos);
    TTreeNode* addEditedNode(TTreeNode* parent, const QString& text, int image);

    TDBTreeView* m_tree;
    bool m_analyseOnly;
    bool m_analysed = false;
    bool m_shown = false;
    QString m_databaseName;
    QStringList m_realNames; // per check-list entry: the catalog's name
    QRadioButton* m_rbAlias = nullptr;
    QComboBox* m_cbAlias = nullptr;
    QRadioButton* m_rbPath = nullptr;
    QLineEdit* m_editPath = nullptr;
    QToolButton* m_btnBrowse = nullptr;
    QListWidget* m_tables = nullptr;
    QPushButton* m_btnExplore = nullptr;
    QProgressBar* m_progress = nullptr;
    QTableWidget* m_grid = nullptr;
    TMyTreeView* m_treeView = nullptr;
    TImageList* m_images = nullptr;
    QMenu* m_popup = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_descPage = nullptr;
    QWidget* m_treePage = nullptr;
};
