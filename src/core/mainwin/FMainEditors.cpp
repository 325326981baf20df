// The editors and runners of project objects, Add Tables, and the project
// security dialog.
//
// Editors return true when the user confirmed, with the name, the
// description and the component that carries the new definition; the
// caller stores that component into the object. A name is checked in the
// editor's dialog before any component is made: it must be free among its
// siblings (letter case ignored) and storable in the project file.
//
// Who frees what: a database component that EditDatabaseObject makes is
// owned by the main window and handed back connected; when the caller
// cannot add its object, the caller disconnects and frees it. A cancelled
// editor frees what it made and leaves nothing connected that was not
// connected before. A table or query window made by an editor belongs to
// the MDI area (closing it frees it).
//
// Windows of the layers above (table and query windows) are made by class
// name; their query, "QueryMaster", is reached through its published
// properties (Caption, the clause lists ZSelect ... ZOrderBy, FreeSQL,
// FreeWizard), so that core never links those layers.
#include "core/mainwin/FMain.h"

#include "core/MessRes.h"
#include "core/StoredComponent.h"
#include "core/StreamHL.h"
#include "core/Util.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/LayerServices.h"
#include "core/mainwin/ChildFactory.h"
#include "core/mainwin/FNewDb.h"
#include "core/mainwin/FNewTab.h"
#include "core/mainwin/FPrjProp.h"
#include "core/mainwin/FRenObj.h"
#include "core/mainwin/FSelTabs.h"
#include "core/mainwin/PublishedProperties.h"
#include "core/mainwin/ToolDataSets.h"
#include "core/project/NVXPrj.h"
#include "core/project/ObjectNames.h"
#include "core/mainwin/ProjectNodes.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Control.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/DbDataSet.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Session.h"

#include <QAction>
#include <QBuffer>
#include <QMenu>
#include <QLineEdit>
#include <any>
#include <functional>

namespace {

const QString kTableWindow = QStringLiteral("TFormNVXChildTable");
const QString kQueryWindow = QStringLiteral("TFormNVXChildQuery");
const QString kTablePrefix = QStringLiteral("[Tab] ");
const QString kQueryPrefix = QStringLiteral("[Qry] ");
const QStringList kClauseLists{QStringLiteral("ZSelect"), QStringLiteral("ZFrom"), QStringLiteral("ZWhere"),
                               QStringLiteral("ZGroupBy"), QStringLiteral("ZOrderBy")};

const QString kNoWizard = QStringLiteral(
    "The SQL wizard is not part of the program yet: queries and SQL scripts can not be written or changed.");
const QString kNoBatches = QStringLiteral("Batch procedures are not part of the program yet.");
const QString kNoReports = QStringLiteral("Reports are not part of the program yet: they can not be opened or edited.");
const QString kNoRightSQL = QStringLiteral("You have no right to execute SQL procedures.");
const QString kNoRightObjects = QStringLiteral("You have no right to modify the objects.");
const QString kNoRightUsers = QStringLiteral("You have no right to modify the users' profiles.");

// --- Published properties of components of other layers ---

// A plain work query (no dataset layer in the build) has no clause lists.
TStringList* clauseListIfAny(TPersistent& object, const QString& name)
{
    return object.classInfo().findProperty(name) ? &PublishedStrings(object, name) : nullptr;
}

TDBDataSet* windowQuery(TFormNVXChildVoid* window)
{
    return window ? dynamic_cast<TDBDataSet*>(window->FindComponent(QStringLiteral("QueryMaster"))) : nullptr;
}

// The query closed, captioned and bound to the database.
void bindQuery(TDBDataSet& query, const QString& databaseName, const QString& caption)
{
    query.Close();
    SetPublished(query, QStringLiteral("Caption"), caption);
    query.SetDatabaseName(databaseName);
}

void clearQuery(TDataSet* dataSet, const QString& databaseName)
{
    auto* query = dynamic_cast<TDBDataSet*>(dataSet);
    if (!query)
        return;
    query->Close();
    for (const QString& name : kClauseLists)
        if (TStringList* list = clauseListIfAny(*query, name))
            list->Clear();
    if (auto* sql = dynamic_cast<TQuery*>(query))
        sql->SQL()->Clear();
    query->SetDatabaseName(databaseName);
}

QString firstTableOf(TFormNVXChildVoid* window)
{
    TDBDataSet* query = windowQuery(window);
    if (!query)
        return QString();
    const TStringList& from = PublishedStrings(*query, QStringLiteral("ZFrom"));
    return from.Count() > 0 ? from.Strings(0).trimmed() : QString();
}

void setFirstTable(TDBDataSet& query, const QString& table)
{
    PublishedStrings(query, QStringLiteral("ZFrom")).Assign(QStringList{table});
}

// --- The project tree ---

TTreeNode* childByText(const TTreeNode* parent, const QString& text)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Item(i)->Text() == text)
            return parent->Item(i);
    return nullptr;
}

// A component name made of `text`: the 38 characters of component names
// (MakeComponentName) and anything else that is not a letter, digit or "_"
// become "_", so that any object name gives a name a window can take.
QString identifierOf(const QString& text)
{
    QString name = TFormNorvexMain::MakeComponentName(text);
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    if (name.isEmpty() || name.front().isDigit())
        name.prepend(QLatin1Char('_'));
    return name;
}

// Runs an editor until it is cancelled (false) or gives a name and a
// description that `folder` can take; a refused name is said and the
// editor shown again with what was typed.
bool editUntilNameFits(const TNorvexProject& project, const std::function<bool(QString&, QString&)>& edit,
                       const TTreeNode* folder, const TTreeNode* self, QString& name, QString& description)
{
    QString newName = name, newDescription = description;
    for (;;) {
        if (!edit(newName, newDescription))
            return false;
        bool inName = true;
        const QString problem = ObjectDialogParts::ObjectTextProblem(
            newName, newDescription, [&project, folder, self](const QString& n) {
                return ProjectNames::ObjectNameProblem(project, folder, n, self);
            },
            inName);
        if (problem.isEmpty())
            break;
        ShowError(problem);
    }
    name = newName;
    description = newDescription;
    return true;
}

// A window made by class name that has the query of a dataset window;
// otherwise it is freed and the user told.
bool isDataSetWindow(TFormNVXChildVoid* made, const QString& kind)
{
    if (windowQuery(made))
        return true;
    DiscardUnattachedWindow(made);
    ShowMessage(kind + QStringLiteral(" windows are not part of the program yet."));
    return false;
}

// A new caption for an open window, shown by its Windows-menu item too.
void recaptionWindow(QMenu& windowsMenu, TFormNVXChildVoid* window, const QString& caption)
{
    window->SetCaption(caption);
    for (QAction* item : windowsMenu.actions())
        if (item->data().value<QObject*>() == static_cast<QObject*>(window))
            item->setText(caption);
}

// What EditDatabaseObject changes on an existing component, to be put back
// when the user cancels.
struct TDatabaseSettings {
    QString alias, driver, databaseName;
    QStringList params;
    TTransIsolation isolation = TTransIsolation::tiReadCommitted;
    bool loginPrompt = true;

    static TDatabaseSettings of(TDatabase& db)
    {
        return {db.AliasName(), db.DriverName(), db.DatabaseName(), db.Params()->toQStringList(),
                db.TransIsolation(), db.LoginPrompt()};
    }
    void restore(TDatabase& db) const
    {
        db.SetAliasName(alias);
        db.SetDriverName(driver);
        db.SetDatabaseName(databaseName);
        db.Params()->Assign(params);
        db.SetTransIsolation(isolation);
        db.SetLoginPrompt(loginPrompt);
    }
};

} // namespace

// ---------------------------------------------------------------- helpers

namespace {

TTreeNode* nodeOfWindow(const TNorvexProject& project, const TTreeNode* folder, const TComponent* window)
{
    if (!folder || !window)
        return nullptr;
    for (int i = 0; i < folder->Count(); ++i)
        if (TNorvexObject* object = project.ObjectOfNode(folder->Item(i)); object && object->Window == window)
            return folder->Item(i);
    return nullptr;
}

TDatabase* databaseOfNode(const TNorvexProject& project, const TTreeNode* databaseNode)
{
    TNorvexObject* object = project.ObjectOfNode(databaseNode);
    return object ? dynamic_cast<TDatabase*>(object->Window) : nullptr;
}

// The name of an object in the project tree ("" when it is in none).
QString objectNameOf(const TNorvexProject& project, const TNorvexObject* object)
{
    for (TTreeNode* node = project.Root; node; node = node->GetNext())
        if (project.ObjectOfNode(node) == object)
            return node->Text();
    return QString();
}

// An object whose stored settings do not load whole, and why.
QString unreadableObject(const TNorvexProject& project, const TNorvexObject* object, const QString& why)
{
    return Msg::UnableToOpenObject + QStringLiteral(" \"%1\": %2").arg(objectNameOf(project, object), why);
}

// Says why there is no database to work on; nullptr then.
TDatabase* requireDatabase(const TNorvexProject& project, const TTreeNode* databaseNode)
{
    TDatabase* db = databaseOfNode(project, databaseNode);
    if (!db)
        ShowError(QStringLiteral("The database %1 is not available: it has no connection.")
                      .arg(databaseNode ? databaseNode->Text() : QString()));
    return db;
}

} // namespace

// ---------------------------------------------------------------- databases

bool TFormNorvexMain::EditDatabaseObject(QString& name, QString& description, TDatabase*& database)
{
    TDatabase* existing = database;
    TTreeNode* self = nodeOfWindow(*m_project, m_project->DataBases, existing);
    const TDatabaseSettings saved = existing ? TDatabaseSettings::of(*existing) : TDatabaseSettings{};
    const bool wasConnected = existing && existing->Connected();
    if (existing)
        try {
            existing->Close();
        } catch (const Exception& e) {
            ShowError(Msg::UnableToModifyObject + QStringLiteral(": ") + e.message());
            return false;
        }

    TFormNewDataBase dialog(this);
    dialog.EditName()->setText(name);
    dialog.EditDesc()->setText(description);
    if (existing) {
        dialog.setWindowTitle(Msg::TitleModifyDatabase + name);
        dialog.ShowDatabase(*existing);
    }
    const bool holdsObjects = self && [self] {
        for (int i = 0; i < self->Count(); ++i)
            if (self->Item(i)->Count() > 0)
                return true;
        return false;
    }();
    const QString oldName = name;
    dialog.NameCheck = [this, self, holdsObjects, oldName](const QString& typed) {
        if (holdsObjects && typed != oldName)
            return QStringLiteral("The tables, queries and SQL scripts of %1 find their database by its name: "
                                  "the name can not be changed while the database holds them.")
                .arg(oldName);
        return ProjectNames::ObjectNameProblem(*m_project, m_project->DataBases, typed, self);
    };

    TDatabase* made = nullptr;
    while (dialog.exec() == QDialog::Accepted) {
        const QString newName = dialog.EditName()->text();
        TDatabase* db = existing;
        if (!db) {
            if (!made) {
                made = new TDatabase(this);
                QString componentName = QStringLiteral("DB") + identifierOf(newName);
                for (int n = 2; FindComponent(componentName); ++n)
                    componentName = QStringLiteral("DB") + identifierOf(newName) + QLatin1Char('_') + QString::number(n);
                made->SetName(componentName);
            }
            db = made;
        }
        try {
            db->Close();
            if (!newName.isEmpty())
                db->SetDatabaseName(TFormNewDataBase::kProjectDatabasePrefix + newName);
            dialog.ApplyTo(*db);
            db->SetCreateIfMissing(dialog.CreatesFile());
            db->Open();
            db->SetCreateIfMissing(false);
            name = newName;
            description = dialog.EditDesc()->text();
            database = db;
            return true;
        } catch (const Exception& e) {
            db->SetCreateIfMissing(false);
            ShowError(Msg::UnableToConnectDatabase + e.message());
        }
    }
    // Cancelled: nothing made stays, and an edited database is as it was,
    // connected again when it was.
    delete made;
    if (existing) {
        saved.restore(*existing);
        if (wasConnected)
            try {
                existing->Open();
            } catch (const Exception& e) {
                ShowError(Msg::UnableToConnectDatabase + e.message());
            }
    }
    return false;
}

// ---------------------------------------------------------------- tables and queries

bool TFormNorvexMain::EditTableObject(TTreeNode* databaseNode, QString& name, TFormNVXChildVoid*& window,
                                     QString& description)
{
    TDatabase* db = requireDatabase(*m_project, databaseNode);
    if (!db)
        return false;
    TTreeNode* folder = childByText(databaseNode, Msg::FolderTables);
    TTreeNode* self = nodeOfWindow(*m_project, folder, window);
    const QString current = window ? TFormNewTable::ListedTableName(firstTableOf(window)) : QString();

    TFormNewTable dialog(this);
    dialog.EditName()->setText(name);
    dialog.EditDesc()->setText(description);
    if (window)
        dialog.setWindowTitle(Msg::TitleModifyTable + name);
    dialog.NameCheck = [this, folder, self](const QString& typed) {
        return ProjectNames::ObjectNameProblem(*m_project, folder, typed, self);
    };
    const QString table = dialog.SelectTable(db->DatabaseName(), current);
    if (dialog.result() != QDialog::Accepted || table.isEmpty())
        return false;

    const QString newName = dialog.EditName()->text();
    const QString caption = databaseNode->Text() + QLatin1Char('.') + newName;
    if (!window) {
        TFormNVXChildVoid* made = createChild(kTableWindow);
        if (!isDataSetWindow(made, QStringLiteral("Table")))
            return false;
        TDBDataSet* query = windowQuery(made);
        try {
            made->SetName(identifierOf(QStringLiteral("FormTable") + databaseNode->Text() + newName));
            made->SetCaption(kTablePrefix + caption);
            bindQuery(*query, db->DatabaseName(), caption);
            setFirstTable(*query, TFormNewTable::SqlTableName(db->EffectiveDriverName(), table));
            AttachChild(made, this);
            made->KindCode = 30;
            made->Prepare();
        } catch (const Exception& e) {
            DiscardUnattachedWindow(made);
            ShowError(Msg::UnableToOpenObject + QStringLiteral(": ") + e.message());
            return false;
        }
        window = made;
    } else if (TDBDataSet* query = windowQuery(window)) {
        const bool wasOpen = query->Active();
        recaptionWindow(*m_windows, window, kTablePrefix + caption);
        bindQuery(*query, db->DatabaseName(), caption);
        // A table changed here is the window's table from now on.
        if (table != current)
            setFirstTable(*query, TFormNewTable::SqlTableName(db->EffectiveDriverName(), table));
        if (wasOpen)
            try {
                if (LayerServices().ReopenQuery)
                    LayerServices().ReopenQuery(query);
                else
                    query->Open();
            } catch (const Exception& e) {
                ShowError(e.message());
            }
    }
    name = newName;
    description = dialog.EditDesc()->text();
    return true;
}

bool TFormNorvexMain::EditQueryObject(TTreeNode* databaseNode, QString& name, TFormNVXChildVoid*& window,
                                     QString& description)
{
    TDatabase* db = requireDatabase(*m_project, databaseNode);
    if (!db)
        return false;
    const auto& wizard = LayerServices().EditQueryObjectWithWizard;
    if (!wizard) {
        ShowMessage(kNoWizard);
        return false;
    }
    TTreeNode* folder = childByText(databaseNode, Msg::FolderQueries);
    TTreeNode* self = nodeOfWindow(*m_project, folder, window);
    clearQuery(m_queryAux, db->DatabaseName());
    TDBDataSet* edited = window ? windowQuery(window) : dynamic_cast<TDBDataSet*>(m_queryAux);
    if (!edited) {
        ShowMessage(Msg::UnableToModifyObject);
        return false;
    }
    QString newName = name, newDescription = description;
    if (!editUntilNameFits(*m_project, [&](QString& n, QString& d) { return wizard(edited, false, n, d, window != nullptr); },
                           folder, self, newName, newDescription))
        return false;

    const QString caption = databaseNode->Text() + QLatin1Char('.') + newName;
    if (!window) {
        TFormNVXChildVoid* made = createChild(kQueryWindow);
        if (!isDataSetWindow(made, QStringLiteral("Query")))
            return false;
        TDBDataSet* query = windowQuery(made);
        try {
            made->SetName(identifierOf(QStringLiteral("FormQuery") + databaseNode->Text() + newName));
            made->SetCaption(kQueryPrefix + caption);
            bindQuery(*query, db->DatabaseName(), caption);
            for (const QString& flag : {QStringLiteral("FreeWizard"), QStringLiteral("FreeSQL")})
                CopyPublished(*m_queryAux, *query, flag);
            for (const QString& list : kClauseLists)
                PublishedStrings(*query, list).Assign(PublishedStrings(*m_queryAux, list));
            auto* fromSql = dynamic_cast<TQuery*>(m_queryAux);
            auto* toSql = dynamic_cast<TQuery*>(query);
            if (fromSql && toSql)
                toSql->SQL()->Assign(*fromSql->SQL());
            AttachChild(made, this);
            made->KindCode = 31;
            made->Prepare();
        } catch (const Exception& e) {
            DiscardUnattachedWindow(made);
            ShowError(Msg::UnableToOpenObject + QStringLiteral(": ") + e.message());
            return false;
        }
        window = made;
    } else {
        recaptionWindow(*m_windows, window, kQueryPrefix + caption);
        SetPublished(*edited, QStringLiteral("Caption"), caption);
    }
    name = newName;
    description = newDescription;
    return true;
}

// ---------------------------------------------------------------- SQL scripts

bool TFormNorvexMain::EditSQLScriptObject(TTreeNode* databaseNode, QString& name, TComponent*& component,
                                         TNorvexObject* script, QString& description)
{
    TDatabase* db = requireDatabase(*m_project, databaseNode);
    if (!db)
        return false;
    const auto& wizard = LayerServices().EditQueryObjectWithWizard;
    if (!wizard) {
        ShowMessage(kNoWizard);
        return false;
    }
    TTreeNode* folder = childByText(databaseNode, Msg::FolderSQLScripts);
    TTreeNode* self = NodeOfObject(*m_project, folder, script);
    clearQuery(m_queryExec, db->DatabaseName());
    if (script && !script->Settings.isEmpty())
        try {
            ReadStoredComponent(script->Settings, m_queryExec);
            // The script runs on the database it belongs to now.
            if (auto* query = dynamic_cast<TDBDataSet*>(m_queryExec))
                query->SetDatabaseName(db->DatabaseName());
        } catch (const Exception& e) {
            // Never edited, so never saved over.
            clearQuery(m_queryExec, QString());
            ShowError(unreadableObject(*m_project, script, e.message()));
            return false;
        }
    if (!editUntilNameFits(*m_project, [&](QString& n, QString& d) { return wizard(m_queryExec, true, n, d, script != nullptr); },
                           folder, self, name, description))
        return false;
    component = m_queryExec;
    return true;
}

void TFormNorvexMain::RunSQLScriptObject(const QString& name, TNorvexObject* object)
{
    if (!object)
        return;
    if (!m_project->HasRight(2)) {
        ShowMessage(kNoRightSQL);
        return;
    }
    auto* query = dynamic_cast<TQuery*>(m_queryExec);
    if (!query)
        return;
    // Emptied first: what a stream leaves out (an empty text) is not
    // the previous script's.
    clearQuery(query, QString());
    try {
        ReadStoredComponent(object->Settings, query);
    } catch (const Exception& e) {
        clearQuery(query, QString());
        ShowError(unreadableObject(*m_project, object, e.message()));
        return;
    }
    // The script runs on the database that holds it, whatever name it stored.
    if (m_project->DataBases)
        for (int d = 0; d < m_project->DataBases->Count(); ++d) {
            TTreeNode* dbNode = m_project->DataBases->Item(d);
            if (NodeOfObject(*m_project, childByText(dbNode, Msg::FolderSQLScripts), object))
                if (TDatabase* db = databaseOfNode(*m_project, dbNode))
                    query->SetDatabaseName(db->DatabaseName());
        }
    const QString question = QLatin1Char('[') + name + QStringLiteral("]\n\r") + query->SQL()->Text().trimmed()
                             + QStringLiteral("\n\r") + Msg::AskExecuteSQL;
    if (UiService().confirm(question, TConfirmButtons::YesNo) != TConfirmResult::Yes)
        return;
    try {
        {
            TSqlWaitCursor wait;
            query->ExecSQL();
        }
        // Windows on that database show the rows as the script left them.
        if (TDatabase* db = Session().FindDatabase(query->DatabaseName()))
            RefreshWindowDataSets({db});
        // Without a word the user cannot tell a script that ran from one
        // that did nothing.
        const qint64 rows = query->RowsAffected();
        ShowMessage(rows > 0 ? QStringLiteral("[%1] executed: %2 row(s) changed.").arg(name).arg(rows)
                             : QStringLiteral("[%1] executed.").arg(name));
    } catch (const Exception& e) {
        ShowError(Msg::SQLErrorPrefix + e.message());
    }
}

// ---------------------------------------------------------------- designers, reports, batches

namespace {

using THolderEditor = std::function<bool(QIODevice& stream, QString& name, QString& description, bool existing)>;

// Empties the holder and reads an object's stored definition into it;
// false (and said, naming the object) when it does not load whole, with
// the holder left empty. No object leaves the holder empty.
bool loadHolder(TStreamHolder& holder, const TNorvexProject& project, const TNorvexObject* object)
{
    holder.SetDataSize(0);
    if (object && !object->Settings.isEmpty())
        try {
            ReadStoredComponent(object->Settings, &holder);
        } catch (const Exception& e) {
            // Nothing half read stays for whatever runs or saves next.
            holder.SetDataSize(0);
            ShowError(unreadableObject(project, object, e.message()));
            return false;
        }
    holder.GetStream()->seek(0);
    return true;
}

// An editor of a definition kept in the stream holder (reports, batches),
// run until it is cancelled or its name fits `folder`; on OK the holder
// carries the new definition.
bool editHolderObject(const THolderEditor& editor, TStreamHolder& holder, const TNorvexProject& project,
                      TTreeNode* folder, QString& name, QString& description, TComponent*& component,
                      TNorvexObject* object)
{
    if (!loadHolder(holder, project, object))
        return false;
    QBuffer* stream = holder.GetStream();
    TTreeNode* self = NodeOfObject(project, folder, object);
    auto edit = [&](QString& n, QString& d) {
        stream->seek(0);
        return editor(*stream, n, d, object != nullptr);
    };
    if (!editUntilNameFits(project, edit, folder, self, name, description))
        return false;
    stream->seek(0);
    component = &holder;
    return true;
}

} // namespace

bool TFormNorvexMain::EditReportObject(QString& name, QString& description, TComponent*& component,
                                       TNorvexObject* object)
{
    const auto& editor = LayerServices().EditReport;
    if (!editor) {
        ShowMessage(kNoReports);
        return false;
    }
    return editHolderObject(editor, *m_streamHolder, *m_project, m_project->Reports, name, description, component,
                            object);
}

void TFormNorvexMain::RunReportObject(TNorvexObject* object)
{
    if (!object)
        return;
    const auto& run = LayerServices().RunReport;
    if (!run) {
        ShowMessage(kNoReports);
        return;
    }
    if (!loadStoredHolder(object))
        return;
    try {
        run(*m_streamHolder->GetStream());
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The report can not be made: %1").arg(e.message()));
    }
}

bool TFormNorvexMain::loadStoredHolder(const TNorvexObject* object)
{
    return loadHolder(*m_streamHolder, *m_project, object);
}

bool TFormNorvexMain::EditBatchObject(QString& name, QString& description, TComponent*& component,
                                      TNorvexObject* object)
{
    const auto& editor = LayerServices().EditBatch;
    if (!editor) {
        ShowMessage(kNoBatches);
        return false;
    }
    return editHolderObject(editor, *m_streamHolder, *m_project, m_project->Batches, name, description, component,
                            object);
}

void TFormNorvexMain::RunBatchObject(const QString& name, TNorvexObject* object)
{
    if (!object)
        return;
    const auto& run = LayerServices().RunBatch;
    if (!run) {
        ShowMessage(kNoBatches);
        return;
    }
    if (!m_project->HasRight(2)) {
        ShowMessage(kNoRightSQL);
        return;
    }
    if (!loadStoredHolder(object))
        return;
    run(*m_streamHolder->GetStream(), name);
}

// ---------------------------------------------------------------- Add Tables

void TFormNorvexMain::AddTablesToDatabase(TTreeNode* databaseNode, TNorvexObject* databaseObject)
{
    auto* db = databaseObject ? dynamic_cast<TDatabase*>(databaseObject->Window) : nullptr;
    if (!db) {
        requireDatabase(*m_project, databaseNode);
        return;
    }
    if (!m_project->HasRight(3)) {
        ShowMessage(kNoRightObjects);
        return;
    }
    TTreeNode* folder = childByText(databaseNode, Msg::FolderTables);
    if (!folder)
        return;
    QStringList tables;
    try {
        tables = TFormNewTable::TableNamesOf(db->DatabaseName());
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The tables of %1 can not be read: %2").arg(databaseNode->Text(), e.message()));
        return;
    }
    TFormSelectTables dialog(this);
    dialog.SetTables(tables);
    if (dialog.exec() != QDialog::Accepted)
        return;

    TFormNVXChildVoid* work = nullptr;
    QStringList skipped;
    for (const QString& table : dialog.CheckedTables()) {
        // Tables are listed with their schema only outside the search path:
        // the schema stays in the name (two schemas may hold one table
        // name), the table's own name is capitalized.
        const qsizetype point = table.indexOf(QLatin1Char('.'));
        const QString objectName = point < 0 ? Capitalize(table) : table.left(point + 1) + Capitalize(table.mid(point + 1));
        if (!ProjectNames::ObjectNameProblem(*m_project, folder, objectName).isEmpty()) {
            skipped << table;
            continue;
        }
        if (!work) {
            work = createChild(kTableWindow);
            if (!isDataSetWindow(work, QStringLiteral("Table")))
                return;
        }
        TTreeNode* node = nullptr;
        TNorvexObject* object = m_project->AddObject(folder, objectName, &node);
        if (!object) {
            skipped << table;
            continue;
        }
        try {
            const QString caption = databaseNode->Text() + QLatin1Char('.') + objectName;
            work->SetName(identifierOf(QStringLiteral("FormTable") + databaseNode->Text() + table));
            work->SetCaption(kTablePrefix + caption);
            TDBDataSet& query = *windowQuery(work);
            bindQuery(query, db->DatabaseName(), caption);
            setFirstTable(query, TFormNewTable::SqlTableName(db->EffectiveDriverName(), table));
            object->Description = db->DatabaseName() + QStringLiteral(" - ") + table;
            object->Settings = work->WriteDefinition();
            m_project->Modified = true;
        } catch (const Exception& e) {
            m_project->DeleteObject(node);
            ShowError(Msg::UnableToCreateObject + QStringLiteral(" (") + table + QStringLiteral("): ") + e.message());
        }
    }
    DiscardUnattachedWindow(work);
    RefreshDependentChildren();
    databaseNode->setExpanded(true);
    folder->setExpanded(true);
    if (!skipped.isEmpty())
        ShowMessage(QStringLiteral("These tables were skipped: an object of their name exists already, or the name "
                                   "can not be stored.\n")
                    + skipped.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------- analysis windows

void TFormNorvexMain::RefreshDependentChildren()
{
    // Analysis windows take part by publishing these handlers.
    static const QStringList sourceWindows{QStringLiteral("TFormNVXChildStatistics"),
                                           QStringLiteral("TFormNVXChildCalcFields"),
                                           QStringLiteral("TFormNVXChildGraphic"), QStringLiteral("TFormNVXChildMixer")};
    auto call = [](TFormNVXChildVoid* window, const QString& handler) {
        const std::any* found = window->findHandler(handler);
        if (const auto* refresh = found ? std::any_cast<std::function<void(TObject*)>>(found) : nullptr)
            try {
                (*refresh)(window);
            } catch (const Exception&) {
                // A window that cannot refill its list keeps the old one.
            }
    };
    for (TFormNVXChildVoid* child : MDIChildren()) {
        bool analysis = false;
        for (const QString& className : sourceWindows)
            analysis = analysis || child->IsKindOf(className);
        if (analysis) {
            call(child, QStringLiteral("RefreshDataSources"));
        } else if (child->IsKindOf(QStringLiteral("TFormNVXChildCustom"))) {
            auto* combo = dynamic_cast<TControl*>(child->FindComponent(QStringLiteral("CBExternDataSrc")));
            if (combo && combo->Visible())
                call(child, QStringLiteral("RefreshExternSources"));
        }
    }
}

// ---------------------------------------------------------------- security

bool TFormNorvexMain::EditProjectSecurity()
{
    if (!m_project->IsOpen())
        return false;
    if (!m_project->HasRight(5)) {
        ShowMessage(kNoRightUsers);
        return false;
    }
    return TFormPrjProperties::Execute(m_project->SecuritySettings, m_project->HasRight(6));
}
