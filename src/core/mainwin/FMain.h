#pragma once
// TFormNorvexMain: the main window of Quarvel. It frames the MDI area of the
// child windows, owns the one project model with its tree, the project's
// database components and the shared holders and dialogs, keeps its
// settings in the settings store (key "SOFTWARE\Veltrano\Quarvel 1.1"),
// lists recent projects under File > Reopen, runs the File menu, connects
// the project's databases, and offers child windows and dialogs their
// services (IMainServices). Shut-down closes the project, the child windows
// and the databases, then writes the settings.
//
// The window is plain Qt (it is never stored in a stream) with the pattern
// skin; its menus and commands carry the designed names as objectNames
// (ItemMainNew, ToolButtonFile ...).

#include "core/childwin/MainServices.h"
#include "platform/classlib/Component.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QBuffer;
class QKeyEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class TAnymap;
struct TDesignedKind;
class TCrypter;
class TDataSet;
class TDatabase;
class TLabel;
class TPlugInManager;
class TSystemInformation;
class TFormNVXChildVoid;
class TImageList;
class TLabel3D;
class TMdiClientArea;
class TMyTreeView;
class TNorvexObject;
class TNorvexProject;
class TPatternFormPaint;
class TPatternHolder;
class TPatternPanel;
class TRegistry;
class TStreamHolder;
class TStringHolder;
class TStringList;
class TTreeNode;

struct TMainWindowOptions {
    // The settings file; empty means the program's own.
    QString settingsFile;
    // The command line after the program's name (the first names a project).
    QStringList arguments;
    // The running executable; empty means this process's.
    QString executablePath;
};

class TFormViewer;

class TFormNorvexMain : public TQtComponent<QMainWindow>, public IMainServices {
    QV_CLASS(TFormNorvexMain)
public:
    static constexpr int kProgramVersion = 110;
    static constexpr int kProgramLanguage = 2057;
    static constexpr int kRecentStored = 10;
    static constexpr int kDesignedWidth = 640;
    static constexpr int kDesignedHeight = 477;
    static constexpr int kPanelWidth = 140;
    static constexpr int kPanelMinWidth = 90;
    static constexpr int kPanelMaxWidth = 450;
    static const QString kRegistryKey;
    static const QString kProjectFilter;
    static const QString kBitmapFilter;

    explicit TFormNorvexMain(const TMainWindowOptions& options = {});
    ~TFormNorvexMain() override;

    // The one main window, or nullptr.
    static TFormNorvexMain* instance();

    // --- State ---
    TNorvexProject* Project() const { return m_project.get(); }
    QString ProgramFolder;   // the executable's folder, with a trailing "/"
    QString HelpFileName;    // the help folder: the executable's path with ".help"
    QString ProjectFolder;   // folder of the project file ("" without file)
    QString LastProjectPath; // the project to open at the next start
    bool Activated = false;
    bool PanelDragging = false;
    int SavedPanelWidth = kPanelWidth;
    bool ClosingAll = false;

    // --- Designed components ---
    QMdiArea* MdiArea() const override;
    TMyTreeView* TreeViewPrj() const { return m_tree; }
    TPatternPanel* PanelProject() const { return m_panelProject; }
    TPatternPanel* PanelTop() const { return m_panelTop; }
    QWidget* PanelShowTree() const { return m_panelShowTree; }
    TLabel3D* LabelPrj() const { return m_labelPrj; }
    QToolBar* ToolBarMainMenu() const { return m_toolBar; }
    // A data form or analysis module designer is open: every command that
    // opens, edits or closes project objects waits until its OK or Cancel.
    bool DesignerOpen() const { return m_designer != nullptr; }
    QMenu* PopupMenuMain() const { return m_popupMain; }
    TPatternHolder* PatternHolderMain() const { return m_patternMain; }
    TPatternHolder* PatternHolderChild() const { return m_patternChild; }
    TPatternFormPaint* FormPainter() const { return m_formPainter.get(); }
    TCrypter* Crypter() const { return m_crypter; }
    TStringHolder* SHRegPass() const { return m_shRegPass; }
    TStringHolder* SHHelpTopics() const { return m_shHelpTopics; }
    TStringHolder* SHContenxtID() const { return m_shContextId; }
    TStreamHolder* StreamHolder() const { return m_streamHolder; }
    // The work queries of the editors: the dataset layer's query when that
    // layer is part of the program, else the engine's query.
    TDataSet* QueryAux() const { return m_queryAux; }
    TDataSet* QueryExec() const { return m_queryExec; }
    // Work stream and lines of window schemes.
    QBuffer* SchemeStream() const { return m_schemeStream.get(); }
    TStringList* SchemeLines() const { return m_schemeLines.get(); }
    // The picture loader of the file viewer.
    TAnymap* ImageLoader() const { return m_imageLoader.get(); }
    TSystemInformation* SysInfo() const { return m_sysInfo; }
    TPlugInManager* PlugInMan() const { return m_plugInMan; }
    // Invisible; its Tag is the program's language.
    TLabel* LabelLangID() const { return m_labelLangId; }
    TImageList* ImageListPrjTree() const { return m_treeImages; }
    // A menu item or top-level menu's action by its name (ItemMainSave,
    // ItemProject ...); nullptr for an unknown name.
    QAction* Item(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    QToolButton* ToolButton(const QString& name) const;
    QMenu* ReopenMenu() const { return m_reopen; }
    // The Reopen paths, top first (the "Void" placeholder not counted).
    QStringList RecentProjects() const;
    QString StatusText() const;

    // --- Settings and recent projects ---
    void LoadSettings();
    void SaveSettings();
    void AddRecentProject(const QString& path);

    // --- Project ---
    bool CloseProject();
    void SaveModifiedChildren();
    void CheckProjectVersion();
    // Stores a child window's definition into its object and marks the
    // project modified (the store step of SaveModifiedChildren). Storing
    // edits the object: it needs right 3, which every road asks (Save
    // Settings is disabled and does nothing, the questions of closing are
    // not asked, and this raises without it).
    void StoreChildDefinition(TFormNVXChildVoid* window, TNorvexObject* object);
    bool MayStoreChildDefinitions() const;

    // --- Databases ---
    void ConnectDatabases();
    void FreeDatabases();
    void ReconnectDatabases();
    void DisconnectDatabases();

    // --- Child windows ---
    // The child windows in window order: the most recently created or
    // activated first; closing windows are left out.
    QList<TFormNVXChildVoid*> MDIChildren() const;
    TFormNVXChildVoid* ActiveMDIChild() const;
    // Sets what every new child window gets from the main window.
    void AttachChild(TFormNVXChildVoid* window, QWidget* opener = nullptr);
    // Closes every child window; false, with all of them left open, when a
    // window keeps changes it could not store (SettlePendingEdits).
    bool CloseAllChildren();
    // Asks every child window to settle the work it holds; false at the
    // first that could not.
    bool SettleChildren();
    void ChildClosed(TFormNVXChildVoid* window);
    void ActiveFormChanged();
    void AddWindowMenuItem(TFormNVXChildVoid* window);
    void RemoveWindowMenuItem(TFormNVXChildVoid* window);
    void WindowMenuItemClick(QAction* item);
    // The number of open child windows of that class (case-sensitive).
    QString ChildCountText(const QString& className) const;

    // --- Services (IMainServices) ---
    void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) override;
    void StoreChildLayout(TFormNVXChildVoid* window, QIODevice& stream) override;
    void ShowHelpTopic(const QString& key, const QString& anchor) override;
    void ShowContextHelp(QWidget* control) override;
    TDataSet* FindDataSet(const QString& displayName) override;
    TFormNVXChildVoid* FindChildByCaption(const QString& caption) override;
    bool ObjectNameExists(const QString& prefix, const QString& name) override;
    TFormNVXChildVoid* OpenObjectByCaption(QWidget* opener, const QString& caption, bool useLayout) override;
    bool CanModifyData() override;
    bool CanChangeObjects() override;
    // Whether the project at `projectPath` may keep its layouts in
    // `folder`, which its file names: asked once per project and folder on
    // this machine, the answer kept in the user's settings.
    bool ApproveProjectFolder(const QString& projectPath, const QString& folder);
    void ExportPrintGrid(TComponent* grid, QIODevice* filterStream, const QString& caption) override;
    void EditQueryWithWizard(TDataSet* query, bool allowFree, bool allowName) override;
    void ListProjectDatabases(TStringList& list) override;
    void PrependProjectDatabases(TStringList& list) override;
    QString GetLoginFor(const QString& name) override;
    bool LoginDatabase(TDatabase* database, const QString& alias) override;
    void GetTableNames(const QString& databaseName, const QString& pattern, bool extensions, bool systemTables,
                       TStringList& list) override;
    bool DataFormDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome) override;
    bool AnalysisDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome) override;

    // The file viewer of the run, and showing a file in it (or handing it to
    // the desktop). A file that cannot be read raises its error.
    TFormViewer* Viewer() const { return m_viewer.get(); }
    void ViewFile(const QString& path) override;
    TPatternHolder* ChildPatternHolder() const override { return m_patternChild; }

    // --- Openers: windows of other layers are made by class name ---
    // The object's window (brought to the front when open); nullptr, after
    // "Unable to open the Object", when it cannot be opened.
    TFormNVXChildVoid* OpenTableObject(TNorvexObject* object, QWidget* opener, bool useLayout);
    TFormNVXChildVoid* OpenQueryObject(TNorvexObject* object, QWidget* opener, bool useLayout);
    TFormNVXChildVoid* OpenDataFormObject(TNorvexObject* object);
    TFormNVXChildVoid* OpenAnalysisObject(TNorvexObject* object);
    // A new window of one of the five analysis classes; nullptr otherwise.
    TFormNVXChildVoid* NewSpecialChild(const QString& className);

    // --- Object editors: true when the user confirmed; name and description
    // go in and out. The component that carries the result is returned for
    // storing into the object's settings. ---
    bool EditDatabaseObject(QString& name, QString& description, TDatabase*& database);
    bool EditTableObject(TTreeNode* databaseNode, QString& name, TFormNVXChildVoid*& window, QString& description);
    bool EditQueryObject(TTreeNode* databaseNode, QString& name, TFormNVXChildVoid*& window, QString& description);
    bool EditSQLScriptObject(TTreeNode* databaseNode, QString& name, TComponent*& component, TNorvexObject* script,
                             QString& description);
    // The designers are modeless: these start them and return false.
    // New (no window): an empty data form or analysis module, made by class
    // name, returned in `window`. An existing one says that its designer
    // is not part of the program yet.
    bool EditDataFormObject(QString& name, QString& description, TFormNVXChildVoid*& window);
    bool EditAnalysisObject(QString& name, QString& description, TFormNVXChildVoid*& window);
    bool EditReportObject(QString& name, QString& description, TComponent*& component, TNorvexObject* object);
    bool EditBatchObject(QString& name, QString& description, TComponent*& component, TNorvexObject* object);
    // --- Runners ---
    void RunSQLScriptObject(const QString& name, TNorvexObject* object);
    void RunReportObject(TNorvexObject* object);
    void RunBatchObject(const QString& name, TNorvexObject* object);
    // External modules: the editor returns StreamHolder with the three
    // lines of the definition; the runner asks before it runs anything.
    bool EditExternalModuleObject(QString& name, QString& description, TComponent*& component,
                                  TNorvexObject* object);
    void RunExternalModule(TNorvexObject* object);

    // --- Plug-ins ---
    // Registers the plug-ins of the program's plug-in folder and lists them
    // in the Plug-ins menu (first activation).
    void RegisterPlugIns();
    // Starts the item's plug-in; its shown window or nullptr.
    QWidget* PlugInMenuItemClick(QAction* item);
    // Project > Add Tables: table objects for the tables the user picks.
    void AddTablesToDatabase(TTreeNode* databaseNode, TNorvexObject* databaseObject);
    // The analysis windows refresh their lists of data sources.
    void RefreshDependentChildren();
    // The project security dialog on the project's security lines; true on OK.
    bool EditProjectSecurity();

    // --- Project tree and its commands ---
    // The popup of the project tree (the Project menu's commands).
    QMenu* PopupMenuTree() const { return m_popupTree; }
    // Enables the tree commands for the selected node and the user's rights.
    void TreeViewPrjChange();
    void TreeViewPrjDblClick();
    // A right press selects the node under the mouse and opens the popup.
    void TreeViewPrjMouseDown(Qt::MouseButton button, int x, int y);
    // The status bar tells what the node under the mouse is.
    void TreeViewPrjMouseMove(int x, int y);
    void TreeViewPrjExpanded(TTreeNode* node);
    void TreeViewPrjCollapsed(TTreeNode* node);
    // A right release on the window while the tree is hidden opens the
    // mirror menu at `globalPos`.
    void FormMouseUp(Qt::MouseButton button, const QPoint& globalPos);
    // Opens, runs or restores the object of a node (double click, mirror menu).
    void OpenObjectOfNode(TTreeNode* node);
    void ProjectMenuItemClick(QAction* item);
    void ItemTreeNewClick();
    void ItemTreeRenameClick();
    void ItemTreeEditClick();
    void ItemTreeDoubleClick();
    void ItemTreeDeleteClick();
    void ItemTreeEraseAllClick();
    void ItemPrjAddTabsClick();
    void ItemPrjSetSecClick();
    // Why `name` cannot name a new child of `folder` ("" when it can);
    // `except` is left out of the comparison (the object being renamed).
    // The rules are the project's (ProjectNames::ObjectNameProblem).
    QString NewObjectNameProblem(const TTreeNode* folder, const QString& name,
                                 const TTreeNode* except = nullptr) const;
    // The project objects whose stored settings name objects of the
    // database by caption ("[Tab] <db>.", "[Qry] <db>."), besides each of
    // its tables and queries naming itself, by their node text; and the open
    // windows of such captions.
    QStringList ObjectsReferringToDatabase(const TTreeNode* databaseNode) const;
    // The captions of the open child windows.
    QStringList OpenWindowCaptions() const;
    // Runs the object editor of New and Edit for `node`'s kind. Tests
    // replace it with RunObjectEditorHook: (node, object or nullptr, name,
    // description, component) -> confirmed.
    bool RunObjectEditor(TTreeNode* node, TNorvexObject* object, QString& name, QString& description,
                         TComponent*& component);
    std::function<bool(TTreeNode*, TNorvexObject*, QString&, QString&, TComponent*&)> RunObjectEditorHook;

    // --- Module, Specials, Utility and Help menus ---
    // Forwards a Module item (ItemModShowRec ...) to the active table or
    // query window.
    void ModuleItemClick(const QString& itemName);
    void ItemModSalvaImpClick();
    void ItemModRipristinaClick();
    // Enables the Module items by the active window's kind and the rights.
    void UpdateModuleMenu();
    void SpecialItemClick(const QString& className);
    // Runs a database tool of LayerServices().ToolDialogs; `disconnect`
    // closes the project's databases and the session around it.
    void UtilityToolClick(const QString& className, const QString& caption, bool disconnect);
    void ItemUtilLogInClick();
    void ItemHelpGuidaClick();
    void ItemHelpKQInfoClick();
    void ItemHelpKQHomeClick();
    // The home page setting ("HomePage") when it is an http or https address.
    QString HomePageAddress(QString* problem = nullptr) const;
    static bool IsWebAddress(const QString& address);
    // Opens a web address (tests replace it).
    std::function<void(const QString& address)> OpenWebAddress;

    // --- Window schemes ---
    // Edits a scheme object's name and description; on OK the open windows
    // are captured into StreamHolder, which is returned for storing.
    TStreamHolder* EditSchemeObject(QString& name, QString& description, bool existing);
    // Captures the open windows into StreamHolder's stream.
    void SaveScheme();
    // Restores the scheme kept in the object's settings.
    void OpenSchemeObject(TNorvexObject* object);
    // Restores the scheme in StreamHolder's stream, from its position.
    void RestoreScheme();
    TFormNVXChildVoid* RestoreSchemeWindow(const QString& className, const QString& caption, int left, int top,
                                           int width, int height);

    // The text with each of 38 punctuation, symbol and accented characters
    // turned into "_", for component names.
    static QString MakeComponentName(const QString& text);

    // --- Handlers ---
    void FormActivate();
    void FormKeyDown(QKeyEvent* event);
    void ApplicationEventsHint(const QString& hint);
    void ApplicationEventsException(const QString& message);
    void PanelProjectMouseDown(int x, int y);
    void PanelProjectMouseMove(int x, int y);
    void PanelProjectMouseUp();
    void BtnClosePrjClick();
    void BtnShowTreeClick();
    void ItemPrjShowPrjClick();
    // The project panel's width that shows the project and its folders
    // whole (at least the designed width).
    int PanelWidthForTree() const;
    void ItemMainNewClick();
    void ItemMainOpenClick();
    void ReopenVoidItemClick(QAction* item);
    // False when nothing was saved (cancelled, no right or a failed write).
    bool ItemMainSaveClick();
    bool ItemMainSaveAsClick();
    void ItemMainCloseClick();
    void ItemMainBackClick();
    void ItemMainNoBackClick();
    void ItemMainUscitaClick();

    // The dialog that edits a name and a description (File > New); true on
    // OK. Tests replace it.
    std::function<bool(const QString& title, QString& name, QString& description)> EditNameAndDescription;

    // The name a Save As dialog's choice is stored under: ".QVB" is added
    // to a name without extension (or ending in a point).
    static QString ProjectFileNameWithExtension(const QString& chosen);
    // The folder the file dialogs start in: the last one used, else the
    // project's, else the user's documents folder (the home folder when
    // there is none).
    QString FileDialogFolder() const;
    QString LastDialogFolder;
    // The look without a project, as at start: the placeholder tree with no
    // objects, and no command that needs a project enabled.
    void ShowNoProject();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildComponents();
    void buildWindow();
    void buildMenus();
    void buildHelpTables();
    void connectPlugInManager();
    // Empties StreamHolder and reads the object's stored settings into it
    // (none for a new object), the holder keeping its own name; false,
    // after a message naming the object, when they do not load whole (the
    // holder is then empty: nothing may run or be saved from it).
    bool loadStoredHolder(const TNorvexObject* object);
    QMenu* addTopMenu(const QString& name, const QString& caption, const QString& buttonName);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QString& hint,
                     std::function<void()> onClick = {});
    QAction* addReopenItem(const QString& path, bool atTop);
    void ensureReopenPlaceholder();
    bool openProjectFile(const QString& path);
    void projectOpened(const QString& path);
    void enableProjectCommands(bool open);
    void setTopMenuEnabled(const QString& menuName, const QString& buttonName, bool on);
    void setPanelWidth(int width);
    void reloadChildPattern();
    void childActivated(TFormNVXChildVoid* window);
    // Horizontal: full-width windows one above the other; vertical: side by side.
    void tileChildren(Qt::Orientation orientation);
    void mirrorItemClicked(QAction* action);
    QString settingsFile() const;
    std::unique_ptr<TRegistry> makeRegistry() const;
    // Reads the stored settings but opens no project (LoadSettings does).
    void readStoredSettings(bool& lastProjectRead);
    // Until stored bounds are read: the working size of the screen, centred.
    void applyFirstRunBounds();
    QList<TDatabase*> projectDatabases() const;
    TFormNVXChildVoid* openStoredWindow(TNorvexObject* object, const QString& className, int kindCode,
                                        QWidget* opener, bool useLayout);
    TFormNVXChildVoid* createChild(const QString& className) const;
    static bool stillOpen(const QPointer<TFormNVXChildVoid>& window);
    bool editDesignedObject(const TDesignedKind& kind, QString& name, QString& description,
                            TFormNVXChildVoid*& window);
    void showDesigner(QWidget* inspector, TFormNVXChildVoid* window);
    bool designDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome);
    // Why OK cannot store the designed window under `name` ("" when it can):
    // the project's name rules in its folder, and a definition that can be
    // written.
    QString designRefusal(TFormNVXChildVoid* window, const TDesignOutcome& outcome);
    // The node a design ends on: the object edited, or the folder of a new one.
    TTreeNode* designTarget(bool existingObject) const;
    // While a designer is open only it and its window take input.
    void holdForDesigner(TFormNVXChildVoid* window, QWidget* inspector);
    void releaseFromDesigner(TFormNVXChildVoid* window, QWidget* inspector);
    // The child windows' states and places before a designer opened, put
    // back when it is done.
    void rememberChildPlaces();
    void restoreChildPlaces();
    bool tryLogin(TDatabase* database, const QString& alias, const QString& login);
    TDataSet* makeWorkQuery(const QString& name);

    std::unique_ptr<TNorvexProject> m_project;
    std::unique_ptr<TPatternFormPaint> m_formPainter;
    std::unique_ptr<TFormViewer> m_viewer;
    TMainWindowOptions m_options;

    TMdiClientArea* m_mdi = nullptr;
    TMyTreeView* m_tree = nullptr;
    TImageList* m_treeImages = nullptr;
    TPatternPanel* m_panelTop = nullptr;
    TPatternPanel* m_panelProject = nullptr;
    QWidget* m_panelShowTree = nullptr;
    TLabel3D* m_labelPrj = nullptr;
    QToolBar* m_toolBar = nullptr;
    // While a designer is open: the object it edits, or the folder of the
    // new one (nullptr otherwise).
    TTreeNode* m_designNode = nullptr;
    QPointer<QWidget> m_designer;
    struct TChildPlace {
        QPointer<QMdiSubWindow> frame;
        Qt::WindowStates state;
        QRect geometry;
    };
    std::vector<TChildPlace> m_childPlaces;
    QMenu* m_popupMain = nullptr;
    QMenu* m_popupTree = nullptr;
    QMenu* m_reopen = nullptr;
    QMenu* m_windows = nullptr;
    QLabel* m_statusLabel = nullptr;
    TPatternHolder* m_patternMain = nullptr;
    TPatternHolder* m_patternChild = nullptr;
    TCrypter* m_crypter = nullptr;
    TStringHolder* m_shRegPass = nullptr;
    TStringHolder* m_shHelpTopics = nullptr;
    TStringHolder* m_shContextId = nullptr;
    TStreamHolder* m_streamHolder = nullptr;
    TDataSet* m_queryAux = nullptr;
    TDataSet* m_queryExec = nullptr;
    TSystemInformation* m_sysInfo = nullptr;
    TPlugInManager* m_plugInMan = nullptr;
    TLabel* m_labelLangId = nullptr;
    std::unique_ptr<QBuffer> m_schemeStream;
    std::unique_ptr<TStringList> m_schemeLines;
    std::unique_ptr<TAnymap> m_imageLoader;

    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QToolButton*> m_toolButtons;
    QList<QPointer<TFormNVXChildVoid>> m_windowOrder;
    bool m_panelHidden = false;
    bool m_panelWidthStored = false;
    // Tree command states before the rights (the popup's values).
    void buildTreePopup();
    void enableTreeCommands(TTreeNode* node);
    void showHelpPage(const QString& topic);
    void discardNewComponent(TComponent* component);
    void storeObjectSettings(TNorvexObject* object, TComponent* component, bool writeDatabaseDisconnected);
    bool nodeInProject(const TTreeNode* node) const;
};
