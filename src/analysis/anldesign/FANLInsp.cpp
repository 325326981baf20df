/*
 * Builds the analysis module's inspector on top of TInspectorFrame. On attach it puts the module
 * in design mode and lists in the tree its sheets, its non-visual components (sorted into groups
 * by the kind table) and each sheet's grids, charts and labels. It also replaces their event
 * handlers with ones that select nodes or place new controls, keeping the old handlers in
 * m_restore so that detach can put them back. Tool buttons add sheets with panel layouts and
 * non-visual components; the three placement buttons arm a grid, chart or label that the next
 * click on a module panel creates. Delete, cut, copy and paste act on the selected node.
 */
#include "analysis/anldesign/FANLInsp.h"

#include "analysis/DBStatis.h"
#include "analysis/DatasetMixer.h"
#include "analysis/anldialogs/FPageSel.h"
#include "analysis/custom/FChlCust.h"
#include "analysis/graph/ChartSet.h"
#include "analysis/anldesign/ComponentClipboard.h"
#include "analysis/anldesign/DesignerCommands.h"
#include "analysis/anldesign/NameRules.h"
#include "components/trees/MyTreeV.h"
#include "components/trees/TreeNode.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/chart/DBChart.h"
#include "platform/classlib/Colors.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"

#include <QPointer>
#include <QShortcut>
#include <QToolButton>

// The non-visual kinds: their group, name prefix, image and page.
struct TFormANLObjInspect::TKind {
    // Index into m_fixed of the group node that collects this kind.
    int group;
    // Start of the names given to new and pasted components of this kind.
    const char* prefix;
    int image;
    const char* page;
    // kindOf takes the first row whose test passes, so for a class that passes two tests the row
    // order decides.
    bool (*is)(const TComponent*);
    // Gives the class that PasteKinds allows for this kind.
    const TClassInfo& (*classInfo)();
};

namespace {

template <class T>
bool isA(const TComponent* c)
{
    return dynamic_cast<const T*>(c) != nullptr;
}

const QString kInspectorClass = QStringLiteral("TFormANLObjInspect");

} // namespace

const std::vector<TFormANLObjInspect::TKind>& TFormANLObjInspect::kinds()
{
    // The row order is the order kindOf tests and the order of PasteKinds' classes.
    static const std::vector<TKind> table = {
        {grpDataSources, "DataSource", imgDataSource, "TabSDataS", &isA<TDataSource>, &TDataSource::staticClassInfo},
        {grpQueries, "Query", imgQuery, "TabSQuery", &isA<TEnhQuery>, &TEnhQuery::staticClassInfo},
        {grpMemoTables, "MemoTable", imgMemoTable, "TabSMTable", &isA<TMemoTable>, &TMemoTable::staticClassInfo},
        {grpFieldsCalc, "FunctionCalc", imgFieldsCalc, "TabSDBFunc", &isA<TDBFieldsCalc>,
         &TDBFieldsCalc::staticClassInfo},
        {grpMasterCalc, "MasterCalc", imgMasterCalc, "TabSMasterCalc", &isA<TDBMasterStatCalc>,
         &TDBMasterStatCalc::staticClassInfo},
        {grpMixers, "DataMixer", imgMixer, "TabSMixerDati", &isA<TDBDatasetMixer>,
         &TDBDatasetMixer::staticClassInfo},
    };
    return table;
}

const TFormANLObjInspect::TKind* TFormANLObjInspect::kindOf(const TComponent* component)
{
    // Controls, sheets, splitters and any unlisted class give null, and callers then skip the
    // component.
    for (const TKind& kind : kinds())
        if (kind.is(component))
            return &kind;
    return nullptr;
}

const TPasteKinds& TFormANLObjInspect::PasteKinds()
{
    // Built once on first use from the kind table, so paste accepts exactly the kinds the tree can
    // show.
    static const TPasteKinds pasteKinds = [] {
        TPasteKinds k{QStringLiteral("an analysis module"), {}};
        for (const TKind& kind : kinds())
            k.classes.push_back(&kind.classInfo());
        return k;
    }();
    return pasteKinds;
}

TFormANLObjInspect::TFormANLObjInspect(QWidget* parent) : TInspectorFrame(kInspectorClass, parent)
{
    setWindowTitle(QStringLiteral("Module Definition"));
    TTreeNodes* items = TreeView()->Items();
    // The root stands for the module and becomes m_fixed[0]; group g of the list below becomes
    // m_fixed[g + 1], and the grp indexes used elsewhere pick their nodes from this array.
    TTreeNode* root = items->AddChild(nullptr, QStringLiteral("Form Custom"));
    root->SetImages(imgModule);
    m_fixed[0] = root;
    const char* groups[] = {"Panels", "Data Sources", "Query SQL", "Memo Tables", "Calc. Fields Utility",
                            "Statistics Master", "Data Mixer"};
    for (int g = 0; g < 7; ++g) {
        TTreeNode* node = items->AddChild(root, QString::fromLatin1(groups[g]));
        node->SetImages(g == 0 ? imgPanels : imgGroup);
        m_fixed[g + 1] = node;
    }
    SetRootNode(root);
    buildButtons();
    // The layout chooser is a replaceable function: it returns the layout picked in the dialog, or
    // -1 on cancel, and BtnNewSheetClick makes no sheet for -1.
    ChooseSheetLayout = [this] {
        TFormSelSheetType dialog(this);
        return dialog.exec() == QDialog::Accepted ? dialog.SelectedLayout() : -1;
    };
    Attach(nullptr);
}

TFormANLObjInspect::~TFormANLObjInspect()
{
    // Detaching here lets DetachWindow restore the module's own handlers, so the module keeps no
    // lambdas that call into a freed inspector.
    if (TFormNVXChildVoid* window = Designed())
        Detach(window);
}

void TFormANLObjInspect::buildButtons()
{
    struct Def {
        const char* name;
        const char* caption;
        const char* hint;
        QKeySequence key;
        void (TFormANLObjInspect::*click)();
        // Read once while the table is walked to lay out the tool bar.
        int before; // 1: a gap before the button, 2: a new row
    };
    // Table order is tool-bar order: a gap before "BtnNewDS" and "BtnOpenDS", a new row before
    // "BtnCut". The three placement buttons have a null click; they act only through their checked
    // state.
    const Def defs[] = {
        {"BtnNewSheet", "Panel", "New Panel|Add a sheet of panels to the module", QKeySequence("Alt+Shift+P"),
         &TFormANLObjInspect::BtnNewSheetClick, 0},
        {"BtnNewGrid", "Grid", "New Grid|After button activation, click on panel that must contain the new grid",
         QKeySequence("Alt+Shift+G"), nullptr, 0},
        {"BtnNewGraph", "Graph", "New Graph|After button activation, click on panel that must contain the new graph",
         QKeySequence("Alt+Shift+R"), nullptr, 0},
        {"BtnNewLabel", "Label", "New Label|After button activation, click on panel that must contain the new label",
         QKeySequence("Alt+Shift+L"), nullptr, 0},
        {"BtnNewDS", "DataS", "New Data Source|Add a data source to the module", QKeySequence("Alt+Shift+D"),
         &TFormANLObjInspect::BtnNewDSClick, 1},
        {"BtnNewQuery", "Query", "New Query|Add a SQL query to the module", QKeySequence("Alt+Shift+Q"),
         &TFormANLObjInspect::BtnNewQueryClick, 0},
        {"BtnNewMTable", "MTable", "New Memo Table|Add a memory table to the module", QKeySequence("Alt+Shift+M"),
         &TFormANLObjInspect::BtnNewMTableClick, 0},
        {"BtnNewCalcFunc", "Func", "New Calc. Fields|Add a calculated fields utility to the module",
         QKeySequence("Alt+Shift+F"), &TFormANLObjInspect::BtnNewCalcFuncClick, 0},
        {"BtnNewMastCalc", "MCalc", "New Statistics Master|Add a master statistics calculator to the module",
         QKeySequence("Alt+Shift+S"), &TFormANLObjInspect::BtnNewMastCalcClick, 0},
        {"BtnNewMixer", "Mixer", "New Data Mixer|Add a data mixer to the module", QKeySequence("Alt+Shift+X"),
         &TFormANLObjInspect::BtnNewMixerClick, 0},
        {"BtnCut", "Cut", "Cut|Remove the component and copy it to the clipboard", QKeySequence("Alt+Shift+T"),
         &TFormANLObjInspect::BtnCutClick, 2},
        {"BtnCopy", "Copy", "Copy|Copy the component to the clipboard", QKeySequence("Alt+Shift+C"),
         &TFormANLObjInspect::BtnCopyClick, 0},
        {"BtnPaste", "Paste", "Paste|Paste the component on the clipboard", QKeySequence("Alt+Shift+V"),
         &TFormANLObjInspect::BtnPasteClick, 0},
        {"BtnDelete", "Delete", "Delete|Delete the selected component", QKeySequence("Alt+Shift+Del"),
         &TFormANLObjInspect::BtnDeleteClick, 0},
        {"BtnOpenDS", "Open", "Open Queries|Open all the Queries", QKeySequence("Alt+Shift+O"),
         &TFormANLObjInspect::BtnOpenDSClick, 1},
        {"BtnCloseDS", "Close", "Close Dataset|Close all the Datasets", QKeySequence("Alt+Shift+K"),
         &TFormANLObjInspect::BtnCloseDSClick, 0},
    };
    for (const Def& def : defs) {
        if (def.before == 1)
            AddToolSeparator();
        else if (def.before == 2)
            AddToolRow();
        // A null member pointer gives a button whose click does nothing.
        auto click = def.click;
        QToolButton* button =
            AddToolButton(QString::fromLatin1(def.name), QString::fromLatin1(def.caption), QString::fromLatin1(def.hint),
                          def.key, [this, click] {
                              if (click)
                                  (this->*click)();
                          });
        // Every later lookup by name uses the found button directly, so each name used elsewhere
        // in this class must appear in the table above.
        m_buttons.insert(button->objectName(), button);
    }
    // The three placement buttons: at most one down, all up allowed.
    for (const char* name : {"BtnNewGrid", "BtnNewGraph", "BtnNewLabel"}) {
        QToolButton* button = m_buttons.value(QString::fromLatin1(name));
        button->setCheckable(true);
        // Pressing one placement button releases the other two; releasing one does nothing more,
        // so all three may be up at once.
        connect(button, &QToolButton::toggled, this, [this, button](bool down) {
            if (!down)
                return;
            for (const char* other : {"BtnNewGrid", "BtnNewGraph", "BtnNewLabel"})
                if (QToolButton* b = m_buttons.value(QString::fromLatin1(other)); b != button)
                    b->setChecked(false);
        });
    }
    // Placement starts disabled; PageForNode enables it only while a sheet node is selected.
    setPlacementEnabled(false);
}

QToolButton* TFormANLObjInspect::Button(const QString& name) const { return m_buttons.value(name); }

TFormNVXChildCustom* TFormANLObjInspect::Module() const { return dynamic_cast<TFormNVXChildCustom*>(Designed()); }

void TFormANLObjInspect::AttachModule(TFormNVXChildCustom* module) { Attach(module); }
void TFormANLObjInspect::DetachModule(TFormNVXChildCustom* module) { Detach(module); }

QString TFormANLObjInspect::UniqueName(const QString& prefix) const { return UniqueComponentName(Designed(), prefix); }

TPageControl* TFormANLObjInspect::pageControl() const
{
    // The Panels group node's data holds the module's page control, set by AttachWindow or
    // BtnNewSheetClick; it is null when the module has none.
    return dynamic_cast<TPageControl*>(NodeComponent(m_fixed[grpPanels]));
}

TTabSheet* TFormANLObjInspect::EnclosingSheet(const TControl* control)
{
    // The walk starts at the parent, so a sheet passed in is not its own enclosing sheet; a null
    // control gives null.
    for (const TControl* c = control ? control->Parent() : nullptr; c; c = c->Parent())
        if (auto* sheet = dynamic_cast<const TTabSheet*>(c))
            return const_cast<TTabSheet*>(sheet);
    return nullptr;
}

TTreeNode* TFormANLObjInspect::nodeOf(const TComponent* component) const
{
    TTreeNode* found = nullptr;
    // Every node is visited; the first node whose data is the component wins, and no match gives
    // null.
    TreeView()->Items()->forEach([&](TTreeNode* node) {
        if (!found && node->Data() == component)
            found = node;
    });
    return found;
}

TTreeNode* TFormANLObjInspect::addComponentNode(TTreeNode* parent, TComponent* component, int image,
                                                const QString& text)
{
    TTreeNode* node = TreeView()->Items()->AddChildObject(parent, text, component);
    node->SetImages(image);
    return node;
}

// --- Attaching -----------------------------------------------------------

void TFormANLObjInspect::keepHandlers(TComponent* component)
{
    // Only the first capture per component counts, so hooking a component twice never stores the
    // inspector's own lambda as the handler to restore.
    if (m_restore.count(component))
        return;
    // The grid branch comes before the general control branch because a grid's restore must bring
    // back both of its mouse handlers, not OnClick.
    if (auto* grid = dynamic_cast<TEnhDBGrid*>(component)) {
        m_restore[component] = [grid, up = grid->OnMouseUp, cell = grid->OnCellClick] {
            grid->OnMouseUp = up;
            grid->OnCellClick = cell;
        };
    } else if (auto* pages = dynamic_cast<TPageControl*>(component)) {
        m_restore[component] = [pages, change = pages->OnChange] { pages->OnChange = change; };
    } else if (auto* control = dynamic_cast<TControl*>(component)) {
        m_restore[component] = [control, click = control->OnClick] { control->OnClick = click; };
    }
}

void TFormANLObjInspect::hookGrid(TEnhDBGrid* grid)
{
    keepHandlers(grid);
    grid->OnMouseUp = [this, grid](TObject*, TMouseButton, TShiftState, int, int) { GridClick(grid); };
    grid->OnCellClick = [this, grid](TObject*) { GridClick(grid); };
}

void TFormANLObjInspect::hookChart(TDBChart* chart)
{
    keepHandlers(chart);
    chart->OnClick = [this, chart](TObject*) { ChartClick(chart); };
}

void TFormANLObjInspect::hookLabel(TLabel* label)
{
    keepHandlers(label);
    label->OnClick = [this, label](TObject*) { LabelClick(label); };
}

void TFormANLObjInspect::hookPanel(TPanel* panel)
{
    keepHandlers(panel);
    panel->OnClick = [this, panel](TObject*) { PlacePendingComponent(panel); };
}

void TFormANLObjInspect::AttachWindow(TFormNVXChildVoid* window)
{
    auto* module = dynamic_cast<TFormNVXChildCustom*>(window);
    // Cleared first, so that for a window that is not a module the Panels group is left holding no
    // page control.
    m_fixed[grpPanels]->SetData(nullptr);
    if (!module)
        return;
    module->DesignMode = true;
    // The module's key handler is kept directly rather than through keepHandlers, so
    // DetachWindow's restore(module) finds it under the module.
    m_restore[module] = [module, keys = module->OnKeyDown] { module->OnKeyDown = keys; };
    module->OnKeyDown = [this](TObject* sender, quint16& key, TShiftState shift) { ModuleKeyDown(sender, key, shift); };

    for (int i = 0; i < module->ComponentCount(); ++i) {
        TComponent* c = module->Components(i);
        // Each sheet becomes a node under Panels, titled with the sheet's caption, and the page
        // control's change now selects the matching node.
        if (auto* pages = dynamic_cast<TPageControl*>(c)) {
            m_fixed[grpPanels]->SetData(pages);
            for (int p = 0; p < pages->PageCount(); ++p)
                addComponentNode(m_fixed[grpPanels], pages->Pages(p), imgSheet, pages->Pages(p)->Caption());
            keepHandlers(pages);
            pages->OnChange = [this](TObject*) { PageChange(); };
        } else if (const TKind* kind = kindOf(c)) {
            addComponentNode(m_fixed[kind->group], c, kind->image, c->Name());
        } else if (auto* panel = dynamic_cast<TPanel*>(c)) {
            hookPanel(panel);
        }
    }
    // Each sheet's grids, then charts, then labels, the last made first.
    for (int s = 0; s < m_fixed[grpPanels]->Count(); ++s) {
        TTreeNode* sheetNode = m_fixed[grpPanels]->Item(s);
        const TComponent* sheet = NodeComponent(sheetNode);
        for (int pass = 0; pass < 3; ++pass)
            for (int i = module->ComponentCount() - 1; i >= 0; --i) {
                TComponent* c = module->Components(i);
                auto* control = dynamic_cast<TControl*>(c);
                // A control whose nearest enclosing sheet is another sheet is skipped here; a
                // control on no sheet gets no node at all.
                if (!control || EnclosingSheet(control) != sheet)
                    continue;
                if (auto* grid = dynamic_cast<TEnhDBGrid*>(c); grid && pass == 0) {
                    addComponentNode(sheetNode, c, imgGrid, c->Name());
                    hookGrid(grid);
                } else if (auto* chart = dynamic_cast<TDBChart*>(c); chart && pass == 1) {
                    addComponentNode(sheetNode, c, imgChart, c->Name());
                    hookChart(chart);
                } else if (auto* label = dynamic_cast<TLabel*>(c); label && pass == 2) {
                    addComponentNode(sheetNode, c, imgLabel, c->Name());
                    hookLabel(label);
                }
            }
    }
}

void TFormANLObjInspect::DetachWindow(TFormNVXChildVoid* window)
{
    auto* module = dynamic_cast<TFormNVXChildCustom*>(window);
    // Placement is released first, so no armed button survives into the next attach.
    releasePlacement();
    if (!module) {
        // A window that is not a module was never hooked, so its kept entries are only forgotten.
        m_restore.clear();
        return;
    }
    auto restore = [this](TComponent* c) {
        auto it = m_restore.find(c);
        if (it == m_restore.end())
            return false;
        it->second();
        return true;
    };
    // With no kept entry for the module, its key handler is cleared, so the inspector's lambda
    // does not outlive the design.
    if (!restore(module))
        module->OnKeyDown.clear();
    // Components made while designing had no handlers of their own.
    for (int i = 0; i < module->ComponentCount(); ++i) {
        TComponent* c = module->Components(i);
        // A component with a kept handler gets it back; one made while designing falls through and
        // loses the inspector's handler.
        if (restore(c))
            continue;
        if (auto* pages = dynamic_cast<TPageControl*>(c)) {
            pages->OnChange.clear();
        } else if (auto* grid = dynamic_cast<TEnhDBGrid*>(c)) {
            grid->OnMouseUp.clear();
            grid->OnCellClick.clear();
        } else if (dynamic_cast<TDBChart*>(c) || dynamic_cast<TLabel*>(c) || dynamic_cast<TPanel*>(c)) {
            dynamic_cast<TControl*>(c)->OnClick.clear();
        }
    }
    m_restore.clear();
    // Design mode goes off last, after every handler is back.
    module->DesignMode = false;
}

// --- Selection ----------------------------------------------------------

void TFormANLObjInspect::setPlacementEnabled(bool on)
{
    for (const char* name : {"BtnNewGrid", "BtnNewGraph", "BtnNewLabel"}) {
        QToolButton* button = m_buttons.value(QString::fromLatin1(name));
        // Disabling also releases, so a disabled button is never left armed.
        if (!on)
            button->setChecked(false);
        button->setEnabled(on);
    }
}

void TFormANLObjInspect::releasePlacement()
{
    for (const char* name : {"BtnNewGrid", "BtnNewGraph", "BtnNewLabel"})
        m_buttons.value(QString::fromLatin1(name))->setChecked(false);
}

QString TFormANLObjInspect::PageForNode(TTreeNode* node)
{
    // Each node change first disables placement; only the sheet case below enables it again.
    setPlacementEnabled(false);
    if (node == m_fixed[0])
        return QStringLiteral("TabSForm");
    TTreeNode* parent = node->Parent();
    // Group nodes (whose parent is the root) and parentless nodes show the empty page.
    if (!parent || parent == m_fixed[0])
        return QString();
    TComponent* component = NodeComponent(node);
    TPageControl* pages = pageControl();
    // The image index tells the visual kinds apart; any other image falls through to the kind
    // table.
    switch (node->ImageIndex()) {
    case imgSheet:
        setPlacementEnabled(true);
        // Selecting a sheet node also brings that sheet to the front of the module.
        if (auto* sheet = dynamic_cast<TTabSheet*>(component); sheet && pages)
            pages->SetActivePage(sheet);
        return QStringLiteral("TabSPanels");
    case imgGrid:
    case imgChart:
    case imgLabel:
        // Selecting a grid, chart or label shows its enclosing sheet in the module before the page
        // is filled.
        if (TTabSheet* sheet = EnclosingSheet(dynamic_cast<TControl*>(component)); sheet && pages)
            pages->SetActivePage(sheet);
        return node->ImageIndex() == imgGrid    ? QStringLiteral("TabSGrid")
               : node->ImageIndex() == imgChart ? QStringLiteral("TabSGraph")
                                                : QStringLiteral("TabSLabel");
    default:
        break;
    }
    const TKind* kind = kindOf(component);
    return kind ? QString::fromLatin1(kind->page) : QString();
}

void TFormANLObjInspect::UpdateButtons(TTreeNode* node)
{
    // The root and the group nodes cannot be deleted. Cut and copy further need an image index
    // above imgLabel, which is the same test copySelected makes.
    const bool deletable = node && node->Parent() && node->Parent() != m_fixed[0];
    const bool cuttable = deletable && node->ImageIndex() > imgLabel;
    m_buttons.value(QStringLiteral("BtnDelete"))->setEnabled(deletable);
    m_buttons.value(QStringLiteral("BtnCut"))->setEnabled(cuttable);
    m_buttons.value(QStringLiteral("BtnCopy"))->setEnabled(cuttable);
    // Paste follows the clipboard alone, whatever node is selected.
    m_buttons.value(QStringLiteral("BtnPaste"))->setEnabled(ClipboardHasComponent());
}

// --- Clicks on the module -------------------------------------------------

void TFormANLObjInspect::WindowDestroyed()
{
    // The module is gone, so nothing is restored: the kept handlers and the page control reference
    // are dropped without touching either.
    m_restore.clear();
    m_fixed[grpPanels]->SetData(nullptr);
    releasePlacement();
}

void TFormANLObjInspect::PageChange()
{
    // A page change can arrive while the module is being freed; returning then keeps the handler
    // away from a half-freed module.
    if (!Module() || Module()->isDestroying())
        return;
    TPageControl* pages = pageControl();
    if (!pages || !pages->ActivePage())
        return;
    // The node is found by the active sheet's caption; the first node with that text is the one
    // selected.
    if (TTreeNode* node = TreeView()->FindNodeByText(pages->ActivePage()->Caption()))
        SelectNode(node);
}

void TFormANLObjInspect::LabelClick(TLabel* label)
{
    if (TTreeNode* node = nodeOf(label))
        SelectNode(node);
}

// A click on a grid or chart selects its node (by the node's component, so
// that a sheet or group with the same text is not taken instead), except
// while "New Label" is down: the label then goes on the control's panel.
void TFormANLObjInspect::controlClicked(TControl* control)
{
    // While "New Label" is down, a click on a grid or chart places the label on the control's
    // parent panel instead of selecting it. A control whose parent is not a panel leaves the
    // button down and does nothing.
    if (m_buttons.value(QStringLiteral("BtnNewLabel"))->isChecked()) {
        if (auto* panel = dynamic_cast<TPanel*>(control->Parent()))
            PlacePendingComponent(panel);
        return;
    }
    if (TTreeNode* node = nodeOf(control))
        SelectNode(node);
}

void TFormANLObjInspect::GridClick(TEnhDBGrid* grid) { controlClicked(grid); }
void TFormANLObjInspect::ChartClick(TDBChart* chart) { controlClicked(chart); }

void TFormANLObjInspect::PlacePendingComponent(TPanel* panel)
{
    TFormNVXChildCustom* module = Module();
    QToolButton* gridButton = m_buttons.value(QStringLiteral("BtnNewGrid"));
    QToolButton* graphButton = m_buttons.value(QStringLiteral("BtnNewGraph"));
    QToolButton* labelButton = m_buttons.value(QStringLiteral("BtnNewLabel"));
    // With no module, or with a panel owned by another component, placement is cancelled and
    // nothing is made.
    if (!module || !panel || panel->Owner() != module) {
        releasePlacement();
        return;
    }
    TControl* made = nullptr;
    int image = 0;
    if (gridButton->isChecked()) {
        auto* grid = new TEnhDBGrid(module);
        grid->SetName(UniqueName(QStringLiteral("DataGrid")));
        grid->SetParent(panel);
        grid->SetAlign(alClient);
        grid->SetColor(clBtnFace);
        grid->SetCellStyle(csRaised);
        grid->SetReadOnly(true);
        // The grid is read-only, and the dgEditing and dgTabs bits are cleared from its options.
        grid->SetOptions(grid->Options() & ~(dgBit(dgEditing) | dgBit(dgTabs)));
        hookGrid(grid);
        made = grid;
        image = imgGrid;
    } else if (graphButton->isChecked()) {
        auto* chart = new TDBChart(module);
        chart->SetName(UniqueName(QStringLiteral("Graphic")));
        chart->SetParent(panel);
        chart->SetAlign(alClient);
        SetChartDefaults(chart);
        hookChart(chart);
        made = chart;
        image = imgChart;
    } else if (labelButton->isChecked()) {
        auto* label = new TLabel(module);
        label->SetName(UniqueName(QStringLiteral("Label")));
        label->SetParent(panel);
        label->SetCaption(label->Name());
        label->SetAlign(alTop);
        hookLabel(label);
        made = label;
        image = imgLabel;
    } else {
        // No button is armed, so nothing is made and nothing is marked modified.
        return;
    }
    MarkModified();
    releasePlacement();
    // The node goes under the sheet that holds the panel, unselected.
    TTreeNode* sheetNode = nodeOf(EnclosingSheet(made));
    // A panel on no listed sheet falls back to the selected node; with no selection the new
    // control gets no node.
    if (!sheetNode)
        sheetNode = SelectedNode();
    if (sheetNode) {
        addComponentNode(sheetNode, made, image, made->Name());
        sheetNode->setExpanded(true);
    }
}

// --- New components --------------------------------------------------------

template <class T>
T* TFormANLObjInspect::newNonVisual(const QString& prefix)
{
    TFormNVXChildCustom* module = Module();
    // Without a module, null is returned and the caller adds no node.
    if (!module)
        return nullptr;
    // The module is marked modified before the component is made and named.
    MarkModified();
    auto* component = new T(module);
    component->SetName(UniqueName(prefix));
    return component;
}

void TFormANLObjInspect::addNonVisualNode(TComponent* component, bool select)
{
    const TKind* kind = kindOf(component);
    // A component of no listed kind gets no node.
    if (!kind)
        return;
    TTreeNode* node = addComponentNode(m_fixed[kind->group], component, kind->image, component->Name());
    m_fixed[kind->group]->setExpanded(true);
    if (select)
        SelectNode(node);
}

void TFormANLObjInspect::BtnNewDSClick()
{
    if (auto* c = newNonVisual<TDataSource>(QStringLiteral("DataSource")))
        addNonVisualNode(c, true);
}

void TFormANLObjInspect::BtnNewQueryClick()
{
    if (auto* query = newNonVisual<TEnhQuery>(QStringLiteral("Query"))) {
        query->SetCaption(query->Name());
        // A new query starts on the database named "InternDBVrel", and its caption is its name.
        query->SetDatabaseName(QStringLiteral("InternDBVrel"));
        addNonVisualNode(query, true);
    }
}

void TFormANLObjInspect::BtnNewMTableClick()
{
    if (auto* table = newNonVisual<TMemoTable>(QStringLiteral("MemoTable"))) {
        table->SetCaption(table->Name());
        addNonVisualNode(table, true);
    }
}

void TFormANLObjInspect::BtnNewCalcFuncClick()
{
    if (auto* c = newNonVisual<TDBFieldsCalc>(QStringLiteral("FunctionCalc")))
        addNonVisualNode(c, true);
}

void TFormANLObjInspect::BtnNewMastCalcClick()
{
    if (auto* c = newNonVisual<TDBMasterStatCalc>(QStringLiteral("MasterCalc")))
        addNonVisualNode(c, true);
}

void TFormANLObjInspect::BtnNewMixerClick()
{
    if (auto* c = newNonVisual<TDBDatasetMixer>(QStringLiteral("DataMixer")))
        addNonVisualNode(c, true);
}

// --- Sheets -------------------------------------------------------------

void TFormANLObjInspect::showTabsByCount()
{
    // A lone sheet hides its tab; from two sheets on, every tab shows.
    if (TPageControl* pages = pageControl())
        for (int p = 0; p < pages->PageCount(); ++p)
            pages->Pages(p)->SetTabVisible(pages->PageCount() > 1);
}

void TFormANLObjInspect::BtnNewSheetClick()
{
    TFormNVXChildCustom* module = Module();
    if (!module)
        return;
    const int layout = ChooseSheetLayout ? ChooseSheetLayout() : -1;
    // The cancel value -1, or any value outside lySimple to lyX, ends the click with nothing
    // changed.
    if (layout < lySimple || layout > lyX)
        return;
    TPageControl* pages = pageControl();
    if (!pages) {
        // A module stored without sheets gets its page control back.
        pages = new TPageControl(module);
        pages->SetName(UniqueName(QStringLiteral("PageControl")));
        pages->SetParent(module);
        pages->SetAlign(alClient);
        // Keeping the new page control's empty handler means DetachWindow puts back an empty
        // OnChange rather than the inspector's.
        keepHandlers(pages);
        pages->OnChange = [this](TObject*) { PageChange(); };
        m_fixed[grpPanels]->SetData(pages);
    }
    MarkModified();
    auto* sheet = new TTabSheet(module);
    // The tab starts hidden; showTabsByCount then shows every tab once there are two sheets.
    sheet->SetTabVisible(false);
    sheet->SetName(UniqueName(QStringLiteral("TabSheet")));
    sheet->SetCaption(sheet->Name());
    sheet->SetPageControl(pages);
    showTabsByCount();
    BuildSheetLayout(sheet, layout);
    pages->SetActivePage(sheet);
    // The node is added after the layout is built and the sheet made active, then selected, which
    // fills the sheet's page.
    TTreeNode* node = addComponentNode(m_fixed[grpPanels], sheet, imgSheet, sheet->Caption());
    m_fixed[grpPanels]->setExpanded(true);
    SelectNode(node);
}

TPanel* TFormANLObjInspect::MakePanel(TWinControl* parent, TAlign align)
{
    // Panels and splitters are owned by the designed window, so they are stored and freed with it.
    auto* panel = new TPanel(Designed());
    panel->SetName(UniqueName(QStringLiteral("Panel")));
    panel->SetCaption(QString());
    panel->SetBevelOuter(bvNone);
    panel->SetParent(parent);
    // A right-aligned panel takes half the parent's client width and a bottom-aligned one half its
    // height: in a parent 800 by 600, alRight gives 400 by 600 and alBottom 800 by 300.
    panel->SetWidth(align == alRight ? parent->ClientWidth() / 2 : parent->ClientWidth());
    panel->SetHeight(align == alBottom ? parent->ClientHeight() / 2 : parent->ClientHeight());
    panel->SetAlign(align);
    return panel;
}

TSplitter* TFormANLObjInspect::MakeSplitter(TWinControl* parent, TAlign align)
{
    auto* splitter = new TSplitter(Designed());
    splitter->SetName(UniqueName(QStringLiteral("Splitter")));
    splitter->SetBeveled(true);
    splitter->SetParent(parent);
    splitter->SetAlign(align);
    return splitter;
}

// A panel and a splitter along `align`, then a client panel: returns the
// client panel.
TPanel* TFormANLObjInspect::splitInTwo(TWinControl* parent, TAlign align)
{
    // The edge panel comes first, then the splitter, then the client panel, so the splitter sits
    // between the two panels.
    MakePanel(parent, align);
    MakeSplitter(parent, align);
    return MakePanel(parent, alClient);
}

// A panel along `align` split in two along `innerAlign`, a splitter, and a
// client panel: returns the client panel.
TPanel* TFormANLObjInspect::splitOuterPanel(TWinControl* parent, TAlign align, TAlign innerAlign)
{
    // The outer edge panel is itself split along innerAlign; only the remaining client panel of
    // the parent is returned.
    splitInTwo(MakePanel(parent, align), innerAlign);
    MakeSplitter(parent, align);
    return MakePanel(parent, alClient);
}

void TFormANLObjInspect::BuildSheetLayout(TTabSheet* sheet, int layout)
{
    // Panels aligned to one edge stack in creation order, the first nearest the edge.
    switch (layout) {
    case lySimple:
        // One panel fills the sheet.
        MakePanel(sheet, alClient);
        break;
    case lyDouble:
        // Two panels, one above the other.
        splitInTwo(sheet, alBottom);
        break;
    case lyTriple:
        // Three panels stacked, the bottom two inside one outer panel.
        splitOuterPanel(sheet, alBottom, alBottom);
        break;
    case lyY:
        // One panel at the bottom, and two side by side above it.
        splitInTwo(splitInTwo(sheet, alBottom), alRight);
        break;
    case lyT:
        // Two panels side by side at the bottom, and one above them.
        splitOuterPanel(sheet, alBottom, alRight);
        break;
    case lyK:
        // Two panels stacked on the right, and one on the left.
        splitOuterPanel(sheet, alRight, alBottom);
        break;
    case lyX:
        // Two panels side by side at the bottom, and two side by side above them.
        splitInTwo(splitOuterPanel(sheet, alBottom, alRight), alRight);
        break;
    default:
        return;
    }
    // Every module panel without a kept entry is hooked, covering the panels just made; panels
    // hooked before are left as they are.
    if (TFormNVXChildVoid* module = Designed())
        for (int i = 0; i < module->ComponentCount(); ++i)
            if (auto* panel = dynamic_cast<TPanel*>(module->Components(i)); panel && !m_restore.count(panel))
                hookPanel(panel);
}

// --- Delete, cut, copy, paste ---------------------------------------------

void TFormANLObjInspect::BtnDeleteClick()
{
    TTreeNode* node = SelectedNode();
    // The same guard UpdateButtons uses for deletion, plus an attached module.
    if (!node || !node->Parent() || node->Parent() == m_fixed[0] || !Module())
        return;
    TComponent* component = NodeComponent(node);
    const bool sheet = node->ImageIndex() == imgSheet;
    if (sheet
        && Confirm(QStringLiteral("Delete the panel \"%1\" with all its grids, graphs and labels?").arg(node->Text()))
               != TConfirmResult::Yes)
        return;
    MarkModified();
    TTreeNode* parent = node->Parent();
    // Busy stays set while the nodes and components go, and is cleared before the parent is
    // selected.
    SetBusy(true);
    // Forget the handlers kept for what goes (a sheet takes its controls).
    TreeView()->Items()->forEach([this, node](TTreeNode* n) {
        for (TTreeNode* up = n; up; up = up->Parent())
            if (up == node) {
                m_restore.erase(NodeComponent(n));
                break;
            }
    });
    // Controls under the sheet that have no node, such as panels and splitters, also leave
    // m_restore; each control is tested by walking up from its parent to the sheet.
    if (sheet)
        if (auto* s = dynamic_cast<TWinControl*>(component))
            for (int i = Module()->ComponentCount() - 1; i >= 0; --i)
                if (auto* control = dynamic_cast<TControl*>(Module()->Components(i)))
                    for (const TControl* up = control->Parent(); up; up = up->Parent())
                        if (up == s) {
                            m_restore.erase(control);
                            break;
                        }
    // The node goes before its component, so the tree never holds data pointing at freed memory.
    TreeView()->Items()->Delete(node);
    delete component;
    // A chart leaves its series to the module: they go with it.
    Module()->FreeOrphanSeries();
    if (sheet)
        showTabsByCount();
    SetBusy(false);
    // The selection moves to the deleted node's parent, a group or a sheet.
    SelectNode(parent);
}

bool TFormANLObjInspect::copySelected()
{
    TTreeNode* node = SelectedNode();
    TComponent* component = NodeComponent(node);
    // Only nodes of the non-visual kinds copy; a node with no component, or a visual node, gives
    // false.
    if (!component || node->ImageIndex() <= imgLabel)
        return false;
    if (!CopyComponentSaying(component))
        return false;
    m_buttons.value(QStringLiteral("BtnPaste"))->setEnabled(true);
    return true;
}

void TFormANLObjInspect::BtnCopyClick() { copySelected(); }

void TFormANLObjInspect::BtnCutClick()
{
    // Nothing goes unless it is safely on the clipboard.
    if (!copySelected())
        return;
    BtnDeleteClick();
    // Paste is enabled again after the delete, whatever the selection change set it to.
    m_buttons.value(QStringLiteral("BtnPaste"))->setEnabled(true);
}

void TFormANLObjInspect::BtnPasteClick()
{
    TFormNVXChildCustom* module = Module();
    if (!module || !ClipboardHasComponent())
        return;
    // The clipboard data is read into a new component of the module, limited to the classes of
    // PasteKinds; a failure shows its error.
    const TPastedComponent pasted = ReadPastedComponent(ClipboardComponentData(), module, PasteKinds());
    if (!pasted.component) {
        ShowError(pasted.error);
        return;
    }
    // The module is marked modified only when the component was added.
    if (AddPastedComponent(pasted.component, pasted.storedName))
        MarkModified();
}

bool TFormANLObjInspect::AddPastedComponent(TComponent* component, const QString& storedName)
{
    const TKind* kind = kindOf(component);
    if (!kind) {
        // Nothing of the module's tree could show or remove it again.
        ShowError(QStringLiteral("A %1 cannot be placed in an analysis module.").arg(component->ClassName()));
        // The refused component is deleted here, so the paste leaves the module as it was.
        delete component;
        return false;
    }
    // The name comes from the stored name and the kind's prefix through PastedComponentName.
    component->SetName(PastedComponentName(component, storedName, QString::fromLatin1(kind->prefix)));
    addNonVisualNode(component, true);
    return true;
}

// --- Datasets -----------------------------------------------------------

void TFormANLObjInspect::BtnOpenDSClick() { OpenQueriesOf(Module()); }

void TFormANLObjInspect::BtnCloseDSClick() { CloseDataSets(); }

void TFormANLObjInspect::CloseDataSets() { CloseDataSetsOf(Designed()); }

// --- Keys and the end -----------------------------------------------------

void TFormANLObjInspect::ModuleKeyDown(TObject*, quint16& key, TShiftState shift)
{
    // While the tool bar is disabled, the module's keys are left alone.
    if (!PanelButton()->isEnabled())
        return;
    const char* button = ClipboardKeyButton(key, shift);
    if (!button)
        return;
    // A command that cannot act now leaves the key to the window (a grid's
    // own copy, an edit's undo).
    QToolButton* b = m_buttons.value(QString::fromLatin1(button));
    if (!b->isEnabled())
        return;
    // The key is zeroed so the module does not act on it as well.
    key = 0;
    b->click();
}

bool TFormANLObjInspect::DesignDone(IMainServices& services, TFormNVXChildVoid* window,
                                    const TDesignOutcome& outcome)
{
    // The main window may free the window while it stores or discards it; the QPointer becomes
    // null then, so the refresh below is skipped.
    const QPointer<TFormNVXChildVoid> kept(window);
    // A refused OK returns false at once, and the design goes on.
    if (!services.AnalysisDesignDone(window, outcome))
        return false;
    // OK closed the module's datasets before it was stored: the module the
    // user goes on with shows its data again.
    if (outcome.accepted && kept)
        if (auto* module = dynamic_cast<TFormNVXChildCustom*>(kept.data()); module && !module->DesignMode)
            module->RefreshAll();
    return true;
}
