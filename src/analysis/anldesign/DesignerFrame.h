#pragma once
// TInspectorFrame: what the module and data form inspectors share. On the
// left a tree of the designed window's components (the root stands for the
// window, fixed group nodes collect the components by kind); on the right
// one property page for the selected node, taken by name from the page
// registry and filled under the loading flag; above them the tool bar of
// new and edit buttons (enabled only while a window is attached), below
// them OK and Cancel.
//
// The inspector lives in an MDI sub-window of the main window. Until OK or
// Cancel it cannot be closed: its close box minimizes it. OK checks the
// object's name, then both end through the main window's design-done
// service, which detaches the inspector from the window (through the
// outcome's detach) and stores or discards the window. An OK the main
// window refuses (a name or a definition the project cannot store) leaves
// the inspector open on its window.
//
// The two inspectors fill the hooks: which page a node shows, attaching and
// detaching, the button states, the caption prefix of their objects and
// their design-done call.

#include "analysis/anldesign/DesignerPage.h"

#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;
class TImageList;
class TMyTreeView;
class TTreeNode;
class IMainServices;
struct TDesignOutcome;

class TInspectorFrame : public QWidget, public IInspectorHost {
    Q_OBJECT
public:
    enum TResult { Open = 0, Accepted = 1, Cancelled = 2 };

    // `inspectorClass` names the inspector in the page registry and for help.
    explicit TInspectorFrame(const QString& inspectorClass, QWidget* parent = nullptr);
    ~TInspectorFrame() override;

    // --- State ---
    int Result() const { return m_result; }
    // Set by the main window: the object already exists in the project.
    bool Existing = false;
    bool Busy() const { return m_busy; }
    // The name and description edits of the "Form" page.
    QLineEdit* EditName() const;
    QLineEdit* EditDesc() const;
    QString InspectorClass() const { return m_inspectorClass; }

    // --- Widgets (published names) ---
    TMyTreeView* TreeView() const { return m_tree; }
    TImageList* ImageListTree() const { return m_images; }
    QStackedWidget* PageControlProp() const { return m_pages; }
    QWidget* PanelButton() const { return m_panelButton; }
    QWidget* PanelBottom() const { return m_panelBottom; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }
    // The page shown ("TabSVoid" for the empty page).
    QString ActivePageName() const;
    // The page of that name (made on first use); nullptr when the registry
    // has none.
    TInspectorPage* Page(const QString& pageName);

    // --- Tree ---
    TTreeNode* RootNode() const { return m_root; }
    TTreeNode* SelectedNode() const;
    void SelectNode(TTreeNode* node);
    // The component a node stands for (nullptr for none).
    static TComponent* NodeComponent(const TTreeNode* node);

    // --- Designing ---
    // Attaches the inspector to `window` (nullptr: none); the same window
    // twice does nothing.
    void Attach(TFormNVXChildVoid* window);
    void Detach(TFormNVXChildVoid* window);

    // --- Published handlers ---
    void TreeViewChange();
    void BtnOkClick();
    void BtnCancelClick();
    // F1 and F2 (true when handled).
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // --- IInspectorHost ---
    TFormNVXChildVoid* Designed() const override { return m_window; }
    bool Loading() const override { return m_loading; }
    void MarkModified() override;
    void RenameFromEdit(TComponent* component, QLineEdit* edit) override;
    void SetSelectedNodeText(const QString& text) override;
    TFormFuncParm& FuncParmDialog() override;
    TFormFunMParm& FunMParmDialog() override;
    TFormGetFields& GetFieldsDialog() override;
    TFormChartParm& ChartParmDialog() override;
    QStringList ProjectDatabases() const override { return m_databases; }
    bool ChooseFont(QFont& font) override;
    void Reattach() override;
    void ObjectNameEdited() override;

protected:
    // --- Hooks of the inspectors ---
    // "[Anl] " or "[Frm] ".
    virtual QString ObjectPrefix() const = 0;
    // Builds the tree for `window` and hooks its events (the busy flag is
    // set, the groups emptied, the root's data is the window).
    virtual void AttachWindow(TFormNVXChildVoid* window) = 0;
    virtual void DetachWindow(TFormNVXChildVoid* window) = 0;
    // The page a node shows ("" for the empty page); may act on the
    // designed window (show the sheet of a control ...).
    virtual QString PageForNode(TTreeNode* node) = 0;
    // Sets the buttons after a page was filled for `node`.
    virtual void UpdateButtons(TTreeNode* node) = 0;
    // Closes the datasets of the designed window (OK and, when
    // CloseDataSetsOnCancel, Cancel).
    virtual void CloseDataSets() = 0;
    virtual bool CloseDataSetsOnCancel() const { return true; }
    // The designed window went while attached (closed from elsewhere): the
    // inspector forgets whatever it kept of it, touching none of it.
    virtual void WindowDestroyed() {}
    // Hands the end of designing to the main window: false when it refused
    // an OK (and said why), the design going on.
    virtual bool DesignDone(IMainServices& services, TFormNVXChildVoid* window, const TDesignOutcome& outcome) = 0;

    // For the inspectors: the group nodes' children are deleted.
    void ClearGroups();
    void SetBusy(bool on) { m_busy = on; }
    void SetRootNode(TTreeNode* root) { m_root = root; }
    // Adds a tool button to PanelButton.
    QToolButton* AddToolButton(const QString& name, const QString& caption, const QString& hint,
                               const QKeySequence& shortcut, std::function<void()> click);
    void AddToolSeparator();
    // Starts a new row of tool buttons.
    void AddToolRow();
    // Shows `pageName` filled from `component` under the loading flag.
    void ShowPage(const QString& pageName, TComponent* component);
    // The "Form" page's caption edit follows the window's caption.
    void RefreshFormCaptionEdit();

    void closeEvent(QCloseEvent* event) override;

private:
    void finish(bool accepted);
    QLineEdit* formEdit(const QString& name, QLineEdit*& spare) const;
    void windowGone();
    // Whether the designed window is whole (not being freed).
    bool windowWhole() const;
    void refuseName(const QString& message);

    QString m_inspectorClass;
    TFormNVXChildVoid* m_window = nullptr;
    QMetaObject::Connection m_windowGone;
    int m_result = Open;
    bool m_busy = false;
    bool m_loading = false;
    QStringList m_databases;

    TMyTreeView* m_tree = nullptr;
    TImageList* m_images = nullptr;
    TTreeNode* m_root = nullptr;
    QSplitter* m_splitter = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_voidPage = nullptr;
    QHash<QString, TInspectorPage*> m_pageByName;
    QWidget* m_panelButton = nullptr;
    QVBoxLayout* m_buttonRows = nullptr;
    QHBoxLayout* m_buttonLayout = nullptr; // the row buttons go to
    QWidget* m_panelBottom = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    // Name and description when no "Form" page is registered.
    mutable QLineEdit* m_spareName = nullptr;
    mutable QLineEdit* m_spareDesc = nullptr;

    std::unique_ptr<TFormFuncParm> m_funcDialog;
    std::unique_ptr<TFormFunMParm> m_funMDialog;
    std::unique_ptr<TFormGetFields> m_fieldsDialog;
    std::unique_ptr<TFormChartParm> m_chartDialog;
};
