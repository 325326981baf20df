// The graph window's design: the settings page, the chart page with its
// paging bar, and the options menu.
#include "analysis/graph/FChlGraph.h"

#include "analysis/graph/ChartSet.h"
#include "components/controls/ColCbBox.h"
#include "components/trees/ImgList.h"
#include "components/trees/ListView.h"
#include "core/childwin/WindowParts.h"
#include "platform/chart/DBChart.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RangeControls.h"
#include "platform/controls/StdCtrls.h"

#include <QPainter>

QV_DEFINE_CLASS_NOPROPS(TFormNVXChildGraphic, TFormNVXChildSources)

void registerGraphClasses()
{
    // Registers the chart classes along with the window class, so one call readies both for
    // reading streams.
    registerChartClasses();
    TClassRegistry::registerClass<TFormNVXChildGraphic>();
}

// One caption per graph type, in type order from 1 (shown as "Ribbon") to 8 (Gantt), so caption i
// belongs to type i+1. Type 9 (bubble) has no caption, so the type list and its icons offer only
// types 1 to 8.
const QStringList& TFormNVXChildGraphic::GraphTypeCaptions()
{
    static const QStringList captions{QStringLiteral("Ribbon"), QStringLiteral("Bars"),   QStringLiteral("Oriz. Bars"),
                                      QStringLiteral("Area"),   QStringLiteral("Points"), QStringLiteral("Pie"),
                                      QStringLiteral("Line"),   QStringLiteral("Gantt")};
    return captions;
}

// Publishes the handler table, then builds the design, and runs DoCreate only once every designed
// component exists.
TFormNVXChildGraphic::TFormNVXChildGraphic(TComponent* owner) : TFormNVXChildSources(owner, false)
{
    publishGraphHandlers();
    buildGraphDesign();
    DoCreate();
}

TFormNVXChildGraphic::~TFormNVXChildGraphic()
{
    // Controls report changes while they are taken down (a page control
    // that loses its pages): the window hears none of them any more.
    UnbindDesignedHandlers();
    // The chart's series are freed while the chart still exists.
    if (TDBChart* chart = DBChart())
        chart->FreeAllSeries();
}

// Undoes every binding this window makes on its designed controls, after the base class has undone
// its own. Named OnChange and OnClick bindings are cleared, and the item selection signal is
// disconnected from all receivers, which also drops the lambdas that bindListHandlers connected.
// Each control is looked up by name and skipped when it is absent.
void TFormNVXChildGraphic::UnbindDesignedHandlers()
{
    TFormNVXChildSources::UnbindDesignedHandlers();
    if (TPageControl* pages = PageControl())
        pages->OnChange.clear();
    if (TTrackBar* track = TrackBarPPP())
        track->OnChange.clear();
    if (TScrollBar* page = ScrollBarPage())
        page->OnChange.clear();
    if (TListView* list = ListViewGraph()) {
        list->OnClick.clear();
        list->OnChange.clear();
        QObject::disconnect(list, &QTreeWidget::itemSelectionChanged, nullptr, nullptr);
    }
    if (TListView* types = ListViewGrfType())
        QObject::disconnect(types, &QTreeWidget::itemSelectionChanged, nullptr, nullptr);
}

// The designed components are freed and the stored ones read: the
// handlers of the designed ones are let go first, and the chart's series
// go with the chart that holds them.
void TFormNVXChildGraphic::ReadDefinition(const QByteArray& definition)
{
    UnbindDesignedHandlers();
    if (TDBChart* chart = DBChart())
        chart->FreeAllSeries();
    TFormNVXChildSources::ReadDefinition(definition);
    // The new graph list and type list come from the stream without their events, so those events
    // are bound again here.
    bindListHandlers();
    // The chart's series belong to the chart, whose own stream (the window
    // scheme's) carries them; a definition of the whole window does not.
    // The list and the chart are put back in step.
    TListView* list = ListViewGraph();
    TDBChart* chart = DBChart();
    if (list && chart) {
        // Example: a list with 3 rows and a chart with 1 series loses its last 2 rows; a list with
        // 2 rows and a chart with 4 series loses series 3 and then series 2. Each pass removes the
        // last entry, so row i keeps matching series i.
        while (list->ItemCount() > chart->SeriesCount())
            list->Items()->Delete(list->ItemCount() - 1);
        while (chart->SeriesCount() > list->ItemCount())
            delete chart->Series(chart->SeriesCount() - 1);
        // The axes are then recomputed from whatever series survived.
        UpdateChartAxes(chart);
    }
    // Paging and button states depend on the newly read controls, so they are refreshed last.
    updatePaging();
    updateButtons();
}

// Looks up a designed component by name. It gives nullptr when no component has that name or the
// component is of another class, which is why callers test every accessor's result.
template <class T>
T* TFormNVXChildGraphic::designed(const char* name) const
{
    return dynamic_cast<T*>(FindComponent(QString::fromLatin1(name)));
}

TPageControl* TFormNVXChildGraphic::PageControl() const { return designed<TPageControl>("PageControl"); }
TComboBox* TFormNVXChildGraphic::CBFieldObj() const { return designed<TComboBox>("CBFieldObj"); }
TComboBox* TFormNVXChildGraphic::CBFieldVal1() const { return designed<TComboBox>("CBFieldVal1"); }
TComboBox* TFormNVXChildGraphic::CBFieldVal2() const { return designed<TComboBox>("CBFieldVal2"); }
TListView* TFormNVXChildGraphic::ListViewGrfType() const { return designed<TListView>("ListViewGrfType"); }
TColorComboBox* TFormNVXChildGraphic::CCBColor() const { return designed<TColorComboBox>("CCBColor"); }
TCheckBox* TFormNVXChildGraphic::CBColorMulti() const { return designed<TCheckBox>("CBColorMulti"); }
TComboBox* TFormNVXChildGraphic::CBLabels() const { return designed<TComboBox>("CBLabels"); }
TSpeedButton* TFormNVXChildGraphic::BtnInsert() const { return designed<TSpeedButton>("BtnInsert"); }
TSpeedButton* TFormNVXChildGraphic::BtnDelete() const { return designed<TSpeedButton>("BtnDelete"); }
TSpeedButton* TFormNVXChildGraphic::BtnEmpty() const { return designed<TSpeedButton>("BtnEmpty"); }
TListView* TFormNVXChildGraphic::ListViewGraph() const { return designed<TListView>("ListViewGraph"); }
TDBChart* TFormNVXChildGraphic::DBChart() const { return designed<TDBChart>("DBChart"); }
TPanel* TFormNVXChildGraphic::PanelOpzioni() const { return designed<TPanel>("PanelOpzioni"); }
TTrackBar* TFormNVXChildGraphic::TrackBarPPP() const { return designed<TTrackBar>("TrackBarPPP"); }
TScrollBar* TFormNVXChildGraphic::ScrollBarPage() const { return designed<TScrollBar>("ScrollBarPage"); }
TPopupMenu* TFormNVXChildGraphic::PopupMenu() const { return designed<TPopupMenu>("PopupMenu"); }

// Unlike the designed accessors, this takes any name; buildPopupMenu dereferences its result
// directly.
TMenuItem* TFormNVXChildGraphic::MenuItem(const QString& name) const
{
    return dynamic_cast<TMenuItem*>(FindComponent(name));
}

namespace {

using Handler = TComponent::TNamedNotify<TFormNVXChildGraphic>;

// Maps each stored handler name to its member function. The names are the same strings that the
// builders pass to OnClick.bind and OnChange.bind and that the menu entries name, and
// publishGraphHandlers registers them all.
const Handler kHandlers[] = {
    {"PageControlChange", &TFormNVXChildGraphic::PageControlChange},
    {"BtnInsertClick", &TFormNVXChildGraphic::BtnInsertClick},
    {"BtnDeleteClick", &TFormNVXChildGraphic::BtnDeleteClick},
    {"BtnEmptyClick", &TFormNVXChildGraphic::BtnEmptyClick},
    {"ListViewGraphClick", &TFormNVXChildGraphic::ListViewGraphClick},
    {"PanelOpzioniClick", &TFormNVXChildGraphic::PanelOpzioniClick},
    {"TrackBarPPPChange", &TFormNVXChildGraphic::TrackBarPPPChange},
    {"ScrollBarPageChange", &TFormNVXChildGraphic::ScrollBarPageChange},
    {"PopRefreshClick", &TFormNVXChildGraphic::PopRefreshClick},
    {"PopView3DClick", &TFormNVXChildGraphic::PopView3DClick},
    {"PopLegendClick", &TFormNVXChildGraphic::PopLegendClick},
    {"PopLabelsClick", &TFormNVXChildGraphic::PopLabelsClick},
    {"PopLabelsXVertClick", &TFormNVXChildGraphic::PopLabelsXVertClick},
    {"PopBackGrayClick", &TFormNVXChildGraphic::PopBackGrayClick},
    {"PopCopyBmpClick", &TFormNVXChildGraphic::PopCopyBmpClick},
    {"PopCopyEmfClick", &TFormNVXChildGraphic::PopCopyEmfClick},
    {"PopSaveClick", &TFormNVXChildGraphic::PopSaveClick},
    {"PopPrintPortraitClick", &TFormNVXChildGraphic::PopPrintPortraitClick},
    {"PopPrintLandscapeClick", &TFormNVXChildGraphic::PopPrintLandscapeClick},
};

// A small picture of each graph type for the type list.
QImage graphTypeIcon(int type)
{
    // Every icon is 32 by 32 pixels on a transparent ground with the same grey axes; only the
    // drawing over the axes differs by type.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawLine(3, 28, 29, 28);
    p.drawLine(3, 28, 3, 3);
    const QColor c(200, 30, 30);
    const QPolygonF line{QPointF(5, 24), QPointF(12, 14), QPointF(19, 19), QPointF(28, 6)};
    switch (type) {
    case 1:
    case 7:
        // Types 1 and 7 share one polyline and differ only in pen width, 3 against 2.
        p.setPen(QPen(c, type == 1 ? 3 : 2));
        p.drawPolyline(line);
        break;
    case 2:
        // Bar i is 4 pixels wide at x 6+6i, with height 5(i+1) and its bottom at y 26, so the last
        // bar spans y 6 to 26 at x 24.
        for (int i = 0; i < 4; ++i)
            p.fillRect(6 + i * 6, 26 - (i + 1) * 5, 4, (i + 1) * 5, QColor::fromHsv(i * 70, 200, 220));
        break;
    case 3:
        // Horizontal bar i starts at x 4 with width 6(i+1), so the widths run 6, 12, 18 and 24,
        // one row every 6 pixels from y 5.
        for (int i = 0; i < 4; ++i)
            p.fillRect(4, 5 + i * 6, (i + 1) * 6, 4, QColor::fromHsv(i * 70, 200, 220));
        break;
    case 4: {
        QPolygonF area = line;
        // The line's points are closed down to the axis at y 28 to make the filled area.
        area << QPointF(28, 28) << QPointF(5, 28);
        p.setBrush(c.lighter(140));
        p.setPen(Qt::NoPen);
        p.drawPolygon(area);
        break;
    }
    case 5:
        p.setBrush(c);
        for (const QPointF& pt : line)
            p.drawRect(QRectF(pt - QPointF(2, 2), QSizeF(4, 4)));
        break;
    case 6:
        p.setBrush(Qt::gray);
        // Qt pie angles are in sixteenths of a degree: a grey 270 degree pie and a red 90 degree
        // slice together complete the circle.
        p.drawPie(QRectF(4, 4, 24, 24), 0, 270 * 16);
        p.setBrush(c);
        p.drawPie(QRectF(4, 4, 24, 24), 270 * 16, 90 * 16);
        break;
    case 8:
        p.setBrush(QColor(0, 128, 128));
        p.drawRect(6, 6, 12, 5);
        p.drawRect(12, 14, 10, 5);
        p.drawRect(18, 22, 9, 5);
        break;
    // Types with no drawing here (9, or any other value) show only the axes.
    default:
        break;
    }
    return image;
}

} // namespace

void TFormNVXChildGraphic::publishGraphHandlers()
{
    registerNotifyHandlers<TFormNVXChildGraphic>(kHandlers);
}

void TFormNVXChildGraphic::buildGraphDesign()
{
    SetCaption(QStringLiteral("Generic Graph"));
    Constraints()->SetMinWidth(kMinWidth);
    Constraints()->SetMinHeight(kMinHeight);
    // Keeps the current position and sets the default size of 460 by 420.
    SetBounds(Left(), Top(), 460, 420);

    std::vector<TTabSheet*> sheets;
    TPageControl* pages =
        MakeWindowPages(this, this, {{"TabSheetSett", "Settings"}, {"TabSheetGraph", "Graph"}}, &sheets);
    // The sheets come back in the order given, settings first.
    TTabSheet* settings = sheets[0];
    TTabSheet* graph = sheets[1];
    pages->OnChange.bind(QStringLiteral("PageControlChange"), [this](TObject* s) { PageControlChange(s); });

    buildSettingsPage(settings);
    buildPopupMenu();
    buildGraphPage(graph);
    // updateButtons runs only after every page exists, because it returns early while any control
    // it checks is missing.
    updateButtons();
}

// Add needs a current source and a selected graph type, Delete needs a selected graph, and Empty
// needs at least one graph. When any of these controls is missing, as while building or after
// reading a definition without them, nothing changes.
void TFormNVXChildGraphic::updateButtons()
{
    TListView* list = ListViewGraph();
    if (!list || !BtnInsert() || !ListViewGrfType() || !BtnDelete() || !BtnEmpty())
        return;
    BtnInsert()->SetEnabled(CurrentSource() && ListViewGrfType()->Selected());
    BtnDelete()->SetEnabled(list->Selected() != nullptr);
    BtnEmpty()->SetEnabled(list->ItemCount() > 0);
}

void TFormNVXChildGraphic::buildSettingsPage(TTabSheet* sheet)
{
    // Each label is made after its focus control, which is built in the call's argument, and each
    // label shares that control's left edge.
    auto label = [this, sheet](const char* name, const char* caption, int left, int top, TWinControl* focus) {
        auto* l = new TLabel(this);
        l->SetName(QString::fromLatin1(name));
        l->SetParent(sheet);
        l->SetCaption(QString::fromLatin1(caption));
        l->SetBounds(left, top, 140, 14);
        l->SetFocusControl(focus);
    };
    // Every field combo is a drop-down list, so only listed entries can be chosen.
    auto combo = [this, sheet](const char* name, int left, int top, int width) {
        auto* c = new TComboBox(this);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(sheet);
        c->SetStyle(csDropDownList);
        c->SetBounds(left, top, width, 21);
        return c;
    };
    // The shared source list, under this window's own label.
    MakeSourceCombo(sheet, 8, 3, 210);
    // The shared combo brings its own label; when a label named LabelDataSrc exists, it is
    // recaptioned for this window.
    if (auto* sourceLabel = dynamic_cast<TLabel*>(FindComponent(QStringLiteral("LabelDataSrc"))))
        sourceLabel->SetCaption(QStringLiteral("Data Source"));
    label("LabelFieldObj", "Entity Field", 8, 42, combo("CBFieldObj", 8, 56, 210));
    label("LabelFieldVal1", "Field Value 1", 8, 80, combo("CBFieldVal1", 8, 94, 210));
    label("LabelFieldVal2", "Field Value 2", 8, 118, combo("CBFieldVal2", 8, 132, 210));

    auto* images = new TImageList(this);
    images->SetName(QStringLiteral("ImageListGraph"));
    images->SetWidth(32);
    images->SetHeight(32);
    // Icon index i is drawn for type i+1, matching the caption at index i, so item i's image shows
    // its own type.
    for (int type = 1; type <= GraphTypeCaptions().size(); ++type)
        images->Add(graphTypeIcon(type));
    auto* types = new TListView(this);
    types->SetName(QStringLiteral("ListViewGrfType"));
    types->SetParent(sheet);
    types->SetBounds(226, 18, 220, 184);
    types->SetViewStyle(vsIcon);
    types->SetLargeImages(images);
    types->SetReadOnly(true);
    types->SetHideSelection(false);
    for (int i = 0; i < GraphTypeCaptions().size(); ++i)
        types->AddItem(GraphTypeCaptions()[i])->SetImageIndex(i);
    label("LabelGrfType", "Graph Type", 226, 4, types);

    auto* color = new TColorComboBox(this);
    color->SetName(QStringLiteral("CCBColor"));
    color->SetParent(sheet);
    color->SetBounds(8, 170, 120, 22);
    // The series colour starts as black, with a distinct colour for each value checked.
    color->SetColorValue(clBlack);
    label("LabelColor", "Color", 8, 156, color);
    auto* multi = new TCheckBox(this);
    multi->SetName(QStringLiteral("CBColorMulti"));
    multi->SetParent(sheet);
    multi->SetBounds(8, 236, 210, 17);
    multi->SetCaption(QStringLiteral("Use different Color for each value"));
    multi->SetChecked(true);

    TComboBox* labels = combo("CBLabels", 8, 210, 210);
    for (const char* style : {"Value", "Percentage", "Label", "Label and Percentage", "Label and Value", "As Legend",
                              "Percentage of Total", "Label and Percentage of Total", "X Value"})
        labels->Items()->Add(QString::fromLatin1(style));
    label("LabelLabels", "Labels Style", 8, 196, labels);

    // One row per button: its name, caption and hint, the handler name stored with the binding,
    // and the member it calls.
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        const char* handler;
        void (TFormNVXChildGraphic::*click)(TObject*);
    } buttons[] = {
        {"BtnInsert", "Add", "Add a Graph with selected properties", "BtnInsertClick",
         &TFormNVXChildGraphic::BtnInsertClick},
        {"BtnDelete", "Delete", "Delete selected Graph", "BtnDeleteClick", &TFormNVXChildGraphic::BtnDeleteClick},
        {"BtnEmpty", "Empty", "Delete All Graph", "BtnEmptyClick", &TFormNVXChildGraphic::BtnEmptyClick},
    };
    int left = 226;
    for (const auto& b : buttons) {
        auto* button = new TSpeedButton(this);
        button->SetName(QString::fromLatin1(b.name));
        button->SetParent(sheet);
        // Buttons are 70 pixels wide and spaced 74 apart: Add at 226, Delete at 300 and Empty at
        // 374.
        button->SetBounds(left, 208, 70, 24);
        button->SetCaption(QString::fromLatin1(b.caption));
        button->SetHint(QString::fromLatin1(b.hint));
        // The member pointer is copied so that the lambda does not refer to the local buttons
        // table after this function returns.
        auto click = b.click;
        button->OnClick.bind(QString::fromLatin1(b.handler), [this, click](TObject* s) { (this->*click)(s); });
        left += 74;
    }

    // The list of graphs made, one row per series, showing its source, type, entity and two
    // values; row i stands for series i, as ReadDefinition keeps them in step.
    auto* list = new TListView(this);
    list->SetName(QStringLiteral("ListViewGraph"));
    list->SetParent(sheet);
    list->SetAlign(alBottom);
    list->SetHeight(110);
    list->SetViewStyle(vsReport);
    list->SetCheckboxes(true);
    list->SetReadOnly(true);
    list->SetRowSelect(true);
    list->SetHideSelection(false);
    for (const char* caption : {"Source", "Type", "Entity", "Value 1", "Value 2"}) {
        TListColumn* column = list->Columns()->Add();
        column->SetCaption(QString::fromLatin1(caption));
        column->SetWidth(86);
    }
    bindListHandlers();
}

// The two lists' events, bound without handler names: the graph list is
// stored alone in window schemes, where no window's handlers can be looked
// up, so the window binds them (again after reading a definition).
void TFormNVXChildGraphic::bindListHandlers()
{
    // The receiver given to connect ties each connection to the list's lifetime, so the connection
    // ends when the list is freed.
    if (TListView* types = ListViewGrfType())
        QObject::connect(types, &QTreeWidget::itemSelectionChanged, types, [this] { updateButtons(); });
    TListView* list = ListViewGraph();
    if (!list)
        return;
    list->OnClick.bind(QString(), [this](TObject* s) { ListViewGraphClick(s); });
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, list, [this] { updateButtons(); });
    // A ctState change (selection or check state) is treated as a click; other changes are
    // ignored.
    list->OnChange.bind(QString(), [this](TObject* s, TListItem*, TItemChange change) {
        if (change == ctState)
            ListViewGraphClick(s);
    });
}

void TFormNVXChildGraphic::buildGraphPage(TTabSheet* sheet)
{
    // The paging bar is aligned to the bottom before the chart is added, so the chart, which
    // SetChartDefaults aligns to the client area, fills the space above it.
    auto* paging = new TPanel(this);
    paging->SetName(QStringLiteral("PanelPaging"));
    paging->SetParent(sheet);
    paging->SetAlign(alBottom);
    paging->SetHeight(34);
    paging->SetBevelOuter(bvNone);
    paging->SetCaption(QString());

    auto* pointsLabel = new TLabel(this);
    pointsLabel->SetName(QStringLiteral("LabelPPP"));
    pointsLabel->SetParent(paging);
    pointsLabel->SetCaption(QStringLiteral("Point/Pag."));
    pointsLabel->SetBounds(4, 10, 56, 14);
    auto* track = new TTrackBar(this);
    track->SetName(QStringLiteral("TrackBarPPP"));
    track->SetParent(paging);
    track->SetBounds(60, 2, 150, 30);
    // Points per page go up to 50 and start at 0; the track bar moves by 10 per page step and
    // shows a tick every 5.
    track->SetMax(50);
    track->SetPageSize(10);
    track->SetFrequency(5);
    track->SetPosition(0);
    track->OnChange.bind(QStringLiteral("TrackBarPPPChange"), [this](TObject* s) { TrackBarPPPChange(s); });
    pointsLabel->SetFocusControl(track);

    auto* pageLabel = new TLabel(this);
    pageLabel->SetName(QStringLiteral("LabelPage"));
    pageLabel->SetParent(paging);
    pageLabel->SetCaption(QStringLiteral("Page"));
    pageLabel->SetBounds(218, 10, 34, 14);
    auto* page = new TScrollBar(this);
    page->SetName(QStringLiteral("ScrollBarPage"));
    page->SetParent(paging);
    page->SetBounds(252, 9, 180, 16);
    page->SetParams(1, 1, 1);
    page->OnChange.bind(QStringLiteral("ScrollBarPageChange"), [this](TObject* s) { ScrollBarPageChange(s); });
    pageLabel->SetFocusControl(page);

    auto* chart = new TDBChart(this);
    chart->SetName(QStringLiteral("DBChart"));
    chart->SetParent(sheet);
    SetChartDefaults(chart);
    chart->BackWall()->SetColor(clWhite);
    chart->Title()->SetCaption(QString());

    auto* options = new TPanel(this);
    options->SetName(QStringLiteral("PanelOpzioni"));
    // Parented to the chart, so it stays at the chart's top-left corner over the plot.
    options->SetParent(chart);
    options->SetBounds(2, 2, 64, 18);
    options->SetCaption(QStringLiteral("  Options"));
    options->SetAlignment(taLeftJustify);
    options->SetCursor(crHandPoint);
    options->OnClick.bind(QStringLiteral("PanelOpzioniClick"), [this](TObject* s) { PanelOpzioniClick(s); });
}

void TFormNVXChildGraphic::buildPopupMenu()
{
    // Each entry gives the item's name, its caption, a flag set only on Show in 3D and Labels on
    // Graph, and its handler name; "-" entries are separators without a handler.
    TPopupMenu* menu = MakeWindowPopupMenu(this, "PopupMenu",
                                           {
                                               {"PopRefresh", "Refresh", false, "PopRefreshClick"},
                                               {"PopSep1", "-", false, nullptr},
                                               {"PopView3D", "Show in 3D", true, "PopView3DClick"},
                                               {"PopLegend", "Legend", false, "PopLegendClick"},
                                               {"PopLabels", "Labels on Graph", true, "PopLabelsClick"},
                                               {"PopLabelsXVert", "X axis labels in Vertical", false,
                                                "PopLabelsXVertClick"},
                                               {"PopBackGray", "Gray Background", false, "PopBackGrayClick"},
                                               {"PopSep2", "-", false, nullptr},
                                               {"PopCopyBmp", "Copy Bitmap", false, "PopCopyBmpClick"},
                                               {"PopCopyEmf", "Copy MetaFile", false, "PopCopyEmfClick"},
                                               {"PopSave", "Save", false, "PopSaveClick"},
                                               {"PopPrintPortrait", "Print Portrait", false, "PopPrintPortraitClick"},
                                               {"PopPrintLandscape", "Print Landscape", false,
                                                "PopPrintLandscapeClick"},
                                           });
    menu->SetAutoPopup(false); // opened from the Options panel only
    // MenuItem is dereferenced without a check, relying on the menu just built having a PopRefresh
    // item.
    MenuItem(QStringLiteral("PopRefresh"))->SetDefault(true);
}
