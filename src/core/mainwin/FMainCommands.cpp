// The project commands of the tree, its popup and the Project menu: New,
// Rename, Edit, Copy, Delete, Delete All, Add Tables and the security
// dialog. Every command checks the user's rights itself, whichever menu or
// key reached it.
#include "core/mainwin/FMain.h"

#include "components/trees/MyTreeV.h"
#include "core/MessRes.h"
#include "core/StreamHL.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/FRenObj.h"
#include "core/mainwin/PublishedProperties.h"
#include "core/mainwin/ProjectNodes.h"
#include "core/project/NVXPrj.h"
#include "core/project/ObjectNames.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <memory>

namespace {

// At most this many names are listed in a question.
constexpr int kListedNames = 15;

// Builds the list of names shown under a confirmation question, one per line and indented by two
// spaces, cut off after kListedNames. For example, 20 names show the first 15 followed by "... and
// 5 more".
QString listOfNames(const QStringList& names)
{
    // mid copes with lists shorter than the limit: 3 names come back whole. An empty list leaves
    // only the leading two spaces in the text.
    QStringList shown = names.mid(0, kListedNames);
    // join puts the indentation before every name after the first, and the leading two spaces
    // cover the first name.
    QString text = QStringLiteral("  ") + shown.join(QStringLiteral("\n  "));
    if (names.size() > kListedNames)
        text += QStringLiteral("\n  ... and %1 more").arg(names.size() - kListedNames);
    return text;
}

// Returns the child count of the first subfolder under the database node whose text equals
// subfolder. A null database or a subfolder that is not there gives 0, so the delete question then
// reads "0 tables".
int childCountOf(const TTreeNode* database, const QString& subfolder)
{
    for (int i = 0; database && i < database->Count(); ++i)
        if (database->Item(i)->Text() == subfolder)
            return database->Item(i)->Count();
    return 0;
}

// Closes a window without its save question: its object goes anyway.
void closeWithoutQuestion(TFormNVXChildVoid* window)
{
    // A null window is accepted, so a caller may pass a failed cast without checking it.
    if (!window)
        return;
    // Modified is cleared before Close, so the window closes without asking whether to save.
    window->Modified = false;
    window->Close();
}

// The selected node when the user may change the project and the tree
// offers the command there; nullptr otherwise.
TTreeNode* nodeForCommand(const TNorvexProject& project, TMyTreeView* tree, bool TTreeCommandStates::*command)
{
    TTreeNode* node = tree->Selected();
    // One helper serves Rename, Copy and Delete All, because the command's flag in
    // TTreeCommandStates is picked by member pointer. The tests short-circuit, so
    // TreeCommandStates is built only for an open project with right 3 and a selected node.
    if (!project.IsOpen() || !project.HasRight(3) || !node || !(TreeCommandStates(project, node).*command))
        return nullptr;
    return node;
}

// A table or query window's stored definition names the window and its
// query after the object ("[Tab] <database>.<name>"): a copy is stored
// under its own names, so that both can be open side by side and links
// find each by its caption. Raises on a definition that cannot be read.
QByteArray retitledDefinition(const QByteArray& definition, bool table, const QString& databaseText,
                              const QString& name)
{
    // The window class is found by name in the class registry, so this file never names the table
    // or query window types directly.
    const QString className = table ? QStringLiteral("TFormNVXChildTable") : QStringLiteral("TFormNVXChildQuery");
    const TClassInfo* info = TClassRegistry::find(className);
    if (!info || !info->canCreate())
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
    // made owns the scratch window and frees it on every exit, including the throws below and any
    // throw from ReadDefinition.
    std::unique_ptr<TPersistent> made(info->create(nullptr));
    auto* window = dynamic_cast<TFormNVXChildVoid*>(made.get());
    if (!window)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
    // Errors in reading the stored definition pass straight to the caller; Copy catches them and
    // keeps the source's settings.
    window->ReadDefinition(definition);
    // Example: database "Sales" and name "Orders" give the title "Sales.Orders" and the caption
    // "[Tab] Sales.Orders". The component name is made from "FormTableSalesOrders".
    const QString title = databaseText + QLatin1Char('.') + name;
    window->SetName(TFormNorvexMain::MakeComponentName((table ? QStringLiteral("FormTable") : QStringLiteral("FormQuery"))
                                                       + databaseText + name));
    window->SetCaption((table ? QStringLiteral("[Tab] ") : QStringLiteral("[Qry] ")) + title);
    // The query caption changes only when a component named QueryMaster exists; otherwise only the
    // window's name and caption are changed.
    if (TComponent* query = window->FindComponent(QStringLiteral("QueryMaster")))
        SetPublished(*query, QStringLiteral("Caption"), title);
    const QByteArray written = window->WriteDefinition();
    // The flag is cleared after writing, so the scratch window is not left marked as changed when
    // made frees it.
    window->Modified = false;
    return written;
}

} // namespace

// ---------------------------------------------------------------- names

QString TFormNorvexMain::NewObjectNameProblem(const TTreeNode* folder, const QString& name,
                                              const TTreeNode* except) const
{
    // Delegates to ProjectNames. except is the node being renamed, so its own current name is not
    // counted as a clash. Callers treat an empty result as "no problem".
    return ProjectNames::ObjectNameProblem(*m_project, folder, name, except);
}

// The captions of all MDI children. Name checks use them so that references held by open windows
// count too.
QStringList TFormNorvexMain::OpenWindowCaptions() const
{
    QStringList captions;
    for (TFormNVXChildVoid* child : MDIChildren())
        captions << child->Caption();
    return captions;
}

QStringList TFormNorvexMain::ObjectsReferringToDatabase(const TTreeNode* databaseNode) const
{
    return ProjectNames::ObjectsReferringToDatabase(*m_project, databaseNode, OpenWindowCaptions());
}

// Gives a database a new name: its tables and queries are stored again
// under captions with the new name.
static QString renameDatabase(TFormNorvexMain& main, TNorvexProject& project, TTreeNode* database, const QString& name)
{
    // retitledDefinition is passed as the callback that rewrites the stored tables and queries
    // under the new caption. An empty result means the rename went through.
    return ProjectNames::RenameDatabase(project, database, name, main.OpenWindowCaptions(), &retitledDefinition);
}

// ---------------------------------------------------------------- editors

bool TFormNorvexMain::RunObjectEditor(TTreeNode* node, TNorvexObject* object, QString& name, QString& description,
                                      TComponent*& component)
{
    // When the hook is set, it replaces the whole dispatch below, and its result is returned as it
    // stands.
    if (RunObjectEditorHook)
        return RunObjectEditorHook(node, object, name, description, component);
    // The editor is chosen by the folder name of the node's class. New passes the folder node and
    // a null object; Edit passes the object node and its object.
    const TProjectNodeClass c = ClassifyProjectNode(*m_project, node);
    const QString& kind = c.folder;
    if (kind == Msg::FolderDataBases) {
        // component is passed by reference, so an editor may make or replace it, and the pointer
        // it leaves is written back for the caller to store. A failed cast passes null.
        auto* database = dynamic_cast<TDatabase*>(component);
        const bool ok = EditDatabaseObject(name, description, database);
        component = database;
        return ok;
    }
    if (kind == Msg::FolderDataForms || kind == Msg::FolderAnalysisModules) {
        auto* window = dynamic_cast<TFormNVXChildVoid*>(component);
        const bool ok = kind == Msg::FolderDataForms ? EditDataFormObject(name, description, window)
                                                     : EditAnalysisObject(name, description, window);
        component = window;
        return ok;
    }
    if (kind == Msg::FolderReports)
        return EditReportObject(name, description, component, object);
    // Batches and SQL scripts also need right 2; without it the result is false and nothing is
    // said.
    if (kind == Msg::FolderBatches)
        return m_project->HasRight(2) && EditBatchObject(name, description, component, object);
    if (kind == Msg::FolderSchemes) {
        // The scheme editor is told only whether an object already exists; a null result counts as
        // cancelled.
        component = EditSchemeObject(name, description, object != nullptr);
        return component != nullptr;
    }
    if (kind == Msg::FolderExternModules)
        return EditExternalModuleObject(name, description, component, object);
    if (kind == Msg::FolderTables || kind == Msg::FolderQueries) {
        auto* window = dynamic_cast<TFormNVXChildVoid*>(component);
        // Tables and queries are edited against c.database, the database node the selection
        // belongs to.
        const bool ok = kind == Msg::FolderTables ? EditTableObject(c.database, name, window, description)
                                                  : EditQueryObject(c.database, name, window, description);
        component = window;
        return ok;
    }
    if (kind == Msg::FolderSQLScripts)
        return m_project->HasRight(2) && EditSQLScriptObject(c.database, name, component, object, description);
    // An unknown folder gives false, so the caller stores nothing.
    return false;
}

// Stores an object's settings as a database's component resource, a window's definition, or any
// other component's resource. New passes true for writeDatabaseDisconnected and Edit passes false.
void TFormNorvexMain::storeObjectSettings(TNorvexObject* object, TComponent* component, bool writeDatabaseDisconnected)
{
    if (auto* database = dynamic_cast<TDatabase*>(component)) {
        if (!writeDatabaseDisconnected) {
            object->Settings = WriteComponentRes(QString(), database);
            return;
        }
        // The database is disconnected while it is written and then reconnected. A failed
        // reconnect is reported, but the settings are already stored by then.
        database->SetConnected(false);
        object->Settings = WriteComponentRes(QString(), database);
        try {
            database->SetConnected(true);
        } catch (const Exception& e) {
            ShowError(Msg::UnableToConnectDatabase + e.message());
        }
        return;
    }
    if (auto* window = dynamic_cast<TFormNVXChildVoid*>(component)) {
        object->Settings = window->WriteDefinition();
        return;
    }
    object->Settings = WriteComponentRes(QString(), component);
}

// What an editor made for an object that could not be added goes again:
// no connected database and no window without object are left behind.
void TFormNorvexMain::discardNewComponent(TComponent* component)
{
    // Errors from Close are swallowed, so the database is always deleted.
    if (auto* database = dynamic_cast<TDatabase*>(component)) {
        try {
            database->Close();
        } catch (const Exception&) {
        }
        delete database;
        return;
    }
    // Windows are closed without the save question. Other components are left where they are.
    if (auto* window = dynamic_cast<TFormNVXChildVoid*>(component))
        closeWithoutQuestion(window);
    // The shared holders (StreamHolder, QueryExec) stay with the main window.
}

// ---------------------------------------------------------------- New

void TFormNorvexMain::ItemTreeNewClick()
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    TTreeNode* folder = m_tree->Selected();
    // New needs an open project, right 3 and a selected node.
    if (!m_project->IsOpen() || !m_project->HasRight(3) || !folder)
        return;
    const TProjectNodeClass c = ClassifyProjectNode(*m_project, folder);
    // Only a folder node, whether a plain folder or one inside a database, can take a new object.
    if (c.kind != TProjectNodeKind::Folder && c.kind != TProjectNodeKind::DatabaseFolder)
        return;
    // Some folders need one more right; 0 means none.
    const int extra = ExtraRightOfFolder(c.folder);
    if (extra && !m_project->HasRight(extra))
        return;

    QString name, description;
    TComponent* component = nullptr;
    bool confirmed = false;
    try {
        // An editor's exception is reported and confirmed stays false, so nothing is added.
        confirmed = RunObjectEditor(folder, nullptr, name, description, component);
    } catch (const Exception& e) {
        ShowError(Msg::UnableToCreateObject + QStringLiteral(": ") + e.message());
    }
    if (confirmed) {
        // The name is trimmed before it is checked, so "  Orders " is checked and stored as
        // "Orders".
        name = name.trimmed();
        const QString problem = NewObjectNameProblem(folder, name);
        TTreeNode* node = nullptr;
        // AddObject is tried only for a free name, and it hands back the new tree node. A null
        // object with an empty problem means AddObject itself failed, and only the plain message
        // is shown.
        TNorvexObject* object = problem.isEmpty() ? m_project->AddObject(folder, name, &node) : nullptr;
        if (!object) {
            discardNewComponent(component);
            ShowMessage(problem.isEmpty() ? Msg::UnableToCreateObject
                                          : Msg::UnableToCreateObject + QStringLiteral(": ") + problem);
        } else {
            object->Description = description;
            auto* window = dynamic_cast<TFormNVXChildVoid*>(component);
            // Only databases and windows stay attached as the object's Window; any other component
            // only supplies the settings.
            if (dynamic_cast<TDatabase*>(component) || window)
                object->Window = component;
            try {
                // true: a new database is stored disconnected and then reconnected.
                storeObjectSettings(object, component, true);
            } catch (const Exception& e) {
                ShowError(QStringLiteral("The settings of \"%1\" could not be stored: ").arg(name) + e.message());
            }
            if (auto* holder = dynamic_cast<TStreamHolder*>(component))
                holder->SetDataSize(0); // the shared holder keeps nothing between commands
            m_project->Modified = true;
            // A new window also gets its entry in the window menu.
            if (window)
                AddWindowMenuItem(window);
            m_tree->SetSelected(node);
        }
    }
    // This runs on cancel and on failure as well, so dependent windows are refreshed every time.
    RefreshDependentChildren();
}

// ---------------------------------------------------------------- Edit

void TFormNorvexMain::ItemTreeEditClick()
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    TTreeNode* node = m_tree->Selected();
    if (!m_project->IsOpen() || !node)
        return;
    const TProjectNodeClass c = ClassifyProjectNode(*m_project, node);
    // The root node edits the project security instead, which needs right 5.
    if (c.kind == TProjectNodeKind::Root) {
        // Local-save settings apply from the next load of the project.
        if (m_project->HasRight(5) && EditProjectSecurity())
            m_project->Modified = true;
        return;
    }
    // Past the root, only object nodes, plain or inside a database, are edited.
    if (c.kind != TProjectNodeKind::Object && c.kind != TProjectNodeKind::DatabaseObject)
        return;
    if (!m_project->HasRight(3))
        return;
    const int extra = ExtraRightOfFolder(c.folder);
    if (extra && !m_project->HasRight(extra))
        return;
    TNorvexObject* object = m_project->ObjectOfNode(node);
    if (!object) {
        ShowMessage(Msg::UnableToModifyObject);
        return;
    }
    // Windows are edited open.
    TComponent* component = nullptr;
    // Windows are opened first, so that the editor works on the open window. A database uses the
    // component it already holds, and other kinds start from null.
    if (c.folder == Msg::FolderDataForms)
        component = OpenDataFormObject(object);
    else if (c.folder == Msg::FolderAnalysisModules)
        component = OpenAnalysisObject(object);
    else if (c.folder == Msg::FolderTables)
        component = OpenTableObject(object, this, true);
    else if (c.folder == Msg::FolderQueries)
        component = OpenQueryObject(object, this, true);
    else if (c.folder == Msg::FolderDataBases)
        component = object->Window;
    // For the window kinds, a null component means the opener failed and has already reported why.
    const bool needsWindow = c.folder == Msg::FolderDataForms || c.folder == Msg::FolderAnalysisModules
                             || c.folder == Msg::FolderTables || c.folder == Msg::FolderQueries;
    if (needsWindow && !component) {
        RefreshDependentChildren();
        return; // the opener said why
    }

    // The editor changes these copies in place; the node and the object are updated only on
    // confirmation.
    QString name = node->Text();
    QString description = object->Description;
    bool confirmed = false;
    try {
        confirmed = RunObjectEditor(node, object, name, description, component);
    } catch (const Exception& e) {
        ShowError(Msg::UnableToModifyObject + QStringLiteral(": ") + e.message());
    }
    // The editor may have let the node go (a database deleted meanwhile).
    if (confirmed && nodeInProject(node) && m_project->ObjectOfNode(node) == object) {
        name = name.trimmed();
        if (name != node->Text()) {
            // For a database, the name check is followed by the rename of its stored tables and
            // queries. Any problem keeps the old name, but the rest of the settings are still
            // stored below.
            QString problem = NewObjectNameProblem(node->Parent(), name, node);
            if (problem.isEmpty() && c.folder == Msg::FolderDataBases)
                problem = renameDatabase(*this, *m_project, node, name);
            if (problem.isEmpty()) {
                node->SetText(name);
                if (QAction* item = m_project->FindMenuItem(node))
                    item->setText(name);
            } else {
                ShowMessage(QStringLiteral("The settings are stored, but the object keeps the name \"%1\": ")
                                .arg(node->Text())
                            + problem);
            }
        }
        object->Description = description;
        if (QAction* item = m_project->FindMenuItem(node))
            item->setStatusTip(description);
        try {
            // false: the database is written in its current connection state, without
            // disconnecting it.
            storeObjectSettings(object, component, false);
        } catch (const Exception& e) {
            ShowError(QStringLiteral("The settings of \"%1\" could not be stored: ").arg(node->Text()) + e.message());
        }
        if (auto* holder = dynamic_cast<TStreamHolder*>(component))
            holder->SetDataSize(0);
        m_project->Modified = true;
    }
    RefreshDependentChildren();
}

// ---------------------------------------------------------------- Rename

void TFormNorvexMain::ItemTreeRenameClick()
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    // Only the node for which the tree offers Rename is used.
    TTreeNode* node = nodeForCommand(*m_project, m_tree, &TTreeCommandStates::rename);
    if (!node)
        return;
    TNorvexObject* object = m_project->ObjectOfNode(node);
    if (!object)
        return;
    QString name = node->Text();
    QString description = object->Description;
    // The name dialog can be replaced through EditNameAndDescription; otherwise
    // TFormRenObject::Execute is used.
    const auto edit = EditNameAndDescription ? EditNameAndDescription : &TFormRenObject::Execute;
    // A blank name is treated like a cancel.
    if (edit(Msg::TitleRenameObject, name, description) && !name.trimmed().isEmpty()) {
        name = name.trimmed();
        // The project root is checked only as text, since it has no folder to clash in, and the
        // project's Name follows its new text.
        const bool isRoot = node == m_project->Root;
        QString problem = isRoot ? ProjectNames::TextProblem(name) : NewObjectNameProblem(node->Parent(), name, node);
        // Databases, the direct children of DataBases, also rewrite their stored windows, but only
        // when the text actually changes.
        if (problem.isEmpty() && node->Parent() == m_project->DataBases && name != node->Text())
            problem = renameDatabase(*this, *m_project, node, name);
        if (!problem.isEmpty()) {
            ShowMessage(QStringLiteral("\"%1\" is not renamed: ").arg(node->Text()) + problem);
        } else {
            node->SetText(name);
            object->Description = description;
            if (isRoot)
                m_project->Name = name;
            if (QAction* item = m_project->FindMenuItem(node)) {
                item->setText(name);
                item->setStatusTip(description);
            }
            m_project->Modified = true;
        }
    }
    RefreshDependentChildren();
}

// ---------------------------------------------------------------- Copy

void TFormNorvexMain::ItemTreeDoubleClick()
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    // Copies the selected object into the same folder under a name the user types. The name starts
    // empty and the description is taken from the source.
    TTreeNode* node = nodeForCommand(*m_project, m_tree, &TTreeCommandStates::copy);
    if (!node)
        return;
    const TNorvexObject* source = m_project->ObjectOfNode(node);
    if (!source)
        return;
    QString name;
    QString description = source->Description;
    const auto edit = EditNameAndDescription ? EditNameAndDescription : &TFormRenObject::Execute;
    if (!edit(Msg::TitleNewObject, name, description) || name.trimmed().isEmpty())
        return;
    name = name.trimmed();
    TTreeNode* folder = node->Parent();
    // The name is checked in the source's own folder, where the copy goes.
    const QString problem = NewObjectNameProblem(folder, name);
    TTreeNode* copyNode = nullptr;
    TNorvexObject* copy = problem.isEmpty() ? m_project->AddObject(folder, name, &copyNode) : nullptr;
    if (!copy) {
        ShowMessage(problem.isEmpty() ? Msg::UnableToCreateObject
                                      : Msg::UnableToCreateObject + QStringLiteral(": ") + problem);
        return;
    }
    copy->Description = description;
    // The settings, not the layout: the copy opens with the default layout.
    copy->Settings = source->Settings;
    const TProjectNodeClass c = ClassifyProjectNode(*m_project, node);
    // Table and query copies get definitions carrying their own names; SQL scripts keep the
    // source's settings as they are. Example: copying in database "Sales" under the name "Orders2"
    // gives the caption "[Tab] Sales.Orders2".
    if (c.kind == TProjectNodeKind::DatabaseObject && c.folder != Msg::FolderSQLScripts) {
        try {
            copy->Settings = retitledDefinition(source->Settings, c.folder == Msg::FolderTables, c.database->Text(), name);
        } catch (const Exception& e) {
            // If retitling fails, the copy still exists with the source's settings, and only a
            // warning is shown.
            ShowWarning(QStringLiteral("\"%1\" keeps the window names of \"%2\": ").arg(name, node->Text())
                        + e.message());
        }
    }
    m_project->Modified = true;
    m_tree->SetSelected(copyNode);
}

// ---------------------------------------------------------------- Delete

void TFormNorvexMain::ItemTreeDeleteClick()
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    TTreeNode* node = m_tree->Selected();
    if (!m_project->IsOpen() || !m_project->HasRight(3) || !node)
        return;
    // Only nodes for which ObjectOfObjectNode yields an object can be deleted.
    TNorvexObject* object = ObjectOfObjectNode(*m_project, node);
    if (!object)
        return;
    // A direct child of DataBases is a database, and the question counts its contents. Example:
    // "... the database "Sales" with its 4 tables, 2 queries and 0 SQL scripts?"
    const bool isDatabase = node->Parent() == m_project->DataBases;
    QString question = QStringLiteral("Do You want to Delete \"%1\"?").arg(node->Text());
    if (isDatabase)
        question = QStringLiteral("Do You want to Delete the database \"%1\" with its %2 tables, %3 queries and "
                                  "%4 SQL scripts?")
                       .arg(node->Text())
                       .arg(childCountOf(node, Msg::FolderTables))
                       .arg(childCountOf(node, Msg::FolderQueries))
                       .arg(childCountOf(node, Msg::FolderSQLScripts));
    if (UiService().confirm(question, TConfirmButtons::YesNo) != TConfirmResult::Yes)
        return;
    // The database is read before DeleteObject, while the object is still reached through the
    // node.
    auto* database = isDatabase ? dynamic_cast<TDatabase*>(object->Window) : nullptr;
    // A window that shows a deleted object stays open, with no object.
    m_project->DeleteObject(node);
    if (database) {
        // Its tables' and queries' windows keep their grids; the closed
        // database lets their datasets go before it is freed.
        bool closed = true;
        // A database that fails to close is reported and is not deleted.
        try {
            database->Close();
        } catch (const Exception& e) {
            closed = false;
            ShowError(QStringLiteral("The database could not be disconnected: ") + e.message());
        }
        if (closed)
            delete database;
    }
    m_project->Modified = true;
    TreeViewPrjChange();
    RefreshDependentChildren();
}

void TFormNorvexMain::ItemTreeEraseAllClick()
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    // Only the folder for which the tree offers Delete All is used.
    TTreeNode* folder = nodeForCommand(*m_project, m_tree, &TTreeCommandStates::removeAll);
    if (!folder)
        return;
    if (folder->Count() == 0) {
        ShowMessage(QStringLiteral("The folder \"%1\" is empty.").arg(folder->Text()));
        return;
    }
    QStringList names;
    for (int i = 0; i < folder->Count(); ++i)
        names << folder->Item(i)->Text();
    if (UiService().confirm(Msg::AskDeleteAllObjects + QStringLiteral("\n") + listOfNames(names),
                            TConfirmButtons::YesNo)
        != TConfirmResult::Yes)
        return;
    // Each open window is closed before its object goes, with its own save question.
    for (int i = 0; i < folder->Count(); ++i)
        if (TNorvexObject* object = m_project->ObjectOfNode(folder->Item(i)))
            if (auto* window = dynamic_cast<TFormNVXChildVoid*>(object->Window))
                window->Close(); // with its own save question
    m_project->DeleteFolderObjects(folder);
    m_project->Modified = true;
    // Lets queued events, such as those from the windows just closed, run before the tree is
    // redrawn.
    QCoreApplication::processEvents();
    TreeViewPrjChange();
    RefreshDependentChildren();
}

// ---------------------------------------------------------------- Add Tables, security

void TFormNorvexMain::ItemPrjAddTabsClick()
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    TTreeNode* node = m_tree->Selected();
    // Add Tables works only on a database node, a direct child of DataBases.
    if (!m_project->IsOpen() || !m_project->HasRight(3) || !node || node->Parent() != m_project->DataBases)
        return;
    TNorvexObject* object = m_project->ObjectOfNode(node);
    if (!object) {
        ShowMessage(Msg::UnableToModifyObject);
        return;
    }
    AddTablesToDatabase(node, object);
}

void TFormNorvexMain::ItemPrjSetSecClick()
{
    if (DesignerOpen())
        return; // the rest of the program waits for the designer
    if (!m_project->IsOpen() || !m_project->HasRight(5))
        return;
    if (!EditProjectSecurity())
        return;
    // Unlike Edit on the root node, a confirmed dialog here rereads the local-save settings at
    // once.
    m_project->ReadLocalSaveSettings();
    m_project->Modified = true;
    TreeViewPrjChange();
}
