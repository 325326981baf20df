/*
 * Runs a record-grouping child window that builds all its parts in code: a Settings sheet to pick
 * a database, a table and the grouping fields, and a Data sheet with a group tree beside a grid,
 * both on the single QueryMaster. Parts are never kept in fields but found by name on each use, so
 * a definition read later can replace them; events are then bound again by bindEvents. Any
 * settings change sets m_dirty, and only the next switch to the Data sheet hands the field list to
 * the tree and rebuilds it. Clicks on the tree are broadcast to other windows, and DATACHANGED
 * notices from windows reading the same table reread the query or rebuild the tree.
 */
#include "analysis/grouping/FRecGrup.h"

#include "analysis/grouping/DBGroupTreeView.h"
#include "analysis/grouping/GroupConditions.h"
#include "components/pattern/PatPanel.h"
#include "core/childwin/MainServices.h"
#include "core/childwin/WindowSources.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/SqlClauses.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <any>
#include <functional>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildRecGroup, TFormNVXChildVoid)

namespace {

constexpr quint16 kVkReturn = 0x0D;

// A table name as a FROM line takes it: names the query reads as they are
// ("T", "schema.T", "T.DBF"), any other between double quotes.
QString fromLine(const QString& table)
{
    // A name the query accepts as a field reference is returned as it stands.
    if (enhsql::IsValidFieldReference(table))
        return table;
    // Inner double quotes are doubled before quoting, so my"tab becomes "my""tab".
    QString inner = table;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The table a FROM list starts with, without alias or quotes.
QString firstTable(const TStringList& from)
{
    for (int i = 0; i < from.Count(); ++i) {
        QString line = from[i].trimmed();
        if (line.isEmpty())
            continue;
        // A quoted first table ends at the next quote: "My Table" x gives My Table; with no
        // closing quote the rest of the line is taken.
        if (line.startsWith(QLatin1Char('"'))) {
            const qsizetype end = line.indexOf(QLatin1Char('"'), 1);
            return line.mid(1, end < 0 ? -1 : end - 1);
        }
        // An unquoted line ends at the first blank or comma, so "Sales s, Items" gives Sales.
        return line.section(QRegularExpression(QStringLiteral("[\\s,]")), 0, 0);
    }
    // An empty list or one of blank lines gives an empty name, which readsSameTable treats as no
    // match.
    return QString();
}

} // namespace

TFormNVXChildRecGroup::TFormNVXChildRecGroup(TComponent* owner) : TFormNVXChildVoid(owner, false)
{
    SetCaption(QStringLiteral("Record Grouping"));
    Constraints()->SetMinWidth(401);
    Constraints()->SetMinHeight(272);
    publishHandlers();
    buildDesign();
    bindEvents();
    DoCreate();
}

TFormNVXChildRecGroup::~TFormNVXChildRecGroup()
{
    // Detaches the tree's query and clears the change handlers before the parts are freed.
    unbindEvents();
}

// The parts go without telling the window: freeing the pages changes the
// active one, which must not reach a window being freed or read anew.
void TFormNVXChildRecGroup::unbindEvents()
{
    // Each part may be missing after a definition was read, so each lookup is checked.
    if (TPageControl* pages = PageControl())
        pages->OnChange.clear();
    for (TComboBox* combo : {CBDataBase(), CBTable()})
        if (combo)
            combo->OnChange.clear();
    if (TDBGroupTreeView* tree = DBGTreeView()) {
        tree->OnClick.clear();
        tree->SetQuery(nullptr);
    }
}

template <class T>
static T* partOf(const TComponent* owner, const char* name)
{
    // Null when no component has that name or it is of another type.
    return dynamic_cast<T*>(owner->FindComponent(QString::fromLatin1(name)));
}

TPageControl* TFormNVXChildRecGroup::PageControl() const { return partOf<TPageControl>(this, "PageControl"); }
TTabSheet* TFormNVXChildRecGroup::TabSheetSett() const { return partOf<TTabSheet>(this, "TabSheetSett"); }
TTabSheet* TFormNVXChildRecGroup::TabSheetData() const { return partOf<TTabSheet>(this, "TabSheetData"); }
TComboBox* TFormNVXChildRecGroup::CBDataBase() const { return partOf<TComboBox>(this, "CBDataBase"); }
TComboBox* TFormNVXChildRecGroup::CBTable() const { return partOf<TComboBox>(this, "CBTable"); }
TPatternPanel* TFormNVXChildRecGroup::PanelFld() const { return partOf<TPatternPanel>(this, "PanelFld"); }
TPatternPanel* TFormNVXChildRecGroup::PanelFld1() const { return partOf<TPatternPanel>(this, "PanelFld1"); }
TPatternPanel* TFormNVXChildRecGroup::PanelFld2() const { return partOf<TPatternPanel>(this, "PanelFld2"); }
TListBox* TFormNVXChildRecGroup::ListBoxFldTab() const { return partOf<TListBox>(this, "ListBoxFldTab"); }
TListBox* TFormNVXChildRecGroup::ListBoxFldGrp() const { return partOf<TListBox>(this, "ListBoxFldGrp"); }
TDBGroupTreeView* TFormNVXChildRecGroup::DBGTreeView() const { return partOf<TDBGroupTreeView>(this, "DBGTreeView"); }
TEnhDBGrid* TFormNVXChildRecGroup::DBGridGrup() const { return partOf<TEnhDBGrid>(this, "DBGridGrup"); }
TEnhQuery* TFormNVXChildRecGroup::QueryMaster() const { return partOf<TEnhQuery>(this, "QueryMaster"); }
TDataSource* TFormNVXChildRecGroup::DSMaster() const { return partOf<TDataSource>(this, "DSMaster"); }
TPopupMenu* TFormNVXChildRecGroup::PopupMenuGrid() const { return partOf<TPopupMenu>(this, "PopupMenuGrid"); }
TMenuItem* TFormNVXChildRecGroup::MenuItem(const QString& name) const
{
    return dynamic_cast<TMenuItem*>(FindComponent(name));
}

// ---------------------------------------------------------------- design

void TFormNVXChildRecGroup::publishHandlers()
{
    // Each menu command's click looks up the handler named after the item plus "Click", so
    // "PopGridExport" needs "PopGridExportClick" in this table.
    const TNamedNotify<TFormNVXChildRecGroup> handlers[] = {
        {"CBDataBaseChange", &TFormNVXChildRecGroup::CBDataBaseChange},
        {"CBTableChange", &TFormNVXChildRecGroup::CBTableChange},
        {"ListBoxFldTabDblClick", &TFormNVXChildRecGroup::ListBoxFldTabDblClick},
        {"ListBoxFldGrpDblClick", &TFormNVXChildRecGroup::ListBoxFldGrpDblClick},
        {"PageControlChange", &TFormNVXChildRecGroup::PageControlChange},
        {"DBGTreeViewClick", &TFormNVXChildRecGroup::DBGTreeViewClick},
        {"PanelFldResize", &TFormNVXChildRecGroup::PanelFldResize},
        {"PopGridShowRecClick", &TFormNVXChildRecGroup::PopGridShowRecClick},
        {"PopGridExportClick", &TFormNVXChildRecGroup::PopGridExportClick},
        {"PopGridDoCustomClick", &TFormNVXChildRecGroup::PopGridDoCustomClick},
        {"PopGridRestoreSetClick", &TFormNVXChildRecGroup::PopGridRestoreSetClick},
    };
    registerNotifyHandlers<TFormNVXChildRecGroup>(handlers);
}

void TFormNVXChildRecGroup::buildDesign()
{
    // Panels are built with no bevel and no caption, so only their contents show.
    auto panel = [this](const char* name, TWinControl* parent, TAlign align) {
        auto* p = new TPatternPanel(this);
        p->SetName(QString::fromLatin1(name));
        p->SetParent(parent);
        p->SetAlign(align);
        p->SetBevelOuter(bvNone);
        p->SetCaption(QString());
        return p;
    };
    auto label = [this](const char* name, TWinControl* parent, const QString& caption) {
        auto* l = new TLabel(this);
        l->SetName(QString::fromLatin1(name));
        l->SetParent(parent);
        l->SetCaption(caption);
        return l;
    };

    // The page control fills the window; the two sheets are its only pages.
    auto* pages = new TPageControl(this);
    pages->SetName(QStringLiteral("PageControl"));
    pages->SetParent(this);
    pages->SetAlign(alClient);
    auto sheet = [this, pages](const char* name, const QString& caption) {
        auto* s = new TTabSheet(this);
        s->SetName(QString::fromLatin1(name));
        s->SetPageControl(pages);
        s->SetCaption(caption);
        return s;
    };
    TTabSheet* settings = sheet("TabSheetSett", QStringLiteral("Settings"));
    TTabSheet* data = sheet("TabSheetData", QStringLiteral("Data"));

    // Settings: database and table above, the two field lists below.
    TPatternPanel* set = panel("PanelSet", settings, alTop);
    // The combos at left 8 and 200 sit under the labels with the same left edges.
    set->SetHeight(50);
    label("LabelDataBase", set, QStringLiteral("Database"))->SetBounds(8, 6, 120, 14);
    label("LabelTable", set, QStringLiteral("Table"))->SetBounds(200, 6, 120, 14);
    auto combo = [this, set](const char* name, int left) {
        auto* c = new TComboBox(this);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(set);
        c->SetStyle(csDropDownList);
        c->SetBounds(left, 22, 184, 21);
        return c;
    };
    combo("CBDataBase", 8);
    combo("CBTable", 200);
    TPatternPanel* fields = panel("PanelFld", settings, alClient);
    // PanelFld1's width is set to half of PanelFld by PanelFldResize; PanelFld2 takes the rest.
    TPatternPanel* left = panel("PanelFld1", fields, alLeft);
    TPatternPanel* right = panel("PanelFld2", fields, alClient);
    auto list = [this](const char* name, TWinControl* parent) {
        auto* l = new TListBox(this);
        l->SetName(QString::fromLatin1(name));
        l->SetParent(parent);
        l->SetAlign(alClient);
        return l;
    };
    label("LabelFldTab", left, QStringLiteral("Available Fields"))->SetAlign(alTop);
    list("ListBoxFldTab", left);
    label("LabelFldGrp", right, QStringLiteral("Fields for Grouping"))->SetAlign(alTop);
    list("ListBoxFldGrp", right);

    // Data: the tree left, the grid right.
    auto* query = new TEnhQuery(this);
    query->SetName(QStringLiteral("QueryMaster"));
    query->SetCaption(QStringLiteral("Data"));
    // With AND, the tree's BuildWhere adds its node lines without separator lines.
    query->SetWhereBoolOp(QStringLiteral("AND"));
    auto* source = new TDataSource(this);
    source->SetName(QStringLiteral("DSMaster"));
    source->SetDataSet(query);

    TPatternPanel* treePanel = panel("PanelTree", data, alLeft);
    treePanel->SetWidth(160);
    auto* tree = new TDBGroupTreeView(this);
    tree->SetName(QStringLiteral("DBGTreeView"));
    tree->SetParent(treePanel);
    tree->SetAlign(alClient);
    tree->SetHideSelection(false);
    tree->SetIndent(19);
    // The tree reads and restricts this same query, whose rows the grid shows through DSMaster.
    tree->SetQuery(query);
    auto* splitter = new TSplitter(this);
    splitter->SetName(QStringLiteral("Splitter1"));
    splitter->SetParent(data);
    splitter->SetAlign(alLeft);
    TPatternPanel* dataPanel = panel("PanelData", data, alClient);
    auto* grid = new TEnhDBGrid(this);
    grid->SetName(QStringLiteral("DBGridGrup"));
    grid->SetParent(dataPanel);
    grid->SetAlign(alClient);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    grid->SetCellStyle(csRaised);
    grid->SetFixedColumns(1);
    grid->SetCanFilter(false);
    grid->SetClearOnRestore(false);

    auto* menu = new TPopupMenu(this);
    menu->SetName(QStringLiteral("PopupMenuGrid"));
    // The "-" item is not among the commands bindEvents binds, so it runs no handler.
    const struct {
        const char* name;
        const char* caption;
    } items[] = {
        {"PopGridShowRec", "&Show Record"},       {"PopGridExport", "&Export Data / Print"},
        {"PopGridN1", "-"},                       {"PopGridDoCustom", "&Customiza Grid"},
        {"PopGridRestoreSet", "&Restore Default"},
    };
    for (const auto& it : items) {
        auto* item = new TMenuItem(this);
        item->SetName(QString::fromLatin1(it.name));
        item->SetCaption(QString::fromLatin1(it.caption));
        menu->Items()->Add(item);
    }
    // The first command is the default one of the grid's popup menu.
    MenuItem(QStringLiteral("PopGridShowRec"))->SetDefault(true);
    grid->SetPopupMenu(menu);
    // Starting on Settings means the first switch to Data goes through PageControlChange and
    // builds the tree.
    pages->SetActivePage(settings);
}

void TFormNVXChildRecGroup::ReadDefinition(const QByteArray& definition)
{
    // Reading frees and replaces the parts; unbinding first keeps page changes during the read
    // from reaching this window.
    unbindEvents();
    TFormNVXChildVoid::ReadDefinition(definition);
    // The read parts may hold other settings, so the next switch to Data rebuilds the tree.
    m_dirty = true;
    // The events are bound in code, not stored: the parts read get them.
    if (CBDataBase() && CBTable() && ListBoxFldTab() && ListBoxFldGrp() && PageControl() && DBGTreeView() && PanelFld())
        bindEvents();
}

void TFormNVXChildRecGroup::bindEvents()
{
    CBDataBase()->OnChange = [this](TObject* s) { CBDataBaseChange(s); };
    CBTable()->OnChange = [this](TObject* s) { CBTableChange(s); };
    ListBoxFldTab()->OnDblClick = [this](TObject* s) { ListBoxFldTabDblClick(s); };
    ListBoxFldGrp()->OnDblClick = [this](TObject* s) { ListBoxFldGrpDblClick(s); };
    // Enter in a field list does what a double click does.
    ListBoxFldTab()->OnKeyDown = [this](TObject* s, quint16& key, TShiftState) {
        // Only Return is handled; other keys pass on untouched.
        if (key == kVkReturn)
            ListBoxFldTabDblClick(s);
    };
    ListBoxFldGrp()->OnKeyDown = [this](TObject* s, quint16& key, TShiftState) {
        if (key == kVkReturn)
            ListBoxFldGrpDblClick(s);
    };
    PageControl()->OnChange = [this](TObject* s) { PageControlChange(s); };
    DBGTreeView()->OnClick = [this](TObject* s) { DBGTreeViewClick(s); };
    PanelFld()->OnResize = [this](TObject* s) { PanelFldResize(s); };
    // Each grid command runs the handler published as its name and "Click".
    for (const char* item : {"PopGridShowRec", "PopGridExport", "PopGridDoCustom", "PopGridRestoreSet"}) {
        // The handler is looked up at click time; when none is published under that name, or it
        // has another type, the click does nothing.
        const QString handler = QString::fromLatin1(item) + QStringLiteral("Click");
        TMenuItem* menuItem = MenuItem(QString::fromLatin1(item));
        if (!menuItem)
            continue;
        menuItem->OnClick = [this, handler](TObject* s) {
            if (const std::any* any = findHandler(handler))
                if (auto* fn = std::any_cast<std::function<void(TObject*)>>(any))
                    (*fn)(s);
        };
    }
}

// ---------------------------------------------------------------- handlers

void TFormNVXChildRecGroup::FormCreate(TObject* sender)
{
    // The shared pattern holder reaches only those named panels that exist, and only when main
    // services are there.
    TFormNVXChildVoid::FormCreate(sender);
    IMainServices* services = MainServices();
    if (TPatternHolder* pattern = services ? services->ChildPatternHolder() : nullptr)
        for (const char* name : {"PanelSet", "PanelFld1", "PanelFld2", "PanelTree", "PanelData"})
            if (auto* p = partOf<TPatternPanel>(this, name))
                p->SetPatternHolder(pattern);
    if (services) {
        TStringList databases;
        services->ListProjectDatabases(databases);
        // The database list comes from the main services; without them the combo stays empty.
        CBDataBase()->Items()->Assign(databases);
    }
    m_dirty = true;
}

void TFormNVXChildRecGroup::CBDataBaseChange(TObject*)
{
    // Tables and fields belong to the old database, so every list below the database is cleared.
    CBTable()->Items()->Clear();
    ListBoxFldTab()->Items()->Clear();
    ListBoxFldGrp()->Items()->Clear();
    TEnhQuery* query = QueryMaster();
    try {
        // The query is closed before its database name changes.
        query->Close();
        if (CBDataBase()->ItemIndex() >= 0) {
            const QString database = CBDataBase()->GetText();
            if (IMainServices* services = MainServices()) {
                TStringList tables;
                // When listing throws, the catch below skips SetDatabaseName too, so the query
                // keeps its former database name.
                services->GetTableNames(database, QStringLiteral("*.*"), false, false, tables);
                CBTable()->Items()->Assign(tables);
            }
            query->SetDatabaseName(database);
        }
    } catch (const Exception&) {
        // A database that cannot list its tables leaves the list empty.
    }
    m_dirty = true;
}

void TFormNVXChildRecGroup::CBTableChange(TObject*)
{
    TEnhQuery* query = QueryMaster();
    ListBoxFldTab()->Items()->Clear();
    ListBoxFldGrp()->Items()->Clear();
    try {
        query->Close();
        // Clearing the SQL parts leaves the new table as the only FROM line.
        query->ClearSQLParts(true);
        bool opened = false;
        if (CBTable()->ItemIndex() >= 0) {
            query->ZFrom()->Add(fromLine(CBTable()->GetText()));
            opened = query->ApplySQL(true);
        }
        // A table that cannot be read leaves the query closed, not back on
        // the table chosen before.
        if (!opened)
            query->Close();
        else if (query->Active())
            for (int i = 0; i < query->FieldCount(); ++i)
                ListBoxFldTab()->Items()->Add(query->Fields(i)->FieldName());
    } catch (const Exception&) {
        // A table that cannot be read offers no fields.
    }
    m_dirty = true;
}

void TFormNVXChildRecGroup::ListBoxFldTabDblClick(TObject*)
{
    const int index = ListBoxFldTab()->ItemIndex();
    if (index < 0)
        return;
    const QString field = (*ListBoxFldTab()->Items())[index];
    // CanGroupBy is the same test the tree uses before grouping; a refused field is never added.
    if (!CanGroupBy(field)) {
        ShowMessage(QStringLiteral("Records can not be grouped by the field \"%1\": its name holds a blank.").arg(field));
        return;
    }
    TStringList* grouping = ListBoxFldGrp()->Items();
    // The duplicate test ignores case, so "NAME" is not added after "Name".
    for (int i = 0; i < grouping->Count(); ++i)
        if ((*grouping)[i].compare(field, Qt::CaseInsensitive) == 0)
            return;
    grouping->Add(field);
    m_dirty = true;
}

void TFormNVXChildRecGroup::ListBoxFldGrpDblClick(TObject*)
{
    const int index = ListBoxFldGrp()->ItemIndex();
    if (index < 0)
        return;
    // Removing a field changes the grouping, hence the dirty flag.
    ListBoxFldGrp()->Items()->Delete(index);
    m_dirty = true;
}

void TFormNVXChildRecGroup::PageControlChange(TObject*)
{
    // Returning to Data without changes keeps the tree as it was, with its open levels and
    // selection.
    if (PageControl()->ActivePage() != TabSheetData() || !m_dirty)
        return;
    THourglassCursor busy;
    // The list order is the grouping order: the first line becomes the outermost level.
    DBGTreeView()->SetFieldList(ListBoxFldGrp()->Items()->toQStringList());
    DBGTreeView()->Rebuild();
    m_dirty = false;
}

void TFormNVXChildRecGroup::DBGTreeViewClick(TObject*)
{
    // AppNotify ignores notices whose sender is this window, so only other windows react.
    if (TEnhQuery* query = QueryMaster())
        BroadcastDataChanged(this, *query);
}

// The left list takes half the panel less two pixels; the right panel fills what remains.
void TFormNVXChildRecGroup::PanelFldResize(TObject*) { PanelFld1()->SetWidth(PanelFld()->Width() / 2 - 2); }

void TFormNVXChildRecGroup::PopGridShowRecClick(TObject*) { DBGridGrup()->ShowRecord(); }

void TFormNVXChildRecGroup::PopGridExportClick(TObject*)
{
    IMainServices* services = MainServices();
    if (!services) {
        ShowMessage(QStringLiteral("Export and print are not available without the main window."));
        return;
    }
    // The export is titled with the window caption without its number.
    services->ExportPrintGrid(DBGridGrup(), nullptr, CaptionWithoutNumber(Caption()));
}

void TFormNVXChildRecGroup::PopGridDoCustomClick(TObject*) { DBGridGrup()->Customize(); }

void TFormNVXChildRecGroup::PopGridRestoreSetClick(TObject*)
{
    DBGridGrup()->RestoreDefault();
    // Sets again the raised cell style buildDesign gave the grid.
    DBGridGrup()->SetCellStyle(csRaised);
}

// ---------------------------------------------------------------- broadcast

bool TFormNVXChildRecGroup::readsSameTable(const TComponent* component) const
{
    const auto* other = dynamic_cast<const TEnhQuery*>(component);
    TEnhQuery* query = QueryMaster();
    // Only another query counts, and this one must have a database name.
    if (!other || other == query || query->DatabaseName().isEmpty())
        return false;
    // Database names are compared ignoring case.
    if (other->DatabaseName().compare(query->DatabaseName(), Qt::CaseInsensitive) != 0)
        return false;
    // The first FROM tables are compared ignoring case: FROM "Sales s" and FROM "SALES" give Sales
    // and SALES, a match; an empty first table never matches.
    const QString table = firstTable(*query->ZFrom());
    return !table.isEmpty()
           && firstTable(*const_cast<TEnhQuery*>(other)->ZFrom()).compare(table, Qt::CaseInsensitive) == 0;
}

void TFormNVXChildRecGroup::AppNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    TFormNVXChildVoid::AppNotify(sender, action, parms);
    // Only DATACHANGED notices from other senders count, and none while loading.
    if (action != QLatin1String("DATACHANGED") || Loading || sender == this)
        return;
    TEnhQuery* query = QueryMaster();
    IMainServices* services = MainServices();
    QMdiArea* area = services ? services->MdiArea() : nullptr;
    // Without an open query there are no rows to reread; without the MDI area no windows can be
    // searched.
    if (!query || !query->Active() || !area)
        return;
    // The dataset is named by its serial: look for it among the windows.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        auto* window = dynamic_cast<TFormNVXChildVoid*>(sub->widget());
        if (!window || window == this)
            continue;
        for (int i = 0; i < window->ComponentCount(); ++i) {
            auto* dataSet = dynamic_cast<TDataSet*>(window->Components(i));
            // The window whose dataset the notice names is found by testing every dataset of every
            // other window.
            if (dataSet && IsDataChangedFor(parms, *dataSet)) {
                // The first dataset the notice names decides: when it reads another table, the
                // search ends with no reread.
                if (!readsSameTable(dataSet))
                    return;
                // Its rows changed: read again, and the tree with them (the
                // levels that were open stay open).
                if (m_dirty)
                    query->ApplySQL(true);
                else
                    DBGTreeView()->RebuildKeepingOpenLevels();
                // One matching dataset is enough; the search stops.
                return;
            }
        }
    }
}

void registerGroupingClasses()
{
    // The tree class is registered before the form that creates trees.
    registerGroupTreeClass();
    TClassRegistry::registerClass<TFormNVXChildRecGroup>();
}
