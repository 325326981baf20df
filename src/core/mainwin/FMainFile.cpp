// The main window's File menu, closing a project, and the project's
// database components.
#include "core/mainwin/FMain.h"

#include "components/controls/Label3D.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/MessRes.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/FRenObj.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

namespace {

// "<name> has been modified!", a line feed and a carriage return, "Save the modify?".
QString modifiedQuestion(const QString& name)
{
    return name + Msg::HasBeenModified + QStringLiteral("\n\r") + Msg::SaveTheModify;
}

// Builds the notice ReopenVoidItemClick shows once it has deleted a Reopen entry whose file is
// gone; the path is shown with the platform's separators.
QString missingRecentProject(const QString& path)
{
    return QStringLiteral("The project file %1 is missing: it was moved or deleted. It is taken off the Reopen list.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

// ---------------------------------------------------------------- opening

// Loads a project file; false when it does not exist, the password was
// refused or the file is damaged (then reported).
bool TFormNorvexMain::openProjectFile(const QString& path)
{
    try {
        // A true result returns at once, and the caller then runs projectOpened and
        // AddRecentProject; a false result and an exception both end in the cleared state below.
        if (m_project->LoadProject(path, m_crypter))
            return true;
    } catch (const Exception& e) {
        // The failure is reported here, then control falls through to ShowNoProject and the false
        // result, as for a plain false from LoadProject.
        ApplicationEventsException(e.message());
    }
    // A refused password or a damaged file leaves the project cleared.
    ShowNoProject();
    return false;
}

// Resets the tree to the no-project look: the root is renamed, given the default folders if it has
// none, expanded and made current, and the project commands are switched off.
void TFormNorvexMain::ShowNoProject()
{
    // Does nothing while the project reports itself open, so a failed load that leaves it open is
    // not cleared here.
    if (m_project->IsOpen())
        return;
    m_project->ClearProject();
    // The placeholder carries no object, so nothing can be added to it.
    if (TTreeNode* root = m_project->Root) {
        root->SetText(Msg::ProjectNoName);
        root->SetImages(TNorvexProject::ImgRoot);
        // The folders are added only while the root is empty, so repeated calls do not double
        // them.
        if (root->Count() == 0)
            for (const QString& text : TNorvexProject::FolderTexts())
                root->AddChild(text)->SetImages(TNorvexProject::ImgFolder);
        root->setExpanded(true);
        m_tree->setCurrentItem(root);
    }
    // LastDialogFolder is kept, so FileDialogFolder still starts in the closed project's folder.
    ProjectFolder.clear();
    m_labelPrj->SetHint(QString());
    enableProjectCommands(false);
}

// Returns the first existing directory among LastDialogFolder, ProjectFolder, the Documents
// location and the home path; for example, with LastDialogFolder deleted and ProjectFolder an
// existing directory, ProjectFolder is returned.
QString TFormNorvexMain::FileDialogFolder() const
{
    for (const QString& folder : {LastDialogFolder, ProjectFolder})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// The steps that follow every successful load.
void TFormNorvexMain::projectOpened(const QString& path)
{
    // Warnings only: a project of another version or language stays loaded.
    CheckProjectVersion();
    ProjectFolder = QFileInfo(path).absolutePath();
    // The dialogs start there too, also once the project is closed.
    LastDialogFolder = ProjectFolder;
    // Needs the loaded database nodes, since each TDatabase is configured from its object's stored
    // Settings.
    ConnectDatabases();
    // The same "|"-prefixed hint is set again by Save As and cleared by ShowNoProject.
    m_labelPrj->SetHint(QStringLiteral("|") + path);
    enableProjectCommands(true);
}

// Right 5 gates the security item and right 4 the two save items, while the Project and Specials
// menus follow only the open flag.
void TFormNorvexMain::enableProjectCommands(bool open)
{
    if (QAction* item = Item(QStringLiteral("ItemPrjSetSec")))
        item->setEnabled(open && m_project->HasRight(5));
    Item(QStringLiteral("ItemMainSave"))->setEnabled(open && m_project->HasRight(4));
    Item(QStringLiteral("ItemMainSaveAs"))->setEnabled(open && m_project->HasRight(4));
    setTopMenuEnabled(QStringLiteral("ItemProject"), QStringLiteral("ToolButtonPrj"), open);
    setTopMenuEnabled(QStringLiteral("ItemSpeciali"), QStringLiteral("ToolButtonSpec"), open);
    // These five stay disabled whether a project is open or not.
    for (const char* name : {"ItemSpecMixer", "ItemSpecCalc", "ItemSpecStat", "ItemSpecGrafico", "ItemSpecRecGroup"})
        Item(QString::fromLatin1(name))->setEnabled(false); // their windows come with the analysis windows
}

void TFormNorvexMain::CheckProjectVersion()
{
    if (m_project->FileVersion != kProgramVersion)
        ShowWarning(Msg::WarningProjectVersion);
    if (m_project->FileLanguage != kProgramLanguage)
        ShowWarning(Msg::WarningProjectLanguage);
}

// ---------------------------------------------------------------- closing

bool TFormNorvexMain::CloseProject()
{
    // A false result keeps the current project; New, Open and Reopen stop on it. The order is:
    // designer, pending window edits, each window's settings, the project save question, layouts,
    // windows, databases, the model, the session.
    if (DesignerOpen())
        return false; // its window would go under the designer: OK or Cancel first
    // Live edits a window could not apply keep the project open.
    if (!SettleChildren())
        return false;
    if (m_project->IsOpen()) {
        // Recorded before any saving; when no project is open it is cleared instead.
        LastProjectPath = m_project->FileName;
        // Runs before the project question because storing a window's settings sets
        // m_project->Modified, so the question below then also covers those settings.
        SaveModifiedChildren();
        // Without right 4, no question is asked and unsaved project changes are dropped.
        if (m_project->Modified && m_project->HasRight(4)) {
            switch (UiService().confirm(modifiedQuestion(m_project->Name), TConfirmButtons::YesNoCancel)) {
            case TConfirmResult::Yes:
                // A save that was cancelled or failed keeps the project open.
                // Saving writes the layout file with the project.
                if (!ItemMainSaveClick())
                    return false;
                break;
            case TConfirmResult::Cancel:
                return false;
            case TConfirmResult::No:
                break;
            }
        }
        // Layouts are matched to the tree by position: the project model
        // writes them only while they describe the stored project file.
        if (!m_project->SaveLayoutsOnClose())
            ShowError(m_project->LastError());
    } else {
        LastProjectPath.clear();
    }
    // If a window refuses to close, the project stays open, though a save chosen above has already
    // been done.
    if (!CloseAllChildren())
        return false;
    // FreeDatabases walks m_project->DataBases, so it runs while the model still holds the
    // database nodes, before ClearProject.
    FreeDatabases();
    m_project->ClearProject();
    Session().Close();
    ShowNoProject();
    return true;
}

// Asks, for each modified window that has a project object, whether to store its settings. This
// needs right 3 and walks a copy of the window list from last to first; a failed store is reported
// and the next window follows.
void TFormNorvexMain::SaveModifiedChildren()
{
    const QList<TFormNVXChildVoid*> children = MDIChildren();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        TFormNVXChildVoid* child = *it;
        TNorvexObject* object = m_project->ObjectOfWindow(child);
        if (!child->Modified || !object || !MayStoreChildDefinitions())
            continue;
        if (UiService().confirm(modifiedQuestion(child->Caption()), TConfirmButtons::YesNo) == TConfirmResult::Yes) {
            try {
                // On success this sets the project modified, which the caller's save question
                // relies on.
                StoreChildDefinition(child, object);
            } catch (const Exception& e) {
                ShowError(Msg::UnableToModifyObject + QStringLiteral(": ") + e.message());
            }
        }
    }
}

bool TFormNorvexMain::MayStoreChildDefinitions() const
{
    return m_project->HasRight(3);
}

// Throws EInvalidOperation without right 3 or while the window still holds edits it could not
// apply. Otherwise every TDataSet component is closed and unfiltered, and nothing here reopens it.
void TFormNorvexMain::StoreChildDefinition(TFormNVXChildVoid* window, TNorvexObject* object)
{
    if (!MayStoreChildDefinitions())
        throw EInvalidOperation(QStringLiteral("you have no right to modify the objects"));
    // Closing the datasets below would drop edits not yet applied, a row
    // being typed even unasked: they are offered first, and the stored
    // definition stays as it was while they remain.
    if (!window->SettlePendingEdits())
        throw EInvalidOperation(QStringLiteral("the changes made in %1 could not be applied and are still pending, "
                                              "so its settings were not saved")
                         .arg(window->Caption()));
    for (int i = 0; i < window->ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TDataSet*>(window->Components(i))) {
            dataSet->Close();
            dataSet->SetFiltered(false);
        }
    // Written whole before the stored one is replaced: a write that fails
    // leaves the object's definition as it was.
    object->Settings = window->WriteDefinition();
    // The project now carries the change, and the window is no longer asked about on close.
    m_project->Modified = true;
    window->Modified = false;
}

// ---------------------------------------------------------------- databases

QList<TDatabase*> TFormNorvexMain::projectDatabases() const
{
    // Lists only the database nodes whose object holds a TDatabase: the list is empty when there
    // is no DataBases node, and objects with no window (before ConnectDatabases or after
    // FreeDatabases) are skipped.
    QList<TDatabase*> list;
    if (!m_project->DataBases)
        return list;
    for (int i = 0; i < m_project->DataBases->Count(); ++i)
        if (TNorvexObject* object = m_project->ObjectOfNode(m_project->DataBases->Item(i)))
            if (auto* db = dynamic_cast<TDatabase*>(object->Window))
                list << db;
    return list;
}

void TFormNorvexMain::ConnectDatabases()
{
    if (!m_project->DataBases)
        return;
    for (int i = 0; i < m_project->DataBases->Count(); ++i) {
        TNorvexObject* object = m_project->ObjectOfNode(m_project->DataBases->Item(i));
        if (!object)
            continue;
        auto* db = new TDatabase(this);
        // Stored before it is configured, so a database that fails to read or open is still
        // reachable by FreeDatabases and projectDatabases.
        object->Window = db;
        try {
            // A failure in either reading the settings or opening is reported, and the loop goes
            // on.
            ReadComponentRes(object->Settings, db);
            db->Open();
        } catch (const Exception& e) {
            // The component stays, unconnected; the next database follows.
            ShowError(Msg::UnableToConnectDatabase + e.message());
        }
    }
}

// Closes and deletes each project database; one whose Close throws stays in its object's Window.
void TFormNorvexMain::FreeDatabases()
{
    if (!m_project->DataBases)
        return;
    for (int i = 0; i < m_project->DataBases->Count(); ++i) {
        TNorvexObject* object = m_project->ObjectOfNode(m_project->DataBases->Item(i));
        auto* db = object ? dynamic_cast<TDatabase*>(object->Window) : nullptr;
        if (!db)
            continue;
        try {
            db->Close();
        } catch (...) {
            continue; // a database that will not disconnect is not freed
        }
        try {
            // Cleared before the delete, so the object never points to a freed component.
            object->Window = nullptr;
            delete db;
        } catch (...) {
        }
    }
}

// Used by UtilityToolClick before a tool runs, and its counterpart ReconnectDatabases by
// TReconnectAfterTool afterwards; a database that fails to change is skipped silently.
void TFormNorvexMain::DisconnectDatabases()
{
    for (TDatabase* db : projectDatabases())
        try {
            db->SetConnected(false);
        } catch (...) {
        }
}

void TFormNorvexMain::ReconnectDatabases()
{
    for (TDatabase* db : projectDatabases())
        try {
            db->SetConnected(true);
        } catch (...) {
        }
}

// ---------------------------------------------------------------- File menu

void TFormNorvexMain::ItemMainNewClick()
{
    if (!CloseProject())
        return;
    QString name, description;
    // EditNameAndDescription, when set, replaces the TFormRenObject dialog; cancelling it leaves
    // no project, since the old one is already closed.
    const auto edit = EditNameAndDescription ? EditNameAndDescription : &TFormRenObject::Execute;
    if (!edit(Msg::TitleNewProject, name, description))
        return;
    m_project->NewProject(name);
    // No file holds the new project yet, so there is no project folder.
    ProjectFolder.clear();
    if (TNorvexObject* root = m_project->ObjectOfNode(m_project->Root))
        root->Description = description;
    enableProjectCommands(true); // the creator holds every right
}

void TFormNorvexMain::ItemMainOpenClick()
{
    // The old project is closed before the dialog, so cancelling the dialog leaves no project
    // open.
    if (!CloseProject())
        return;
    TFileDialogOptions options;
    options.caption = QStringLiteral("Open Project");
    options.filter = kProjectFilter;
    options.initialDir = FileDialogFolder();
    options.fileMustExist = true;
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    if (!chosen)
        return;
    const QString path = chosen.fileName();
    // Updated even if the load then fails, so the next dialog starts where this one ended.
    LastDialogFolder = QFileInfo(path).absolutePath();
    if (!openProjectFile(path))
        return;
    projectOpened(path);
    AddRecentProject(path);
}

void TFormNorvexMain::ReopenVoidItemClick(QAction* item)
{
    const QString path = item->data().toString();
    // Checked before CloseProject, so a missing file leaves the current project open.
    if (!QFileInfo(path).isFile()) {
        delete item;
        ensureReopenPlaceholder();
        ShowMessage(missingRecentProject(path));
        return;
    }
    if (!CloseProject() || !openProjectFile(path))
        return;
    projectOpened(path);
    AddRecentProject(path);
}

// Returns true only when the project file was written. A project with no file name goes to Save
// As, and a failed layout save is reported but still counts as saved; CloseProject relies on this
// result.
bool TFormNorvexMain::ItemMainSaveClick()
{
    if (!m_project->IsOpen() || !m_project->HasRight(4))
        return false;
    if (m_project->FileName.isEmpty())
        return ItemMainSaveAsClick();
    if (!m_project->SaveProject(m_project->FileName, m_crypter)) {
        ShowError(m_project->LastError());
        return false;
    }
    if (!m_project->SaveLayouts())
        ShowError(m_project->LastError());
    LastProjectPath = m_project->FileName;
    return true;
}

bool TFormNorvexMain::ItemMainSaveAsClick()
{
    if (!m_project->IsOpen() || !m_project->HasRight(4))
        return false;
    TFileDialogOptions options;
    options.caption = QStringLiteral("Save Project As");
    options.filter = kProjectFilter;
    options.initialDir = FileDialogFolder();
    options.fileName = m_project->FileName;
    // The callback passes each chosen name through ProjectFileNameWithExtension; an empty name
    // means the dialog was cancelled.
    const QString path =
        ChooseSaveFile(options, [](const QString& chosen, int) { return ProjectFileNameWithExtension(chosen); }).fileName;
    if (path.isEmpty())
        return false;
    // Updated before the write, so a failed save still moves the next dialog's start folder.
    LastDialogFolder = QFileInfo(path).absolutePath();
    // The project stays modified unless the file was written.
    if (!m_project->SaveProject(path, m_crypter)) {
        ShowError(m_project->LastError());
        return false;
    }
    if (!m_project->SaveLayouts())
        ShowError(m_project->LastError());
    // Only after a successful write: the new path becomes the recent entry, the hint,
    // LastProjectPath and ProjectFolder.
    AddRecentProject(path);
    m_labelPrj->SetHint(QStringLiteral("|") + path);
    LastProjectPath = path;
    ProjectFolder = QFileInfo(path).absolutePath();
    return true;
}

void TFormNorvexMain::ItemMainCloseClick()
{
    // A closed project leaves the look without project (CloseProject).
    CloseProject();
}

// Reloads the child pattern, then repaints the project panel and, in every MDI child, only the
// components of the four pattern-drawn kinds; other widgets are not repainted.
void TFormNorvexMain::reloadChildPattern()
{
    m_patternChild->ReloadPattern();
    m_panelProject->update();
    for (TFormNVXChildVoid* child : MDIChildren())
        for (int i = 0; i < child->ComponentCount(); ++i) {
            TComponent* c = child->Components(i);
            if (dynamic_cast<TPatternPanel*>(c) || dynamic_cast<TPatternCheckBox*>(c)
                || dynamic_cast<TPatternRadioButton*>(c) || dynamic_cast<TPatternGroupBox*>(c))
                if (auto* w = dynamic_cast<QWidget*>(c))
                    w->update();
        }
}

void TFormNorvexMain::ItemMainBackClick()
{
    TFileDialogOptions options;
    options.caption = QStringLiteral("Window Background");
    options.filter = kBitmapFilter;
    options.initialDir = FileDialogFolder();
    options.fileMustExist = true;
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    if (!chosen)
        return;
    // The chosen folder is remembered before the pattern is applied.
    LastDialogFolder = QFileInfo(chosen.fileName()).absolutePath();
    m_patternChild->SetPatternPath(chosen.fileName());
    reloadChildPattern();
}

void TFormNorvexMain::ItemMainNoBackClick()
{
    // Passes the literal CLEAR to SetPatternPath instead of a file path, then repaints as for a
    // chosen background.
    m_patternChild->SetPatternPath(QStringLiteral("CLEAR"));
    reloadChildPattern();
}

void TFormNorvexMain::ItemMainUscitaClick()
{
    close();
}
