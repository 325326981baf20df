/*
 * Shows a dataset in a grid of columns that can be frozen on the left. TColumnTitle and TColumn
 * keep per-column settings; until one is set explicitly it falls back to the field or to the grid.
 * TDBGridColumns holds the columns and passes each change to the grid. Every column change ends in
 * applyColumnsToViews, which refreshes the field cache, builds or drops the frozen view, and sets
 * hidden state and widths in both views. Only a window of rows is loaded into a GridWindowModel
 * over a DataSetTableModel, scrolled by the grid's own vertical bar; the current record and the
 * view's current cell follow each other, with m_syncing stopping the echo.
 */
#include "datasets/DBGrids.h"

#include "datasets/GridCellText.h"
#include "datasets/GridViews.h"
#include "datasets/GridWindowModel.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/ControlProps.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/gridmodel/DataSetTableModel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <optional>
#include <utility>

// Built once, on first call, as a function-local static; every registration of the Options set
// property shares this one table.
const TEnumInfo& GridOptionNames()
{
    static const TEnumInfo info{
        QStringLiteral("TDBGridOption"),
        {QStringLiteral("dgEditing"), QStringLiteral("dgAlwaysShowEditor"), QStringLiteral("dgTitles"),
         QStringLiteral("dgIndicator"), QStringLiteral("dgColumnResize"), QStringLiteral("dgColLines"),
         QStringLiteral("dgRowLines"), QStringLiteral("dgTabs"), QStringLiteral("dgRowSelect"),
         QStringLiteral("dgAlwaysShowSelection"), QStringLiteral("dgConfirmDelete"), QStringLiteral("dgCancelOnExit"),
         QStringLiteral("dgMultiSelect")}};
    return info;
}

// --- TColumnTitle ---------------------------------------------------------

QV_DEFINE_CLASS(TColumnTitle, TPersistent, [](TClassBuilder<TColumnTitle>& b) {
    // Each storedWhen covers the property just before it: a value is written only once it was
    // assigned, so values that fall back to the column or grid are never stored.
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TColumnTitle::Alignment,
                              &TColumnTitle::SetAlignment, std::nullopt);
    b.storedWhen([](const TColumnTitle& t) { return t.AlignmentAssigned(); });
    b.string(QStringLiteral("Caption"), &TColumnTitle::Caption, &TColumnTitle::SetCaption, std::nullopt);
    b.storedWhen([](const TColumnTitle& t) { return t.CaptionAssigned(); });
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &TColumnTitle::Color, &TColumnTitle::SetColor, std::nullopt);
    b.storedWhen([](const TColumnTitle& t) { return t.ColorAssigned(); });
    b.object<TFont>(QStringLiteral("Font"), static_cast<TFont* (TColumnTitle::*)()>(&TColumnTitle::Font));
    b.storedWhen([](const TColumnTitle& t) { return t.FontAssigned(); });
})

TColumnTitle::TColumnTitle(TColumn* column) : m_column(column)
{
    // m_syncing is on while syncFont copies the grid's title font in, so that copy never counts as
    // a choice. Any other change to the font marks it as explicitly set and tells the column.
    m_font.OnChange = [this](TObject*) {
        if (m_syncing)
            return;
        m_fontSet = true;
        if (m_column)
            m_column->titleChanged();
    };
}

// With no explicit alignment a title is always left-justified, whatever the column's own alignment
// is.
TAlignment TColumnTitle::Alignment() const { return m_alignmentSet ? m_alignment : taLeftJustify; }

void TColumnTitle::SetAlignment(TAlignment a)
{
    m_alignment = a;
    m_alignmentSet = true;
    if (m_column)
        m_column->titleChanged();
}

// Fallback order: the explicit caption, then the field's DisplayLabel, then the column's
// FieldName. A title with no column returns m_caption even when unset, which is empty after
// RestoreDefaults.
QString TColumnTitle::Caption() const
{
    if (m_captionSet || !m_column)
        return m_caption;
    if (const TField* f = m_column->Field())
        return f->DisplayLabel();
    return m_column->FieldName();
}

void TColumnTitle::SetCaption(const QString& caption)
{
    m_caption = caption;
    m_captionSet = true;
    if (m_column)
        m_column->titleChanged();
}

// An unset colour follows the grid's FixedColor on every call, so it changes when the grid's does;
// with no grid it is clBtnFace.
TColor TColumnTitle::Color() const
{
    if (m_colorSet)
        return m_color;
    TDBGrid* grid = m_column ? m_column->Grid() : nullptr;
    return grid ? grid->FixedColor() : clBtnFace;
}

void TColumnTitle::SetColor(TColor color)
{
    m_color = color;
    m_colorSet = true;
    if (m_column)
        m_column->titleChanged();
}

// Non-const because it may first refresh the inherited font from the grid. The pointer refers to
// the title's own font, and changes made through it mark the font as set.
TFont* TColumnTitle::Font()
{
    if (!m_fontSet)
        syncFont();
    return &m_font;
}

// Does nothing once the font is set or while the column has no grid. The copy runs under m_syncing
// so OnChange does not mark the font as set.
void TColumnTitle::syncFont()
{
    if (m_fontSet)
        return;
    TDBGrid* grid = m_column ? m_column->Grid() : nullptr;
    if (!grid)
        return;
    m_syncing = true;
    m_font.Assign(*grid->TitleFont());
    m_syncing = false;
}

// The flags must be cleared before syncFont; with m_fontSet still true it would return at once and
// keep the old font.
void TColumnTitle::RestoreDefaults()
{
    m_alignmentSet = m_captionSet = m_colorSet = m_fontSet = false;
    m_caption.clear();
    syncFont();
    if (m_column)
        m_column->titleChanged();
}

// Non-title sources go to TPersistent. The font is copied under m_syncing, so the copied m_fontSet
// flag stays as it is. syncFont then replaces the font with the grid's title font whenever the
// source had no explicit one.
void TColumnTitle::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TColumnTitle*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    m_alignment = other->m_alignment;
    m_caption = other->m_caption;
    m_color = other->m_color;
    m_alignmentSet = other->m_alignmentSet;
    m_captionSet = other->m_captionSet;
    m_colorSet = other->m_colorSet;
    m_fontSet = other->m_fontSet;
    m_syncing = true;
    m_font.Assign(other->m_font);
    m_syncing = false;
    syncFont();
    if (m_column)
        m_column->titleChanged();
}

// --- TColumn --------------------------------------------------------------

QV_DEFINE_CLASS(TColumn, TCollectionItem, [](TClassBuilder<TColumn>& b) {
    // DropDownRows defaults to 7 and FieldName is always written. Font and Title are sub-objects
    // reached through their non-const getters, which sync the inherited font first.
    b.enumeration<TAlignment>(QStringLiteral("Alignment"), kAlignmentInfo, &TColumn::Alignment, &TColumn::SetAlignment,
                              std::nullopt);
    b.storedWhen([](const TColumn& c) { return c.AlignmentAssigned(); });
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &TColumn::Color, &TColumn::SetColor, std::nullopt);
    b.storedWhen([](const TColumn& c) { return c.ColorAssigned(); });
    b.integer(QStringLiteral("DropDownRows"), &TColumn::DropDownRows, &TColumn::SetDropDownRows, 7);
    b.string(QStringLiteral("FieldName"), &TColumn::FieldName, &TColumn::SetFieldName);
    b.object<TFont>(QStringLiteral("Font"), static_cast<TFont* (TColumn::*)()>(&TColumn::Font));
    b.storedWhen([](const TColumn& c) { return c.FontAssigned(); });
    b.strings(QStringLiteral("PickList"), static_cast<TStringList* (TColumn::*)()>(&TColumn::PickList));
    b.boolean(QStringLiteral("ReadOnly"), &TColumn::ReadOnly, &TColumn::SetReadOnly, false);
    b.object<TColumnTitle>(QStringLiteral("Title"), static_cast<TColumnTitle* (TColumn::*)()>(&TColumn::Title));
    b.boolean(QStringLiteral("Visible"), &TColumn::Visible, &TColumn::SetVisible, true);
    b.integer(QStringLiteral("Width"), &TColumn::Width, &TColumn::SetWidth, std::nullopt);
    b.storedWhen([](const TColumn& c) { return c.WidthAssigned(); });
})

TColumn::TColumn() : m_title(this)
{
    // The same scheme as the title's font: copies made by syncFont are silent, and any other
    // change marks the font as set and reports the column changed.
    m_font.OnChange = [this](TObject*) {
        if (m_syncing)
            return;
        m_fontSet = true;
        Changed(false);
    };
    // Any edit of the pick list counts as a change of the column.
    m_pickList.OnChange = [this](TStringList*) { Changed(false); };
}

// Delegates first, so the font handlers exist before joining a collection; joining fires Notify,
// which syncs the fonts.
TColumn::TColumn(TCollection* collection) : TColumn()
{
    if (collection)
        SetCollection(collection);
}

TColumn::~TColumn() = default;

// A grid exists only when the owning collection is a TDBGridColumns. Columns in any other
// collection have no grid, so every fallback takes its built-in default.
TDBGrid* TColumn::Grid() const
{
    auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
    return columns ? columns->Grid() : nullptr;
}

// The field is looked up by name on each call. It is null with no grid, no dataset, an empty name,
// or a name the dataset does not have.
TField* TColumn::Field() const
{
    TDBGrid* grid = Grid();
    TDataSet* ds = grid ? grid->DataSet() : nullptr;
    if (!ds || m_fieldName.isEmpty())
        return nullptr;
    return ds->FindField(m_fieldName);
}

// Unset alignment is right-justified for numeric fields and left for every other field, or when
// there is no field.
TAlignment TColumn::Alignment() const
{
    if (m_alignmentSet)
        return m_alignment;
    const TField* f = Field();
    return f && IsNumericType(f->DataType()) ? taRightJustify : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment a)
{
    m_alignment = a;
    m_alignmentSet = true;
    Changed(false);
}

// Unset colour follows the grid's Color, or clWindow when there is no grid.
TColor TColumn::Color() const
{
    if (m_colorSet)
        return m_color;
    TDBGrid* grid = Grid();
    return grid ? grid->Color() : clWindow;
}

void TColumn::SetColor(TColor color)
{
    m_color = color;
    m_colorSet = true;
    Changed(false);
}

// The same name returns early and sends no change notification, so the grid does not lay out
// again.
void TColumn::SetFieldName(const QString& name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    Changed(false);
}

TFont* TColumn::Font()
{
    if (!m_fontSet)
        syncFont();
    return &m_font;
}

// The title is synced even when the column's own font is set. The grid's font and title-font
// handlers therefore refresh both fonts of each column with one call.
void TColumn::syncFont()
{
    if (!m_fontSet) {
        if (TDBGrid* grid = Grid()) {
            m_syncing = true;
            m_font.Assign(*grid->Font());
            m_syncing = false;
        }
    }
    m_title.syncFont();
}

void TColumn::SetReadOnly(bool on)
{
    m_readOnly = on;
    Changed(false);
}

// Setting the current value returns early without a notification.
void TColumn::SetVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    Changed(false);
}

// With no grid or field the width is 64. Example: DisplayWidth 10 with a 7-pixel '0' gives data =
// 7*10+4 = 74. A caption 45 pixels wide gives 45 plus TitleTextMargin. The larger of the two wins.
int TColumn::DefaultWidth() const
{
    TDBGrid* grid = Grid();
    const TField* f = Field();
    if (!grid || !f)
        return 64;
    // Wide enough for the field's display width and for the whole title,
    // each within the same number of characters.
    constexpr int maxChars = 60;
    const QFontMetrics fm(Font()->toQFont());
    const QFontMetrics tm(m_title.Font()->toQFont());
    // The display width is clamped to 1..60 characters, so a zero or huge DisplayWidth still gives
    // a usable column.
    const int chars = std::clamp(f->DisplayWidth(), 1, maxChars);
    const int data = fm.horizontalAdvance(QLatin1Char('0')) * chars + 4;
    // The caption's width is capped at sixty '0' widths, so a very long title cannot widen the
    // column past that.
    const int title = std::min(tm.horizontalAdvance(m_title.Caption()), tm.horizontalAdvance(QLatin1Char('0')) * maxChars)
                      + grid->TitleTextMargin();
    return std::max(data, title);
}

// Unset width is derived on every call, so it changes with the fonts, the field and the caption.
int TColumn::Width() const { return m_widthSet ? m_width : DefaultWidth(); }

// Negative widths are stored as 0; any call marks the width as explicit, even one that gives the
// derived value.
void TColumn::SetWidth(int width)
{
    m_width = std::max(0, width);
    m_widthSet = true;
    Changed(false);
}

// Clamped so at least one row drops down.
void TColumn::SetDropDownRows(int rows)
{
    m_dropDownRows = std::max(1, rows);
    Changed(false);
}

// Only alignment, colour, font and width return to their fallbacks, plus the title's settings.
// FieldName, ReadOnly, Visible, PickList and DropDownRows keep their values.
void TColumn::RestoreDefaults()
{
    m_alignmentSet = m_colorSet = m_fontSet = m_widthSet = false;
    m_title.RestoreDefaults();
    syncFont();
    Changed(false);
}

// Non-column sources go to TCollectionItem. Values and set flags are copied directly. The title is
// assigned before syncFont, so inherited fonts in both column and title come from this column's
// grid, not the source's.
void TColumn::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TColumn*>(&source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    m_fieldName = other->m_fieldName;
    m_alignment = other->m_alignment;
    m_color = other->m_color;
    m_readOnly = other->m_readOnly;
    m_visible = other->m_visible;
    m_width = other->m_width;
    m_dropDownRows = other->m_dropDownRows;
    m_pickList.Assign(other->m_pickList);
    m_alignmentSet = other->m_alignmentSet;
    m_colorSet = other->m_colorSet;
    m_fontSet = other->m_fontSet;
    m_widthSet = other->m_widthSet;
    m_syncing = true;
    m_font.Assign(other->m_font);
    m_syncing = false;
    m_title.Assign(other->m_title);
    syncFont();
    Changed(false);
}

// Falls back to the base DisplayName when no field name is set.
QString TColumn::DisplayName() const { return m_fieldName.isEmpty() ? TCollectionItem::DisplayName() : m_fieldName; }

// --- TDBGridColumns -------------------------------------------------------

TDBGridColumns::TDBGridColumns(TDBGrid* grid) : TCollection(TColumn::staticClassInfo(), grid), m_grid(grid) {}

// m_internal is above zero only inside RebuildColumns. Any other change therefore marks the
// columns as customized, and only customized columns are stored with the grid. A null item means
// the whole collection changed.
void TDBGridColumns::Update(TCollectionItem* item)
{
    if (m_internal == 0)
        m_customized = true;
    if (!m_grid)
        return;
    if (item)
        m_grid->columnChanged(static_cast<TColumn*>(item));
    else
        m_grid->columnsChanged();
}

// A newly added column takes the grid's current fonts at once, before anything reads or paints
// them.
void TDBGridColumns::Notify(TCollectionItem* item, TCollectionNotification action)
{
    if (action == TCollectionNotification::Added && m_grid)
        static_cast<TColumn*>(item)->syncFont();
}

// Builds one column for each visible field of an active dataset, in field order; an inactive or
// missing dataset leaves no columns. The counter keeps the Updates during Clear and AddColumn from
// marking the columns as customized. BeginUpdate and EndUpdate batch the work into one notice to
// the grid.
void TDBGridColumns::RebuildColumns(bool customize)
{
    ++m_internal;
    try {
        BeginUpdate();
        Clear();
        TDataSet* ds = m_grid ? m_grid->DataSet() : nullptr;
        if (ds && ds->Active())
            for (int i = 0; i < ds->FieldCount(); ++i)
                if (ds->Fields(i)->Visible())
                    AddColumn()->SetFieldName(ds->Fields(i)->FieldName());
        // Set after the columns are added, so the caller decides whether the rebuilt set counts as
        // customized.
        m_customized = customize;
        EndUpdate();
    } catch (...) {
        --m_internal;
        throw;
    }
    --m_internal;
}

void TDBGridColumns::Assign(const TPersistent& source)
{
    // Columns copied in from elsewhere always count as customized.
    TCollection::Assign(source);
    m_customized = true;
}

// --- TDBGridColumnsWrapper -------------------------------------------------

QV_DEFINE_CLASS(TDBGridColumnsWrapper, TComponent, [](TClassBuilder<TDBGridColumnsWrapper>& b) {
    // Columns kept under a plain component rather than a grid; their Grid() finds no
    // TDBGridColumns, so they use their built-in defaults.
    b.collection(QStringLiteral("Columns"), &TDBGridColumnsWrapper::Columns);
})

TDBGridColumnsWrapper::TDBGridColumnsWrapper(TComponent* owner)
    : TComponent(owner), m_columns(TColumn::staticClassInfo(), this)
{
}

// --- TDBGrid ----------------------------------------------------------------

QV_DEFINE_CLASS(TDBGrid, TWinControl, [](TClassBuilder<TDBGrid>& b) {
    props::Align(b);
    props::Anchors(b);
    props::BiDiMode(b);
    props::Color(b, clWindow);
    // Columns are stored only when customized. Columns built automatically from the dataset are
    // made again from its fields rather than saved.
    b.collection(QStringLiteral("Columns"), static_cast<TDBGridColumns* (TDBGrid::*)()>(&TDBGrid::Columns));
    b.storedWhen([](const TDBGrid& g) { return g.Columns()->Customized(); });
    props::Constraints(b);
    props::Ctl3D(b);
    b.component(QStringLiteral("DataSource"), &TDBGrid::DataSource, &TDBGrid::SetDataSource);
    // DataSource, and PopupMenu below, are left out while a layout is being written.
    b.storedWhen([](const TDBGrid& g) { return !g.WritingLayout(); });
    props::DragCursor(b);
    props::DragKind(b);
    props::DragMode(b);
    props::Enabled(b);
    b.intIdent(QStringLiteral("FixedColor"), colorIdentMap(), &TDBGrid::FixedColor, &TDBGrid::SetFixedColor,
               int(clBtnFace));
    props::Font(b);
    b.set(QStringLiteral("Options"), GridOptionNames(), &TDBGrid::Options, &TDBGrid::SetOptions, kDefaultGridOptions);
    props::ParentBiDiMode(b);
    props::ParentColor(b, false);
    props::ParentCtl3D(b);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    b.storedWhen([](const TDBGrid& g) { return !g.WritingLayout(); });
    b.boolean(QStringLiteral("ReadOnly"), &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly, false);
    props::ShowHint(b);
    props::TabOrder(b);
    props::TabStop(b, true);
    b.object<TFont>(QStringLiteral("TitleFont"), static_cast<TFont* (TDBGrid::*)()>(&TDBGrid::TitleFont));
    props::Visible(b);
    b.event(QStringLiteral("OnCellClick"), &TDBGrid::OnCellClick);
    b.event(QStringLiteral("OnColEnter"), &TDBGrid::OnColEnter);
    props::OnDblClick(b);
    props::OnEnter(b);
    props::OnExit(b);
    props::KeyEvents(b);
    b.event(QStringLiteral("OnTitleClick"), &TDBGrid::OnTitleClick);
})

TDBGrid::TDBGrid(TComponent* owner) : TQtControl<QFrame, TWinControl>(owner), m_columns(this)
{
    // The grid is a frame holding a horizontal layout: an optional frozen view on the left, then
    // the main view, then the vertical scroll bar.
    setFrameShape(QFrame::StyledPanel);
    SetColor(clWindow);
    SetTabStop(true);
    // A title-font change re-syncs every column so titles without their own font follow it.
    // TitleHeight then changes, so heights are applied again.
    m_titleFont.OnChange = [this](TObject*) {
        for (int i = 0; i < m_columns.Count(); ++i)
            m_columns[i]->syncFont();
        applyRowHeights();
        repaintViews();
    };

    // The views show m_model, which exposes only a window of m_source's rows; every view shares
    // the same model and column indices.
    m_source = new DataSetTableModel(nullptr, this);
    m_model = new GridWindowModel(m_source, this);
    // The frozen view is made only while columns are frozen: most grids
    // never freeze one, and a second view costs as much to build as a
    // screen of cells costs to paint.
    m_main = new TGridView(this, false);
    // Under the indicator, beside the columns' scroll bar: the scroll bar
    // stays under the columns.
    m_indicatorFoot = new QWidget(m_main);
    m_indicatorFoot->setObjectName(QStringLiteral("IndicatorFoot"));
    m_indicatorFoot->setFixedWidth(TIndicatorHeader::Width);
    m_indicatorFoot->setBackgroundRole(QPalette::Window);
    m_indicatorFoot->setAutoFillBackground(true);
    m_main->addScrollBarWidget(m_indicatorFoot, Qt::AlignLeft);
    // Rows are scrolled by moving the model's window, so this bar stands in for the view's own
    // vertical bar. Its range stays empty until updateWindow sets it.
    m_vbar = new TGridScrollBar(Qt::Vertical, this);
    m_vbar->setObjectName(QStringLiteral("RowScrollBar"));
    m_vbar->setRange(0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_main, 1);
    layout->addWidget(m_vbar);
    // Keyboard focus given to the grid goes to the main view.
    setFocusProxy(m_main);

    // A reset of the dataset may change the fields, so dataSetReset decides whether the columns
    // must be rebuilt.
    connect(m_model, &GridWindowModel::dataSetReset, this, [this] { dataSetReset(); });
    connect(m_model, &GridWindowModel::rowNumbersChanged, this, [this] {
        if (m_frozen)
            m_frozen->verticalHeader()->viewport()->update();
        m_main->verticalHeader()->viewport()->update();
    });
    // The dataset's record moves are mirrored into the view; a current-cell change in the view is
    // sent back to the dataset.
    connect(m_source, &DataSetTableModel::currentRowChanged, this, [this] { followCurrentRow(); });
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) { scrollBarMoved(v); });
    connect(m_main->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { viewCurrentChanged(current); });
    connect(m_main->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { HorizontalScrolled(); });
    // Applied once here so the first options, heights and empty column set reach the views before
    // any data arrives.
    applyOptions();
    applyRowHeights();
    applyColumnsToViews();
}

// The vertical bar is the grid's own widget, while the horizontal bar belongs to the main view.
void TDBGrid::SetScrollBars(TScrollStyle style)
{
    m_scrollBars = style;
    m_vbar->setVisible(style == ssVertical || style == ssBoth);
    m_main->setHorizontalScrollBarPolicy(style == ssHorizontal || style == ssBoth ? Qt::ScrollBarAsNeeded
                                                                                 : Qt::ScrollBarAlwaysOff);
}

TDBGrid::~TDBGrid()
{
    // Leaves the data source quietly: the views and columns go with the
    // grid, so lay nothing out again for an empty model.
    m_source->blockSignals(true);
    // With signals blocked, no dataSetReset or current-row handler runs on the half-destroyed
    // grid.
    m_source->SetDataSource(nullptr);
    if (m_dataSource)
        RemoveFreeNotification(m_dataSource);
}

QTableView* TDBGrid::mainView() const { return m_main; }
QTableView* TDBGrid::frozenView() const { return m_frozen; }

TDataSet* TDBGrid::DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

// While the form is loading, only the pointer is stored; Loaded hands it to the model.
// FreeNotification makes Notification clear the pointer if the source is destroyed first.
void TDBGrid::SetDataSource(TDataSource* source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource)
        RemoveFreeNotification(m_dataSource);
    m_dataSource = source;
    if (source)
        FreeNotification(source);
    if (!isLoading())
        m_source->SetDataSource(source);
}

void TDBGrid::Notification(TComponent* component, TOperation operation)
{
    TQtControl<QFrame, TWinControl>::Notification(component, operation);
    // The model is detached too, so no view keeps reading from a destroyed source.
    if (operation == TOperation::Remove && component == m_dataSource) {
        m_dataSource = nullptr;
        m_source->SetDataSource(nullptr);
    }
}

// Connects the data source that was deferred during loading, then applies the loaded columns.
void TDBGrid::Loaded()
{
    TQtControl<QFrame, TWinControl>::Loaded();
    if (m_source->DataSource() != m_dataSource)
        m_source->SetDataSource(m_dataSource);
    columnsChanged();
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    m_options = options;
    applyOptions();
}

void TDBGrid::SetReadOnly(bool on)
{
    m_readOnly = on;
    applyOptions();
}

// The same colour returns early; otherwise only a repaint is needed, since the views read
// FixedColor while painting.
void TDBGrid::SetFixedColor(TColor color)
{
    if (color == m_fixedColor)
        return;
    m_fixedColor = color;
    repaintViews();
}

// Visits the frozen view, when there is one, before the main view.
template <typename F>
void TDBGrid::forEachView(F&& f) const
{
    if (m_frozen)
        f(m_frozen);
    f(m_main);
}

// The leftmost view is the one that carries the row indicator.
TGridView* TDBGrid::leftView() const { return m_frozen ? m_frozen : m_main; }

void TDBGrid::applyViewOptions(TGridView* v)
{
    // QTableView has one switch for all grid lines, so either line option turns both on.
    v->setShowGrid(HasOption(dgColLines) || HasOption(dgRowLines));
    v->horizontalHeader()->setVisible(HasOption(dgTitles));
    v->horizontalHeader()->setSectionsClickable(true);
    v->horizontalHeader()->setSectionResizeMode(HasOption(dgColumnResize) ? QHeaderView::Interactive
                                                                          : QHeaderView::Fixed);
    // The indicator belongs on the leftmost view only, so creating or dropping the frozen view
    // moves it. The foot under the main view is shown exactly when the main view has the
    // indicator.
    const bool indicator = HasOption(dgIndicator) && v == leftView();
    v->verticalHeader()->setVisible(indicator);
    if (v == m_main)
        m_indicatorFoot->setVisible(indicator);
}

// The minimum section size equals the default, so rows cannot be made lower than the row height.
void TDBGrid::applyViewRowHeights(TGridView* v)
{
    const int rowHeight = DefaultRowHeight();
    v->verticalHeader()->setDefaultSectionSize(rowHeight);
    v->verticalHeader()->setMinimumSectionSize(rowHeight);
    v->horizontalHeader()->setFixedHeight(TitleHeight());
}

void TDBGrid::buildFrozenView()
{
    // Inserted at layout index 0, left of the main view. The main view's options are applied again
    // because leftView() changed and its indicator must go.
    m_frozen = new TGridView(this, true);
    static_cast<QBoxLayout*>(layout())->insertWidget(0, m_frozen);
    applyViewOptions(m_frozen);
    applyViewOptions(m_main);
    applyViewRowHeights(m_frozen);
}

void TDBGrid::dropFrozenView()
{
    // Deleted later: this may run inside one of the view's own events (a
    // popup menu opened by a click on a frozen cell).
    TGridView* old = std::exchange(m_frozen, nullptr);
    old->hide();
    layout()->removeWidget(old);
    old->deleteLater();
    // With m_frozen already cleared, the main view is the leftmost again and gets the indicator
    // back.
    applyViewOptions(m_main);
}

// windowRow counts from the window's top row. An open edit is finished before the record moves, so
// the edit is not lost.
void TDBGrid::indicatorClicked(int windowRow)
{
    if (windowRow < 0 || windowRow >= m_model->windowRows())
        return;
    m_main->finishEditing();
    const qint64 row = m_model->top() + windowRow;
    if (row != CurrentRow())
        m_source->setCurrentRow(int(row));
}

void TDBGrid::applyOptions()
{
    // Editing needs both dgEditing and a grid that is not ReadOnly. dgAlwaysShowEditor lets every
    // trigger open the editor; otherwise a double click, the edit key or a typed key does.
    const bool editable = HasOption(dgEditing) && !m_readOnly;
    m_model->setReadOnly(!editable);
    m_main->setEditTriggers(editable ? (HasOption(dgAlwaysShowEditor) ? QAbstractItemView::AllEditTriggers
                                                                      : QAbstractItemView::DoubleClicked
                                                                            | QAbstractItemView::EditKeyPressed
                                                                            | QAbstractItemView::AnyKeyPressed)
                                     : QAbstractItemView::NoEditTriggers);
    m_main->setSelectionBehavior(HasOption(dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    forEachView([this](TGridView* v) { applyViewOptions(v); });
    // The columns are applied again because the frozen view's width depends on dgIndicator.
    applyColumnsToViews();
}

// Measured only when the font's name, height, style or pitch differs from the cached key, or
// before any measurement (negative height). Example: a font whose metrics height is 13 gives rows
// 17 pixels high.
int TDBGrid::DefaultRowHeight() const
{
    const TFont* font = Font();
    const RowHeightFont key{font->Name(), font->Height(), font->StyleBits(), int(font->Pitch())};
    if (m_rowHeight < 0 || !(key == m_rowHeightFont)) {
        m_rowHeightFont = key;
        m_rowHeight = QFontMetrics(font->toQFont()).height() + 4;
    }
    return m_rowHeight;
}

int TDBGrid::TitleHeight() const
{
    // Never lower than a data row, so a small title font still gives a header as high as a row;
    // without dgTitles the height is 0.
    return HasOption(dgTitles) ? std::max(QFontMetrics(m_titleFont.toQFont()).height() + 4, DefaultRowHeight()) : 0;
}

void TDBGrid::applyRowHeights()
{
    // May run before the views exist; then there is nothing to size.
    if (!m_main)
        return;
    forEachView([this](TGridView* v) { applyViewRowHeights(v); });
    // The window is refreshed because the number of rows that fit depends on the row height.
    updateWindow();
}

void TDBGrid::fontChanged()
{
    TQtControl<QFrame, TWinControl>::fontChanged();
    // Grid font changes reach every column's inherited fonts before the heights are measured
    // again.
    for (int i = 0; i < m_columns.Count(); ++i)
        m_columns[i]->syncFont();
    applyRowHeights();
    repaintViews();
}

void TDBGrid::colorChanged()
{
    TQtControl<QFrame, TWinControl>::colorChanged();
    repaintViews();
}

void TDBGrid::enabledChanged() { repaintViews(); }

void TDBGrid::resizeEvent(QResizeEvent* e)
{
    TQtControl<QFrame, TWinControl>::resizeEvent(e);
    updateWindow();
}

void TDBGrid::repaintViews()
{
    if (!m_main)
        return;
    forEachView([](TGridView* v) {
        v->viewport()->update();
        v->horizontalHeader()->viewport()->update();
        v->verticalHeader()->viewport()->update();
    });
}

// --- Columns ---------------------------------------------------------------

int TDBGrid::ColCount() const
{
    // Counts the indicator as column one, whether or not dgIndicator is on. Example: three visible
    // columns give 4.
    int n = 1;
    for (int i = 0; i < m_columns.Count(); ++i)
        if (m_columns[i]->Visible())
            ++n;
    return n;
}

void TDBGrid::SetFixedCols(int count)
{
    // 0 and 1 both mean no frozen data columns. With three visible columns ColCount is 4: a count
    // of 3 freezes two columns, and 4 throws.
    if (count < 0 || (count > 1 && count >= ColCount()))
        throw EInvalidOperation(QStringLiteral("Fixed column count must be less than column count"));
    // The views follow every change of the columns: the same count leaves
    // them as they are.
    if (std::max(1, count) == m_fixedCols)
        return;
    m_fixedCols = std::max(1, count);
    applyColumnsToViews();
}

int TDBGrid::FrozenCount() const
{
    int visible = ColCount() - 1;
    // m_fixedCols includes the indicator, so it freezes m_fixedCols-1 data columns, but at most
    // visible-1, leaving at least one column in the main view. Example: m_fixedCols 3 with two
    // visible columns freezes 1.
    return std::clamp(m_fixedCols - 1, 0, std::max(0, visible - 1));
}

bool TDBGrid::IsFrozen(int column) const
{
    // Hidden or out-of-range columns are never frozen; only visible columns before this one count
    // toward FrozenCount.
    if (column < 0 || column >= m_columns.Count() || !m_columns[column]->Visible())
        return false;
    int visibleBefore = 0;
    for (int i = 0; i < column; ++i)
        if (m_columns[i]->Visible())
            ++visibleBefore;
    return visibleBefore < FrozenCount();
}

TField* TDBGrid::ColumnField(int column) const
{
    // Indexed by collection position, hidden columns included; out-of-range indices give null.
    return column >= 0 && column < int(m_fieldCache.size()) ? m_fieldCache[size_t(column)] : nullptr;
}

// Caches each column's field by position, in collection order.
void TDBGrid::rebuildFieldCache()
{
    m_fieldCache.clear();
    for (int i = 0; i < m_columns.Count(); ++i)
        m_fieldCache.push_back(m_columns[i]->Field());
}

// False when the column count or any field pointer differs, for example after the dataset made new
// field objects under the same names.
bool TDBGrid::fieldCacheCurrent() const
{
    if (int(m_fieldCache.size()) != m_columns.Count())
        return false;
    for (int i = 0; i < m_columns.Count(); ++i)
        if (m_fieldCache[size_t(i)] != m_columns[i]->Field())
            return false;
    return true;
}

void TDBGrid::columnsChanged()
{
    applyColumnsToViews();
    LayoutChanged();
}

// Which column changed is not used: the whole set is applied again. Changes made while
// applyColumnsToViews runs are ignored, because that pass already covers every column.
void TDBGrid::columnChanged(TColumn* column)
{
    (void)column;
    if (m_applying)
        return;
    applyColumnsToViews();
}

void TDBGrid::applyColumnsToViews()
{
    // Guarded against running before the views exist and against re-entry from column changes it
    // causes itself.
    if (!m_main || m_applying)
        return;
    m_applying = true;
    rebuildFieldCache();
    m_model->setColumns(m_fieldCache);
    // The frozen view exists exactly while at least one column is frozen.
    const int frozen = FrozenCount();
    if (frozen > 0 && !m_frozen)
        buildFrozenView();
    else if (frozen == 0 && m_frozen)
        dropFrozenView();
    int visibleIndex = 0;
    int frozenWidth = 0;
    {
        // The views hear of the widths all at once, below: told column by
        // column, a view lays out and paints its columns again on a timer,
        // after the screen was painted with them.
        std::optional<QSignalBlocker> frozenQuiet;
        if (m_frozen)
            frozenQuiet.emplace(m_frozen->horizontalHeader());
        const QSignalBlocker mainQuiet(m_main->horizontalHeader());
        for (int i = 0; i < m_columns.Count(); ++i) {
            TColumn* c = m_columns[i];
            const bool shown = c->Visible();
            // The first FrozenCount visible columns in collection order are frozen. A frozen
            // column is shown only in the frozen view, a hidden column in neither, and every other
            // column only in the main view.
            const bool isFrozen = shown && visibleIndex < frozen;
            if (shown)
                ++visibleIndex;
            // Width() may derive the width from fonts and the field here; the column changes this
            // causes are ignored while m_applying is set.
            const int width = c->Width();
            if (m_frozen) {
                m_frozen->setColumnHidden(i, !isFrozen);
                m_frozen->horizontalHeader()->resizeSection(i, width);
            }
            m_main->setColumnHidden(i, !shown || isFrozen);
            m_main->horizontalHeader()->resizeSection(i, width);
            if (isFrozen)
                frozenWidth += width;
        }
    }
    forEachView([](TGridView* v) { v->columnsResized(); });
    if (m_frozen)
        m_frozen->setFixedWidth(frozenWidth + (HasOption(dgIndicator) ? TIndicatorHeader::Width : 0) + 1);
    // Cleared before the window and current cell are refreshed, so changes made from there are
    // handled again.
    m_applying = false;
    updateWindow();
    syncViewCurrent();
    repaintViews();
}

void TDBGrid::LayoutChanged() {}

void TDBGrid::ColWidthsChanged() { applyColumnsToViews(); }

// --- The window of rows ------------------------------------------------------

int TDBGrid::VisibleRowCount() const
{
    // At least one row, even when the viewport is lower than a row. Example: a 170-pixel viewport
    // with 17-pixel rows holds 10.
    const int height = m_main->viewport()->height();
    return std::max(1, height / std::max(1, DefaultRowHeight()));
}

qint64 TDBGrid::TopRow() const { return m_model->top(); }

void TDBGrid::updateWindow()
{
    if (!m_main)
        return;
    // Page is the number of rows that fit; the model window is at most that many.
    const int page = VisibleRowCount();
    // A window of another height resets the model, which loses the view's
    // current cell: it is put back below, and a current record on show
    // stays on show.
    const int column = m_main->currentIndex().column();
    // Only when the window's height changes is the current record kept in view, and only if the
    // view had a current cell.
    const qint64 shownRecord = column >= 0 && page != m_model->windowRows() ? CurrentRow() : -1;
    qint64 top = m_model->top();
    // Rows are fetched until the window can be filled, the data is complete, or a fetch brings no
    // new rows.
    while (m_model->knownRows() < top + page && !m_model->complete()) {
        const qint64 before = m_model->knownRows();
        m_model->fetchMoreRows();
        if (m_model->knownRows() == before)
            break;
    }
    const qint64 known = m_model->knownRows();
    if (shownRecord >= 0)
        top = std::clamp<qint64>(top, shownRecord - page + 1, shownRecord);
    // Example: page 10, 25 rows known, top 20: top becomes 15 and the window shows rows 15..24.
    // With only 4 rows known, top is 0 and the window has 4 rows.
    top = std::clamp<qint64>(top, 0, std::max<qint64>(0, known - page));
    m_model->setWindow(top, int(std::min<qint64>(page, known - top)));
    // While more rows may exist the range reaches one past the last full page, so the bar can
    // still move down and fetch more. Example: 25 known, page 10, incomplete: maximum 16.
    const qint64 maximum = std::max<qint64>(0, known - page) + (m_model->complete() ? 0 : 1);
    // m_syncing keeps setValue from reaching scrollBarMoved and scrolling again.
    m_syncing = true;
    // The bar's range is capped at the largest int for very long datasets.
    m_vbar->setRange(0, int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
    m_vbar->setPageStep(page);
    m_vbar->setSingleStep(1);
    m_vbar->setValue(int(top));
    m_syncing = false;
    // A window reset lost the view's current cell; it is put back in the same column.
    if (column >= 0 && !m_main->currentIndex().isValid())
        syncViewCurrent(column);
}

void TDBGrid::ScrollToRow(qint64 row)
{
    const int page = VisibleRowCount();
    // Enough rows are fetched first, so a move below the known rows can be served.
    while (!m_model->complete() && m_model->knownRows() < row + page) {
        const qint64 before = m_model->knownRows();
        m_model->fetchMoreRows();
        if (m_model->knownRows() == before)
            break;
    }
    // The window keeps its old height here; updateWindow then clamps the top into range and sizes
    // the window.
    m_model->setWindow(std::max<qint64>(0, row), m_model->windowRows());
    updateWindow();
    syncViewCurrent();
}

void TDBGrid::scrollBarMoved(int value)
{
    // Changes made by updateWindow itself are ignored.
    if (m_syncing)
        return;
    ScrollToRow(value);
}

// Negative results stop at the first row.
void TDBGrid::wheelRows(int rows) { ScrollToRow(std::max<qint64>(0, TopRow() + rows)); }

void TDBGrid::dataSetReset()
{
    // Rows came or went; the layout changed only when the fields did.
    std::vector<std::pair<QString, int>> fields; // names shared, not copied
    if (TDataSet* ds = DataSet(); ds && ds->Active()) {
        fields.reserve(size_t(ds->FieldCount()));
        for (int i = 0; i < ds->FieldCount(); ++i)
            fields.emplace_back(ds->Fields(i)->FieldName(), int(ds->Fields(i)->DataType()));
    }
    // The fields count as changed when any name or data type differs, or a field is added or
    // removed.
    const bool layout = fields != m_dataSetFields;
    m_dataSetFields = std::move(fields);
    // Columns that were never customized are rebuilt from the new fields; customized ones are kept
    // and only applied again.
    if (layout && !m_columns.Customized()) {
        m_columns.RebuildColumns(false); // applies the columns and tells LayoutChanged
    } else if (layout || !fieldCacheCurrent()) {
        applyColumnsToViews();
        if (layout)
            LayoutChanged();
    }
    // The same fields as before (a query run again with other values): the
    // columns, their widths and the headers stay as they are.
    followCurrentRow();
}

qint64 TDBGrid::CurrentRow() const
{
    TDataSet* ds = DataSet();
    // -1 when there is no dataset or it is closed.
    return ds && ds->Active() ? ds->CurrentVisibleRow() : -1;
}

void TDBGrid::followCurrentRow()
{
    // Scrolls as little as possible to bring the current record into view. Example: page 10, top
    // 0, current 12: top becomes 3.
    const qint64 cur = CurrentRow();
    if (cur >= 0) {
        const int page = VisibleRowCount();
        qint64 top = m_model->top();
        if (cur < top)
            top = cur;
        else if (cur >= top + page)
            top = cur - page + 1;
        if (top != m_model->top())
            m_model->setWindow(top, m_model->windowRows());
    }
    updateWindow();
    syncViewCurrent();
    // The indicator marks the current row, so its header is repainted.
    leftView()->verticalHeader()->viewport()->update();
}

namespace {

// True only when the whole selection is one range made of just this index.
bool onlySelected(const QItemSelectionModel& selection, const QModelIndex& index)
{
    const QItemSelection selected = selection.selection();
    return selected.size() == 1 && selected.front().topLeft() == index && selected.front().bottomRight() == index;
}

} // namespace

// A negative column keeps the view's current column. When that is missing or hidden in the main
// view, the first column shown there is used, so frozen columns never hold the current cell.
void TDBGrid::syncViewCurrent(int column)
{
    if (!m_main)
        return;
    const qint64 cur = CurrentRow();
    const qint64 row = cur - m_model->top();
    // m_syncing stops viewCurrentChanged from sending this change back to the dataset.
    m_syncing = true;
    if (column < 0)
        column = m_main->currentIndex().column();
    if (column < 0 || m_main->isColumnHidden(column)) {
        column = -1;
        for (int i = 0; i < m_columns.Count() && column < 0; ++i)
            if (!m_main->isColumnHidden(i))
                column = i;
    }
    QItemSelectionModel* selection = m_main->selectionModel();
    // When the current record lies outside the window, or there is none, the view has no current
    // cell.
    if (cur >= 0 && row >= 0 && row < m_model->windowRows() && column >= 0) {
        const QModelIndex target = m_model->index(int(row), column);
        // Already the current cell and the only one selected (a detail read
        // again on the same row): setting it again would change nothing.
        if (!(selection->currentIndex() == target && onlySelected(*selection, target)))
            selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearCurrentIndex();
    }
    m_syncing = false;
}

void TDBGrid::viewCurrentChanged(const QModelIndex& current)
{
    // Only moves made in the view reach the dataset; programmatic ones and clearing the current
    // cell are skipped.
    if (m_syncing || !current.isValid())
        return;
    // The view's row is relative to the window, so the window's top row is added.
    const qint64 row = m_model->top() + current.row();
    if (row != CurrentRow())
        m_source->setCurrentRow(int(row));
}

// The column of the main view's current cell in collection order, or -1 when there is none.
int TDBGrid::SelectedIndex() const { return m_main->currentIndex().column(); }

void TDBGrid::SetSelectedIndex(int column)
{
    // Columns hidden in the main view, frozen ones included, cannot be selected; the call is
    // ignored.
    if (column < 0 || column >= m_columns.Count() || m_main->isColumnHidden(column))
        return;
    // With no current record, or one above the window, the window's first row is used.
    const qint64 row = std::max<qint64>(0, CurrentRow() - m_model->top());
    if (row < m_model->windowRows())
        m_main->selectionModel()->setCurrentIndex(m_model->index(int(row), column), QItemSelectionModel::ClearAndSelect);
}

TField* TDBGrid::SelectedField() const { return ColumnField(SelectedIndex()); }

QString TDBGrid::LastEditError() const { return m_model->lastError(); }

// --- Geometry ------------------------------------------------------------------

TGridView* TDBGrid::viewOf(int column) const
{
    if (column < 0 || column >= m_columns.Count())
        return nullptr;
    if (m_frozen && !m_frozen->isColumnHidden(column))
        return m_frozen;
    if (!m_main->isColumnHidden(column))
        return m_main;
    return nullptr;
}

// In grid coordinates, clipped to the header's viewport: a title scrolled partly out gives its
// visible part, and one scrolled fully out gives an empty rect.
QRect TDBGrid::TitleRect(int column) const
{
    TGridView* v = viewOf(column);
    if (!v)
        return QRect();
    QHeaderView* h = v->horizontalHeader();
    const int x = h->sectionViewportPosition(column);
    const QPoint origin = h->viewport()->mapTo(this, QPoint(x, 0));
    QRect r(origin, QSize(h->sectionSize(column), h->height()));
    return r.intersected(QRect(h->viewport()->mapTo(this, QPoint(0, 0)), h->viewport()->size()));
}

// Spans from the title's top to the bottom of its view's viewport, whatever the number of rows.
QRect TDBGrid::ColumnRect(int column) const
{
    QRect title = TitleRect(column);
    if (title.isEmpty())
        return QRect();
    TGridView* v = viewOf(column);
    const QPoint top = v->viewport()->mapTo(this, QPoint(0, 0));
    return QRect(title.left(), title.top(), title.width(), top.y() + v->viewport()->height() - title.top());
}

// The first column whose rect holds the point; -1 over the indicator, empty space or the scroll
// bars.
int TDBGrid::ColumnAtPos(const QPoint& gridPos) const
{
    for (int i = 0; i < m_columns.Count(); ++i)
        if (ColumnRect(i).contains(gridPos))
            return i;
    return -1;
}

// --- Painting ------------------------------------------------------------------

void TDBGrid::drawFrame(QPainter& painter, const QRect& r, TColor highlight, TColor shadow)
{
    // One-pixel solid fills rather than lines: the same pixels for a
    // fraction of the cost, and the painter's pen is left alone. The shadow
    // goes on top at the two corners where the edges meet.
    if (r.isEmpty())
        return;
    // QRect's right() and bottom() are the last pixels inside r, so all four edges lie inside the
    // rect.
    const QColor hi = toQColor(ColorToRGB(highlight));
    const QColor sh = toQColor(ColorToRGB(shadow));
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), hi);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), hi);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), sh);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), sh);
}

void TDBGrid::DrawCellText(QPainter& painter, const QRect& rect, TAlignment alignment, const QString& text, int dx,
                           int dy) const
{
    if (text.isEmpty())
        return;
    // One layout of the text places and draws it (measuring it first would
    // shape it twice); it is clipped to the cell only when it overflows.
    QRect box(rect.left() + dx, rect.top() + dy, rect.width() - dx, rect.height() - dy);
    int flags = Qt::AlignTop | Qt::TextSingleLine;
    if (alignment == taRightJustify) {
        box.setLeft(rect.left());
        box.setRight(rect.right() - 4);
        flags |= Qt::AlignRight;
    } else if (alignment == taCenter) {
        box.setLeft(rect.left());
        box.setRight(rect.right());
        flags |= Qt::AlignHCenter;
    } else {
        flags |= Qt::AlignLeft;
    }
    painter.drawText(box, flags, text);
}

// Numeric text too wide for the cell is replaced by '#' marks filling the room, so a clipped
// number never shows as a different number. Non-numeric text, or text with no field, is returned
// as it is.
QString FittedNumberText(const QFontMetrics& metrics, const QRect& rect, const QString& text, const TField* field)
{
    if (text.isEmpty() || !field || !IsNumericType(field->DataType()))
        return text;
    // DrawCellText keeps 4 pixels free on the right and 2 on the left.
    const int room = rect.width() - 4;
    // Most numbers fit by far: measured only when they might not.
    if (text.size() * metrics.maxWidth() <= room || metrics.horizontalAdvance(text) <= room)
        return text;
    // Example: 36 pixels of room with an 8-pixel '#' gives "####"; at least one mark is always
    // returned.
    const int mark = std::max(1, metrics.horizontalAdvance(QLatin1Char('#')));
    return QString(std::max(1, room / mark), QLatin1Char('#'));
}

void TDBGrid::DrawDataCell(QPainter& painter, const QStyleOptionViewItem& option, qint64 row, int column, bool frozen)
{
    // Indices past the last column paint nothing.
    TColumn* c = column < m_columns.Count() ? m_columns[column] : nullptr;
    if (!c)
        return;
    const TField* field = ColumnField(column);
    // Frozen cells are never highlighted: they use the fixed colour and the column title's font.
    const bool selected = !frozen && (option.state & QStyle::State_Selected);
    TColor back = frozen ? m_fixedColor : c->Color();
    const TFont* font = frozen ? c->Title()->Font() : c->Font();
    QColor textColor = toQColor(ColorToRGB(font->Color()));
    if (selected) {
        painter.fillRect(option.rect, option.palette.highlight());
        textColor = option.palette.highlightedText().color();
    } else {
        painter.fillRect(option.rect, toQColor(ColorToRGB(back)));
    }
    painter.setFont(font->toQFont());
    painter.setPen(textColor);
    // Cell text is the model's text for this row and field, passed true, then fitted if numeric.
    DrawCellText(painter, option.rect, c->Alignment(),
                 FittedNumberText(painter.fontMetrics(), option.rect, m_model->fieldText(row, field, true), field), 2, 2);
}

void TDBGrid::DrawTitleCell(QPainter& painter, const QRect& rect, int column)
{
    TColumn* c = column < m_columns.Count() ? m_columns[column] : nullptr;
    // A column index past the last column gets an empty framed cell in the fixed colour.
    painter.fillRect(rect, toQColor(ColorToRGB(c ? c->Title()->Color() : m_fixedColor)));
    drawFrame(painter, rect, clBtnHighlight, clBtnShadow);
    if (!c)
        return;
    painter.setFont(c->Title()->Font()->toQFont());
    painter.setPen(toQColor(ColorToRGB(c->Title()->Font()->Color())));
    DrawCellText(painter, rect.adjusted(2, 2, -2, -2), c->Title()->Alignment(), c->Title()->Caption(), 0, 0);
}

// --- Mouse and keys ------------------------------------------------------------

void TDBGrid::TitleMouseDown(int, const QPoint&, Qt::MouseButton) {}

// Only a left-button release on a column fires OnTitleClick, with the grid as sender; which column
// is not passed on.
void TDBGrid::TitleMouseUp(int column, const QPoint&, Qt::MouseButton button)
{
    if (button == Qt::LeftButton && column >= 0)
        OnTitleClick(this);
}

bool TDBGrid::CellMouseDown(int, qint64, const QPoint&, Qt::MouseButton) { return true; }

// Any left-button release on a cell fires OnCellClick, with the grid as sender.
void TDBGrid::CellMouseUp(int, qint64, const QPoint&, Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        OnCellClick(this);
}

// False means the key was dealt with here, or swallowed by the KeyDown handler; true leaves it to
// the view. Keys with no virtual key code skip the KeyDown handler.
bool TDBGrid::GridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    TDataSet* ds = DataSet();
    quint16 vk = virtualKeyOf(key);
    if (vk != 0 && !KeyDown(vk, shiftStateOf(modifiers)))
        return false;
    if (!ds || !ds->Active())
        return true;
    // Up or Down reaching the view past an open editor ends the edit there
    // and moves, as they do from inside the editor.
    if (m_main->editing() && (key == Qt::Key_Up || key == Qt::Key_Down) && !(modifiers & Qt::AltModifier))
        m_main->finishEditing();
    // While an editor stays open, every other key belongs to it.
    if (m_main->editing())
        return true;
    try {
        const bool ctrl = modifiers & Qt::ControlModifier;
        switch (key) {
        case Qt::Key_Up: moveRow(ds, -1); return false;
        case Qt::Key_Down: moveRow(ds, 1); return false;
        // Plain Insert only: with any modifier, or when data cannot be edited, the key goes on to
        // the view.
        case Qt::Key_Insert:
            if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) || !CanEditData())
                break;
            ds->Insert();
            return false;
        // Only Ctrl+Delete deletes a row; plain Delete is left to the view.
        case Qt::Key_Delete:
            if (!ctrl || !CanEditData())
                break;
            deleteCurrentRow(ds);
            return false;
        // Page keys move the record by one screen of rows; the window then follows the current
        // row.
        case Qt::Key_PageUp: ds->MoveBy(-VisibleRowCount()); return false;
        case Qt::Key_PageDown: ds->MoveBy(VisibleRowCount()); return false;
        case Qt::Key_Home:
            if (ctrl) {
                ds->First();
                return false;
            }
            break;
        case Qt::Key_End:
            if (ctrl) {
                ds->Last();
                return false;
            }
            break;
        // Escape cancels a pending edit or insert; in browse mode it goes on to the view.
        case Qt::Key_Escape:
            if (ds->State() == dsEdit || ds->State() == dsInsert) {
                ds->Cancel();
                return false;
            }
            break;
        default: break;
        }
    } catch (const Exception& e) {
        // Errors from the dataset are shown, and the key counts as handled.
        ShowError(e.message());
        return false;
    }
    return true;
}

bool TDBGrid::PopupAtCurrentCell()
{
    const QRect cell = CurrentCellRect();
    // The menu opens 8 pixels into the current cell, or at half its width when narrower, on its
    // vertical centre. With no visible current cell it opens at the left edge just under the
    // titles.
    return popupAt(cell.isEmpty() ? QPoint(0, TitleHeight()) : QPoint(cell.left() + std::min(8, cell.width() / 2),
                                                                       cell.center().y()));
}

QRect TDBGrid::CurrentCellRect() const
{
    // With no selected column, the first column shown in either view is used.
    const qint64 row = CurrentRow() - m_model->top();
    int column = SelectedIndex();
    for (int c = 0; column < 0 && c < m_columns.Count(); ++c)
        if (viewOf(c))
            column = c;
    TGridView* view = viewOf(column);
    // Empty when there is no such view, or the current record lies outside the window.
    if (!view || row < 0 || row >= m_model->windowRows())
        return QRect();
    const QRect cell = view->visualRect(m_model->index(int(row), column)).intersected(view->viewport()->rect());
    return cell.isEmpty() ? QRect() : QRect(view->viewport()->mapTo(this, cell.topLeft()), cell.size());
}

void TDBGrid::contextMenuEvent(QContextMenuEvent* e)
{
    // Mouse requests go through the usual handling; only keyboard requests are redirected.
    if (e->reason() != QContextMenuEvent::Keyboard) {
        TQtControl<QFrame, TWinControl>::contextMenuEvent(e);
        return;
    }
    // The grid's popup or none, as a right click on a cell: the request
    // never goes on to the window around the grid.
    PopupAtCurrentCell();
    e->accept();
}

bool TDBGrid::CanEditData() const
{
    TDataSet* ds = DataSet();
    // Every condition must hold: an active dataset, dgEditing, a grid that is not ReadOnly, and a
    // dataset that can be modified.
    return ds && ds->Active() && HasOption(dgEditing) && !m_readOnly && ds->CanModify();
}

void TDBGrid::moveRow(TDataSet* ds, int step)
{
    const qint64 row = ds->CurrentVisibleRow();
    // A new row nobody typed into is dropped rather than stored empty; the
    // cursor lands on the row beside the place it stood. Down on such a
    // row at the end stays: there is nothing below it.
    if (ds->State() == dsInsert) {
        ds->UpdateRecord();
        if (!ds->Modified()) {
            // The condition is true when the current row is the last one. Example: an untouched
            // new row at index 5: Up cancels it and moves to 4; Down moves to 5, the row that
            // followed it.
            if (step > 0 && row + 1 >= ds->VisibleRowCount(row + 2))
                return;
            ds->Cancel();
            // Without the new row the rows after it move up by one.
            const qint64 target = step < 0 ? row - 1 : row;
            if (target >= 0)
                ds->GotoVisibleRow(target);
            return;
        }
    }
    // Down on the last row (or in an empty grid) adds a row after it.
    if (step > 0 && CanEditData() && row + 1 >= ds->VisibleRowCount(row + 2)) {
        // Any pending edit is posted first, then the new row is appended.
        ds->CheckBrowseMode();
        ds->Append();
        return;
    }
    ds->MoveBy(step);
}

void TDBGrid::deleteCurrentRow(TDataSet* ds)
{
    // A row not yet stored is only dropped: there is nothing to lose.
    if (ds->State() == dsInsert) {
        ds->Cancel();
        return;
    }
    // An empty dataset has nothing to delete.
    if (ds->IsEmpty())
        return;
    // The user is asked only with dgConfirmDelete; any answer but Yes keeps the row.
    if (HasOption(dgConfirmDelete) && Confirm(QStringLiteral("Delete record?")) != TConfirmResult::Yes)
        return;
    ds->Delete();
}
