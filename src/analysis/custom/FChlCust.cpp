// The analysis module's design: the refresh strip (date range, external
// source), the two popup menus given to the module's grids and charts, the
// holders, and the template content that a new module starts from.
#include "analysis/custom/FChlCust.h"

#include "analysis/DBStatis.h"
#include "analysis/AnalysisRegistration.h"
#include "analysis/DatasetMixer.h"
#include "analysis/graph/FChlGraph.h"
#include "analysis/graph/ChartSet.h"
#include "components/pattern/PatPanel.h"
#include "core/StreamHL.h"
#include "core/childwin/WindowParts.h"
#include "core/Stringhl.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/chart/ChartSeries.h"
#include "platform/chart/DBChart.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RangeControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"

// The default of false matches the initial value of the DesignMode field.
QV_DEFINE_CLASS(TFormNVXChildCustom, TFormNVXChildVoid, [](auto& b) {
    // Set by the module designer through the published properties; never
    // stored, so a module always opens outside design mode.
    b.boolean(QStringLiteral("DesignMode"), &TFormNVXChildCustom::InDesignMode, &TFormNVXChildCustom::SetDesignMode,
              false)
        .storedWhen([](const TFormNVXChildCustom&) { return false; });
})

void registerCustomClasses()
{
    // The components a module holds.
    registerAnalysisClasses();
    registerGraphClasses();
    TClassRegistry::registerClass<TFormNVXChildCustom>();
}

namespace {

using ClickHandler = TComponent::TNamedNotify<TFormNVXChildCustom>;

// Binds each handler name to its member. publishCustomHandlers registers the whole table at once.
// Every handler name used by kGridMenu and kGraphMenu, and the names bound in buildRefreshPanel,
// appear here.
const ClickHandler kClicks[] = {
    {"BtnRefreshClick", &TFormNVXChildCustom::BtnRefreshClick},
    {"CBExternDataSrcChange", &TFormNVXChildCustom::CBExternDataSrcChange},
    {"DBGridDblClick", &TFormNVXChildCustom::DBGridDblClick},
    {"QueryAfterSort", &TFormNVXChildCustom::QueryAfterSort},
    {"TableAfterSort", &TFormNVXChildCustom::TableAfterSort},
    {"PopDefGridShowRecClick", &TFormNVXChildCustom::PopDefGridShowRecClick},
    {"PopDefGridExportClick", &TFormNVXChildCustom::PopDefGridExportClick},
    {"PopDefGridDoCustomClick", &TFormNVXChildCustom::PopDefGridDoCustomClick},
    {"PopDefGridRestoreSetClick", &TFormNVXChildCustom::PopDefGridRestoreSetClick},
    {"PopDefGrafView3DItemClick", &TFormNVXChildCustom::PopDefGrafView3DItemClick},
    {"PopDefGrafLegendaItemClick", &TFormNVXChildCustom::PopDefGrafLegendaItemClick},
    {"PopLabelsItemClick", &TFormNVXChildCustom::PopLabelsItemClick},
    {"PopDefGrafLabelsXVertItemClick", &TFormNVXChildCustom::PopDefGrafLabelsXVertItemClick},
    {"PopDefGrafBackGrayItemClick", &TFormNVXChildCustom::PopDefGrafBackGrayItemClick},
    {"PopDefGrafIncPPPItemClick", &TFormNVXChildCustom::PopDefGrafIncPPPItemClick},
    {"PopDefGrafDecPPPItemClick", &TFormNVXChildCustom::PopDefGrafDecPPPItemClick},
    {"PopDefGrafAllPPPItemClick", &TFormNVXChildCustom::PopDefGrafAllPPPItemClick},
    {"PopDefGrafCopyBmpItemClick", &TFormNVXChildCustom::PopDefGrafCopyBmpItemClick},
    {"PopDefGrafCopyEmfItemClick", &TFormNVXChildCustom::PopDefGrafCopyEmfItemClick},
    {"PopDefGrafSaveItemClick", &TFormNVXChildCustom::PopDefGrafSaveItemClick},
    {"PopDefGrafPrintPortraitItemClick", &TFormNVXChildCustom::PopDefGrafPrintPortraitItemClick},
    {"PopDefGrafPrintLandScapeItemClick", &TFormNVXChildCustom::PopDefGrafPrintLandScapeItemClick},
};

// Each entry gives the item's component name, its caption ("&" marks the accelerator and "-" a
// separator line), a flag, and the name of its handler in kClicks. Separators have no handler
// (nullptr).
const std::initializer_list<TMenuEntry> kGridMenu = {
    {"PopDefGridShowRec", "&Show Record", false, "PopDefGridShowRecClick"},
    {"PopDefGridExport", "&Data Export / Print", false, "PopDefGridExportClick"},
    {"PopDefGridN1", "-", false, nullptr},
    {"PopDefGridDoCustom", "Customize &Grid", false, "PopDefGridDoCustomClick"},
    {"PopDefGridRestoreSet", "&Restore Default", false, "PopDefGridRestoreSetClick"},
};

const std::initializer_list<TMenuEntry> kGraphMenu = {
    {"PopDefGrafView3DItem", "Show in &3D", true, "PopDefGrafView3DItemClick"},
    {"PopDefGrafLegendaItem", "&Legend", false, "PopDefGrafLegendaItemClick"},
    {"PopLabelsItem", "Labels on &Graph", true, "PopLabelsItemClick"},
    {"PopDefGrafLabelsXVertItem", "&X axis labels in Vertical", false, "PopDefGrafLabelsXVertItemClick"},
    {"PopDefGrafBackGrayItem", "Gray &Background", true, "PopDefGrafBackGrayItemClick"},
    {"PopDefGrafN1", "-", false, nullptr},
    {"PopDefGrafIncPPPItem", "&More Points x Page", false, "PopDefGrafIncPPPItemClick"},
    {"PopDefGrafDecPPPItem", "&Reduce Points x Page", false, "PopDefGrafDecPPPItemClick"},
    {"PopDefGrafAllPPPItem", "&All the Points", false, "PopDefGrafAllPPPItemClick"},
    {"PopDefGrafN2", "-", false, nullptr},
    {"PopDefGrafCopyBmpItem", "&Copy Bitmap", false, "PopDefGrafCopyBmpItemClick"},
    {"PopDefGrafCopyEmfItem", "Copy &MetaFile", false, "PopDefGrafCopyEmfItemClick"},
    {"PopDefGrafSaveItem", "&Save", false, "PopDefGrafSaveItemClick"},
    {"PopDefGrafN3", "-", false, nullptr},
    {"PopDefGrafPrintPortraitItem", "Print &Portrait", false, "PopDefGrafPrintPortraitItemClick"},
    {"PopDefGrafPrintLandScapeItem", "Print La&ndscape", false, "PopDefGrafPrintLandScapeItemClick"},
};

} // namespace

TFormNVXChildCustom::TFormNVXChildCustom(TComponent* owner) : TFormNVXChildVoid(owner, false)
{
    // The handlers are registered before any component is built and binds to them by name.
    // DoCreate runs last, after every designed component exists.
    publishCustomHandlers();
    buildCustomDesign();
    DoCreate();
}

TFormNVXChildCustom::~TFormNVXChildCustom()
{
    // The components go in reverse creation order and report as they go:
    // nothing of theirs reaches this window any more.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        // Each branch clears the events that point back into this window, either as data-changed
        // handlers or as the combo's OnChange bound in buildRefreshPanel.
        if (auto* q = dynamic_cast<TEnhQuery*>(c)) {
            q->AfterOpen.clear();
            q->AfterSort.clear();
        } else if (auto* t = dynamic_cast<TMemoTable*>(c)) {
            t->AfterSort.clear();
        } else if (auto* f = dynamic_cast<TDBFieldsCalc*>(c)) {
            f->OnAfterCalc.clear();
        } else if (auto* m = dynamic_cast<TDBMasterStatCalc*>(c)) {
            m->OnAfterMasterCalc.clear();
        } else if (auto* x = dynamic_cast<TDBDatasetMixer*>(c)) {
            x->AfterMix.clear();
        } else if (auto* combo = dynamic_cast<TComboBox*>(c)) {
            combo->OnChange.clear();
        }
    }
}

// Looks the component up by name on every call instead of keeping a pointer. A component that a
// stored definition put in place is therefore still found, and the result is nullptr when no
// component has that name or it is of another type.
template <class T>
T* TFormNVXChildCustom::designed(const char* name) const
{
    return dynamic_cast<T*>(FindComponent(QString::fromLatin1(name)));
}

TPatternPanel* TFormNVXChildCustom::PanelRefresh() const { return designed<TPatternPanel>("PanelRefresh"); }
TPatternPanel* TFormNVXChildCustom::PatPanelDTPick() const { return designed<TPatternPanel>("PatPanelDTPick"); }
TSpeedButton* TFormNVXChildCustom::BtnRefresh() const { return designed<TSpeedButton>("BtnRefresh"); }
TDateTimePicker* TFormNVXChildCustom::DTPickBeg() const { return designed<TDateTimePicker>("DTPickBeg"); }
TDateTimePicker* TFormNVXChildCustom::DTPickEnd() const { return designed<TDateTimePicker>("DTPickEnd"); }
TPatternPanel* TFormNVXChildCustom::PatPanelExtSrc() const { return designed<TPatternPanel>("PatPanelExtSrc"); }
TLabel* TFormNVXChildCustom::LabelExternSrc() const { return designed<TLabel>("LabelExternSrc"); }
TComboBox* TFormNVXChildCustom::CBExternDataSrc() const { return designed<TComboBox>("CBExternDataSrc"); }
TPopupMenu* TFormNVXChildCustom::PopupMenuDefGrid() const { return designed<TPopupMenu>("PopupMenuDefGrid"); }
TPopupMenu* TFormNVXChildCustom::PopupMenuDefGraph() const { return designed<TPopupMenu>("PopupMenuDefGraph"); }
TStringHolder* TFormNVXChildCustom::SHInfo() const { return designed<TStringHolder>("SHInfo"); }
TStreamHolder* TFormNVXChildCustom::SHExportFilters() const { return designed<TStreamHolder>("SHExportFilters"); }

// Menu items are named components of the window (for example PopDefGridShowRec), so the same
// lookup finds them.
TMenuItem* TFormNVXChildCustom::MenuItem(const QString& name) const
{
    return dynamic_cast<TMenuItem*>(FindComponent(name));
}

// Every handler a stored module may name, so that its events bind on reading.
void TFormNVXChildCustom::publishCustomHandlers()
{
    // Registers the kClicks table in one go. The handlers with other signatures follow one at a
    // time, each lambda passing its arguments to the member of the same name.
    registerNotifyHandlers<TFormNVXChildCustom>(kClicks);
    registerHandler<TObject*, TMouseButton, TShiftState, int, int>(
        QStringLiteral("DBChartMouseDown"),
        [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { DBChartMouseDown(s, b, sh, x, y); });
    registerHandler<TDataSet*>(QStringLiteral("QueryAfterOpen"), [this](TDataSet* d) { QueryAfterOpen(d); });
    registerHandler<TObject*, TDataSet*>(QStringLiteral("CalcAfterCalc"),
                                         [this](TObject* s, TDataSet* d) { CalcAfterCalc(s, d); });
    registerHandler<TObject*, TDataSet*>(QStringLiteral("MixerAfterMix"),
                                         [this](TObject* s, TDataSet* d) { MixerAfterMix(s, d); });
    // The main window calls these by name.
    registerHandler<TObject*>(QStringLiteral("RefreshExternSources"), [this](TObject*) { RefreshExternSources(); });
    registerHandler<TObject*>(QStringLiteral("RefreshAll"), [this](TObject*) { RefreshAll(); });
}

void TFormNVXChildCustom::buildCustomDesign()
{
    SetCaption(QStringLiteral("New Module"));
    // Keeps the current Left and Top and gives a new module a size of 560x420.
    SetBounds(Left(), Top(), 560, 420);
    buildRefreshPanel();
    buildGridPopup();
    buildGraphPopup();

    // Both holders start empty. SHInfo and SHExportFilters find them later by these names.
    auto* info = new TStringHolder(this);
    info->SetName(QStringLiteral("SHInfo"));
    auto* filters = new TStreamHolder(this);
    filters->SetName(QStringLiteral("SHExportFilters"));

    // The template content comes after the fixed parts (strip, popups, holders), since it is the
    // part that the designer or a stored definition replaces.
    buildTemplateContent();
}

void TFormNVXChildCustom::buildRefreshPanel()
{
    auto* strip = new TPatternPanel(this);
    strip->SetName(QStringLiteral("PanelRefresh"));
    strip->SetParent(this);
    strip->SetAlign(alTop);
    // PanelRefresh runs across the top, 44 high. It holds the date panel on the left, and the
    // external-source panel fills the rest.
    strip->SetHeight(44);
    strip->SetBevelOuter(bvNone);
    strip->SetCaption(QString());

    auto* dates = new TPatternPanel(this);
    dates->SetName(QStringLiteral("PatPanelDTPick"));
    dates->SetParent(strip);
    dates->SetAlign(alLeft);
    // At 44 wide the date panel is not wider than kDateRangeMinWidth (100), so DateRangeInUse
    // starts false. The label and pickers placed from x 44 onward lie beyond its width.
    dates->SetWidth(44);
    dates->SetBevelOuter(bvNone);
    dates->SetCaption(QString());

    auto* refresh = new TSpeedButton(this);
    refresh->SetName(QStringLiteral("BtnRefresh"));
    refresh->SetParent(dates);
    // The 28-pixel button at (8, 8) fits inside the 44x44 date panel. It starts disabled.
    refresh->SetBounds(8, 8, 28, 28);
    refresh->SetCaption(QStringLiteral("R"));
    refresh->SetHint(QStringLiteral("Refresh|Rinfresca la visualizzazione"));
    refresh->SetShowHint(true);
    refresh->SetEnabled(false);
    // The name passed with the lambda is the kClicks entry for the same member.
    refresh->OnClick.bind(QStringLiteral("BtnRefreshClick"), [this](TObject* s) { BtnRefreshClick(s); });

    auto* rangeLabel = new TLabel(this);
    rangeLabel->SetName(QStringLiteral("Label4"));
    rangeLabel->SetParent(dates);
    rangeLabel->SetCaption(QStringLiteral("Intervallo Date"));
    rangeLabel->SetBounds(44, 2, 120, 14);
    int left = 44;
    for (const char* name : {"DTPickBeg", "DTPickEnd"}) {
        auto* picker = new TDateTimePicker(this);
        picker->SetName(QString::fromLatin1(name));
        picker->SetParent(dates);
        // The pickers are 96 wide and placed every 100 pixels: DTPickBeg at x 44 and DTPickEnd at
        // x 144, both below the label at y 2.
        picker->SetBounds(left, 18, 96, 21);
        picker->SetEnabled(false);
        left += 100;
    }
    // DTPickBeg can be found only now, after the loop has created and named it.
    rangeLabel->SetFocusControl(DTPickBeg());

    auto* external = new TPatternPanel(this);
    external->SetName(QStringLiteral("PatPanelExtSrc"));
    external->SetParent(strip);
    external->SetAlign(alClient);
    external->SetBevelOuter(bvNone);
    external->SetCaption(QString());

    auto* externLabel = new TLabel(this);
    externLabel->SetName(QStringLiteral("LabelExternSrc"));
    externLabel->SetParent(external);
    externLabel->SetCaption(QStringLiteral("Extern Source"));
    externLabel->SetBounds(8, 2, 120, 14);
    // The label and the combo start hidden, and the combo also disabled, so no external source is
    // offered until something shows them.
    externLabel->SetVisible(false);
    auto* combo = new TComboBox(this);
    combo->SetName(QStringLiteral("CBExternDataSrc"));
    combo->SetParent(external);
    // A drop-down list style lets the user only pick an offered entry, never type text.
    combo->SetStyle(csDropDownList);
    combo->SetBounds(8, 18, 260, 21);
    combo->SetEnabled(false);
    combo->SetVisible(false);
    // Bound by the name CBExternDataSrcChange, which is also the kClicks entry; the destructor
    // clears this event again.
    combo->OnChange.bind(QStringLiteral("CBExternDataSrcChange"), [this](TObject* s) { CBExternDataSrcChange(s); });
    externLabel->SetFocusControl(combo);
}

void TFormNVXChildCustom::buildGridPopup()
{
    MakeWindowPopupMenu(this, "PopupMenuDefGrid", kGridMenu);
    // SetDefault has to wait until the menu exists, because MenuItem finds the item by name among
    // the window's components.
    MenuItem(QStringLiteral("PopDefGridShowRec"))->SetDefault(true);
}

void TFormNVXChildCustom::buildGraphPopup()
{
    MakeWindowPopupMenu(this, "PopupMenuDefGraph", kGraphMenu);
}

// What a module holds before the designer (or a stored definition)
// replaces it: a grid page over a master query and a chart page with one
// series of each kind.
void TFormNVXChildCustom::buildTemplateContent()
{
    std::vector<TTabSheet*> sheets;
    MakeWindowPages(this, this, {{"TabSheetGrid", "Data Grid"}, {"TabSheetGraph", "Graph"}}, &sheets);
    // The sheets are taken in the order they were listed: index 0 is the grid sheet and index 1
    // the graph sheet.
    TTabSheet* gridSheet = sheets[0];
    TTabSheet* graphSheet = sheets[1];

    auto* query = new TEnhQuery(this);
    query->SetName(QStringLiteral("QueryMaster"));
    // Because the query has a caption, ExternSourcesOf offers it to other windows as "New Module -
    // Master". MemoTable has no caption, so it is not offered.
    query->SetCaption(QStringLiteral("Master"));
    auto* source = new TDataSource(this);
    source->SetName(QStringLiteral("DSMaster"));
    // DSMaster connects QueryMaster to the master grid; it is the only data source of the
    // template.
    source->SetDataSet(query);
    auto* table = new TMemoTable(this);
    table->SetName(QStringLiteral("MemoTable"));

    auto* title = new TLabel(this);
    title->SetName(QStringLiteral("Label1"));
    title->SetParent(gridSheet);
    title->SetAlign(alTop);
    title->SetCaption(QStringLiteral("Data Grid"));
    // Shared setup for both grids. The caller adds the height and the data source where needed, so
    // the detail grid starts with no data source.
    auto grid = [this, gridSheet](const char* name, const char* caption, TAlign align) {
        auto* g = new TEnhDBGrid(this);
        g->SetName(QString::fromLatin1(name));
        g->SetParent(gridSheet);
        g->SetAlign(align);
        g->SetGridCaption(QString::fromLatin1(caption));
        g->SetCellStyle(csRaised);
        return g;
    };
    TEnhDBGrid* master = grid("DBGridMaster", "Griglia Dati Master", alTop);
    // The master grid takes the top 150 pixels of the grid sheet. The top-aligned splitter follows
    // it, and the detail grid fills what is left.
    master->SetHeight(150);
    master->SetDataSource(source);
    auto* splitter = new TSplitter(this);
    splitter->SetName(QStringLiteral("SplitterGrid"));
    splitter->SetParent(gridSheet);
    splitter->SetAlign(alTop);
    grid("DBGridDetail", "Griglia Dati Detail", alClient);

    auto* paging = new TPanel(this);
    paging->SetName(QStringLiteral("PanelPaging"));
    paging->SetParent(graphSheet);
    paging->SetAlign(alBottom);
    // A bottom strip 34 high on the graph sheet holds the track bar and the scroll bar, so the
    // chart fills only the space above it.
    paging->SetHeight(34);
    paging->SetBevelOuter(bvNone);
    paging->SetCaption(QString());
    auto* track = new TTrackBar(this);
    track->SetName(QStringLiteral("TrackBarPPP"));
    track->SetParent(paging);
    track->SetBounds(8, 2, 150, 30);
    track->SetMax(50);
    auto* scroll = new TScrollBar(this);
    scroll->SetName(QStringLiteral("ScrollBarPage"));
    scroll->SetParent(paging);
    scroll->SetBounds(166, 9, 180, 16);
    scroll->SetParams(1, 1, 1);

    auto* chart = new TDBChart(this);
    chart->SetName(QStringLiteral("DBChart"));
    chart->SetParent(graphSheet);
    // SetChartDefaults runs first, so the alignment and back image mode set afterwards override
    // whatever it set for them.
    SetChartDefaults(chart);
    chart->SetAlign(alClient);
    chart->SetBackImageMode(pbmTile);
    // Each pair names a series and makes one of its kind with the given owner. The loop below
    // passes this window as the owner, so the window, not the chart, owns every series.
    const std::pair<const char*, TChartSeries* (*)(TComponent*)> series[] = {
        {"Series1", [](TComponent* o) -> TChartSeries* { return new TLineSeries(o); }},
        {"Series2", [](TComponent* o) -> TChartSeries* { return new TBarSeries(o); }},
        {"Series3", [](TComponent* o) -> TChartSeries* { return new THorizBarSeries(o); }},
        {"Series4", [](TComponent* o) -> TChartSeries* { return new TAreaSeries(o); }},
        {"Series5", [](TComponent* o) -> TChartSeries* { return new TPointSeries(o); }},
        {"Series6", [](TComponent* o) -> TChartSeries* { return new TPieSeries(o); }},
        {"Series7", [](TComponent* o) -> TChartSeries* { return new TFastLineSeries(o); }},
        {"Series9", [](TComponent* o) -> TChartSeries* { return new TGanttSeries(o); }},
        {"Series11", [](TComponent* o) -> TChartSeries* { return new TBubbleSeries(o); }},
    };
    for (const auto& [name, make] : series) {
        TChartSeries* s = make(this);
        s->SetName(QString::fromLatin1(name));
        s->SetParentChart(chart);
        // Each series is attached to the chart but left inactive, so the template chart draws
        // nothing until a series is set up.
        s->SetActive(false);
    }
    auto* invalid = new TLabel(this);
    invalid->SetName(QStringLiteral("LabelInvalidData"));
    // Parented to the chart so that it is drawn inside the chart area. It starts hidden.
    invalid->SetParent(chart);
    invalid->SetCaption(QStringLiteral("Invalid Data to generate a Graph"));
    invalid->SetBounds(8, 8, 220, 14);
    invalid->SetVisible(false);

    // The calculators and the mixer are owned by the window but get no parent. The destructor
    // clears their after-calculation and after-mix events.
    auto* fields = new TDBFieldsCalc(this);
    fields->SetName(QStringLiteral("DBFieldsCalc"));
    auto* stats = new TDBMasterStatCalc(this);
    stats->SetName(QStringLiteral("DBMasterStatCalc"));
    auto* mixer = new TDBDatasetMixer(this);
    mixer->SetName(QStringLiteral("DBDatasetMixer"));
}
