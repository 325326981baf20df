/*
 * Runs a dataset child window: builds its design (a filter tree and a detail-link list on the
 * left, a grid over the master query, hidden string and stream holders, three popup menus), binds
 * its events, writes and reads its stored definition and check state, and applies the filters the
 * tree holds. The tree has a root with three groups found by their texts. Extern leaves carry
 * another dataset window as data, checked against a list of live windows; personal leaves name
 * lines of SHPersonalFilters. Checking or choosing leaves clears the query conditions, lets
 * ApplyExternFilter and ApplyPersonalFilter add conditions for each leaf, then shows the query and
 * broadcasts the change; windows react to each other's OPEN, CLOSE and DATASCROLL broadcasts in
 * AppNotify. Parts are found by name through a small cache that Notification empties of removed
 * components, and pending live edits are offered before any step that would read the rows again.
 */
#include "datasets/FChlDSet.h"
#include "platform/classlib/NameCase.h"

#include "datasets/StatementRun.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/ChkTreeV.h"
#include "components/trees/ListView.h"
#include "components/trees/TreeNode.h"
#include "components/trees/TreeNodes.h"
#include "core/StreamHL.h"
#include "core/Stringhl.h"
#include "core/childwin/MainServices.h"
#include "datasets/DSetDef.h"
#include "datasets/DSetFilters.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/FAttach.h"
#include "datasets/FFilter.h"
#include "datasets/FGetLink.h"
#include "datasets/FShowInf.h"
#include "datasets/LiveGlyphs.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/classlib/Variant.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Fields.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildDataSet, TFormNVXChildVoid)

bool TFormNVXChildDataSet::UserCanModifyData()
{
    // With no main services the user may not modify data, so the live-edit strip is hidden and the
    // edit command stays off.
    IMainServices* services = MainServices();
    return services && services->CanModifyData();
}

// The group texts in TFilterGroup order. GroupNode, LeafGroup and checkedLeaves tell the groups
// apart only by these texts, so the three must stay different from each other.
const QString TFormNVXChildDataSet::GroupTexts[3] = {QStringLiteral("All the Records"),
                                                     QStringLiteral("Estern Filters"),
                                                     QStringLiteral("Personal Filters")};
const QString TFormNVXChildDataSet::RecursionWarning =
    QStringLiteral("WARNING!! Is impossible to apply recursive filters!");

// Static function objects, so the way each modal dialog is run can be swapped; by default they
// return the result of exec(), which callers compare with QDialog::Accepted.
std::function<int(TFormEditFilter&)> TFormNVXChildDataSet::ExecFilterDialog = [](TFormEditFilter& d) {
    return d.exec();
};
std::function<int(TFormGetLink&)> TFormNVXChildDataSet::ExecLinkDialog = [](TFormGetLink& d) { return d.exec(); };
std::function<int(TFormAttachment&)> TFormNVXChildDataSet::ExecAttachDialog = [](TFormAttachment& d) {
    return d.exec();
};

namespace {

// The character that splits the conditions of one personal filter inside its stored value;
// PersonalFilterConditions splits on it.
const QChar kConditionSeparator(0xA7);
// One hint per live-edit button, in the same order as the button names in buildDesign, which picks
// the hint by the button's index.
const QString kLiveHints[4] = {QStringLiteral("|Enable the data editing"), QStringLiteral("|Undo all the modifies"),
                               QStringLiteral("|Post the modifies to the database"),
                               QStringLiteral("|Disable the data editing")};

// Every dataset window alive, in creation order: node data is checked
// against it, so a leaf never leads to a window that is gone.
QList<TFormNVXChildDataSet*>& liveWindows()
{
    // Function-local static, made on first use, so a window built during static start-up still
    // finds the list.
    static QList<TFormNVXChildDataSet*> windows;
    return windows;
}

// The value of `name` in name=value lines, case ignored; -1 when none.
int lineIndexOf(const TStringList& lines, const QString& name)
{
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines[i];
        const int eq = line.indexOf(QLatin1Char('='));
        const QStringView lineName = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
        if (SameNameIgnoringCase(lineName, name))
            return i;
    }
    return -1;
}

QString valueOf(const QString& line)
{
    // Everything after the first "=": "A=b=c" gives "b=c"; a line without "=" gives an empty
    // value.
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Sets the query to ignore its parameters for the guard's scope and sets it back to false on
// leaving, also when an exception passes; the query must not be null, and any earlier true setting
// is not restored.
struct TIgnoreParamsGuard {
    TEnhQuery* query;
    explicit TIgnoreParamsGuard(TEnhQuery* q) : query(q) { query->SetIgnoreParams(true); }
    ~TIgnoreParamsGuard() { query->SetIgnoreParams(false); }
};

} // namespace

// The plain constructor always fires the create event; the second one lets a caller build the
// window without it.
TFormNVXChildDataSet::TFormNVXChildDataSet(TComponent* owner) : TFormNVXChildDataSet(owner, true) {}

TFormNVXChildDataSet::TFormNVXChildDataSet(TComponent* owner, bool fireCreate) : TFormNVXChildVoid(owner, false)
{
    // Registered before anything else, so WindowOf already knows this window while its design is
    // built.
    liveWindows().append(this);
    publishHandlers();
    buildDesign();
    if (fireCreate)
        DoCreate();
}

TFormNVXChildDataSet::~TFormNVXChildDataSet()
{
    // Removed first, so WindowOf no longer returns this window to any tree that still holds it as
    // data.
    liveWindows().removeAll(this);
    // The parts go with the window, without telling it each time.
    m_keepParts = false;
    // With m_keepParts false, part() keeps nothing it finds from here on, so no cached pointer
    // outlives the components.
    m_parts.clear();
    // A window that goes without its close broadcast still leaves no leaf behind.
    for (TFormNVXChildDataSet* other : liveWindows())
        if (TCheckTreeView* tree = other->TreeViewFilters())
            while (TTreeNode* node = tree->FindNodeByData(this))
                tree->Items()->Delete(node);
    // The query's handlers capture this window; they are emptied so the query, if it fires during
    // its own destruction, calls nothing of a window that is going.
    if (TEnhQuery* query = QueryMaster()) {
        query->AfterOpen.clear();
        query->AfterScroll.clear();
        query->AfterPost.clear();
        query->BeforeClose.clear();
        query->AfterSort.clear();
    }
}

// Looks a named part up with a cache keyed by name and type. A cached entry is used only while its
// component still has that name; a renamed one is dropped and looked up again. A component of the
// wrong type is cached with a null typed pointer, so the lookup keeps returning null; a name not
// found is not cached and is searched again on every call.
template <class T>
T* TFormNVXChildDataSet::part(const char* name) const
{
    // The parts are asked for at every step of a master the window follows:
    // found once, then kept until one leaves the window (Notification).
    for (auto it = m_parts.begin(); it != m_parts.end(); ++it)
        if (it->name == name && it->type == &typeid(T)) {
            // The same text as kept (held here, it cannot have changed in
            // place) needs no comparing.
            const QString& current = it->component->Name();
            // Example: a part kept with the name "QueryMaster" and still holding the same string
            // data passes the pointer test at once; after SetName("Other") the strings differ, the
            // entry is erased and FindComponent searches again.
            if (current.constData() == it->componentName.constData() || current == QLatin1String(name)) {
                T* typed = static_cast<T*>(it->typed);
                // The parts asked for most move towards the front, one place a time.
                if (it != m_parts.begin())
                    std::iter_swap(it, it - 1);
                return typed;
            }
            // Erasing invalidates the iterator, hence the break before the fresh search below.
            m_parts.erase(it); // renamed
            break;
        }
    // Found parts are kept only while the window is not being destroyed.
    TComponent* found = FindComponent(QString::fromLatin1(name));
    T* typed = dynamic_cast<T*>(found);
    if (found && m_keepParts)
        m_parts.push_back(KeptPart{name, &typeid(T), found, typed, found->Name()});
    return typed;
}

// Drops every cache entry of a component being removed, so part() never hands out a pointer to it.
void TFormNVXChildDataSet::Notification(TComponent* component, TOperation operation)
{
    TFormNVXChildVoid::Notification(component, operation);
    if (operation == TOperation::Remove)
        std::erase_if(m_parts, [component](const KeptPart& entry) { return entry.component == component; });
}

// Each accessor returns the part of that name, or null when the window has none or it is of
// another type.
TPatternPanel* TFormNVXChildDataSet::PanelLeft() const { return part<TPatternPanel>("PanelLeft"); }
TCheckTreeView* TFormNVXChildDataSet::TreeViewFilters() const { return part<TCheckTreeView>("TreeViewFilters"); }
TPatternPanel* TFormNVXChildDataSet::PanelLinkList() const { return part<TPatternPanel>("PanelLinkList"); }
TListView* TFormNVXChildDataSet::ListViewLinks() const { return part<TListView>("ListViewLinks"); }
TPatternPanel* TFormNVXChildDataSet::PanelGrid() const { return part<TPatternPanel>("PanelGrid"); }
TPatternPanel* TFormNVXChildDataSet::PanelCBLive() const { return part<TPatternPanel>("PanelCBLive"); }
TSpeedButton* TFormNVXChildDataSet::BtnBeginEdit() const { return part<TSpeedButton>("BtnBeginEdit"); }
TSpeedButton* TFormNVXChildDataSet::BtnCancelUpd() const { return part<TSpeedButton>("BtnCancelUpd"); }
TSpeedButton* TFormNVXChildDataSet::BtnApplyUpd() const { return part<TSpeedButton>("BtnApplyUpd"); }
TSpeedButton* TFormNVXChildDataSet::BtnEndEdit() const { return part<TSpeedButton>("BtnEndEdit"); }
TEnhDBGrid* TFormNVXChildDataSet::EnhDBGrid() const { return part<TEnhDBGrid>("EnhDBGrid"); }
TEnhQuery* TFormNVXChildDataSet::QueryMaster() const { return part<TEnhQuery>("QueryMaster"); }
TDataSource* TFormNVXChildDataSet::DSMaster() const { return part<TDataSource>("DSMaster"); }
TStringHolder* TFormNVXChildDataSet::SHPersonalFilters() const { return part<TStringHolder>("SHPersonalFilters"); }
TStringHolder* TFormNVXChildDataSet::SHDbIndexesList() const { return part<TStringHolder>("SHDbIndexesList"); }
TStringHolder* TFormNVXChildDataSet::SHAttach() const { return part<TStringHolder>("SHAttach"); }
TStreamHolder* TFormNVXChildDataSet::SHExportFilters() const { return part<TStreamHolder>("SHExportFilters"); }
TPopupMenu* TFormNVXChildDataSet::PopupMenuTree() const { return part<TPopupMenu>("PopupMenuTree"); }
TPopupMenu* TFormNVXChildDataSet::PopupMenuGrid() const { return part<TPopupMenu>("PopupMenuGrid"); }
TPopupMenu* TFormNVXChildDataSet::PopupMenuLinks() const { return part<TPopupMenu>("PopupMenuLinks"); }
TMenuItem* TFormNVXChildDataSet::PopTreeExtFilterDynamic() const { return part<TMenuItem>("PopTreeExtFilterDynamic"); }
TMenuItem* TFormNVXChildDataSet::PopTreeJoinWithOR() const { return part<TMenuItem>("PopTreeJoinWithOR"); }

TMenuItem* TFormNVXChildDataSet::MenuItem(const QString& name) const
{
    // Not cached: each call searches the components; null when no menu item has that name.
    return dynamic_cast<TMenuItem*>(FindComponent(name));
}

// ---------------------------------------------------------------- design

void TFormNVXChildDataSet::publishHandlers()
{
    // Registers each handler under the name menu items and stored parts use for it; buildDesign's
    // menu items look these names up when clicked.
    const TNamedNotify<TFormNVXChildDataSet> clicks[] = {
        {"PopTreeExtFilterDynamicClick", &TFormNVXChildDataSet::PopTreeExtFilterDynamicClick},
        {"PopTreeJoinWithORClick", &TFormNVXChildDataSet::PopTreeJoinWithORClick},
        {"PopTreeNewFilterClick", &TFormNVXChildDataSet::PopTreeNewFilterClick},
        {"PopTreeEditFilterClick", &TFormNVXChildDataSet::PopTreeEditFilterClick},
        {"PopTreeDeleteFilterClick", &TFormNVXChildDataSet::PopTreeDeleteFilterClick},
        {"PopTreeClearFiltersClick", &TFormNVXChildDataSet::PopTreeClearFiltersClick},
        {"PopGridShowRecClick", &TFormNVXChildDataSet::PopGridShowRecClick},
        {"PopGridEditRecClick", &TFormNVXChildDataSet::PopGridEditRecClick},
        {"PopGridExportClick", &TFormNVXChildDataSet::PopGridExportClick},
        {"PopGridCopySQLClick", &TFormNVXChildDataSet::PopGridCopySQLClick},
        {"PopGridShowInfClick", &TFormNVXChildDataSet::PopGridShowInfClick},
        {"PopGridDoCustomClick", &TFormNVXChildDataSet::PopGridDoCustomClick},
        {"PopGridRestoreSetClick", &TFormNVXChildDataSet::PopGridRestoreSetClick},
        {"PopGridLinksClick", &TFormNVXChildDataSet::PopGridLinksClick},
        {"PopGridDelLinksClick", &TFormNVXChildDataSet::PopGridDelLinksClick},
        {"PopLinksAddClick", &TFormNVXChildDataSet::PopLinksAddClick},
        {"PopLinksDeleteClick", &TFormNVXChildDataSet::PopLinksDeleteClick},
        {"PopLinksEmptyClick", &TFormNVXChildDataSet::PopLinksEmptyClick},
        {"ListViewLinksDblClick", &TFormNVXChildDataSet::ListViewLinksDblClick},
        {"TreeViewFiltersChangeCheckState", &TFormNVXChildDataSet::TreeViewFiltersChangeCheckState},
        {"TreeViewFiltersDblClick", &TFormNVXChildDataSet::TreeViewFiltersDblClick},
        {"EnhDBGridDblClick", &TFormNVXChildDataSet::EnhDBGridDblClick},
        {"BtnBeginEditClick", &TFormNVXChildDataSet::BtnBeginEditClick},
        {"BtnCancelUpdClick", &TFormNVXChildDataSet::BtnCancelUpdClick},
        {"BtnApplyUpdClick", &TFormNVXChildDataSet::BtnApplyUpdClick},
        {"BtnEndEditClick", &TFormNVXChildDataSet::BtnEndEditClick},
    };
    registerNotifyHandlers<TFormNVXChildDataSet>(clicks);
    // The events the stored parts name; reading binds them here and the
    // window binds its own again afterwards.
    const struct {
        const char* name;
        void (TFormNVXChildDataSet::*handler)(TDataSet*);
    } dataSetEvents[] = {
        {"QueryMasterAfterOpen", &TFormNVXChildDataSet::QueryMasterAfterOpen},
        {"QueryMasterAfterScroll", &TFormNVXChildDataSet::QueryMasterAfterScroll},
        {"QueryMasterAfterPost", &TFormNVXChildDataSet::QueryMasterAfterPost},
        {"QueryMasterBeforeClose", &TFormNVXChildDataSet::QueryMasterBeforeClose},
    };
    for (const auto& e : dataSetEvents) {
        auto handler = e.handler;
        // The member pointer is copied into the lambda because the loop variable goes out of
        // scope.
        registerHandler<TDataSet*>(QString::fromLatin1(e.name), [this, handler](TDataSet* d) { (this->*handler)(d); });
    }
    registerHandler<TObject*>(QStringLiteral("QueryMasterAfterSort"), [this](TObject* s) { QueryMasterAfterSort(s); });
    registerHandler<TObject*, QString, QString>(
        QStringLiteral("EnhDBGridHelp"), [this](TObject* s, QString topic, QString sub) { EnhDBGridHelp(s, topic, sub); });
}

void TFormNVXChildDataSet::buildDesign()
{
    // Every part is created with the window as owner and named, so part() and FindComponent can
    // find it by that name.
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
        l->SetAlign(alTop);
        l->SetCaption(caption);
        return l;
    };
    auto popup = [this](const char* name) {
        auto* m = new TPopupMenu(this);
        m->SetName(QString::fromLatin1(name));
        return m;
    };

    // Left side: a 145-wide panel with its label, the detail-link panel (90 high) at its bottom
    // with a splitter, and the filter tree filling the rest.
    TPatternPanel* left = panel("PanelLeft", this, alLeft);
    left->SetWidth(145);
    label("Label2", left, QStringLiteral("Record Selection"));
    TPatternPanel* links = panel("PanelLinkList", left, alBottom);
    links->SetHeight(90);
    auto* splitter = new TSplitter(this);
    splitter->SetName(QStringLiteral("Splitter1"));
    splitter->SetParent(left);
    splitter->SetAlign(alBottom);
    label("Label1", links, QStringLiteral("Detail Links"));
    auto* list = new TListView(this);
    list->SetName(QStringLiteral("ListViewLinks"));
    list->SetParent(links);
    list->SetAlign(alClient);
    list->SetViewStyle(vsSmallIcon);
    list->SetReadOnly(true);
    auto* tree = new TCheckTreeView(this);
    tree->SetName(QStringLiteral("TreeViewFilters"));
    tree->SetParent(left);
    tree->SetAlign(alClient);
    tree->SetReadOnly(true);
    tree->SetAllowGrayed(false);

    TPatternPanel* grid = panel("PanelGrid", this, alClient);
    TPatternPanel* live = panel("PanelCBLive", grid, alTop);
    live->SetHeight(22);
    const char* buttons[4] = {"BtnBeginEdit", "BtnCancelUpd", "BtnApplyUpd", "BtnEndEdit"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new TSpeedButton(this);
        b->SetName(QString::fromLatin1(buttons[i]));
        b->SetParent(live);
        // Buttons 20 wide, one apart: left edges at 1, 22, 43 and 64.
        b->SetBounds(1 + 21 * i, 1, 20, 20);
        b->SetFlat(true);
        b->SetHint(kLiveHints[i]);
        // The glyph and hint are chosen by the button's index, so the order of the names must
        // match TLiveGlyph and kLiveHints.
        b->Glyph()->setImage(LiveGlyph(TLiveGlyph(i)));
        // Only the begin-edit button starts enabled.
        b->SetEnabled(i == 0);
    }
    auto* query = new TEnhQuery(this);
    query->SetName(QStringLiteral("QueryMaster"));
    query->SetDatabaseName(QStringLiteral("InternDBVrel"));
    query->SetCaption(QStringLiteral("Master"));
    query->SetWhereBoolOp(QStringLiteral("AND"));
    // The data source ties the grid to the master query; ReadDefinition ties them again after
    // reading.
    auto* source = new TDataSource(this);
    source->SetName(QStringLiteral("DSMaster"));
    source->SetDataSet(query);
    auto* enhGrid = new TEnhDBGrid(this);
    enhGrid->SetName(QStringLiteral("EnhDBGrid"));
    enhGrid->SetParent(grid);
    enhGrid->SetAlign(alClient);
    enhGrid->SetDataSource(source);
    enhGrid->SetReadOnly(true);
    enhGrid->SetOptions(dgBit(dgTitles) | dgBit(dgIndicator) | dgBit(dgColumnResize) | dgBit(dgColLines) |
                        dgBit(dgRowLines) | dgBit(dgConfirmDelete) | dgBit(dgCancelOnExit));
    enhGrid->SetCellStyle(csRaised);
    enhGrid->SetFixedColumns(1);
    enhGrid->SetCaption(QStringLiteral("Griglia Dati"));
    enhGrid->SetCanFilter(true);
    enhGrid->SetClearOnRestore(true);

    // Non-visual holders: they have no parent and carry the filter, index, attachment and export
    // data written with the definition.
    for (const char* name : {"SHPersonalFilters", "SHDbIndexesList", "SHAttach"}) {
        auto* holder = new TStringHolder(this);
        holder->SetName(QString::fromLatin1(name));
    }
    auto* exportFilters = new TStreamHolder(this);
    exportFilters->SetName(QStringLiteral("SHExportFilters"));

    struct Item {
        const char* name;
        const char* caption;
        const char* handler;
    };
    // Each item's click looks its handler up by name at click time; when none is registered under
    // that name, or it has another signature, the click does nothing. Separator items ("-") have
    // no handler.
    auto fill = [this](TPopupMenu* menu, std::initializer_list<Item> items) {
        for (const Item& it : items) {
            auto* item = new TMenuItem(this);
            item->SetName(QString::fromLatin1(it.name));
            item->SetCaption(QString::fromLatin1(it.caption));
            menu->Items()->Add(item);
            if (it.handler) {
                const QString handler = QString::fromLatin1(it.handler);
                item->OnClick = [this, handler](TObject* s) {
                    if (const std::any* any = findHandler(handler))
                        if (auto* fn = std::any_cast<std::function<void(TObject*)>>(any))
                            (*fn)(s);
                };
            }
        }
    };
    TPopupMenu* treeMenu = popup("PopupMenuTree");
    fill(treeMenu, {{"PopTreeNewFilter", "&New Filter", "PopTreeNewFilterClick"},
                    {"PopTreeEditFilter", "&Edit Filter", "PopTreeEditFilterClick"},
                    {"PopTreeDeleteFilter", "&Delete Filter", "PopTreeDeleteFilterClick"},
                    {"PopTreeClearFilters", "Delete &All Filters", "PopTreeClearFiltersClick"},
                    {"PopTreeN1", "-", nullptr},
                    {"PopTreeExtFilterDynamic", "Estern &Filter Dynamic", "PopTreeExtFilterDynamicClick"},
                    {"PopTreeJoinWithOR", "&Chain Filters with OR", "PopTreeJoinWithORClick"}});
    TPopupMenu* gridMenu = popup("PopupMenuGrid");
    fill(gridMenu, {{"PopGridShowRec", "&Show Record", "PopGridShowRecClick"},
                    {"PopGridEditRec", "&Edit Record", "PopGridEditRecClick"},
                    {"PopGridExport", "&Data Export / Print", "PopGridExportClick"},
                    {"PopGridCopySQL", "&Copy SQL Text", "PopGridCopySQLClick"},
                    {"PopGridShowInf", "S&how Structure", "PopGridShowInfClick"},
                    {"PopGridN1", "-", nullptr},
                    {"PopGridDoCustom", "Customize &Grid", "PopGridDoCustomClick"},
                    {"PopGridRestoreSet", "&Restore Default", "PopGridRestoreSetClick"},
                    {"PopGridN2", "-", nullptr},
                    {"PopGridLinks", "Record's &Attachments", "PopGridLinksClick"},
                    {"PopGridDelLinks", "Delete All the Attach&ments", "PopGridDelLinksClick"}});
    TPopupMenu* linksMenu = popup("PopupMenuLinks");
    fill(linksMenu, {{"PopLinksAdd", "&Add Link", "PopLinksAddClick"},
                     {"PopLinksDelete", "&Delete Link", "PopLinksDeleteClick"},
                     {"PopLinksEmpty", "Delete &All Links", "PopLinksEmptyClick"}});
    // The items were just made by fill, so MenuItem finds them here.
    MenuItem(QStringLiteral("PopGridShowRec"))->SetDefault(true);
    // Record editing starts disabled; QueryMasterAfterOpen enables it when the opened query and
    // the user allow it.
    MenuItem(QStringLiteral("PopGridEditRec"))->SetEnabled(false);
    tree->SetPopupMenu(treeMenu);
    enhGrid->SetPopupMenu(gridMenu);
    list->SetPopupMenu(linksMenu);

    // The tree: the root and its three groups, none with a box.
    TTreeNode* root = tree->Items()->AddChild(nullptr, QStringLiteral("Filters"));
    // A state index of -1 leaves the root and the groups without a check box; only leaves get one,
    // in addLeaf.
    root->SetStateIndex(-1);
    for (const QString& text : GroupTexts)
        tree->Items()->AddChild(root, text)->SetStateIndex(-1);
    root->setExpanded(true);

    // Bound last, once every part exists; bindDesignedEvents also runs after each ReadDefinition.
    bindDesignedEvents();
}

// Events are bound here, by the window, never by names a stored definition
// carries: a stored window can only reach the window's own handlers.
void TFormNVXChildDataSet::bindDesignedEvents()
{
    // Each part is looked up and skipped when missing, so a stored definition that lacks one does
    // not stop the binding.
    if (TCheckTreeView* tree = TreeViewFilters()) {
        tree->OnChange = [this](TObject* s, TTreeNode* n) { TreeViewFiltersChange(s, n); };
        tree->OnChangeCheckState = [this](TObject* s) { TreeViewFiltersChangeCheckState(s); };
        tree->OnCollapsed = [this](TObject* s, TTreeNode* n) { TreeViewFiltersCollapsed(s, n); };
        tree->OnDblClick = [this](TObject* s) { TreeViewFiltersDblClick(s); };
        // Enter and Space apply the selected filter as a double click does.
        tree->OnKeyDown = [this, tree](TObject* s, quint16& key, TShiftState shift) {
            if ((key == 0x0D || key == 0x20) && shift == 0 && tree->Selected()) {
                // The key is cleared so the tree does not also act on it.
                key = 0;
                TreeViewFiltersDblClick(s);
            }
        };
    }
    if (TListView* list = ListViewLinks())
        list->OnDblClick.bind(QStringLiteral("ListViewLinksDblClick"), [this](TObject* s) { ListViewLinksDblClick(s); });
    if (TEnhDBGrid* grid = EnhDBGrid()) {
        grid->OnDblClick.bind(QStringLiteral("EnhDBGridDblClick"), [this](TObject* s) { EnhDBGridDblClick(s); });
        grid->OnHelp.bind(QStringLiteral("EnhDBGridHelp"),
                          [this](TObject* s, QString topic, QString subTopic) { EnhDBGridHelp(s, topic, subTopic); });
    }
    if (TEnhQuery* query = QueryMaster()) {
        query->AfterOpen.bind(QStringLiteral("QueryMasterAfterOpen"), [this](TDataSet* d) { QueryMasterAfterOpen(d); });
        query->AfterScroll.bind(QStringLiteral("QueryMasterAfterScroll"),
                                [this](TDataSet* d) { QueryMasterAfterScroll(d); });
        query->AfterPost.bind(QStringLiteral("QueryMasterAfterPost"), [this](TDataSet* d) { QueryMasterAfterPost(d); });
        query->BeforeClose.bind(QStringLiteral("QueryMasterBeforeClose"),
                                [this](TDataSet* d) { QueryMasterBeforeClose(d); });
        query->AfterSort.bind(QStringLiteral("QueryMasterAfterSort"), [this](TObject* s) { QueryMasterAfterSort(s); });
        // Not stored: a definition written before names no such handler.
        query->AfterDelete = [this](TDataSet* d) { QueryMasterAfterDelete(d); };
        // Another filter, a sort or any other reading of the rows anew first
        // offers the live edits; the rows stay while applying them failed.
        query->ConfirmReopen = [this] { return offerPendingEdits(); };
    }
    // A record being typed is a change the strip can apply or undo.
    if (TDataSource* source = DSMaster()) {
        // A change of the source's state, or of a field's value, re-evaluates whether there are
        // pending edits; a data change with no field is not followed.
        source->OnStateChange = [this](TDataSource*) { followPendingEdits(); };
        source->OnDataChange = [this](TDataSource*, TField* field) {
            if (field)
                followPendingEdits();
        };
    }
    // Three parallel arrays indexed alike: the handler name, the button and the member each button
    // calls.
    const char* buttons[4] = {"BtnBeginEditClick", "BtnCancelUpdClick", "BtnApplyUpdClick", "BtnEndEditClick"};
    TSpeedButton* strip[4] = {BtnBeginEdit(), BtnCancelUpd(), BtnApplyUpd(), BtnEndEdit()};
    void (TFormNVXChildDataSet::*clicks[4])(TObject*) = {
        &TFormNVXChildDataSet::BtnBeginEditClick, &TFormNVXChildDataSet::BtnCancelUpdClick,
        &TFormNVXChildDataSet::BtnApplyUpdClick, &TFormNVXChildDataSet::BtnEndEditClick};
    for (int i = 0; i < 4; ++i)
        if (strip[i]) {
            auto click = clicks[i];
            strip[i]->OnClick.bind(QString::fromLatin1(buttons[i]), [this, click](TObject* s) { (this->*click)(s); });
        }
}

QList<TComponent*> TFormNVXChildDataSet::definitionParts() const
{
    // Write and read both use this list, so its order fixes the order of the stored parts; a
    // missing part appears as null.
    return {QueryMaster(),      EnhDBGrid(),       ListViewLinks(), SHExportFilters(),
            SHPersonalFilters(), SHDbIndexesList(), SHAttach()};
}

// ---------------------------------------------------------------- stored forms

QByteArray TFormNVXChildDataSet::WriteDefinition()
{
    // The definition is written to a memory buffer and returned as bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteDataSetDefinition(buffer, Name(), Caption(), definitionParts());
    return buffer.data();
}

void TFormNVXChildDataSet::ReadDefinition(const QByteArray& definition)
{
    // A copy, because QBuffer needs a byte array it may point to for reading.
    QByteArray bytes = definition;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A window stored under a name of its own has its parts refer to each
    // other through it ("<window>.DSMaster"): it takes that name and the
    // parts are read in place. A window stored without a name has bare
    // references, resolved by lending the referenced parts while reading.
    bool ownNamed = false;
    try {
        // Peeks at the first stored string only to learn the stored name; the buffer is then
        // rewound for the full read.
        const QString stored = ReadStreamString(buffer);
        if (!stored.isEmpty()) {
            if (stored != Name())
                SetName(stored);
            ownNamed = true;
        }
    } catch (const Exception&) {
        // A damaged head is reported by the full read below; a name taken
        // by another window leaves the references to be lent.
    }
    buffer.seek(0);
    QString name, caption;
    const QList<TComponent*> lent = ownNamed ? QList<TComponent*>{}
                                             : QList<TComponent*>{DSMaster(), PopupMenuTree(), PopupMenuGrid(),
                                                                  PopupMenuLinks()};
    // Lent parts let bare references in the stored parts resolve to this window's data source and
    // popup menus.
    ReadDataSetDefinition(buffer, name, caption, definitionParts(), lent);
    try {
        if (!name.isEmpty())
            SetName(name);
    } catch (const Exception&) {
        // Another window already has that name: the caption still tells them apart.
    }
    SetCaption(caption);
    // The designed references hold whatever the stored parts named.
    EnhDBGrid()->SetDataSource(DSMaster());
    DSMaster()->SetDataSet(QueryMaster());
    EnhDBGrid()->SetPopupMenu(PopupMenuGrid());
    ListViewLinks()->SetPopupMenu(PopupMenuLinks());
    TreeViewFilters()->SetPopupMenu(PopupMenuTree());
    bindDesignedEvents();
}

void TFormNVXChildDataSet::SaveState(QIODevice& stream)
{
    // Stores the dynamic and OR menu states and, for each checked leaf, its group index and text;
    // the root and the groups are skipped by LeafGroup.
    TDataSetSchemeState state;
    state.dynamic = PopTreeExtFilterDynamic()->Checked();
    state.joinOr = PopTreeJoinWithOR()->Checked();
    state.hasFlags = true;
    TCheckTreeView* tree = TreeViewFilters();
    tree->Items()->forEach([&](TTreeNode* node) {
        const int group = LeafGroup(node);
        if (group >= 0 && tree->GetNodeCheckState(node) == csChecked)
            state.checked.append({group, node->Text()});
    });
    WriteDataSetScheme(stream, state);
}

void TFormNVXChildDataSet::LoadState(QIODevice& stream)
{
    // An unreadable or absent scheme leaves the window as it is.
    const std::optional<TDataSetSchemeState> state = ReadDataSetScheme(stream);
    if (!state)
        return;
    if (state->hasFlags) {
        PopTreeExtFilterDynamic()->SetChecked(state->dynamic);
        PopTreeJoinWithOR()->SetChecked(state->joinOr);
    }
    TCheckTreeView* tree = TreeViewFilters();
    // Each stored leaf checks the first leaf with the same text in its group; leaves no longer
    // present are passed over, and leaves not in the scheme are left as they are, never unchecked.
    for (const TSchemeCheckedLeaf& leaf : state->checked) {
        TTreeNode* group = GroupNode(TFilterGroup(leaf.group));
        if (!group)
            continue;
        for (int i = 0; i < group->Count(); ++i)
            if (group->Item(i)->Text() == leaf.text) {
                tree->SetNodeCheckState(group->Item(i), csChecked);
                break;
            }
    }
    // The query ignores its parameters only while the restored filters are applied.
    TIgnoreParamsGuard ignore(QueryMaster());
    ApplyCheckedFilters();
}

// ---------------------------------------------------------------- tree helpers

TTreeNode* TFormNVXChildDataSet::GroupNode(TFilterGroup group) const
{
    TCheckTreeView* tree = TreeViewFilters();
    TTreeNode* root = tree ? tree->Items()->GetFirstNode() : nullptr;
    // Only 0, 1 and 2 name a group; anything else, or a tree with no root, gives null.
    if (!root || group < 0 || group > 2)
        return nullptr;
    // The node found last time, under the same root with as many groups, at
    // the same place and with its text, is the group still (only the window
    // makes the groups; the pointers are compared, never followed, until the
    // tree shows the node is there).
    FoundGroup& found = m_foundGroups[group];
    // Example: if the personal group was found at index 2 of a root with 3 children and the root
    // still has 3 children with that node at 2 and the same text, it is returned without
    // searching; otherwise the cache is reset and the root's children are searched by text.
    const int children = root->Count();
    if (found.root == root && found.rootChildren == children && found.node && root->Item(found.index) == found.node
        && found.node->Text() == GroupTexts[group])
        return found.node;
    found = FoundGroup{};
    for (int i = 0; i < children; ++i)
        if (TTreeNode* node = root->Item(i); node->Text() == GroupTexts[group]) {
            found = FoundGroup{root, children, i, node};
            return node;
        }
    return nullptr;
}

int TFormNVXChildDataSet::LeafGroup(const TTreeNode* node) const
{
    const TTreeNode* parent = node ? node->Parent() : nullptr;
    // Only a node two levels below the root can be a leaf; the root and the groups give -1.
    if (!parent || !parent->Parent())
        return -1;
    // Asked for every node at every step of a master: the parent's text
    // names the one group it can be (the group texts differ).
    const QString text = parent->Text();
    for (int g = 0; g < 3; ++g)
        if (text == GroupTexts[g])
            return parent == GroupNode(TFilterGroup(g)) ? g : -1;
    return -1;
}

TTreeNode* TFormNVXChildDataSet::addLeaf(TTreeNode* group, const QString& text, TObject* data, int icon)
{
    // Leaves are added unchecked and carry the given data, which WindowOf later checks.
    TTreeNode* leaf = TreeViewFilters()->Items()->AddChildObject(group, text, data);
    leaf->SetImages(icon);
    TreeViewFilters()->SetNodeCheckState(leaf, csUnchecked);
    return leaf;
}

TFormNVXChildDataSet* TFormNVXChildDataSet::WindowOf(const TObject* data)
{
    // Compares pointers only and never follows the data, so a pointer to a window that is gone
    // gives null.
    for (TFormNVXChildDataSet* window : liveWindows())
        if (window == data)
            return window;
    return nullptr;
}

QList<TFormNVXChildDataSet*> TFormNVXChildDataSet::OpenDataSetWindows()
{
    IMainServices* services = MainServices();
    // With an MDI area, only the windows in it, in its order; sub-windows that hold no dataset
    // window are skipped. Without one, every live window.
    QMdiArea* area = services ? services->MdiArea() : nullptr;
    if (!area)
        return liveWindows();
    QList<TFormNVXChildDataSet*> windows;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (TFormNVXChildDataSet* w = WindowOf(dynamic_cast<TObject*>(sub->widget())))
            windows.append(w);
    return windows;
}

const QStringList& TFormNVXChildDataSet::LinkKeys(const QString& fields) const
{
    // Splits again only when the text differs from the last call; the returned reference changes
    // on the next call with other fields.
    if (fields != m_linkFields) {
        m_linkKeys = SplitLinkFields(fields);
        m_linkFields = fields;
    }
    return m_linkKeys;
}

QString TFormNVXChildDataSet::LinkFieldsFor(const TFormNVXChildDataSet* master, const QString& detailCaption)
{
    // The master's index list holds one line per detail caption; its value is the link fields.
    // Example: line "Orders=CustID" and detail caption "orders" give "CustID"; no master or no
    // line gives "".
    if (!master || !master->SHDbIndexesList())
        return QString();
    const TStringList& lines = master->SHDbIndexesList()->StringsList();
    const int index = lineIndexOf(lines, detailCaption);
    return index < 0 ? QString() : valueOf(lines[index]);
}

QStringList TFormNVXChildDataSet::PersonalFilterConditions(const QString& name) const
{
    const TStringList& lines = SHPersonalFilters()->StringsList();
    const int index = lineIndexOf(lines, name);
    QStringList conditions;
    if (index < 0)
        return conditions;
    // Conditions are trimmed and empty ones dropped: "A=1 § §B=2" style values give two
    // conditions.
    for (const QString& c : valueOf(lines[index]).split(kConditionSeparator))
        if (!c.trimmed().isEmpty())
            conditions << c.trimmed();
    return conditions;
}

void TFormNVXChildDataSet::FillExternFilters()
{
    // Rebuilds the extern group from scratch, one leaf per other open window that is not closing
    // and whose index list names this window's caption; each leaf carries that window as data.
    TTreeNode* group = GroupNode(fgExtern);
    if (!group)
        return;
    while (group->Count() > 0)
        TreeViewFilters()->Items()->Delete(group->Item(0));
    for (TFormNVXChildDataSet* window : OpenDataSetWindows()) {
        if (window == this || window->Closing)
            continue;
        if (lineIndexOf(window->SHDbIndexesList()->StringsList(), Caption()) >= 0)
            addLeaf(group, window->Caption(), window, kExternIcon);
    }
    // The root exists here, since its extern group was found.
    TreeViewFilters()->Items()->GetFirstNode()->setExpanded(true);
}

void TFormNVXChildDataSet::FillPersonalFilters()
{
    // Rebuilds the personal group with one leaf per stored line, named by the text before the
    // first "=" (the whole line when it has none).
    TTreeNode* group = GroupNode(fgPersonal);
    if (!group)
        return;
    while (group->Count() > 0)
        TreeViewFilters()->Items()->Delete(group->Item(0));
    const TStringList& lines = SHPersonalFilters()->StringsList();
    for (int i = 0; i < lines.Count(); ++i) {
        const int eq = lines[i].indexOf(QLatin1Char('='));
        addLeaf(group, eq < 0 ? lines[i] : lines[i].left(eq), nullptr, kPersonalIcon);
    }
    group->setExpanded(true);
}

void TFormNVXChildDataSet::StorePersonalFilter(const QString& definition)
{
    // The definition is "name#conditions". Example: "Big #Qty>10" stores "Big=Qty>10"; "Big" with
    // no "#" has no conditions.
    const int hash = definition.indexOf(QLatin1Char('#'));
    const QString name = (hash < 0 ? definition : definition.left(hash)).trimmed();
    const QString conditions = hash < 0 ? QString() : definition.mid(hash + 1);
    if (name.isEmpty())
        return;
    TStringList* lines = SHPersonalFilters()->Strings();
    TTreeNode* group = GroupNode(fgPersonal);
    auto leafNamed = [group](const QString& text) -> TTreeNode* {
        for (int i = 0; group && i < group->Count(); ++i)
            if (group->Item(i)->Text().compare(text, Qt::CaseInsensitive) == 0)
                return group->Item(i);
        return nullptr;
    };
    const int index = lineIndexOf(*lines, name);
    // A stored name is matched without case. New conditions replace its line in place; empty
    // conditions delete the line and its leaf.
    if (index >= 0) {
        lines->Delete(index);
        if (!conditions.isEmpty())
            lines->Insert(index, name + QLatin1Char('=') + conditions);
        else if (TTreeNode* leaf = leafNamed(name))
            TreeViewFilters()->Items()->Delete(leaf);
        return;
    }
    if (!group)
        return;
    // A new name gets a line and a leaf only when the personal group exists; it is stored even
    // with empty conditions ("name=").
    lines->Add(name + QLatin1Char('=') + conditions);
    addLeaf(group, name, nullptr, kPersonalIcon);
}

void TFormNVXChildDataSet::SelectMasterNode()
{
    TCheckTreeView* tree = TreeViewFilters();
    // When the window was opened from another dataset window that has a leaf here, that leaf is
    // selected and checked; otherwise the All Records group is selected.
    auto* opener = WindowOf(dynamic_cast<TObject*>(Opener()));
    TTreeNode* node = opener ? tree->FindNodeByData(opener) : nullptr;
    if (node) {
        tree->SetSelected(node);
        tree->SetNodeCheckState(node, csChecked);
    } else if (TTreeNode* all = GroupNode(fgAllRecords)) {
        tree->SetSelected(all);
    }
}

bool TFormNVXChildDataSet::IsFilteredBy(const TFormNVXChildDataSet* master, const TFormNVXChildDataSet* detail)
{
    // Depth-bounded as well: a chain can never hold more windows than exist.
    std::function<bool(const TFormNVXChildDataSet*, int)> walk = [&](const TFormNVXChildDataSet* m, int depth) {
        // The depth cap ends the walk even if windows filter each other in a circle.
        if (!m || depth > liveWindows().size())
            return false;
        // Walks the checked extern leaves of each window: true when one carries the detail,
        // directly or through the windows those leaves carry.
        TTreeNode* group = m->GroupNode(fgExtern);
        for (int i = 0; group && i < group->Count(); ++i) {
            TTreeNode* leaf = group->Item(i);
            if (m->TreeViewFilters()->GetNodeCheckState(leaf) != csChecked)
                continue;
            if (leaf->Data() == detail)
                return true;
            if (walk(WindowOf(leaf->Data()), depth + 1))
                return true;
        }
        return false;
    };
    try {
        return walk(master, 0);
    } catch (...) {
        return false;
    }
}

void TFormNVXChildDataSet::WarnRecursion()
{
    // Beeps, and shows the warning in the main window's status bar when the MDI area belongs to a
    // QMainWindow.
    QApplication::beep();
    IMainServices* services = MainServices();
    QMdiArea* area = services ? services->MdiArea() : nullptr;
    if (auto* main = area ? qobject_cast<QMainWindow*>(area->window()) : nullptr)
        main->statusBar()->showMessage(RecursionWarning);
}

void TFormNVXChildDataSet::ReportFilterFailure(const QString& filterName, const QString& why)
{
    if (filterName.isEmpty())
        ShowError(QStringLiteral("The filter could not be applied:\n%1").arg(why));
    else
        ShowError(QStringLiteral("The filter \"%1\" could not be applied:\n%2").arg(filterName, why));
}

// ---------------------------------------------------------------- filters

bool TFormNVXChildDataSet::ApplyExternFilter(TFormNVXChildDataSet*) { return false; }
// The base versions add nothing: ApplyExternFilter refuses, which ApplyCheckedFilters and
// ApplySelectedFilter treat as a failed extern filter.
void TFormNVXChildDataSet::ApplyPersonalFilter(const QString&) {}

void TFormNVXChildDataSet::ShowAndBroadcast(const QStringList& kept)
{
    QString why;
    bool shown = false;
    bool cancelled = false;
    {
        // The run object lives only for the show, so its cancelled state is read before it goes.
        TStatementRun run(*QueryMaster(), this);
        shown = ShowConditions(why);
        cancelled = run.cancelled();
    }
    if (!shown && cancelled)
        why = QStringLiteral("The query was cancelled.");
    // On failure every leaf is unchecked, the conditions from before are restored and the reason
    // reported; the leaves remembered as shown are cleared, so a later refusal of edits restores
    // none.
    if (!shown) {
        TCheckTreeView* tree = TreeViewFilters();
        tree->Items()->forEach([&](TTreeNode* node) {
            if (LeafGroup(node) >= 0)
                tree->SetNodeCheckState(node, csUnchecked);
        });
        m_shownLeaves.clear();
        SetConditions(kept);
        ReportFilterFailure(QString(), why);
        return;
    }
    // On success the checked leaves are remembered, so ApplyCheckedFilters can check them again
    // when pending edits are not applied.
    m_shownLeaves = checkedLeaves();
    BroadcastDataChanged(this, *QueryMaster());
}

QList<std::pair<int, QString>> TFormNVXChildDataSet::checkedLeaves() const
{
    // The leaves are the children of the groups, in tree order. The groups
    // are found in one pass over the root's children, not again for every
    // node: a detail asks at each step of its master.
    QList<std::pair<int, QString>> leaves;
    TCheckTreeView* tree = TreeViewFilters();
    TTreeNode* root = tree->Items()->GetFirstNode();
    if (!root)
        return leaves;
    // A group's index in this array is its TFilterGroup value; only the first child with each text
    // counts as the group.
    TTreeNode* groups[3] = {nullptr, nullptr, nullptr};
    QVarLengthArray<TTreeNode*, 4> children;
    for (int i = 0; i < root->Count(); ++i) {
        TTreeNode* child = root->Item(i);
        children.append(child);
        if (!child)
            continue;
        const QString text = child->Text();
        for (int g = 0; g < 3; ++g)
            if (!groups[g] && text == GroupTexts[g])
                groups[g] = child;
    }
    // Leaves are listed group by group in the root's order, as (group, text) pairs.
    for (TTreeNode* child : children) {
        const auto group = std::find(std::begin(groups), std::end(groups), child);
        if (!child || group == std::end(groups))
            continue;
        for (int j = 0; j < child->Count(); ++j)
            if (TTreeNode* leaf = child->Item(j); leaf && tree->GetNodeCheckState(leaf) == csChecked)
                leaves.append({int(group - std::begin(groups)), leaf->Text()});
    }
    return leaves;
}

void TFormNVXChildDataSet::checkLeaves(const QList<std::pair<int, QString>>& leaves)
{
    // Every leaf ends checked exactly when its (group, text) pair is in the list; the others are
    // unchecked.
    TCheckTreeView* tree = TreeViewFilters();
    tree->Items()->forEach([&](TTreeNode* node) {
        const int group = LeafGroup(node);
        if (group >= 0)
            tree->SetNodeCheckState(node, leaves.contains(std::pair{group, node->Text()}) ? csChecked : csUnchecked);
    });
}

void TFormNVXChildDataSet::ApplyCheckedFilters()
{
    // Closing the query would drop live edits: they are offered first, and
    // the rows shown stay while applying them failed.
    if (!offerPendingEdits()) {
        checkLeaves(m_shownLeaves);
        return;
    }
    TCheckTreeView* tree = TreeViewFilters();
    TTreeNode* root = tree ? tree->Items()->GetFirstNode() : nullptr;
    if (!root)
        return;
    // The current conditions are kept for restoring, then cleared so the checked leaves build them
    // anew.
    const QStringList kept = Conditions();
    SetConditions({});
    // The groups that filter, found once for the pass: a leaf's group is
    // its parent among them (compared, never followed), as LeafGroup
    // answers; any other node is passed over.
    const TTreeNode* const externGroup = GroupNode(fgExtern);
    const TTreeNode* const personalGroup = GroupNode(fgPersonal);
    auto groupOf = [externGroup, personalGroup](const TTreeNode* node) {
        const TTreeNode* parent = node->Parent();
        return !parent ? -1 : parent == externGroup ? int(fgExtern) : parent == personalGroup ? int(fgPersonal) : -1;
    };
    try {
        // Walks the whole tree after the root, depth first, so the filters are applied in tree
        // order.
        for (TTreeNode* node = root->GetNext(); node; node = node->GetNext()) {
            const int group = groupOf(node);
            // Skips every node that is not a leaf of the extern or personal group, and unchecked
            // leaves.
            if (group <= fgAllRecords || tree->GetNodeCheckState(node) != csChecked)
                continue;
            const QStringList before = Conditions();
            try {
                if (group == fgExtern) {
                    // A refused extern filter unchecks its leaf, restores the kept conditions and
                    // stops without showing.
                    if (!ApplyExternFilter(WindowOf(node->Data()))) {
                        tree->SetNodeCheckState(node, csUnchecked);
                        SetConditions(kept);
                        return;
                    }
                } else {
                    ApplyPersonalFilter(node->Text());
                }
            } catch (const Exception& e) {
                // A filter that throws is undone alone: the conditions go back to what they were
                // before it, its leaf is unchecked and reported, and the next leaf follows.
                SetConditions(before);
                tree->SetNodeCheckState(node, csUnchecked);
                ReportFilterFailure(node->Text(), e.message());
            }
        }
        ShowAndBroadcast(kept);
    } catch (const Exception& e) {
        ReportFilterFailure(QString(), e.message());
    }
}

void TFormNVXChildDataSet::ApplySelectedFilter()
{
    if (!offerPendingEdits())
        return;
    TCheckTreeView* tree = TreeViewFilters();
    TTreeNode* node = tree ? tree->Selected() : nullptr;
    if (!node || !node->Parent())
        return;
    // Applies the selected node alone: all leaves are unchecked first, then only this one is
    // checked once its filter has been added.
    tree->Items()->forEach([&](TTreeNode* n) {
        if (LeafGroup(n) >= 0)
            tree->SetNodeCheckState(n, csUnchecked);
    });
    const QStringList kept = Conditions();
    SetConditions({});
    const int group = LeafGroup(node);
    try {
        if (group < 0) {
            // The All Records group shows the query with no conditions; the other group nodes do
            // nothing more.
            if (node != GroupNode(fgAllRecords))
                return;
        } else {
            try {
                if (group == fgExtern) {
                    // A refused extern filter restores the kept conditions and leaves the leaf
                    // unchecked.
                    if (!ApplyExternFilter(WindowOf(node->Data()))) {
                        SetConditions(kept);
                        return;
                    }
                } else if (group == fgPersonal) {
                    ApplyPersonalFilter(node->Text());
                }
            } catch (const Exception& e) {
                SetConditions(kept);
                ReportFilterFailure(node->Text(), e.message());
                return;
            }
            tree->SetNodeCheckState(node, csChecked);
        }
        ShowAndBroadcast(kept);
    } catch (const Exception& e) {
        ReportFilterFailure(QString(), e.message());
    }
}

// ---------------------------------------------------------------- broadcasts

void TFormNVXChildDataSet::AppNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    TFormNVXChildVoid::AppNotify(sender, action, parms);
    // Every window hears every broadcast, several at each step of a master:
    // those this window has nothing to do with end here.
    const bool closing = action == QLatin1String("CLOSE");
    const bool opening = action == QLatin1String("OPEN");
    const bool scrolled = action == QLatin1String("DATASCROLL");
    if (!closing && !opening && !scrolled)
        return;
    auto* source = WindowOf(sender);
    if (!source || source == this)
        return;
    // Scrolls of a master are followed only while the dynamic extern filter is on.
    if (scrolled && !PopTreeExtFilterDynamic()->Checked())
        return;
    TTreeNode* group = GroupNode(fgExtern);
    if (!group)
        return;
    TCheckTreeView* tree = TreeViewFilters();
    TTreeNode* root = tree->Items()->GetFirstNode();
    if (closing) {
        if (Opener() == source)
            SetOpener(nullptr);
        // Walks backwards, so deleting a leaf does not skip the next one.
        for (int i = group->Count() - 1; i >= 0; --i)
            if (group->Item(i)->Data() == source)
                tree->Items()->Delete(group->Item(i));
        root->setExpanded(true);
    } else if (opening) {
        if (lineIndexOf(source->SHDbIndexesList()->StringsList(), Caption()) >= 0 && !tree->FindNodeByData(source)) {
            addLeaf(group, source->Caption(), source, kExternIcon);
            root->setExpanded(true);
        }
    } else {
        // The leaves of the windows that filter this one are in the extern group.
        for (int i = 0; i < group->Count(); ++i)
            if (group->Item(i)->Data() == source) {
                if (tree->GetNodeCheckState(group->Item(i)) == csChecked)
                    ApplyCheckedFilters();
                break;
            }
    }
}

void TFormNVXChildDataSet::Prepare()
{
    TFormNVXChildVoid::Prepare();
    EnhDBGrid()->SetClearOnRestore(true);
    // A strip one pixel high hides the live-edit buttons from a user who may not modify data.
    if (!UserCanModifyData())
        PanelCBLive()->SetHeight(1);
    // The commands that change the stored settings whatever is selected.
    const bool mayChange = UserMayChangeDefinition();
    // These commands are enabled only when the user may change the window's definition.
    for (const char* item : {"PopTreeClearFilters", "PopGridDelLinks", "PopGridDoCustom", "PopGridRestoreSet"})
        MenuItem(QString::fromLatin1(item))->SetEnabled(mayChange);
    // The tree is filled before the master node is selected, so the opener's leaf already exists.
    FillExternFilters();
    FillPersonalFilters();
    SelectMasterNode();
}

void TFormNVXChildDataSet::QueryMasterAfterOpen(TDataSet* dataSet)
{
    // Asked at each open, which a detail has at every step of its master.
    if (TMenuItem* edit = part<TMenuItem>("PopGridEditRec")) {
        // Record editing is enabled only when both the dataset and the user allow changes; the
        // item is touched only when its state differs.
        const bool enabled = dataSet->CanModify() && UserCanModifyData();
        if (edit->Enabled() != enabled)
            edit->SetEnabled(enabled);
    }
    // With controls disabled, AfterScroll broadcasts nothing, so opening broadcasts the scroll
    // instead; with controls enabled only AfterScroll does.
    if (dataSet->ControlsDisabled())
        if (IMainServices* services = MainServices())
            services->BroadcastNotify(this, QStringLiteral("DATASCROLL"), Variant(QString()));
}

void TFormNVXChildDataSet::QueryMasterAfterScroll(TDataSet* dataSet)
{
    if (!dataSet->ControlsDisabled())
        if (IMainServices* services = MainServices())
            services->BroadcastNotify(this, QStringLiteral("DATASCROLL"), Variant(QString()));
}

void TFormNVXChildDataSet::QueryMasterAfterSort(TObject*)
{
    // A sort changes the rows shown, so the windows that follow this one are told.
    BroadcastDataChanged(this, *QueryMaster());
}

// ---------------------------------------------------------------- form events

void TFormNVXChildDataSet::FormCreate(TObject* sender)
{
    TFormNVXChildVoid::FormCreate(sender);
}

void TFormNVXChildDataSet::FormShow(TObject* sender)
{
    TFormNVXChildVoid::FormShow(sender);
    // Every group and leaf is shown expanded.
    TreeViewFilters()->FullExpand();
}

void TFormNVXChildDataSet::FormClose(TObject* sender, TCloseAction& action)
{
    // Live edits that could not be applied keep the window open with them.
    if (!offerPendingEdits()) {
        // caNone keeps the window open with its edits.
        action = caNone;
        return;
    }
    try {
        // The query is closed before the base close.
        QueryMaster()->Close();
    } catch (const Exception&) {
        // Closing the window must not be stopped by its query.
    }
    TFormNVXChildVoid::FormClose(sender, action);
}

// ---------------------------------------------------------------- tree commands

void TFormNVXChildDataSet::TreeViewFiltersChange(TObject*, TTreeNode* node)
{
    // The root is ignored. The dynamic command is enabled only on extern leaves; New only on the
    // personal group node; Edit and Delete only on personal leaves, all three only when the
    // definition may change.
    if (!node || !node->Parent())
        return;
    const int group = LeafGroup(node);
    PopTreeExtFilterDynamic()->SetEnabled(group == fgExtern);
    const bool mayChange = UserMayChangeDefinition();
    MenuItem(QStringLiteral("PopTreeNewFilter"))->SetEnabled(mayChange && node == GroupNode(fgPersonal));
    MenuItem(QStringLiteral("PopTreeEditFilter"))->SetEnabled(mayChange && group == fgPersonal);
    MenuItem(QStringLiteral("PopTreeDeleteFilter"))->SetEnabled(mayChange && group == fgPersonal);
}

void TFormNVXChildDataSet::TreeViewFiltersChangeCheckState(TObject*) { ApplyCheckedFilters(); }
void TFormNVXChildDataSet::TreeViewFiltersDblClick(TObject*) { ApplySelectedFilter(); }

void TFormNVXChildDataSet::TreeViewFiltersCollapsed(TObject*, TTreeNode* node)
{
    // Only collapsing the root counts: it closes the query, or re-expands the tree when pending
    // edits are not applied.
    if (!node || node->Parent())
        return;
    if (!offerPendingEdits()) {
        node->setExpanded(true);
        return;
    }
    QueryMaster()->Close();
}

void TFormNVXChildDataSet::PopTreeExtFilterDynamicClick(TObject*)
{
    // Toggles the dynamic extern filter; turning it on applies the selected filter at once.
    TMenuItem* item = PopTreeExtFilterDynamic();
    item->SetChecked(!item->Checked());
    if (item->Checked())
        ApplySelectedFilter();
}

void TFormNVXChildDataSet::PopTreeJoinWithORClick(TObject*)
{
    // Toggles how the filters are joined, then applies the checked filters again with it.
    TMenuItem* item = PopTreeJoinWithOR();
    item->SetChecked(!item->Checked());
    ApplyCheckedFilters();
}

void TFormNVXChildDataSet::PopTreeNewFilterClick(TObject*)
{
    TTreeNode* node = TreeViewFilters()->Selected();
    // Only on the personal group node and when filters may be changed.
    if (!node || node != GroupNode(fgPersonal) || !CheckMayChange(QStringLiteral("filters")))
        return;
    // The dialog needs an open query; ApplySQL(true) opens it, and a failure is reported with the
    // query's last error.
    if (!QueryMaster()->Active() && !QueryMaster()->ApplySQL(true)) {
        ShowError(QStringLiteral("The query cannot be opened:\n%1").arg(QueryMaster()->LastError()));
        return;
    }
    TFormEditFilter dialog;
    dialog.SetPatternHolder(ChildPattern());
    dialog.Query = QueryMaster();
    if (ExecFilterDialog(dialog) != QDialog::Accepted)
        return;
    // Stored by StorePersonalFilter; the window is marked changed.
    StorePersonalFilter(dialog.GetFilterDef());
    Modified = true;
}

void TFormNVXChildDataSet::PopTreeEditFilterClick(TObject*)
{
    TTreeNode* node = TreeViewFilters()->Selected();
    // Only on a personal leaf and when filters may be changed; the dialog starts from the stored
    // name and conditions.
    if (LeafGroup(node) != fgPersonal || !CheckMayChange(QStringLiteral("filters")))
        return;
    if (!QueryMaster()->Active() && !QueryMaster()->ApplySQL(true)) {
        ShowError(QStringLiteral("The query cannot be opened:\n%1").arg(QueryMaster()->LastError()));
        return;
    }
    const QString name = node->Text();
    TFormEditFilter dialog;
    dialog.SetPatternHolder(ChildPattern());
    dialog.Query = QueryMaster();
    dialog.SetFilterDef(name, PersonalFilterConditions(name));
    if (ExecFilterDialog(dialog) != QDialog::Accepted)
        return;
    // A new name makes a second filter beside this one, which stays (to
    // be deleted on its own): the edit is a way to start from a copy.
    StorePersonalFilter(dialog.GetFilterDef());
    Modified = true;
}

void TFormNVXChildDataSet::PopTreeDeleteFilterClick(TObject*)
{
    TTreeNode* node = TreeViewFilters()->Selected();
    if (LeafGroup(node) != fgPersonal)
        return;
    TStringList* lines = SHPersonalFilters()->Strings();
    const int index = lineIndexOf(*lines, node->Text());
    // Needs a stored line of that name; the check for changing filters comes after that lookup.
    if (index < 0 || !CheckMayChange(QStringLiteral("filters")))
        return;
    lines->Delete(index);
    // The line and its leaf are deleted together, so the tree and the stored lines stay in step.
    TreeViewFilters()->Items()->Delete(node);
    Modified = true;
}

void TFormNVXChildDataSet::PopTreeClearFiltersClick(TObject*)
{
    if (!CheckMayChange(QStringLiteral("filters")))
        return;
    // Clears all personal lines and leaves; the query is not filtered again here.
    SHPersonalFilters()->Strings()->Clear();
    if (TTreeNode* group = GroupNode(fgPersonal))
        while (group->Count() > 0)
            TreeViewFilters()->Items()->Delete(group->Item(0));
    Modified = true;
}

