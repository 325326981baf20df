#pragma once
// TFormAliasManager: the engine's aliases grouped by driver in a tree, with
// the commands that create, rename, delete and edit them. Every change goes
// to the session at once; only "Save Configuration and Close" writes the
// configuration file, so unsaved changes end with the session: closing the
// window otherwise asks first. Every driver has its node from the start;
// a new alias's parameters are open for typing once it is named.
//
// The tree shows only what the session accepted: a refused change shows
// the engine's message and leaves the tree as it was. Aliases of the
// project's databases ("QUARVEL->") and the names of connected databases
// that are not configured aliases (the tools' own connections) are not
// shown: they are not the user's to edit here.

#include "core/childwin/FDlgVoid.h"

#include <functional>

class QLabel;
class QTableWidget;
class QToolButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPatternHolder;
class TPatternPanel;

class TFormAliasManager : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    // Tree images: the root, a driver, a folder alias, any other alias.
    enum TNodeImage { imgRoot = 0, imgDriver = 1, imgLocalAlias = 2, imgServerAlias = 3 };

    explicit TFormAliasManager(QWidget* parent = nullptr);

    // The main window's child background for the dialog's panels.
    void SetPatternHolder(TPatternHolder* holder);

    // Asks the driver of a new alias when no driver node is selected; by
    // default the driver dialog. Gives the driver as shown, or "" to stop.
    std::function<QString(QWidget* parent)> OnAskDriver;

    // --- Tree queries ---
    QTreeWidgetItem* RootNode() const { return m_root; }
    // The driver node with exactly that text (the last of several), or none.
    QTreeWidgetItem* FindDriverNode(const QString& text) const;
    // "NewAlias", else "NewAlias2", "NewAlias3"...: the first that no node
    // carries and the session does not know.
    QString UniqueAliasName() const;
    static bool IsAliasNode(const QTreeWidgetItem* node);
    static bool IsDriverNode(const QTreeWidgetItem* node);
    static int NodeImage(const QTreeWidgetItem* node);

    // --- Handlers (the buttons call them) ---
    void FormShow();
    void TreeAliasesChange();
    void BtnNewClick();
    void BtnRenClick();
    void BtnDeleteClick();
    void BtnEditClick();
    void BtnSaveChgClick();
    void BtnRestoreClick();
    // On the grid's current row.
    void SGParamsDblClick();
    void BynSaveConfClick();
    // After a new alias is named: its parameters in editing.
    void EditNewAlias();
    // Whether the parameters are being edited (Edit pressed, not yet saved
    // or restored).
    bool ParamsEditable() const { return m_editing; }
    // Asks to save changes not yet in the configuration file (Yes saves and
    // closes, No closes, Cancel stays).
    void reject() override;

    // --- Controls ---
    QTreeWidget* TreeAliases() const { return m_tree; }
    QTableWidget* SGParams() const { return m_grid; }
    QToolButton* BtnNew() const { return m_btnNew; }
    QToolButton* BtnRen() const { return m_btnRen; }
    QToolButton* BtnDelete() const { return m_btnDelete; }
    QToolButton* BtnEdit() const { return m_btnEdit; }
    QToolButton* BtnSaveChg() const { return m_btnSaveChg; }
    QToolButton* BtnRestore() const { return m_btnRestore; }
    QPushButton* BtnCancel() const { return m_btnCancel; }
    QPushButton* BynSaveConf() const { return m_btnSaveConf; }
    QWidget* PanelTree() const;
    QLabel* LabelUnused() const { return m_labelUnused; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* SelectedNode() const;
    QTreeWidgetItem* AddDriverNode(const QString& shownDriver);
    QTreeWidgetItem* AddAliasNode(QTreeWidgetItem* driverNode, const QString& name);
    void SetNodeText(QTreeWidgetItem* node, const QString& text);
    bool TextInTree(const QString& text, const QTreeWidgetItem* except) const;
    void TreeAliasesEdited(QTreeWidgetItem* node);
    void RenameInSession(const QString& oldName, const QString& newName, const QString& engineDriver);
    void ShowAliasRows(QTreeWidgetItem* aliasNode);
    void ShowNoRows();
    void EndEditing();
    void ChooseFile(int row, const QString& filter);
    void ChooseFolder(int row);
    void SetValue(int row, const QString& value);
    void FitValueColumn();
    void setParamsEditable(bool on);

    QTreeWidget* m_tree;
    QTreeWidgetItem* m_root;
    QTableWidget* m_grid;
    QToolButton* m_btnNew;
    QToolButton* m_btnRen;
    QToolButton* m_btnDelete;
    QToolButton* m_btnEdit;
    QToolButton* m_btnSaveChg;
    QToolButton* m_btnRestore;
    QPushButton* m_btnCancel;
    QPushButton* m_btnSaveConf;
    QLabel* m_labelUnused;
    TPatternPanel* m_panelTree;
    TPatternPanel* m_panelParams;
    TPatternPanel* m_panelBottom;
    bool m_shown = false;
    bool m_settingText = false;
    bool m_editing = false;
    // A change went to the session since the configuration was last saved.
    bool m_changed = false;
    // The alias New made, whose name is being typed.
    QTreeWidgetItem* m_newAlias = nullptr;
};
