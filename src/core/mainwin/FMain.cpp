// The main window: construction (designed components, menus, tool bar,
// project panel) and the window's own events.
#include "core/mainwin/FMain.h"

#include "core/viewer/FViewer.h"

#include "components/controls/Label3D.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/ImgList.h"
#include "components/trees/MyTreeV.h"
#include "core/Crypter.h"
#include "core/MessRes.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/FRenObj.h"
#include "core/mainwin/HelpTables.h"
#include "core/mainwin/MdiClient.h"
#include "core/mainwin/PasswordPrompt.h"
#include "core/mainwin/PlugInMan.h"
#include "core/sysinfo/Sysinfo.h"
#include "components/pictures/AllMap.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSet.h"
#include "core/mainwin/TreeIcons.h"
#include "core/project/NVXPrj.h"
#include "core/sysinfo/Fabout.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/UiService.h"
#include "platform/os/Registry.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTreeWidgetItem>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The one main window: set first thing in the constructor, cleared by the destructor only while it
// still points here, and read through instance() by ReportUnexpectedError.
TFormNorvexMain* g_instance = nullptr;
} // namespace

// Settings key from which buildComponents reads ProjectFileKey.
const QString TFormNorvexMain::kRegistryKey = QStringLiteral("SOFTWARE\\Veltrano\\Quarvel 1.1");
// Both filters are description|pattern pairs joined by bars.
const QString TFormNorvexMain::kProjectFilter =
    QStringLiteral("Quarvel Project (*.qvb)|*.QVB|All Files (*.*)|*.*");
const QString TFormNorvexMain::kBitmapFilter = QStringLiteral("Bitmap Files(*.bmp)|*.BMP|All Files (*.*)|*.*");

QV_DEFINE_CLASS_NOPROPS(TFormNorvexMain, TComponent)

// A work query of the dataset layer when it is registered, else the engine's.
TDataSet* TFormNorvexMain::makeWorkQuery(const QString& name)
{
    // Falls back to the engine's TQuery when the dataset layer's query class is not registered or
    // cannot be created. The query is owned by this window. An object that is not a dataset throws
    // EInvalidOperation.
    const TClassInfo* info = TClassRegistry::find(QStringLiteral("TEnhQuery"));
    if (!info || !info->canCreate())
        info = &TClassRegistry::get(QStringLiteral("TQuery"));
    auto* query = dynamic_cast<TDataSet*>(info->create(this));
    if (!query)
        throw EInvalidOperation(QStringLiteral("The work query cannot be made"));
    query->SetName(name);
    return query;
}

TFormNorvexMain* TFormNorvexMain::instance()
{
    // Null before the main window is made and after it is destroyed.
    return g_instance;
}

// FormCreate.
TFormNorvexMain::TFormNorvexMain(const TMainWindowOptions& options) : m_options(options)
{
    // Set before anything is built, so instance() already gives this window while the constructor
    // runs.
    g_instance = this;
    SetName(QStringLiteral("FormNorvexMain"));
    // An executable path given in the options replaces the running program's path for both names
    // below.
    const QString exe =
        options.executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : options.executablePath;
    const QFileInfo exeInfo(exe);
    ProgramFolder = exeInfo.absolutePath() + QLatin1Char('/');
    // The folder keeps its trailing slash so that names join directly: "/opt/q/app.bin" gives
    // "/opt/q/" and the help file "/opt/q/app.help".
    HelpFileName = ProgramFolder + exeInfo.completeBaseName() + QStringLiteral(".help");

    // The order matters. The window's layout uses the patterns, images and painter made first, the
    // menus go onto the tool bar that buildWindow makes, and the project below needs the tree and
    // the main popup menu that these calls create.
    buildComponents();
    buildWindow();
    buildMenus();
    connectPlugInManager();
    buildHelpTables();
    // Registered as the main services, which OtherChildWindows asks for the MDI area; the
    // destructor withdraws it.
    setMainServices(this);

    // The project fills the tree and takes the main popup menu; the callback given to it hands
    // each action on to mirrorItemClicked.
    m_project = std::make_unique<TNorvexProject>(
        m_tree, [this](QAction* action) { mirrorItemClicked(action); }, this, m_popupMain);
    m_project->ProgramVersion = kProgramVersion;
    // The language is the hidden label's Tag, set to kProgramLanguage in buildComponents.
    m_project->ProgramLanguage = m_labelLangId->Tag();
    m_project->AskPassword = [] { return AskProjectPassword(); };
    m_project->ShowMessage = [](const QString& text) { ShowMessage(text); };
    m_project->ApproveLocalFolder = [this](const QString& projectPath, const QString& folder) {
        return ApproveProjectFolder(projectPath, folder);
    };
    m_project->NewProject(Msg::ProjectNoName);
    // ProjectFolder is emptied after NewProject, so the unnamed project begins with no folder.
    ProjectFolder.clear();
    // The one file viewer window of the run, reading pictures through the
    // main window's loader.
    m_viewer = std::make_unique<TFormViewer>(this);
    // The one viewer of the run gets the picture loader made in buildComponents.
    m_viewer->SetPictureLoader(m_imageLoader.get());

    // Only the main background is loaded now; the child pattern is loaded at the first activation,
    // in FormActivate.
    m_patternMain->ReloadPattern();

    setWindowTitle(QStringLiteral("Quarvel 1.0"));
    setWindowIcon(QIcon(QPixmap::fromImage(ProgramLogo(32))));
    setMinimumSize(500, 200);
    applyFirstRunBounds();
    // Designed disabled: the splash window enables it.
    setEnabled(false);
}

// FormDestroy.
TFormNorvexMain::~TFormNorvexMain()
{
    // Plug-ins stop while the area their windows live in still stands, and
    // tell this half-gone window nothing.
    m_plugInMan->OnAppNotify = nullptr;
    m_plugInMan->OnFormClose = nullptr;
    m_plugInMan->StopAll();
    // The active-window event is let go before the menus it updates.
    disconnect(m_mdi, nullptr, this, nullptr);
    // Each global is withdrawn only while it still names this window, so one set by another window
    // is not cleared.
    if (MainServices() == this)
        setMainServices(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
    // The painter is a member and is destroyed before the base class destroys the MDI area, which
    // is a child widget. Clearing it first keeps the area from using it afterwards.
    m_mdi->SetPainter(nullptr);
    // The project is destroyed here, while the tree and popup menu it was given, both child
    // widgets, still exist.
    m_project.reset();
}

void TFormNorvexMain::buildComponents()
{
    // The main pattern backs the top panel and the MDI painter; the child pattern goes to the
    // project panel once FormActivate reloads it.
    m_patternMain = new TPatternHolder(this);
    m_patternMain->SetName(QStringLiteral("PatternHolderMain"));
    m_patternMain->SetPatternPath(QStringLiteral("Res\\BackGrd.BMP"));

    m_patternChild = new TPatternHolder(this);
    m_patternChild->SetName(QStringLiteral("PatternHolderChild"));
    m_patternChild->SetPatternPath(QStringLiteral("Res\\BackWnd.BMP"));
    m_patternChild->SetColor(clBtnFace);
    m_patternChild->SetSubstColor(clSilver);

    m_crypter = new TCrypter(this);
    m_crypter->SetName(QStringLiteral("Crypter"));
    // The project-file key is a setting; its default is the built-in key.
    QString key = kDefaultProjectFileKey.toString();
    try {
        const std::unique_ptr<TRegistry> store = makeRegistry();
        TRegistry& registry = *store;
        if (registry.OpenKey(kRegistryKey, false) && registry.ValueExists(QStringLiteral("ProjectFileKey")))
            key = registry.ReadString(QStringLiteral("ProjectFileKey"));
    } catch (const Exception&) {
        // A missing or unreadable setting keeps the default key.
    }
    try {
        m_crypter->SetKey(key);
    } catch (const Exception& e) {
        // A key the cipher cannot take must not stop the program: say so
        // and use the built-in one.
        ShowWarning(QStringLiteral("The setting \"ProjectFileKey\" cannot be used as the project-file key (")
                    + e.message() + QStringLiteral("); the built-in key is used."));
        // A failure of this second SetKey is not caught and leaves the constructor.
        m_crypter->SetKey(kDefaultProjectFileKey.toString());
    }

    // The string and stream holders keep the design's names; buildHelpTables fills the two help
    // holders.
    m_shRegPass = new TStringHolder(this);
    m_shRegPass->SetName(QStringLiteral("SHRegPass"));
    m_shHelpTopics = new TStringHolder(this);
    m_shHelpTopics->SetName(QStringLiteral("SHHelpTopics"));
    m_shContextId = new TStringHolder(this);
    m_shContextId->SetName(QStringLiteral("SHContenxtID"));
    m_streamHolder = new TStreamHolder(this);
    m_streamHolder->SetName(QStringLiteral("StreamHolder"));
    // An exception from makeWorkQuery, when no query class gives a dataset, ends the constructor
    // here.
    m_queryAux = makeWorkQuery(QStringLiteral("QueryAux"));
    m_queryExec = makeWorkQuery(QStringLiteral("QueryExec"));
    m_sysInfo = new TSystemInformation(this);
    m_sysInfo->SetName(QStringLiteral("SysInfo"));
    m_plugInMan = new TPlugInManager(this);
    m_plugInMan->SetName(QStringLiteral("PlugInMan"));
    m_plugInMan->SetFolder(QStringLiteral("PlugIns"));
    m_plugInMan->SetExtension(QStringLiteral("QVL"));
    m_labelLangId = new TLabel(this);
    m_labelLangId->SetName(QStringLiteral("LabelLangID"));
    // The hidden label only carries the program language in its Tag, which the constructor reads
    // back for the project.
    m_labelLangId->SetTag(kProgramLanguage);
    m_labelLangId->SetVisible(false);
    m_schemeStream = std::make_unique<QBuffer>();
    // Opened at once, so the stream can be written and read without being opened later.
    m_schemeStream->open(QIODevice::ReadWrite);
    m_schemeLines = std::make_unique<TStringList>();
    m_imageLoader = std::make_unique<TAnymap>();

    m_treeImages = new TImageList(this);
    m_treeImages->SetName(QStringLiteral("ImageListPrjTree"));
    m_treeImages->SetWidth(kTreeIconSize);
    m_treeImages->SetHeight(kTreeIconSize);
    // Icons are added in index order, so image index i of the tree is ProjectTreeIcon(i).
    for (int i = 0; i < kTreeIconCount; ++i)
        m_treeImages->Add(ProjectTreeIcon(i));

    // The painter has no owner and lives in the unique pointer. It draws the 64-pixel logo 12
    // pixels from the bottom-right corner over the main pattern, and buildWindow hands it to the
    // MDI area.
    m_formPainter = std::make_unique<TPatternFormPaint>(nullptr);
    m_formPainter->SetPatternHolder(m_patternMain);
    m_formPainter->Image()->setImage(ProgramLogo(64));
    m_formPainter->SetImagePosition(pipBottomRight);
    m_formPainter->SetOffSetR(12);
    m_formPainter->SetOffSetB(12);
}

void TFormNorvexMain::buildWindow()
{
    // The central widget is a column: the top panel with the menu tool bar, then a row holding the
    // project panel and the MDI area, which takes all the rest.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelMain"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Made without a parent; adding it to the column below reparents it into the central widget,
    // which then owns it. The same holds for the other parentless widgets built here.
    m_panelTop = new TPatternPanel(nullptr);
    m_panelTop->SetName(QStringLiteral("PanelTop"));
    m_panelTop->SetCaption(QString());
    m_panelTop->SetPatternHolder(m_patternMain);
    auto* topRow = new QHBoxLayout(m_panelTop);
    topRow->setContentsMargins(2, 2, 2, 2);
    m_toolBar = new QToolBar(m_panelTop);
    m_toolBar->setObjectName(QStringLiteral("ToolBarMainMenu"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A transparent tool bar lets the top panel's pattern show behind the menu buttons.
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
    topRow->addWidget(m_toolBar);
    // The stretch keeps the tool bar at the left.
    topRow->addStretch();
    column->addWidget(m_panelTop);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stretch 1 gives the row all the height that the top panel leaves.
    column->addLayout(row, 1);

    m_panelProject = new TPatternPanel(nullptr);
    m_panelProject->SetName(QStringLiteral("PanelProject"));
    m_panelProject->SetCaption(QString());
    m_panelProject->setMouseTracking(true);
    // The panel's width is always fixed; setPanelWidth sets it anew for dragging, hiding and
    // showing.
    m_panelProject->setFixedWidth(kPanelWidth);
    auto* panelColumn = new QVBoxLayout(m_panelProject);
    panelColumn->setContentsMargins(4, 4, 4, 4);
    panelColumn->setSpacing(3);
    auto* header = new QHBoxLayout;
    m_labelPrj = new TLabel3D(nullptr);
    m_labelPrj->SetName(QStringLiteral("LabelPrj"));
    m_labelPrj->SetCaption(QStringLiteral("Project"));
    m_labelPrj->SetTransparent(true);
    m_labelPrj->Font()->SetStyleBits(1); // bold
    m_labelPrj->Font()->SetSize(10);
    header->addWidget(m_labelPrj, 1);
    auto* closeButton = new QToolButton(m_panelProject);
    closeButton->setObjectName(QStringLiteral("BtnClosePrj"));
    closeButton->setText(QStringLiteral("x"));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(QStringLiteral("Hide the Project Panel"));
    // Both panel buttons call the same handlers as the Show Project Tree item, and these keep the
    // item's check mark in step.
    connect(closeButton, &QToolButton::clicked, this, [this] { BtnClosePrjClick(); });
    header->addWidget(closeButton);
    panelColumn->addLayout(header);
    m_tree = new TMyTreeView(nullptr);
    m_tree->SetName(QStringLiteral("TreeViewPrj"));
    // The tree draws its icons from the list built in buildComponents, at the same square size.
    m_tree->SetImages(m_treeImages);
    m_tree->SetReadOnly(true);
    m_tree->setIconSize(QSize(kTreeIconSize, kTreeIconSize));
    panelColumn->addWidget(m_tree, 1);
    row->addWidget(m_panelProject);
    // Only a left press can start a drag; moves and releases are passed on for any button.
    m_panelProject->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        if (button == mbLeft)
            PanelProjectMouseDown(x, y);
    };
    m_panelProject->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { PanelProjectMouseMove(x, y); };
    m_panelProject->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { PanelProjectMouseUp(); };

    m_mdi = new TMdiClientArea(central);
    m_mdi->SetPainter(m_formPainter.get());
    // Activation history order makes the area's window list and next-window steps follow the order
    // in which children were last activated.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    row->addWidget(m_mdi, 1);

    // The corner button that brings the hidden project panel back: it lies
    // over the top-left corner of the client area, under the tool bar, and
    // takes no room of its own.
    m_panelShowTree = new QWidget(m_mdi);
    m_panelShowTree->setObjectName(QStringLiteral("PanelShowTree"));
    auto* showColumn = new QVBoxLayout(m_panelShowTree);
    showColumn->setContentsMargins(0, 0, 0, 0);
    auto* showButton = new QToolButton(m_panelShowTree);
    showButton->setObjectName(QStringLiteral("BtnShowTree"));
    showButton->setText(QStringLiteral(">"));
    showButton->setToolTip(QStringLiteral("Show the Project Panel"));
    connect(showButton, &QToolButton::clicked, this, [this] { BtnShowTreeClick(); });
    showColumn->addWidget(showButton);
    // Sized to its button and placed at the area's top-left corner; it stays hidden until
    // setPanelWidth gets a width of 1 or less.
    m_panelShowTree->adjustSize();
    m_panelShowTree->move(0, 0);
    m_panelShowTree->hide();
    // UpdateModuleMenu also runs when no sub-window is active, so the module menu follows the last
    // child closing.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub)
            if (auto* child = dynamic_cast<TFormNVXChildVoid*>(sub->widget()))
                childActivated(child);
        UpdateModuleMenu();
    });
    // A right release on the client area shows the mirror menu while the tree is hidden.
    m_mdi->viewport()->installEventFilter(this);
    // Maximized children show their own caption strip in place of a title
    // bar. The MDI area would put the sub-window's buttons into the main
    // window's menu bar instead; there is none to see (the menus are on the
    // tool bar), so it gets a hidden one.
    setAttribute(Qt::WA_CanHostQMdiSubWindowTitleBar);
    auto* hiddenBar = new QMenuBar(this);
    hiddenBar->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(hiddenBar);
    hiddenBar->hide();
    setCentralWidget(central);

    // statusBar() creates the bar on first use; ApplicationEventsHint and StatusText use it.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
}

QMenu* TFormNorvexMain::addTopMenu(const QString& name, const QString& caption, const QString& buttonName)
{
    // Each top menu is stored under one name both as a menu and as an action, so Menu and Item
    // both find it. Its tool button opens the menu on press, and the style sheet hides the drop
    // arrow. A repeated name replaces the earlier entry in the maps.
    auto* menu = new QMenu(caption, this);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_menus.insert(name, menu);
    m_items.insert(name, menu->menuAction());
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(buttonName);
    button->setText(caption);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_toolBar->addWidget(button);
    m_toolButtons.insert(buttonName, button);
    return menu;
}

QAction* TFormNorvexMain::addItem(QMenu* menu, const QString& name, const QString& caption, const QString& hint,
                                  std::function<void()> onClick)
{
    // The action is a child of the menu. A click handler is connected only when one is given, with
    // this window as context, so the connection ends with the window. Item(name) then finds the
    // action.
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setStatusTip(hint);
    if (onClick)
        connect(action, &QAction::triggered, this, [onClick = std::move(onClick)] { onClick(); });
    m_items.insert(name, action);
    return action;
}

void TFormNorvexMain::buildMenus()
{
    // --- File ---
    QMenu* file = addTopMenu(QStringLiteral("ItemFile"), QStringLiteral("&File"), QStringLiteral("ToolButtonFile"));
    addItem(file, QStringLiteral("ItemMainNew"), QStringLiteral("&New"), QStringLiteral("Create New Project"),
            [this] { ItemMainNewClick(); });
    addItem(file, QStringLiteral("ItemMainOpen"), QStringLiteral("&Open..."), QStringLiteral("Open Project"),
            [this] { ItemMainOpenClick(); });
    // The Reopen submenu is registered in both maps, like a top menu.
    m_reopen = file->addMenu(QStringLiteral("&Reopen"));
    m_reopen->setObjectName(QStringLiteral("ItemMainReopen"));
    m_reopen->menuAction()->setObjectName(QStringLiteral("ItemMainReopen"));
    m_reopen->menuAction()->setStatusTip(QStringLiteral("Reopen a recent project"));
    m_items.insert(QStringLiteral("ItemMainReopen"), m_reopen->menuAction());
    m_menus.insert(QStringLiteral("ItemMainReopen"), m_reopen);
    ensureReopenPlaceholder();
    file->addSeparator();
    addItem(file, QStringLiteral("ItemMainSave"), QStringLiteral("&Save"), QStringLiteral("Save Project"),
            [this] { ItemMainSaveClick(); })
        ->setEnabled(false);
    addItem(file, QStringLiteral("ItemMainSaveAs"), QStringLiteral("Save &As..."),
            QStringLiteral("Save Project with New Name"), [this] { ItemMainSaveAsClick(); })
        ->setEnabled(false);
    addItem(file, QStringLiteral("ItemMainClose"), QStringLiteral("&Close"), QStringLiteral("Close Project"),
            [this] { ItemMainCloseClick(); });
    file->addSeparator();
    addItem(file, QStringLiteral("ItemMainBack"), QStringLiteral("Set &Background..."),
            QStringLiteral("Select the bitmap to use for Window Background"), [this] { ItemMainBackClick(); });
    addItem(file, QStringLiteral("ItemMainNoBack"), QStringLiteral("System Background"),
            QStringLiteral("Use System Default for Window Background"), [this] { ItemMainNoBackClick(); });
    file->addSeparator();
    addItem(file, QStringLiteral("ItemMainUscita"), QStringLiteral("&Exit"), QStringLiteral("Exit from program"),
            [this] { ItemMainUscitaClick(); });

    // --- Project: the tree's commands come with the project commands;
    // until then they stay disabled. ---
    QMenu* project =
        addTopMenu(QStringLiteral("ItemProject"), QStringLiteral("&Project"), QStringLiteral("ToolButtonPrj"));
    // Checkable and checked because the panel is shown at start; ItemPrjShowPrjClick reads the
    // state the click has just set.
    QAction* showProject = addItem(project, QStringLiteral("ItemPrjShowPrj"), QStringLiteral("Show &Project Tree"),
                                   QStringLiteral("Show or Hide the Project Panel"), [this] { ItemPrjShowPrjClick(); });
    showProject->setCheckable(true);
    showProject->setChecked(true);
    project->addSeparator();
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        void (TFormNorvexMain::*click)();
    } projectItems[] = {
        {"ItemPrjNew", "&New", "Create New Object", &TFormNorvexMain::ItemTreeNewClick},
        {"ItemPrjRename", "&Rename", "Rename selected Object", &TFormNorvexMain::ItemTreeRenameClick},
        {"ItemPrjEdit", "&Edit", "Edit selected Object", &TFormNorvexMain::ItemTreeEditClick},
        {"ItemPrjDouble", "&Copy", "Create New Object with same properties of selected object",
         &TFormNorvexMain::ItemTreeDoubleClick},
        {"ItemPrjDelete", "&Delete", "Delete selected Object", &TFormNorvexMain::ItemTreeDeleteClick},
        {"ItemPrjEraseAll", "Delete &All", "Empty selected folder", &TFormNorvexMain::ItemTreeEraseAllClick},
    };
    // Each row's member-function pointer is captured by its lambda and called on this window.
    for (const auto& i : projectItems)
        addItem(project, QString::fromLatin1(i.name), QString::fromLatin1(i.caption), QString::fromLatin1(i.hint),
                [this, click = i.click] { (this->*click)(); })
            ->setEnabled(false);
    project->addSeparator();
    addItem(project, QStringLiteral("ItemPrjAddTabs"), QStringLiteral("Add &Tables"),
            QStringLiteral("Automatically Create the modules to browse the tables"), [this] { ItemPrjAddTabsClick(); })
        ->setEnabled(false);
    addItem(project, QStringLiteral("ItemPrjSetSec"), QStringLiteral("&Security Managment"),
            QStringLiteral("Show the module for set the security control properties"), [this] { ItemPrjSetSecClick(); })
        ->setEnabled(false);
    // The states follow the selection; they are set again when the menu opens.
    connect(project, &QMenu::aboutToShow, this, [this] { TreeViewPrjChange(); });
    setTopMenuEnabled(QStringLiteral("ItemProject"), QStringLiteral("ToolButtonPrj"), false);

    // --- Module: acts on the active table or query window ---
    QMenu* module = addTopMenu(QStringLiteral("ItemModule"), QStringLiteral("&Module"), QStringLiteral("ToolButtonMod"));
    addItem(module, QStringLiteral("ItemModSalvaImp"), QStringLiteral("Save Settings"),
            QStringLiteral("Make persistent the actual module settings"), [this] { ItemModSalvaImpClick(); })
        ->setEnabled(false);
    addItem(module, QStringLiteral("ItemModRipristina"), QStringLiteral("Restore"),
            QStringLiteral("Restore last saved module settings"), [this] { ItemModRipristinaClick(); })
        ->setEnabled(false);
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } moduleItems[] = {
        {"-", nullptr, nullptr},
        {"ItemModShowRec", "&Show Record", "Open the panel to show the record"},
        {"ItemModEditRec", "&Edit Record", "Open the panel to edit the record"},
        {"-", nullptr, nullptr},
        {"ItemModExport", "Dati E&xport / Print", "Open the panel to export or Print the data showed in the grid"},
        {"ItemModCopySQL", "&Copy SQL Text", "Copy in the clipboard the text of the SQL View with actual filters"},
        {"ItemModShowInf", "Show &Structure", "Show information on table's structure"},
        {"-", nullptr, nullptr},
        {"ItemModDoCustom", "Customize &Grid", "Modify the grid settings"},
        {"ItemModRestoreSet", "&Restore Default Grid", "Restore default settings of the grid"},
        {"-", nullptr, nullptr},
        {"ItemModLinks", "Show Record's &Attachments", "Manage the attachment of the selected record"},
        {"ItemModDelLinks", "Remove All Attac&hments", "Remove all attachment of all Records"},
        {"-", nullptr, nullptr},
        {"ItemModNewFilter", "New Filter", "Add New Filter"},
        {"ItemModEditFilter", "Edit Filter", "Edit selected filter"},
        {"ItemModDeleteFilter", "Delete Filter", "Delete selected filter"},
        {"ItemModClearFilters", "Remove All Filters", "Delete all personal Filters"},
        {"-", nullptr, nullptr},
        {"ItemModLinksAdd", "Add Link", "Add new Link to an extern module for Master/Detail Filtering"},
        {"ItemModLinksDelete", "Delete Link", "Delete selected Link"},
        {"ItemModLinksEmpty", "Remove All Links", "Remove all links to extern modules"},
    };
    for (const auto& i : moduleItems) {
        // A row with a null caption is a separator, and its name "-" is never used. Every other
        // item hands its own name to ModuleItemClick.
        if (i.caption == nullptr) {
            // Separators are disabled too, like every item of this menu.
            module->addSeparator()->setEnabled(false);
            continue;
        }
        const QString name = QString::fromLatin1(i.name);
        addItem(module, name, QString::fromLatin1(i.caption), QString::fromLatin1(i.hint),
                [this, name] { ModuleItemClick(name); })
            ->setEnabled(false);
    }
    // Nothing to act on until a table, query or module window is active.
    setTopMenuEnabled(QStringLiteral("ItemModule"), QStringLiteral("ToolButtonMod"), false);

    // --- Specials: windows created by class name ---
    QMenu* specials =
        addTopMenu(QStringLiteral("ItemSpeciali"), QStringLiteral("&Specials"), QStringLiteral("ToolButtonSpec"));
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        const char* className;
    } specialItems[] = {
        {"ItemSpecMixer", "Data &Mixer", "Open a module for Data Mixing", "TFormNVXChildMixer"},
        {"ItemSpecCalc", "&Calculated Fields", "Open a module for calculated fields creations",
         "TFormNVXChildCalcFields"},
        {"ItemSpecStat", "S&tatistics", "Open a module for Statistical Analisys", "TFormNVXChildStatistics"},
        {"ItemSpecGrafico", "&Graph", "Open a module for Graph Drawing", "TFormNVXChildGraphic"},
        {"ItemSpecRecGroup", "&Record Grouping", "Create a grouping tree for Table's Records", "TFormNVXChildRecGroup"},
    };
    for (const auto& i : specialItems) {
        // The window class name is captured per item and handed to SpecialItemClick.
        const QString className = QString::fromLatin1(i.className);
        addItem(specials, QString::fromLatin1(i.name), QString::fromLatin1(i.caption), QString::fromLatin1(i.hint),
                [this, className] { SpecialItemClick(className); })
            ->setEnabled(false);
    }
    // A window class that is not in this build says so when chosen: the
    // items are offered whenever a project is open.
    connect(specials, &QMenu::aboutToShow, this, [this, specials] {
        for (QAction* item : specials->actions())
            item->setEnabled(m_project->IsOpen());
    });
    setTopMenuEnabled(QStringLiteral("ItemSpeciali"), QStringLiteral("ToolButtonSpec"), false);

    // --- Utility: the database tools ---
    QMenu* utility =
        addTopMenu(QStringLiteral("ItemUtility"), QStringLiteral("&Utility"), QStringLiteral("ToolButtonUtil"));
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        const char* dialog;
        bool disconnect;
    } utilityItems[] = {
        {"ItemUtilAliasMan", "&Alias Manager", "Open the module to manage the Aliases", "TFormAliasManager", true},
        {"ItemUtilExlorer", "&DataBase Explorer", "Analise and Explore a Database", "TFormNVXExplorer", false},
        {"ItemUtilTextSearch", "&Find Text", "Search words in all fields of a table  / of all tables in a Database",
         "TFormNVXTextSearch", false},
        {"ItemUtilInfo", "Table &Info", "Show table's information and Data", "TFormShowInfo", false},
        {"ItemUtilNewTab", "&Create Table", "Create New table", "TFormCreateTable", true},
        {"ItemUtilTextIO", "&Text Import/Export", "Import a text file in a table or export a table in a text file",
         "TFormImportExportText", true},
        {"ItemUtilExport", "&Export Tables", "Export Tables from a Database to another one", "TFormNVXExportTables",
         true},
        {"ItemUtilConsoleSQL", "&SQL Console", "Data Selection or executing SQL script ", "TFormConsoleSQL", true},
        {"ItemUtilBatch", "&Batch Procedure", "Transfer or Update of Table data", "TFormNVXBatch", true},
    };
    for (const auto& i : utilityItems) {
        const QString dialog = QString::fromLatin1(i.dialog);
        // The caption without its accelerator mark ("&Alias Manager" gives "Alias Manager") goes
        // to UtilityToolClick together with the dialog class and the row's disconnect flag.
        const QString caption = QString::fromLatin1(i.caption).remove(QLatin1Char('&'));
        const bool disconnect = i.disconnect;
        addItem(utility, QString::fromLatin1(i.name), QString::fromLatin1(i.caption), QString::fromLatin1(i.hint),
                [this, dialog, caption, disconnect] { UtilityToolClick(dialog, caption, disconnect); });
    }
    utility->addSeparator();
    addItem(utility, QStringLiteral("ItemUtilLogIn"), QStringLiteral("Register &LogIn"),
            QStringLiteral("Register User name and Password to use in database connection within actual session"),
            [this] { ItemUtilLogInClick(); });
    // SQL Console and Batch Procedure need right 2 of the current user.
    connect(utility, &QMenu::aboutToShow, this, [this] {
        // Checked each time the menu opens, so a change in the user's rights shows the next time.
        const bool mayRun = m_project->HasRight(2);
        Item(QStringLiteral("ItemUtilConsoleSQL"))->setEnabled(mayRun);
        Item(QStringLiteral("ItemUtilBatch"))->setEnabled(mayRun);
    });

    // --- Plug-ins: one item per registered plug-in ---
    addTopMenu(QStringLiteral("ItemPlugIns"), QStringLiteral("Plug&Ins"), QStringLiteral("ToolButtonPlug"));
    setTopMenuEnabled(QStringLiteral("ItemPlugIns"), QStringLiteral("ToolButtonPlug"), false);

    // --- Windows ---
    m_windows = addTopMenu(QStringLiteral("ItemWind"), QStringLiteral("Wi&ndows"), QStringLiteral("ToolButtonWind"));
    // Puts every child back to normal twice, letting pending events run after each pass, so that
    // the area arranges restored windows.
    auto normalizeAll = [this] {
        for (int pass = 0; pass < 2; ++pass) {
            for (TFormNVXChildVoid* child : MDIChildren())
                child->SetWindowState(wsNormal);
            QCoreApplication::processEvents();
        }
    };
    addItem(m_windows, QStringLiteral("ItemWindCascade"), QStringLiteral("&Cascade"),
            QStringLiteral("Cascade the windows"), [this, normalizeAll] {
                normalizeAll();
                m_mdi->cascadeSubWindows();
            });
    addItem(m_windows, QStringLiteral("ItemWindTileOriz"), QStringLiteral("Tile &Orizontal"),
            QStringLiteral("Tile the windows one above the other"), [this, normalizeAll] {
                normalizeAll();
                tileChildren(Qt::Horizontal);
            });
    addItem(m_windows, QStringLiteral("ItemWindTileVert"), QStringLiteral("Tile &Vertical"),
            QStringLiteral("Tile the windows side by side"), [this, normalizeAll] {
                normalizeAll();
                tileChildren(Qt::Vertical);
            });
    addItem(m_windows, QStringLiteral("ItemWindIconize"), QStringLiteral("&Iconize"),
            QStringLiteral("Iconize the windows"), [this] {
                for (TFormNVXChildVoid* child : MDIChildren())
                    child->SetWindowState(wsMinimized);
            });
    addItem(m_windows, QStringLiteral("ItemWindCloseAll"), QStringLiteral("&Close All"),
            QStringLiteral("Close all the windows"), [this] {
                QCoreApplication::processEvents();
                CloseAllChildren();
            });
    m_windows->addSeparator();

    // --- Help ---
    QMenu* help = addTopMenu(QStringLiteral("ItemHelp"), QStringLiteral("&Help"), QStringLiteral("ToolButtonHelp"));
    addItem(help, QStringLiteral("ItemHelpGuida"), QStringLiteral("Application &Guide"),
            QStringLiteral("Show the guide of the program"),
            [this] { ItemHelpGuidaClick(); });
    addItem(help, QStringLiteral("ItemHelpKQInfo"), QStringLiteral("&Veltrano Info"),
            QStringLiteral("Show the presentation of the program"),
            [this] { ItemHelpKQInfoClick(); });
    // The maker's home page is the setting "HomePage".
    addItem(help, QStringLiteral("ItemHelpKQHome"), QStringLiteral("Veltrano &Home"),
            QStringLiteral("Open the home page of Veltrano"), [this] { ItemHelpKQHomeClick(); });
    help->addSeparator();
    addItem(help, QStringLiteral("ItemHelpAbout"), QStringLiteral("&About..."),
            QStringLiteral("Information about the program"), [this] {
                // The About box is modal and lives on the stack only for this call.
                TAboutBox box(this);
                box.exec();
            });

    // --- Popup menus ---
    m_popupMain = new QMenu(this);
    m_popupMain->setObjectName(QStringLiteral("PopupMenuMain"));
    m_popupTree = new QMenu(this);
    m_popupTree->setObjectName(QStringLiteral("PopupMenuTree"));
    // The tree popup is filled once both popup menus exist.
    buildTreePopup();
}

void TFormNorvexMain::buildHelpTables()
{
    // The help topics and context ids start from the built-in tables.
    m_shHelpTopics->Strings()->Assign(DefaultHelpTopics());
    m_shContextId->Strings()->Assign(DefaultContextIds());
}

QAction* TFormNorvexMain::Item(const QString& name) const
{
    // Unknown names give null, which callers such as BtnClosePrjClick check.
    return m_items.value(name, nullptr);
}

QMenu* TFormNorvexMain::Menu(const QString& name) const
{
    return m_menus.value(name, nullptr);
}

QToolButton* TFormNorvexMain::ToolButton(const QString& name) const
{
    return m_toolButtons.value(name, nullptr);
}

QMdiArea* TFormNorvexMain::MdiArea() const
{
    return m_mdi;
}

QString TFormNorvexMain::StatusText() const
{
    // The temporary message last shown, such as a menu hint passed through ApplicationEventsHint.
    return statusBar()->currentMessage();
}

void TFormNorvexMain::setTopMenuEnabled(const QString& menuName, const QString& buttonName, bool on)
{
    // The menu, its action and the tool button are all switched, because the button opens the menu
    // directly; names that are not registered are skipped.
    if (QMenu* menu = Menu(menuName)) {
        menu->setEnabled(on);
        menu->menuAction()->setEnabled(on);
    }
    if (QToolButton* button = ToolButton(buttonName))
        button->setEnabled(on);
}

QString TFormNorvexMain::settingsFile() const
{
    return m_options.settingsFile;
}

// ---------------------------------------------------------------- window events

void TFormNorvexMain::FormActivate()
{
    // Runs once, whichever comes first: the activation or the deferred first show.
    if (Activated)
        return;
    Activated = true;
    // Settings are loaded at the first activation, not in the constructor.
    LoadSettings();
    // At the first start (no stored width) the panel is as wide as its tree
    // needs, so that no folder name is cut.
    if (!m_panelWidthStored && !m_panelHidden) {
        SavedPanelWidth = PanelWidthForTree();
        setPanelWidth(SavedPanelWidth);
    }
    RegisterPlugIns();
    m_patternChild->ReloadPattern();
    // The project panel switches to the child pattern only after that pattern is reloaded.
    m_panelProject->SetPatternHolder(m_patternChild);
    if (m_project->Root)
        m_tree->setCurrentItem(m_project->Root);
}

bool TFormNorvexMain::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        FormActivate();
        break;
    case QEvent::Show:
        // A desktop without a window manager never activates the window:
        // the first show starts the same work, once the window is up.
        if (!Activated)
            QTimer::singleShot(0, this, [this] { FormActivate(); });
        break;
    case QEvent::StatusTip:
        // Returning true keeps QMainWindow from showing the whole tip itself; only the part after
        // the bar is shown.
        ApplicationEventsHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    default:
        break;
    }
    // Activation and show events still reach QMainWindow after the work above.
    return QMainWindow::event(e);
}

// FormClose: refused while a designer is open or when the project stays open.
void TFormNorvexMain::closeEvent(QCloseEvent* e)
{
    // The tool bar of menus is disabled while a designer is open.
    if (!m_toolBar->isEnabledTo(this) || !CloseProject()) {
        e->ignore();
        return;
    }
    CloseAllChildren();
    SaveSettings();
    e->accept();
}

void TFormNorvexMain::keyPressEvent(QKeyEvent* e)
{
    // FormKeyDown ignores every key but F1, so the other keys go on to QMainWindow.
    FormKeyDown(e);
    if (!e->isAccepted())
        QMainWindow::keyPressEvent(e);
}

void TFormNorvexMain::FormKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        // The program's own windows and dialogs show their pages themselves;
        // a key that reaches here from a plug-in's window shows the plug-ins page.
        const QMdiSubWindow* frame = m_mdi->currentSubWindow();
        const QWidget* focus = QApplication::focusWidget();
        // No active frame, a frame holding one of the program's child windows, or focus outside
        // the frame gives the project panel page.
        const bool inPlugIn = frame && !dynamic_cast<TFormNVXChildVoid*>(frame->widget()) && focus
                              && frame->isAncestorOf(focus);
        ShowHelpTopic(inPlugIn ? QStringLiteral("PlugIns") : QStringLiteral("ProjectPanel"), QString());
        // F1 is accepted here, so it does not reach QMainWindow.
        e->accept();
        return;
    }
    e->ignore();
}

void TFormNorvexMain::ApplicationEventsHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // Only the text after the first bar is shown: "Save|Save Project" shows "Save Project", and a
    // hint without a bar is shown whole.
    statusBar()->showMessage(bar < 0 ? hint : hint.mid(bar + 1));
}

void TFormNorvexMain::ApplicationEventsException(const QString& message)
{
    // The same text that ReportUnexpectedError shows when there is no main window.
    ShowError(Msg::UnexpectedError + message);
}

// ---------------------------------------------------------------- project panel

void TFormNorvexMain::setPanelWidth(int width)
{
    // A width of 1 or less means hidden: the panel keeps a 1-pixel strip, and the corner button is
    // shown and raised above the sub-windows.
    m_panelProject->setFixedWidth(std::max(1, width));
    m_panelShowTree->setVisible(width <= 1);
    if (width <= 1)
        m_panelShowTree->raise();
}

int TFormNorvexMain::PanelWidthForTree() const
{
    // The widest of the project and its folders, measured from the tree's
    // font whether or not the rows are laid out yet: indentation of the
    // level and of the branch mark, the icon, its gap and the text.
    const QFontMetrics metrics(m_tree->font());
    const int icon = m_tree->iconSize().width();
    int rows = 0;
    // Only top-level items and their direct children are measured. Example: indentation 20, icon
    // 16 and a child text 100 pixels wide give 156 for that row.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* root = m_tree->topLevelItem(i);
        rows = std::max(rows, m_tree->indentation() + icon + metrics.horizontalAdvance(root->text(0)));
        for (int j = 0; j < root->childCount(); ++j)
            rows = std::max(rows, 2 * m_tree->indentation() + icon
                                      + metrics.horizontalAdvance(root->child(j)->text(0)));
    }
    const QMargins margins = m_panelProject->layout() ? m_panelProject->layout()->contentsMargins() : QMargins();
    const int gaps = 12; // between icon and text, and at the row's end
    // The scroll bar's width counts whether or not it is shown, so rows stay uncovered when it
    // appears. The result is clamped between the panel's starting width and its largest width.
    const int needed = rows + gaps + 2 * m_tree->frameWidth() + margins.left() + margins.right()
                       + m_tree->verticalScrollBar()->sizeHint().width();
    return std::clamp(needed, kPanelWidth, kPanelMaxWidth);
}

void TFormNorvexMain::BtnClosePrjClick()
{
    if (QAction* item = Item(QStringLiteral("ItemPrjShowPrj")))
        item->setChecked(false);
    // The strip left behind is disabled, so no press on it starts a drag.
    m_panelProject->setEnabled(false);
    // The width is saved only when the panel is not yet hidden, so hiding twice does not store 1.
    if (!m_panelHidden)
        SavedPanelWidth = m_panelProject->width();
    m_panelHidden = true;
    // Width 1 puts the panel in its hidden state and shows the corner button.
    setPanelWidth(1);
}

void TFormNorvexMain::BtnShowTreeClick()
{
    m_panelHidden = false;
    setPanelWidth(SavedPanelWidth);
    m_panelProject->setEnabled(true);
    if (QAction* item = Item(QStringLiteral("ItemPrjShowPrj")))
        item->setChecked(true);
    QCoreApplication::processEvents();
    m_panelProject->unsetCursor();
}

void TFormNorvexMain::ItemPrjShowPrjClick()
{
    // The action checked itself: follow it.
    QAction* item = Item(QStringLiteral("ItemPrjShowPrj"));
    if (item && item->isChecked())
        BtnShowTreeClick();
    else
        BtnClosePrjClick();
}

void TFormNorvexMain::PanelProjectMouseDown(int x, int y)
{
    // The grip is the panel's last 5 pixels on the right, below the first 20. While dragging,
    // SavedPanelWidth holds the cursor's screen x minus the panel width: a panel 200 wide with the
    // cursor at 450 stores 250.
    if (x > m_panelProject->width() - 5 && y > 20) {
        PanelDragging = true;
        SavedPanelWidth = QCursor::pos().x() - m_panelProject->width();
    }
}

void TFormNorvexMain::PanelProjectMouseMove(int x, int y)
{
    if (PanelDragging) {
        // Continuing the example, the cursor at 500 gives width 250, clamped between the panel's
        // smallest and largest widths.
        const int width = std::clamp(QCursor::pos().x() - SavedPanelWidth, kPanelMinWidth, kPanelMaxWidth);
        setPanelWidth(width);
        return;
    }
    // Outside a drag, the cursor only shows where a drag can start.
    if (x > m_panelProject->width() - 5 && y > 20)
        m_panelProject->setCursor(Qt::SplitHCursor);
    else
        m_panelProject->unsetCursor();
}

void TFormNorvexMain::PanelProjectMouseUp()
{
    if (PanelDragging) {
        PanelDragging = false;
        // The release puts the final width back into SavedPanelWidth, which the drag had used as
        // an offset.
        SavedPanelWidth = m_panelProject->width();
    }
}

// ---------------------------------------------------------------- helpers

QString TFormNorvexMain::MakeComponentName(const QString& text)
{
    // Each character found in this set becomes an underscore; the length stays the same and every
    // other character is kept. Example: "My table (old)" gives "My_table__old_".
    static const QString special = QStringLiteral(" |!\"\u00A3$%&/()=?^\\'\u00EC\u00E8\u00F2\u00E0\u00F9\u00E9\u00E7+,.-*\u00B0\u00A7;:[]{}@#");
    QString result = text;
    for (QChar& c : result)
        if (special.contains(c))
            c = QLatin1Char('_');
    return result;
}

QString TFormNorvexMain::ProjectFileNameWithExtension(const QString& chosen)
{
    const QString fileName = QFileInfo(chosen).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The extension comes from the file name only, so a dot in a folder name does not count.
    // "proj" gives "proj.QVB", "data.txt" is kept as it is, and "proj." or "proj. " gives
    // "proj.QVB".
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).trimmed();
    if (extension.isEmpty())
        return chosen + QStringLiteral(".QVB");
    if (extension == QLatin1String(".")) {
        // The trailing point becomes the point of ".QVB".
        const qsizetype cut = chosen.size() - (fileName.size() - dot);
        return chosen.left(cut) + QStringLiteral(".QVB");
    }
    return chosen;
}

void TFormNorvexMain::ViewFile(const QString& path)
{
    // No busy cursor here: the viewer stays open, modal, inside this call.
    m_viewer->ViewFile(path);
}
