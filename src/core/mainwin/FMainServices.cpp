// The main window's services to child windows and dialogs: finding
// datasets, windows and objects, the dialogs of other layers on a window's
// data, the project's databases and logins, and the end of the run-time
// designers.
#include "core/mainwin/FMain.h"

#include "core/MessRes.h"
#include "core/Stringhl.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/LayerServices.h"
#include "core/project/NVXPrj.h"
#include "components/trees/MyTreeV.h"
#include <QMdiSubWindow>
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QCoreApplication>
#include <QPointer>
#include <QToolBar>
#include <QIODevice>

namespace {

// This separator splits a dataset display name into a window caption and a dataset caption, as in
// "Sales->Totals".
const QString kArrow = QStringLiteral("->");
// A login stored under this name in the remembered list is tried on every database before the user
// is asked.
const QString kDefaultLogin = QStringLiteral("DEFAULTLOGIN");

// An SQLite file or a folder of tables takes no user or password: asking
// for one would only puzzle the user. Unknown aliases are asked as before.
bool aliasTakesLogin(const QString& alias)
{
    // An empty driver name and POSTGRESQL count as needing a login, and every other named driver
    // does not. A failed lookup falls back to asking.
    try {
        const QString driver = Session().GetAliasDriverName(alias);
        return driver.isEmpty() || driver == QLatin1String("POSTGRESQL");
    } catch (const Exception&) {
        return true;
    }
}

bool isOfClass(const TComponent* component, const QString& className)
{
    // The class chain is walked upward, so a subclass of the named class matches as well.
    for (const TClassInfo* info = &component->classInfo(); info; info = info->parent())
        if (info->name() == className)
            return true;
    return false;
}

QString captionProperty(TComponent* component)
{
    const TPropInfo* prop = component->classInfo().findProperty(QStringLiteral("Caption"));
    // A class without a readable Caption property gives an empty string, which can only match an
    // empty dataset caption.
    return prop && prop->get ? prop->get(*component).toString() : QString();
}

// Opens a found dataset when it is closed: a query of the dataset layer is
// rebuilt from its clause lists. Errors are left to the window that shows it.
void openQuietly(TDataSet* dataSet, bool isQuery)
{
    // An active dataset is left as it is, keeping its current record.
    if (dataSet->Active())
        return;
    try {
        // ReopenQuery is used only for queries, and only when the dataset layer provides it; any
        // exception is swallowed, so the returned dataset may still be closed.
        if (isQuery && LayerServices().ReopenQuery)
            LayerServices().ReopenQuery(dataSet);
        else
            dataSet->Open();
    } catch (...) {
    }
}

// The dataset a grid shows, through its published DataSource.
TDataSet* dataSetOfGrid(TComponent* grid)
{
    if (!grid)
        return nullptr;
    // The dataset is found through the published DataSource property, so any grid class that
    // publishes one works.
    const TPropInfo* prop = grid->classInfo().findProperty(QStringLiteral("DataSource"));
    if (!prop || !prop->getComponent)
        return nullptr;
    auto* source = dynamic_cast<TDataSource*>(prop->getComponent(*grid));
    return source ? source->DataSet() : nullptr;
}

// Returns the first child in order whose text matches. A null parent gives null, so a chain of
// lookups stops quietly as soon as any level is missing.
TTreeNode* childByText(const TTreeNode* parent, const QString& text, Qt::CaseSensitivity cs)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Item(i)->Text().compare(text, cs) == 0)
            return parent->Item(i);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- finding

TFormNVXChildVoid* TFormNorvexMain::FindChildByCaption(const QString& caption)
{
    // Captions are matched without regard to case, and the first match in MDIChildren order wins.
    for (TFormNVXChildVoid* child : MDIChildren())
        if (child->Caption().compare(caption, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

// For example, "Sales" gives the first TEnhQuery of the window captioned Sales. "Sales->Totals"
// gives the first TEnhQuery or TMemoTable of that window whose Caption is exactly "Totals",
// compared with case.
TDataSet* TFormNorvexMain::FindDataSet(const QString& displayName)
{
    static const QString kQuery = QStringLiteral("TEnhQuery");
    static const QString kMemoTable = QStringLiteral("TMemoTable");
    const qsizetype arrow = displayName.indexOf(kArrow);
    TFormNVXChildVoid* window = FindChildByCaption(arrow < 0 ? displayName : displayName.left(arrow));
    if (!window)
        return nullptr;
    // The text after the two-character arrow is the dataset caption, for example "Totals".
    const QString part = arrow < 0 ? QString() : displayName.mid(arrow + kArrow.size());
    for (int i = 0; i < window->ComponentCount(); ++i) {
        auto* dataSet = dynamic_cast<TDataSet*>(window->Components(i));
        if (!dataSet)
            continue;
        const bool query = isOfClass(dataSet, kQuery);
        if (arrow < 0 && !query)
            continue;
        if (arrow >= 0 && !((query || isOfClass(dataSet, kMemoTable)) && captionProperty(dataSet) == part))
            continue;
        // The matching dataset is opened first if it is closed, then returned even when opening
        // failed.
        openQuietly(dataSet, query);
        return dataSet;
    }
    return nullptr;
}

bool TFormNorvexMain::ObjectNameExists(const QString& prefix, const QString& name)
{
    // A prefix other than these two gives no folder, so the answer is false.
    const TTreeNode* folder = prefix == QLatin1String("[Frm] ")   ? m_project->DataForms
                              : prefix == QLatin1String("[Anl] ") ? m_project->AnalysisModules
                                                                  : nullptr;
    return childByText(folder, name, Qt::CaseInsensitive) != nullptr;
}

TFormNVXChildVoid* TFormNorvexMain::OpenObjectByCaption(QWidget* opener, const QString& caption, bool useLayout)
{
    // Nothing opens without an open project, or while a designer is open.
    if (!m_project->IsOpen() || DesignerOpen())
        return nullptr;
    // Each caption starts with a six-character tag. For example, "[Tab] Sales.Orders" gives the
    // kind "[Tab] " and the rest "Sales.Orders", which is looked up as the table Orders under
    // database Sales.
    const QString kind = caption.left(6);
    const QString rest = caption.mid(6);
    if (kind == QLatin1String("[Tab] ") || kind == QLatin1String("[Qry] ")) {
        const bool table = kind == QLatin1String("[Tab] ");
        // The rest is split at its first point, so "A.B.C" means database A and object "B.C".
        const qsizetype point = rest.indexOf(QLatin1Char('.'));
        if (point < 0)
            return nullptr;
        TTreeNode* database = childByText(m_project->DataBases, rest.left(point), Qt::CaseSensitive);
        TTreeNode* folder = childByText(database, table ? Msg::FolderTables : Msg::FolderQueries, Qt::CaseSensitive);
        TNorvexObject* object = m_project->ObjectOfNode(childByText(folder, rest.mid(point + 1), Qt::CaseSensitive));
        if (!object)
            return nullptr;
        // The opener and useLayout are used only for tables and queries; data forms and analysis
        // modules open without them.
        return table ? OpenTableObject(object, opener, useLayout) : OpenQueryObject(object, opener, useLayout);
    }
    if (kind == QLatin1String("[Frm] ") || kind == QLatin1String("[Anl] ")) {
        const bool form = kind == QLatin1String("[Frm] ");
        TNorvexObject* object = m_project->ObjectOfNode(
            childByText(form ? m_project->DataForms : m_project->AnalysisModules, rest, Qt::CaseSensitive));
        if (!object)
            return nullptr;
        return form ? OpenDataFormObject(object) : OpenAnalysisObject(object);
    }
    return nullptr;
}

bool TFormNorvexMain::CanModifyData()
{
    return m_project->HasRight(1);
}

bool TFormNorvexMain::CanChangeObjects()
{
    return m_project->HasRight(3);
}

// ---------------------------------------------------------------- dialogs of other layers

void TFormNorvexMain::ExportPrintGrid(TComponent* grid, QIODevice* filterStream, const QString& caption)
{
    // Without the export service of the other layer, only a message is shown and the grid's
    // dataset is left untouched.
    const auto& exportPrint = LayerServices().ExportPrintGrid;
    if (!exportPrint) {
        ShowMessage(QStringLiteral("Export and printing are not available in this program."));
        return;
    }
    TDataSet* dataSet = dataSetOfGrid(grid);
    // The bookmark is taken only from an active dataset; controls are disabled either way, and
    // re-enabled by Restore.
    TBookmark bookmark;
    if (dataSet) {
        dataSet->DisableControls();
        if (dataSet->Active())
            bookmark = dataSet->GetBookmark();
    }
    // The controls come back, and the record with them, whatever the dialog did.
    struct Restore {
        TDataSet* dataSet;
        TBookmark& bookmark;
        // Runs when the function leaves, even if the dialog throws. The record is restored only if
        // the bookmark is still valid, errors are swallowed, and the bookmark is always freed
        // before EnableControls balances the DisableControls call above.
        ~Restore()
        {
            if (!dataSet)
                return;
            try {
                if (!bookmark.isEmpty() && dataSet->Active() && dataSet->BookmarkValid(bookmark))
                    dataSet->GotoBookmark(bookmark);
            } catch (...) {
            }
            dataSet->FreeBookmark(bookmark);
            dataSet->EnableControls();
        }
    } restore{dataSet, bookmark};
    // The owning window is marked modified only when a filter stream was passed and the dialog
    // reports that the filters changed.
    const bool filtersChanged = exportPrint(grid, filterStream, caption);
    if (filterStream && filtersChanged)
        if (auto* owner = dynamic_cast<TFormNVXChildVoid*>(grid->Owner()))
            owner->Modified = true;
}

void TFormNorvexMain::EditQueryWithWizard(TDataSet* query, bool allowFree, bool allowName)
{
    const auto& wizard = LayerServices().EditQueryWithWizard;
    if (!wizard) {
        ShowMessage(QStringLiteral("The SQL wizard is not available in this program yet."));
        return;
    }
    wizard(query, allowFree, allowName);
}

// ---------------------------------------------------------------- databases and logins

void TFormNorvexMain::ListProjectDatabases(TStringList& list)
{
    // Clearing first leaves the list holding only the project databases, in their order.
    list.Clear();
    PrependProjectDatabases(list);
}

void TFormNorvexMain::PrependProjectDatabases(TStringList& list)
{
    // The insert point advances after each insert, so the databases keep their order at the top of
    // the list. A database whose name cannot be read is skipped.
    int at = 0;
    for (TDatabase* db : projectDatabases())
        try {
            list.Insert(at, db->DatabaseName());
            ++at;
        } catch (...) {
        }
}

QString TFormNorvexMain::GetLoginFor(const QString& name)
{
    // Sources are tried in order: the remembered list, then a connected project database with this
    // name, then the session's login for the alias, then the dialog. The result is
    // "user|password", or empty when the dialog is cancelled.
    const TStringList& remembered = *m_shRegPass->Strings();
    if (remembered.IndexOfName(name) >= 0)
        return remembered.Values(name);
    for (TDatabase* db : projectDatabases())
        if (db->Connected() && db->DatabaseName() == name)
            return db->Params()->Values(QStringLiteral("USER NAME")) + QLatin1Char('|')
                   + db->Params()->Values(QStringLiteral("PASSWORD"));
    // A login typed earlier in this run for the alias (a project database
    // on it asked for it) is not asked again.
    QString user, password;
    if (Session().rememberedLogin(name, user, password))
        return user + QLatin1Char('|') + password;
    try {
        // The alias's USER NAME parameter fills in the dialog's user field; if it cannot be read,
        // the field stays empty.
        user = TStringList(Session().GetAliasParams(name)).Values(QStringLiteral("USER NAME"));
    } catch (...) {
    }
    const std::optional<TDatabaseLogin> login = UiService().loginDialog(name, user);
    if (!login)
        return QString();
    QCoreApplication::processEvents();
    return login->userName + QLatin1Char('|') + login->password;
}

// Tries one "user|password" login on the database; true when connected.
bool TFormNorvexMain::tryLogin(TDatabase* database, const QString& alias, const QString& login)
{
    const auto& connect = LayerServices().ConnectToAlias;
    if (!connect)
        return false;
    // The text is split at the first bar: "ann|pw|x" gives the user "ann" and the password "pw|x".
    // With no bar, the whole text is the user and the password is empty.
    const qsizetype bar = login.indexOf(QLatin1Char('|'));
    const QString user = bar < 0 ? login : login.left(bar);
    const QString password = bar < 0 ? QString() : login.mid(bar + 1);
    try {
        // Success needs both connect returning true and the database then reporting itself
        // connected. Exceptions derived from Exception count as a failure.
        return connect(database, alias, user, password) && database->Connected();
    } catch (const Exception&) {
        return false;
    }
}

bool TFormNorvexMain::LoginDatabase(TDatabase* database, const QString& alias)
{
    // A null database or a blank alias fails without any attempt.
    if (!database || alias.trimmed().isEmpty())
        return false;
    // For drivers that need no login, an empty login is tried first; if it fails, the usual steps
    // below still run.
    if (!aliasTakesLogin(alias) && tryLogin(database, alias, QString()))
        return true;
    TStringList& remembered = *m_shRegPass->Strings();
    bool connected = remembered.IndexOfName(kDefaultLogin) >= 0
                     && tryLogin(database, alias, remembered.Values(kDefaultLogin));
    if (!connected) {
        // A cancelled dialog gives an empty string, which is still tried as an empty user and
        // password.
        const QString login = GetLoginFor(alias);
        connected = tryLogin(database, alias, login);
        if (connected) {
            // An empty value would delete the line: an empty login is kept as "|".
            const int at = remembered.IndexOfName(alias);
            // Storing the working login under the alias lets the next GetLoginFor return it
            // without asking. For example, a successful "ann|pw" on Sales stores the line
            // "Sales=ann|pw".
            const QString line = alias + QLatin1Char('=') + (login.isEmpty() ? QStringLiteral("|") : login);
            if (at >= 0)
                remembered.SetStrings(at, line);
            else
                remembered.Add(line);
        }
    }
    // The result is read from the database itself, so a connection made by DEFAULTLOGIN also
    // counts.
    return database->Connected();
}

void TFormNorvexMain::GetTableNames(const QString& databaseName, const QString& pattern, bool extensions,
                                   bool systemTables, TStringList& list)
{
    QStringList names;
    Session().GetTableNames(databaseName, pattern, extensions, systemTables, names);
    // The names are sorted without regard to case before they replace the list's contents.
    names.sort(Qt::CaseInsensitive);
    list.Assign(names);
}

// ---------------------------------------------------------------- designers

bool TFormNorvexMain::DataFormDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome)
{
    return designDone(window, outcome);
}

bool TFormNorvexMain::AnalysisDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome)
{
    return designDone(window, outcome);
}

TTreeNode* TFormNorvexMain::designTarget(bool existingObject) const
{
    // The node the design started on; the selection where none was kept.
    TTreeNode* node = nodeInProject(m_designNode) ? m_designNode : m_tree->Selected();
    // For a new object, the node is the folder it will be added to. For an existing one, the node
    // must carry a project object, or null is returned.
    if (!existingObject || !node)
        return node;
    return m_project->ObjectOfNode(node) ? node : nullptr;
}

QString TFormNorvexMain::designRefusal(TFormNVXChildVoid* window, const TDesignOutcome& outcome)
{
    TTreeNode* node = designTarget(outcome.existingObject);
    if (!node)
        return QStringLiteral("its project object is gone.");
    if (outcome.existingObject) {
        // The name is checked only when it changes, and the node itself is passed so that it is
        // not counted as a clash.
        if (outcome.name != node->Text())
            if (QString problem = NewObjectNameProblem(node->Parent(), outcome.name, node); !problem.isEmpty())
                return problem;
    } else if (QString problem = NewObjectNameProblem(node, outcome.name); !problem.isEmpty()) {
        return problem;
    }
    // Written once while still designed: what cannot be stored (a text the
    // project file cannot hold) is said while the design can still be mended.
    try {
        (void)window->WriteDefinition();
    } catch (const Exception& e) {
        // Only the exception matters here; the definition written in this trial is thrown away.
        return e.message();
    }
    return QString();
}

// OK is checked before anything changes: a refusal is said and the design
// goes on. Once accepted, the window is let go of, prepared, written and
// stored; should the writing fail now after all, the design is taken up
// again so that nothing of it is lost.
bool TFormNorvexMain::designDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome)
{
    // The check runs only for an accepted design with a window; a cancel or a null window goes
    // straight to the release.
    if (outcome.accepted && window) {
        const QString refusal = designRefusal(window, outcome);
        if (!refusal.isEmpty()) {
            ShowError(QStringLiteral("\"%1\" cannot be stored: ").arg(outcome.name) + refusal);
            return false;
        }
    }
    // The window leaves the designer here; from this point, only a failure of WriteDefinition puts
    // it back under the designer.
    releaseFromDesigner(window, outcome.inspector);
    if (outcome.detach)
        outcome.detach();
    if (!window) {
        m_designNode = nullptr;
        return true;
    }

    if (!outcome.accepted) {
        m_designNode = nullptr;
        // Cancelled: an existing object keeps its stored definition; a new
        // window goes.
        window->Modified = false;
        window->Close();
        return true;
    }

    // The guarded pointer shows whether Prepare closed and destroyed the window.
    const QPointer<TFormNVXChildVoid> alive(window);
    window->Prepare();
    if (!stillOpen(alive)) {
        m_designNode = nullptr;
        return true; // closed while it was prepared: nothing to store
    }
    QByteArray definition;
    try {
        definition = window->WriteDefinition();
    } catch (const Exception& e) {
        ShowError(QStringLiteral("\"%1\" could not be stored, the design goes on: ").arg(outcome.name) + e.message());
        holdForDesigner(window, outcome.inspector);
        return false;
    }
    TTreeNode* target = designTarget(outcome.existingObject);
    m_designNode = nullptr;
    window->Modified = false;
    TTreeNode* node = nullptr;
    TNorvexObject* object = nullptr;
    if (outcome.existingObject) {
        node = target;
        object = node ? m_project->ObjectOfNode(node) : nullptr;
    } else if (target) {
        // AddObject returns the new node through its last argument. With no target, nothing is
        // stored, but the design still ends with true.
        object = m_project->AddObject(target, outcome.name, &node);
    }
    if (object && node) {
        // The object counts as new when it was not yet bound to this window; only a new object of
        // a new design gets a Window menu item.
        const bool isNew = object->Window != window;
        node->SetText(outcome.name);
        if (QAction* item = m_project->FindMenuItem(node))
            item->setText(outcome.name);
        object->Description = outcome.description;
        object->Window = window;
        // The definition stored is the one written after Prepare, not the trial one written in
        // designRefusal.
        object->Settings = definition;
        m_project->Modified = true;
        if (isNew && !outcome.existingObject)
            AddWindowMenuItem(window);
        m_tree->SetSelected(node);
    }
    return true;
}
