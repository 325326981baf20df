// The project tree: enabling its commands, its popup, mouse handling and
// hints, and opening the object of a node (double click, mirror menu).
#include "core/mainwin/FMain.h"

#include "components/trees/MyTreeV.h"
#include "core/MessRes.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/MdiClient.h"
#include "core/mainwin/ProjectNodes.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <functional>

namespace {

// Each row pairs a popup item with the main-menu item of the same command; the row order must
// match the order of values[] in enableTreeCommands, because index i picks both items and the
// state for them.
const char* const kTreeItems[][2] = {
    {"ItemTreeNew", "ItemPrjNew"},         {"ItemTreeRename", "ItemPrjRename"},
    {"ItemTreeEdit", "ItemPrjEdit"},       {"ItemTreeDouble", "ItemPrjDouble"},
    {"ItemTreeDelete", "ItemPrjDelete"},   {"ItemTreeEraseAll", "ItemPrjEraseAll"},
};

} // namespace

// Builds the six popup items, all disabled until enableTreeCommands turns them on for a selection,
// and routes the tree's events to the handlers in this file.
void TFormNorvexMain::buildTreePopup()
{
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        void (TFormNorvexMain::*click)();
    } items[] = {
        {"ItemTreeNew", "&New", "Create new Object", &TFormNorvexMain::ItemTreeNewClick},
        {"ItemTreeRename", "&Rename", "Rename selected Object", &TFormNorvexMain::ItemTreeRenameClick},
        {"ItemTreeEdit", "&Edit", "Edit selected Object", &TFormNorvexMain::ItemTreeEditClick},
        {"ItemTreeDouble", "&Copy", "Create new object with same properties of selected one",
         &TFormNorvexMain::ItemTreeDoubleClick},
        {"ItemTreeDelete", "&Delete", "Delete selected Object", &TFormNorvexMain::ItemTreeDeleteClick},
        {"ItemTreeEraseAll", "Delete &All", "Delete all Objects in the folder", &TFormNorvexMain::ItemTreeEraseAllClick},
    };
    for (const auto& i : items) {
        // items is a local array, so a lambda holding a reference to i would dangle after this
        // function returns; the member pointer is copied into the lambda instead.
        auto click = i.click;
        addItem(m_popupTree, QString::fromLatin1(i.name), QString::fromLatin1(i.caption),
                QString::fromLatin1(i.hint), [this, click] { (this->*click)(); })
            ->setEnabled(false);
    }

    // Tracking is set on both the tree and its viewport so that move events arrive with no button
    // held, which the status-bar hints in TreeViewPrjMouseMove need.
    m_tree->setMouseTracking(true);
    m_tree->viewport()->setMouseTracking(true);
    m_tree->OnChange = [this](TObject*, TTreeNode*) { TreeViewPrjChange(); };
    m_tree->OnDblClick = [this](TObject*) { TreeViewPrjDblClick(); };
    // Enter opens the selected object as a double click does.
    m_tree->OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) {
        // Only a plain Enter with a selected node is taken; zeroing key marks it as used, and any
        // other key passes untouched.
        if (key == 0x0D && shift == 0 && m_tree->Selected()) {
            key = 0;
            TreeViewPrjDblClick();
        }
    };
    m_tree->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        // A button that is neither right nor left is passed on as the middle button; only a right
        // press does anything in TreeViewPrjMouseDown.
        TreeViewPrjMouseDown(button == mbRight ? Qt::RightButton : button == mbLeft ? Qt::LeftButton : Qt::MiddleButton,
                             x, y);
    };
    m_tree->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { TreeViewPrjMouseMove(x, y); };
    m_tree->OnExpanded = [this](TObject*, TTreeNode* node) { TreeViewPrjExpanded(node); };
    m_tree->OnCollapsed = [this](TObject*, TTreeNode* node) { TreeViewPrjCollapsed(node); };
}

void TFormNorvexMain::TreeViewPrjChange()
{
    // With no open project a null node is passed, so every tree command is disabled.
    enableTreeCommands(m_project && m_project->IsOpen() ? m_tree->Selected() : nullptr);
}

void TFormNorvexMain::enableTreeCommands(TTreeNode* node)
{
    // A null node takes the default-constructed states.
    TTreeCommandStates s = node ? TreeCommandStates(*m_project, node) : TTreeCommandStates{};
    if (node) {
        // A command the user could not carry out is not offered.
        const TProjectNodeClass c = ClassifyProjectNode(*m_project, node);
        const int extra = ExtraRightOfFolder(c.folder);
        // In a folder that needs an extra right the user lacks, New is withdrawn and Edit survives
        // only on the folder's root node.
        if (extra && !m_project->HasRight(extra)) {
            s.newObject = false;
            s.edit = s.edit && c.kind == TProjectNodeKind::Root;
        }
        // For the root node, Edit depends on right 5 alone and overrides the result of the lines
        // above.
        if (c.kind == TProjectNodeKind::Root)
            s.edit = m_project->HasRight(5);
    }
    const bool values[] = {s.newObject, s.rename, s.edit, s.copy, s.remove, s.removeAll};
    // Popup items follow the states alone; the matching main-menu items also need right 3.
    const bool mayChange = m_project && m_project->HasRight(3);
    for (size_t i = 0; i < std::size(kTreeItems); ++i) {
        if (QAction* popupItem = Item(QString::fromLatin1(kTreeItems[i][0])))
            popupItem->setEnabled(values[i]);
        if (QAction* menuItem = Item(QString::fromLatin1(kTreeItems[i][1])))
            menuItem->setEnabled(values[i] && mayChange);
    }
    Item(QStringLiteral("ItemPrjAddTabs"))->setEnabled(s.addTables && mayChange);
    Item(QStringLiteral("ItemPrjSetSec"))
        ->setEnabled(m_project && m_project->IsOpen() && m_project->HasRight(5));
}

void TFormNorvexMain::TreeViewPrjDblClick()
{
    OpenObjectOfNode(m_tree->Selected());
}

void TFormNorvexMain::TreeViewPrjMouseDown(Qt::MouseButton button, int x, int y)
{
    // Only right presses count, and none while the designer is open.
    if (button != Qt::RightButton || DesignerOpen())
        return;
    TTreeNode* node = m_tree->GetNodeAt(x, y);
    if (!node)
        return;
    // The node under the cursor is selected and the commands are refreshed for it before the popup
    // is shown.
    m_tree->SetSelected(node);
    TreeViewPrjChange();
    const QAction* project = Item(QStringLiteral("ItemProject"));
    // The popup appears only when the Project item is enabled and the user holds right 3; the
    // selection change above stays either way.
    if (!project || !project->isEnabled() || !m_project->HasRight(3))
        return;
    m_popupTree->popup(m_tree->viewport()->mapToGlobal(QPoint(x, y)));
}

void TFormNorvexMain::TreeViewPrjMouseMove(int x, int y)
{
    TTreeNode* node = m_tree->GetNodeAt(x, y);
    if (!node)
        return;
    QString text;
    const TProjectNodeClass c = ClassifyProjectNode(*m_project, node);
    switch (c.kind) {
    case TProjectNodeKind::Folder: {
        // position i picks the i-th hint; a position outside the table gives no text, and the
        // status bar is cleared.
        const QString folderHints[] = {Msg::HintDataBasesFolder,   Msg::HintDataFormsList,
                                       Msg::HintAnalysisModulesList, Msg::HintReportsList,
                                       Msg::HintBatchProceduresList, Msg::HintWindowsSchemesList};
        if (c.position >= 0 && c.position < int(std::size(folderHints)))
            text = folderHints[c.position];
        break;
    }
    case TProjectNodeKind::DatabaseFolder: {
        const QString subfolderHints[] = {Msg::HintTableModulesList, Msg::HintQueryModulesList,
                                          Msg::HintSQLScriptsList};
        if (c.position >= 0 && c.position < int(std::size(subfolderHints)))
            text = subfolderHints[c.position];
        break;
    }
    default:
        // Any other kind of node shows the description of its object, if it has one.
        if (const TNorvexObject* object = m_project->ObjectOfNode(node))
            text = object->Description;
        break;
    }
    // An empty text clears the bar, so a hint from the previous node does not linger.
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

void TFormNorvexMain::TreeViewPrjExpanded(TTreeNode* node)
{
    // Walks up from the selection. With A expanded and C selected under B under A: n = C has
    // parent B, then n = B has parent A, so the loop returns and C stays selected.
    if (!node)
        return;
    // Selecting a node inside a collapsed branch expands the branch: that
    // selection stays.
    for (const TTreeNode* n = m_tree->Selected(); n; n = n->Parent())
        if (n->Parent() == node)
            return;
    // A selection outside the expanded branch is replaced by the expanded node.
    m_tree->SetSelected(node);
}

void TFormNorvexMain::TreeViewPrjCollapsed(TTreeNode* node)
{
    // A collapse always moves the selection to the collapsed node.
    if (node)
        m_tree->SetSelected(node);
}

// A right click on the empty MDI area shows the project menu, but only while the tree panel is
// hidden and a project is open.
void TFormNorvexMain::FormMouseUp(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton || DesignerOpen())
        return;
    const QAction* showTree = Item(QStringLiteral("ItemPrjShowPrj"));
    if (showTree && showTree->isChecked())
        return;
    if (!m_project->IsOpen())
        return;
    // Made again from the tree, so that it shows the project as it is now.
    m_project->BuildProjectMenu();
    m_popupMain->popup(globalPos);
}

bool TFormNorvexMain::eventFilter(QObject* watched, QEvent* e)
{
    // The last child window closing activates no other: the Module menu
    // follows once the window is gone.
    if (e->type() == QEvent::ChildRemoved && watched == m_mdi->viewport())
        QTimer::singleShot(0, this, [this] { UpdateModuleMenu(); });
    // Only events on the MDI viewport are looked at; every event is passed on to the base class,
    // so none is consumed here.
    if (e->type() == QEvent::MouseButtonRelease && watched == m_mdi->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(e);
        FormMouseUp(mouse->button(), mouse->globalPosition().toPoint());
    }
    return QMainWindow::eventFilter(watched, e);
}

// Depth-first search from the root, comparing addresses. Count and Item are called only on nodes
// reached from the root, so the searched pointer itself is never dereferenced. Each call visits
// the whole tree in the worst case.
bool TFormNorvexMain::nodeInProject(const TTreeNode* node) const
{
    // Compared by address only: a stale pointer is never followed.
    if (!node || !m_project->Root)
        return false;
    // std::function lets the lambda call itself.
    std::function<bool(const TTreeNode*)> holds = [&](const TTreeNode* parent) {
        if (parent == node)
            return true;
        for (int i = 0; i < parent->Count(); ++i)
            if (holds(parent->Item(i)))
                return true;
        return false;
    };
    return holds(m_project->Root);
}

void TFormNorvexMain::ProjectMenuItemClick(QAction* item)
{
    TTreeNode* node = TNorvexProject::NodeOfMenuItem(item);
    // The item may outlive its node only by a fault elsewhere: check first.
    if (!nodeInProject(node))
        return;
    OpenObjectOfNode(node);
}

void TFormNorvexMain::mirrorItemClicked(QAction* action)
{
    // Mirror-menu items take the same checked path as project menu items.
    ProjectMenuItemClick(action);
}

void TFormNorvexMain::OpenObjectOfNode(TTreeNode* node)
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    // A node with no object, a folder for example, opens nothing.
    TNorvexObject* object = ObjectOfObjectNode(*m_project, node);
    if (!object)
        return;
    const TProjectNodeClass c = ClassifyProjectNode(*m_project, node);
    // Shows the refusal message and returns false without right 2; it is used only for batches and
    // SQL scripts.
    const auto needsRight2 = [this] {
        if (m_project->HasRight(2))
            return true;
        ShowMessage(QStringLiteral("You are not allowed to run SQL scripts and batches."));
        return false;
    };
    try {
        // Object nodes are dispatched by the folder they sit in; a folder matching none of the
        // cases falls through to the return.
        if (c.kind == TProjectNodeKind::Object) {
            if (c.folder == Msg::FolderDataForms)
                OpenDataFormObject(object);
            else if (c.folder == Msg::FolderAnalysisModules)
                OpenAnalysisObject(object);
            else if (c.folder == Msg::FolderReports)
                RunReportObject(object);
            else if (c.folder == Msg::FolderBatches) {
                if (needsRight2())
                    RunBatchObject(node->Text(), object);
            } else if (c.folder == Msg::FolderSchemes)
                OpenSchemeObject(object);
            else if (c.folder == Msg::FolderExternModules)
                RunExternalModule(object);
            // A database has nothing to open: it is connected with the project.
            return;
        }
        // Other nodes are dispatched by their database subfolder. Because of short-circuit
        // evaluation, right 2 is checked only for SQL scripts.
        if (c.folder == Msg::FolderTables)
            OpenTableObject(object, this, true);
        else if (c.folder == Msg::FolderQueries)
            OpenQueryObject(object, this, true);
        else if (c.folder == Msg::FolderSQLScripts && needsRight2())
            RunSQLScriptObject(node->Text(), object);
    } catch (const Exception& e) {
        // An exception from any of the openers ends as one error message, prefixed with the common
        // text.
        ShowError(Msg::UnableToOpenObject + QStringLiteral(": ") + e.message());
    }
}
