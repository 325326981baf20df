/*
 * A Qt dialog that edits a data grid's settings in place: data and title fonts, colours and cell
 * style, which fields appear as columns and in what order, per-column properties, conversion
 * "function" lines and colour "signal" lines. The constructor builds every tab's widgets once and
 * wires them to handlers that write straight into the grid held in m_grid, so each edit reaches
 * the grid as it is made. LoadFromGrid fills the widgets from the grid on first show and again
 * after Default or Restore. The m_loading and m_updating flags mute the change handlers whenever
 * code, not the user, moves a widget. The Functions and Signals tables keep one row per stored
 * text line, in the same order, and each edit rewrites that row's line with " | " between its
 * fields.
 */
#include "datasets/DBGridEdit.h"

#include "platform/classlib/Hint.h"

#include "components/controls/ColCbBox.h"
#include "components/controls/FntCbBox.h"
#include "core/MessRes.h"
#include "datasets/EnhDBGrd.h"
#include "platform/dbengine/DataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sizes offered in every font-size combo; these combos are editable, so other sizes can be typed,
// and applyFontControls accepts any positive integer.
const QStringList& fontSizes()
{
    static const QStringList sizes{QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),
                                   QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                   QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
                                   QStringLiteral("18"), QStringLiteral("20")};
    return sizes;
}

// Style names by position: index 0 plain, 1 italic, 2 bold, 3 bold italic, matching the numbering
// used by styleIndex and stylesOf.
const QStringList& fontStyles()
{
    static const QStringList styles{QStringLiteral("Normale"), QStringLiteral("Corsivo"), QStringLiteral("Grassetto"),
                                    QStringLiteral("Gras. Corsivo")};
    return styles;
}

// Alignment names by position; the combo index is used directly as the integer value of TAlignment
// in both directions.
const QStringList& alignments()
{
    static const QStringList names{QStringLiteral("A Sinistra"), QStringLiteral("A Destra"), QStringLiteral("Centrato")};
    return names;
}

// Condition operators by position; the leading empty entry is index 0, and a row's stored operator
// number is used directly as an index into this list.
const QStringList& conditions()
{
    static const QStringList conds{QString(),          QStringLiteral("="),  QStringLiteral(">"), QStringLiteral("<"),
                                   QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    return conds;
}

// Encodes a font's styles as 0–3: italic adds 1 and bold adds 2, so a bold italic font gives 3.
int styleIndex(const TFont& font)
{
    return (font.Style().contains(fsItalic) ? 1 : 0) + (font.Style().contains(fsBold) ? 2 : 0);
}

// Inverse of styleIndex; any index outside 1–3, including -1 from an unselected combo, yields no
// styles.
TFontStyles stylesOf(int index)
{
    TFontStyles s;
    if (index == 1 || index == 3)
        s = s.with(fsItalic);
    if (index == 2 || index == 3)
        s = s.with(fsBold);
    return s;
}

// Width available on the primary screen, or 1024 when there is no screen; it bounds the
// column-width slider.
int screenWidth()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().width() : 1024;
}

// The colour's text in a stored signal line.
QString colorLineText(const QString& displayName)
{
    // An empty name stays empty, so that field is left blank in the line; otherwise the name is
    // turned back into a colour and written as its identifier when ColorToIdent gives one, else as
    // its number.
    if (displayName.isEmpty())
        return QString();
    const TColor c = TColorComboBox::NameToColor(displayName);
    auto ident = ColorToIdent(c);
    return ident ? *ident : QString::number(c);
}

// The display-side counterpart: clNone shows as an empty cell.
QString colorDisplayName(TColor c) { return c == clNone ? QString() : TColorComboBox::ColorToName(c); }

QComboBox* makeCombo(QWidget* parent, const QString& name, const QStringList& items, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setEditable(editable);
    return combo;
}

// Sets the object name and returns the same pointer, so creating and naming fit in one expression;
// the names matter because F1 help passes the focused widget's object name.
template <class T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    ApplyHint(b, hint);
    return b;
}

// A read-only table that selects one whole row at a time, used for the column, function and signal
// lists; rows change only through the panels below them.
QTreeWidget* makeReportList(QWidget* parent, const QString& name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

} // namespace

TFormDBGridEdit::TFormDBGridEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDBGridEdit"));
    setWindowTitle(Msg::TitleCustomize + QStringLiteral(" - "));
    // Shown as a tool window with a fixed Arial 9 font, so its layout does not depend on the
    // parent's font.
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(9);
    setFont(arial);
    resize(560, 420);

    auto* layout = new QVBoxLayout(this);
    PageControl = named(new QTabWidget(this), QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    // Tabs appear in the order they are built; PageControlChange tells them apart by comparing the
    // current page with these tab pointers.
    buildGridPage();
    buildFieldsPage();
    buildColumnsPage();
    buildFunctionsPage();
    buildSignalsPage();

    PanelBottom = named(new QWidget(this), QStringLiteral("PanelBottom"));
    auto* bottom = new QHBoxLayout(PanelBottom);
    BtnSetDef = makeButton(PanelBottom, QStringLiteral("BtnSetDef"), QStringLiteral("Default"),
                           QStringLiteral("Restore grid's settings to the Default"));
    BtnReset = makeButton(PanelBottom, QStringLiteral("BtnReset"), QStringLiteral("Restore"),
                          QStringLiteral("Restore previous grid's settings"));
    BtnOk = makeButton(PanelBottom, QStringLiteral("BtnOk"), QStringLiteral("&OK"), QString());
    BtnCancel = makeButton(PanelBottom, QStringLiteral("BtnCancel"), QStringLiteral("&Cancel"), QString());
    // OK is the default button, so Enter accepts the dialog.
    BtnOk->setDefault(true);
    bottom->addWidget(BtnSetDef);
    bottom->addWidget(BtnReset);
    bottom->addStretch();
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    layout->addWidget(PanelBottom);

    // OK and Cancel go to accept and reject; by then every edit has already been written to the
    // grid by its handler.
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnSetDef, &QPushButton::clicked, this, [this] { BtnSetDefClick(); });
    connect(BtnReset, &QPushButton::clicked, this, [this] { BtnResetClick(); });
    // Switching tabs rebuilds the lists that depend on the grid's current columns.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

TFormDBGridEdit::~TFormDBGridEdit() = default;

// --- Building the pages --------------------------------------------------------

void TFormDBGridEdit::buildGridPage()
{
    TabSheetGridProp = named(new QWidget, QStringLiteral("TabSheetGridProp"));
    PageControl->addTab(TabSheetGridProp, QStringLiteral("Grid Properties"));
    auto* layout = new QVBoxLayout(TabSheetGridProp);
    // Builds one group of name, colour, size and style controls for a font; the new pointers come
    // back through the reference parameters, and each object name gets the suffix, e.g.
    // "CBFontSizeData".
    auto fontGroup = [&](const QString& caption, TFontComboBox*& name, TColorComboBox*& color, QComboBox*& size,
                         QComboBox*& style, const QString& suffix) {
        auto* group = new QGroupBox(caption, TabSheetGridProp);
        auto* row = new QHBoxLayout(group);
        // Created without a parent; adding it to the group's row layout reparents it.
        name = new TFontComboBox();
        name->setObjectName(QStringLiteral("CBFontNam") + suffix);
        name->FillFonts();
        color = new TColorComboBox();
        color->setObjectName(QStringLiteral("CBFontCol") + suffix);
        size = makeCombo(group, QStringLiteral("CBFontSize") + suffix, fontSizes(), true);
        style = makeCombo(group, QStringLiteral("CBFontStyle") + suffix, fontStyles(), false);
        row->addWidget(name, 2);
        row->addWidget(color, 1);
        row->addWidget(size);
        row->addWidget(style);
        layout->addWidget(group);
    };
    fontGroup(QStringLiteral(" Data Font "), CBFontNamData, CBFontColData, CBFontSizeData, CBFontStyleData,
              QStringLiteral("Data"));
    fontGroup(QStringLiteral(" Columns Font "), CBFontNamTitle, CBFontColTitle, CBFontSizeTitle, CBFontStyleTitle,
              QStringLiteral("Title"));
    auto* form = new QFormLayout;
    CBCellStyle = makeCombo(TabSheetGridProp, QStringLiteral("CBCellStyle"),
                            {QStringLiteral("Normale"), QStringLiteral("Rilevato"), QStringLiteral("Incavato")}, false);
    CBFixedColor = new TColorComboBox();
    CBFixedColor->setObjectName(QStringLiteral("CBFixedColor"));
    CBCellsColor = new TColorComboBox();
    CBCellsColor->setObjectName(QStringLiteral("CBCellsColor"));
    auto* fixedRow = new QHBoxLayout;
    // The line edit only mirrors the spin box; it is read-only and set by LoadFromGrid and
    // CBFixedColorChange.
    EditFixedCols = named(new QLineEdit(TabSheetGridProp), QStringLiteral("EditFixedCols"));
    EditFixedCols->setReadOnly(true);
    UpDownFixedCols = named(new QSpinBox(TabSheetGridProp), QStringLiteral("UpDownFixedCols"));
    // The spin box shows one less than the grid's fixed-column count, so 0–99 here means 1–100 on
    // the grid.
    UpDownFixedCols->setMinimum(0);
    UpDownFixedCols->setMaximum(99);
    fixedRow->addWidget(EditFixedCols);
    fixedRow->addWidget(UpDownFixedCols);
    form->addRow(QStringLiteral("Style of Cells"), CBCellStyle);
    form->addRow(QStringLiteral("Color of Fixed Column"), CBFixedColor);
    form->addRow(QStringLiteral("Color of Cells"), CBCellsColor);
    form->addRow(QStringLiteral("Number of Fixed Columns"), fixedRow);
    layout->addLayout(form);
    layout->addStretch();

    // A change in any of the four data-font controls re-applies the whole data font, since
    // applyFontControls reads all four.
    for (QComboBox* c : {static_cast<QComboBox*>(CBFontNamData), static_cast<QComboBox*>(CBFontColData),
                         CBFontSizeData, CBFontStyleData})
        connect(c, &QComboBox::currentTextChanged, this, [this] { CBFontNamDataChange(); });
    for (QComboBox* c : {static_cast<QComboBox*>(CBFontNamTitle), static_cast<QComboBox*>(CBFontColTitle),
                         CBFontSizeTitle, CBFontStyleTitle})
        connect(c, &QComboBox::currentTextChanged, this, [this] { CBFontNamTitleChange(); });
    // Capturing c tells CBFixedColorChange which control changed, so only that property is written
    // to the grid.
    for (QComboBox* c : {CBCellStyle, static_cast<QComboBox*>(CBFixedColor), static_cast<QComboBox*>(CBCellsColor)})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { CBFixedColorChange(c); });
    connect(UpDownFixedCols, &QSpinBox::valueChanged, this, [this] { CBFixedColorChange(UpDownFixedCols); });
}

void TFormDBGridEdit::buildFieldsPage()
{
    TabSheetSelField = named(new QWidget, QStringLiteral("TabSheetSelField"));
    PageControl->addTab(TabSheetSelField, QStringLiteral("Fields selection"));
    auto* layout = new QHBoxLayout(TabSheetSelField);
    PanelLeftList = named(new QWidget(TabSheetSelField), QStringLiteral("PanelLeftList"));
    auto* left = new QVBoxLayout(PanelLeftList);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(new QLabel(QStringLiteral("Available fields"), PanelLeftList));
    // Holds dataset fields without a column, plus caption-only columns written as "[caption]" by
    // hideEntry.
    LBAvailFields = named(new QListWidget(PanelLeftList), QStringLiteral("LBAvailFields"));
    left->addWidget(LBAvailFields);
    auto* buttons = new QVBoxLayout;
    BtnSelFToR = makeButton(TabSheetSelField, QStringLiteral("BtnSelFToR"), QStringLiteral(">"),
                            QStringLiteral("Show selected field"));
    BtnSelFToRR = makeButton(TabSheetSelField, QStringLiteral("BtnSelFToRR"), QStringLiteral(">>"),
                             QStringLiteral("Show all Fields"));
    BtnSelFToL = makeButton(TabSheetSelField, QStringLiteral("BtnSelFToL"), QStringLiteral("<"),
                            QStringLiteral("Hide selected Field"));
    BtnSelFToLL = makeButton(TabSheetSelField, QStringLiteral("BtnSelFToLL"), QStringLiteral("<<"),
                             QStringLiteral("Hide all Fields"));
    BtnShowAll = makeButton(TabSheetSelField, QStringLiteral("BtnShowAll"), QStringLiteral("All"),
                            QStringLiteral("Rebuild columns for all fields"));
    BtnNewCol = makeButton(TabSheetSelField, QStringLiteral("BtnNewCol"), QStringLiteral("New"),
                           QStringLiteral("Create new column"));
    for (QPushButton* b : {BtnSelFToR, BtnSelFToRR, BtnSelFToL, BtnSelFToLL, BtnShowAll, BtnNewCol})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Columns"), TabSheetSelField));
    LBShowCols = named(new QListWidget(TabSheetSelField), QStringLiteral("LBShowCols"));
    // InternalMove lets the user reorder columns by dragging; the model's rowsMoved signal below
    // moves the matching grid column.
    LBShowCols->setDragDropMode(QAbstractItemView::InternalMove);
    right->addWidget(LBShowCols);
    layout->addWidget(PanelLeftList, 1);
    layout->addLayout(buttons);
    layout->addLayout(right, 1);

    connect(LBAvailFields, &QListWidget::itemDoubleClicked, this, [this] { LBAvailFieldsDblClick(); });
    connect(LBShowCols, &QListWidget::itemDoubleClicked, this, [this] { LBShowColsDblClick(); });
    connect(BtnSelFToR, &QPushButton::clicked, this, [this] { BtnSelFToRClick(); });
    connect(BtnSelFToRR, &QPushButton::clicked, this, [this] { BtnSelFToRRClick(); });
    connect(BtnSelFToL, &QPushButton::clicked, this, [this] { BtnSelFToLClick(); });
    connect(BtnSelFToLL, &QPushButton::clicked, this, [this] { BtnSelFToLLClick(); });
    connect(BtnShowAll, &QPushButton::clicked, this, [this] { BtnShowAllClick(); });
    connect(BtnNewCol, &QPushButton::clicked, this, [this] { BtnNewColClick(); });
    connect(LBShowCols->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                // rowsMoved gives the destination counted before the move, so a downward move
                // lands one lower: dragging row 1 to row 4 leaves the item at 3, and SetIndex(3)
                // puts the grid column there too. Nothing happens while m_updating is set or when
                // start has no grid column.
                if (m_updating || !m_grid || start < 0 || start >= m_grid->Columns()->Count())
                    return;
                // The list already moved the entry: the column follows it.
                const int to = row > start ? row - 1 : row;
                (*m_grid->Columns())[start]->SetIndex(to);
            });
}

void TFormDBGridEdit::buildColumnsPage()
{
    TabSheetColProp = named(new QWidget, QStringLiteral("TabSheetColProp"));
    PageControl->addTab(TabSheetColProp, QStringLiteral("Columns Properties"));
    auto* layout = new QVBoxLayout(TabSheetColProp);
    // Each row keeps its grid column index in UserRole, set by PageControlChange, because blank
    // columns get no row and row numbers need not match column numbers.
    ListViewColProp = makeReportList(TabSheetColProp, QStringLiteral("ListViewColProp"),
                                     {QStringLiteral("Column Title"), QStringLiteral("Field"), QStringLiteral("Color"),
                                      QStringLiteral("Alignment"), QStringLiteral("Font")});
    layout->addWidget(ListViewColProp, 1);
    PanelColPropB = named(new QWidget(TabSheetColProp), QStringLiteral("PanelColPropB"));
    auto* form = new QFormLayout(PanelColPropB);
    EditColTitle = named(new QLineEdit(PanelColPropB), QStringLiteral("EditColTitle"));
    CBColColor = new TColorComboBox();
    CBColColor->setObjectName(QStringLiteral("CBColColor"));
    CBColAlign = makeCombo(PanelColPropB, QStringLiteral("CBColAlign"), alignments(), false);
    TBColWidth = named(new QSlider(Qt::Horizontal, PanelColPropB), QStringLiteral("TBColWidth"));
    TBColWidth->setMinimum(10);
    // At most the screen width less 128 and never below the minimum of 10: with the 1024 fallback
    // the maximum is 896.
    TBColWidth->setMaximum(std::max(10, screenWidth() - 128));
    auto* fontRow = new QHBoxLayout;
    CBColFontName = new TFontComboBox();
    CBColFontName->setObjectName(QStringLiteral("CBColFontName"));
    CBColFontName->FillFonts();
    CBColFontColor = new TColorComboBox();
    CBColFontColor->setObjectName(QStringLiteral("CBColFontColor"));
    CBColFontSize = makeCombo(PanelColPropB, QStringLiteral("CBColFontSize"), fontSizes(), true);
    CBColFontStyle = makeCombo(PanelColPropB, QStringLiteral("CBColFontStyle"), fontStyles(), false);
    fontRow->addWidget(CBColFontName, 2);
    fontRow->addWidget(CBColFontColor, 1);
    fontRow->addWidget(CBColFontSize);
    fontRow->addWidget(CBColFontStyle);
    form->addRow(QStringLiteral("Title:"), EditColTitle);
    form->addRow(QStringLiteral("Color:"), CBColColor);
    form->addRow(QStringLiteral("Alignment:"), CBColAlign);
    form->addRow(QStringLiteral("Size:"), TBColWidth);
    form->addRow(QStringLiteral(" Font "), fontRow);
    layout->addWidget(PanelColPropB);

    connect(ListViewColProp, &QTreeWidget::currentItemChanged, this, [this] { ListViewColPropChange(); });
    connect(EditColTitle, &QLineEdit::textChanged, this, [this] { EditColTitleChange(); });
    // Every property control calls EditColTitleChange, which writes all panel values to the
    // current column at once.
    connect(TBColWidth, &QSlider::valueChanged, this, [this] { EditColTitleChange(); });
    for (QComboBox* c : {static_cast<QComboBox*>(CBColColor), CBColAlign, static_cast<QComboBox*>(CBColFontName),
                         static_cast<QComboBox*>(CBColFontColor), CBColFontSize, CBColFontStyle})
        connect(c, &QComboBox::currentTextChanged, this, [this] { EditColTitleChange(); });
}

void TFormDBGridEdit::buildFunctionsPage()
{
    TabSheetConvert = named(new QWidget, QStringLiteral("TabSheetConvert"));
    PageControl->addTab(TabSheetConvert, QStringLiteral("Functions"));
    auto* layout = new QVBoxLayout(TabSheetConvert);
    // The six columns hold the six '|'-separated fields of a conversion line, in the same order.
    ListViewConvert = makeReportList(TabSheetConvert, QStringLiteral("ListViewConvert"),
                                     {QStringLiteral("Column"), QStringLiteral("Cond."), QStringLiteral("Value"),
                                      QStringLiteral("Function"), QStringLiteral("Parameter 1"),
                                      QStringLiteral("Parameter 2")});
    layout->addWidget(ListViewConvert, 1);
    auto* buttons = new QHBoxLayout;
    BtnNewConvert = makeButton(TabSheetConvert, QStringLiteral("BtnNewConvert"), QStringLiteral("New"),
                               QStringLiteral("Create new Function"));
    BtnDelConvert = makeButton(TabSheetConvert, QStringLiteral("BtnDelConvert"), QStringLiteral("Delete"),
                               QStringLiteral("Delete selected function"));
    buttons->addWidget(BtnNewConvert);
    buttons->addWidget(BtnDelConvert);
    buttons->addStretch();
    layout->addLayout(buttons);
    PanelConvertC = named(new QWidget(TabSheetConvert), QStringLiteral("PanelConvertC"));
    auto* grid = new QFormLayout(PanelConvertC);
    // Filled with column captions by PageControlChange when the tab is opened.
    CBConvertColumn = makeCombo(PanelConvertC, QStringLiteral("CBConvertColumn"), {}, false);
    CBConvertCond = makeCombo(PanelConvertC, QStringLiteral("CBConvertCond"), conditions(), false);
    // Editable, so any value can be typed; the "@Field" entries are added by LoadFromGrid.
    CBConvertVal = makeCombo(PanelConvertC, QStringLiteral("CBConvertVal"), {}, true);
    CBConvertVal->setToolTip(QStringLiteral("Use the symbol @ to make a Field's reference. Es. @FieldName"));
    // The empty first entry allows a row with no function, and ListViewConvertChange falls back to
    // it when a stored name is not found.
    QStringList functions{QString()};
    functions << gridcond::FunctionNames();
    CBConvertFunc = makeCombo(PanelConvertC, QStringLiteral("CBConvertFunc"), functions, false);
    CBConvertParm1 = makeCombo(PanelConvertC, QStringLiteral("CBConvertParm1"), {}, true);
    CBConvertParm2 = makeCombo(PanelConvertC, QStringLiteral("CBConvertParm2"), {}, true);
    for (QComboBox* c : {CBConvertParm1, CBConvertParm2})
        c->setToolTip(QStringLiteral("Usare il simbolo @ per fare riferimento ad un campo. Es. @NomeCampo"));
    // Kept as members so ListViewConvertChange can hide them together with their combos.
    LabelFC = named(new QLabel(QStringLiteral("Cond.:"), PanelConvertC), QStringLiteral("LabelFC"));
    LabelFV = named(new QLabel(QStringLiteral("Value:"), PanelConvertC), QStringLiteral("LabelFV"));
    auto* parms = new QHBoxLayout;
    parms->addWidget(CBConvertParm1);
    parms->addWidget(CBConvertParm2);
    grid->addRow(QStringLiteral("Column:"), CBConvertColumn);
    grid->addRow(LabelFC, CBConvertCond);
    grid->addRow(LabelFV, CBConvertVal);
    grid->addRow(QStringLiteral("Function:"), CBConvertFunc);
    grid->addRow(QStringLiteral("Parameters:"), parms);
    layout->addWidget(PanelConvertC);

    connect(ListViewConvert, &QTreeWidget::currentItemChanged, this, [this] { ListViewConvertChange(); });
    connect(BtnNewConvert, &QPushButton::clicked, this, [this] { BtnNewConvertClick(); });
    connect(BtnDelConvert, &QPushButton::clicked, this, [this] { BtnDelConvertClick(); });
    // Each connection passes the combo that changed, so the handler updates only that field of the
    // current row.
    for (QComboBox* c : {CBConvertColumn, CBConvertCond, CBConvertVal, CBConvertFunc, CBConvertParm1, CBConvertParm2})
        connect(c, &QComboBox::currentTextChanged, this, [this, c] { CBConvertColumnChange(c); });
}

void TFormDBGridEdit::buildSignalsPage()
{
    TabSheetSignals = named(new QWidget, QStringLiteral("TabSheetSignals"));
    PageControl->addTab(TabSheetSignals, QStringLiteral("Signals"));
    auto* layout = new QVBoxLayout(TabSheetSignals);
    // The five columns hold the five fields of a signal line; the colour cells show display names,
    // not the stored text.
    ListViewSignals = makeReportList(TabSheetSignals, QStringLiteral("ListViewSignals"),
                                     {QStringLiteral("Column"), QStringLiteral("Condition"), QStringLiteral("Value"),
                                      QStringLiteral("Back Color"), QStringLiteral("Text Color")});
    layout->addWidget(ListViewSignals, 1);
    auto* buttons = new QHBoxLayout;
    BtnNewSignal = makeButton(TabSheetSignals, QStringLiteral("BtnNewSignal"), QStringLiteral("New"),
                              QStringLiteral("Create new signal"));
    BtnDelSignal = makeButton(TabSheetSignals, QStringLiteral("BtnDelSignal"), QStringLiteral("Delete"),
                              QStringLiteral("Delete selected Signal"));
    buttons->addWidget(BtnNewSignal);
    buttons->addWidget(BtnDelSignal);
    buttons->addStretch();
    layout->addLayout(buttons);
    PanelSignalC = named(new QWidget(TabSheetSignals), QStringLiteral("PanelSignalC"));
    auto* grid = new QFormLayout(PanelSignalC);
    // Filled by PageControlChange, with field-bound columns only.
    CBSignalColumn = makeCombo(PanelSignalC, QStringLiteral("CBSignalColumn"), {}, false);
    CBSignalCond = makeCombo(PanelSignalC, QStringLiteral("CBSignalCond"), conditions(), false);
    CBSignalVal = makeCombo(PanelSignalC, QStringLiteral("CBSignalVal"), {}, true);
    CBSignalVal->setToolTip(QStringLiteral("Use the symbol @ to make a Field's reference. Es. @FieldName"));
    CBSignalColorCell = new TColorComboBox();
    CBSignalColorCell->setObjectName(QStringLiteral("CBSignalColorCell"));
    CBSignalColorFont = new TColorComboBox();
    CBSignalColorFont->setObjectName(QStringLiteral("CBSignalColorFont"));
    grid->addRow(QStringLiteral("Column:"), CBSignalColumn);
    grid->addRow(QStringLiteral("Cond.:"), CBSignalCond);
    grid->addRow(QStringLiteral("Value:"), CBSignalVal);
    grid->addRow(QStringLiteral("Back Color:"), CBSignalColorCell);
    grid->addRow(QStringLiteral("Text Color:"), CBSignalColorFont);
    layout->addWidget(PanelSignalC);

    connect(ListViewSignals, &QTreeWidget::currentItemChanged, this, [this] { ListViewSignalsChange(); });
    connect(BtnNewSignal, &QPushButton::clicked, this, [this] { BtnNewSignalClick(); });
    connect(BtnDelSignal, &QPushButton::clicked, this, [this] { BtnDelSignalClick(); });
    // Each connection passes the combo that changed, so CBSignalColumnChange updates just that
    // cell of the current row.
    for (QComboBox* c : {CBSignalColumn, CBSignalCond, CBSignalVal, static_cast<QComboBox*>(CBSignalColorCell),
                         static_cast<QComboBox*>(CBSignalColorFont)})
        connect(c, &QComboBox::currentTextChanged, this, [this, c] { CBSignalColumnChange(c); });
}

// --- Showing -----------------------------------------------------------------------

void TFormDBGridEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show loads from the grid; later shows keep whatever the widgets hold.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormDBGridEdit::FormShow()
{
    // Without a grid nothing loads and the title keeps its trailing separator.
    if (!m_grid)
        return;
    setWindowTitle(Msg::TitleCustomize + QStringLiteral(" - ") + m_grid->GridCaption());
    LoadFromGrid();
}

void TFormDBGridEdit::fillFontControls(const TFont& font, TFontComboBox* name, TColorComboBox* color, QComboBox* size,
                                       QComboBox* style)
{
    name->SetFontName(font.Name());
    color->SetColorValue(font.Color());
    // The size is set as text, so a size not in the list still shows in the editable combo.
    size->setCurrentText(QString::number(font.Size()));
    style->setCurrentIndex(styleIndex(font));
}

void TFormDBGridEdit::applyFontControls(TFont& font, TFontComboBox* name, TColorComboBox* color, QComboBox* size,
                                        QComboBox* style)
{
    // Starts from a copy so untouched parts survive: an empty font name keeps the old name, and
    // the size changes only for a positive integer, so " 12 " sets 12 while "" or "abc" keeps the
    // old size. Colour and style are always taken from the controls.
    TFont changed(font);
    if (!name->GetFontName().isEmpty())
        changed.SetName(name->GetFontName());
    changed.SetColor(color->GetColorValue());
    bool ok = false;
    const int typed = size->currentText().trimmed().toInt(&ok);
    if (ok && typed > 0)
        changed.SetSize(typed);
    changed.SetStyle(stylesOf(style->currentIndex()));
    font = changed;
}

void TFormDBGridEdit::LoadFromGrid()
{
    if (!m_grid)
        return;
    // m_loading mutes every change handler while the widgets are set, so filling one control does
    // not write half-loaded values back into the grid.
    m_loading = true;
    fillFontControls(*m_grid->Font(), CBFontNamData, CBFontColData, CBFontSizeData, CBFontStyleData);
    fillFontControls(*m_grid->TitleFont(), CBFontNamTitle, CBFontColTitle, CBFontSizeTitle, CBFontStyleTitle);
    CBFixedColor->SetColorValue(m_grid->FixedColor());
    CBCellsColor->SetColorValue(m_grid->Color());
    CBCellStyle->setCurrentIndex(int(m_grid->CellStyle()));
    // A grid with 3 fixed columns shows 2 here, and a count of 0 or 1 shows 0; CBFixedColorChange
    // adds the 1 back.
    UpDownFixedCols->setValue(std::max(0, m_grid->FixedColumns() - 1));
    EditFixedCols->setText(QString::number(UpDownFixedCols->value()));

    LBShowCols->clear();
    LBAvailFields->clear();
    // Upper-case field names of the listed columns, so a field is offered as available only if no
    // column uses it, ignoring case.
    QStringList used;
    for (int i = 0; i < m_grid->Columns()->Count(); ++i) {
        // A column whose read throws is left out of the shown list.
        try {
            TColumn* c = (*m_grid->Columns())[i];
            LBShowCols->addItem(c->Title()->Caption());
            used << c->FieldName().toUpper();
        } catch (const Exception&) {
        }
    }
    // The empty first entry lets the value and parameter combos start blank; each dataset field
    // follows as "@Name", the reference form the tooltips describe.
    QStringList references{QString()};
    if (TDataSet* ds = m_grid->DataSet()) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const QString name = ds->Fields(i)->FieldName();
            if (!used.contains(name.toUpper()))
                LBAvailFields->addItem(name);
            references << QLatin1Char('@') + name;
        }
    }
    for (QComboBox* c : {CBConvertVal, CBConvertParm1, CBConvertParm2, CBSignalVal}) {
        c->clear();
        c->addItems(references);
    }
    fillLineLists();
    // The screen width is read again on each load, in case the available screen size has changed.
    TBColWidth->setMaximum(std::max(10, screenWidth() - 128));
    m_loading = false;
}

void TFormDBGridEdit::fillLineLists()
{
    // Rebuilds both rule tables from the grid's stored lines, one row per line in the same order,
    // which rewriteConvertLine and the delete handlers rely on.
    ListViewConvert->clear();
    for (int i = 0; i < m_grid->Conversion()->Count(); ++i) {
        const QString line = (*m_grid->Conversion())[i];
        const TConversionObj c = gridcond::ParseConversion(line);
        // The function name and parameters come from the raw fields 3–5, trimmed; value() gives an
        // empty string for a missing field, so a short line still makes a six-cell row.
        QStringList parts = line.split(QLatin1Char('|'));
        for (QString& p : parts)
            p = p.trimmed();
        auto* item = new QTreeWidgetItem(ListViewConvert, {c.Column, gridcond::OperatorText(c.Operator), c.Value,
                                                           parts.value(3), parts.value(4), parts.value(5)});
        // The operator number is kept apart from its text; ListViewConvertChange uses it as the
        // condition combo index.
        item->setData(0, Qt::UserRole, c.Operator);
    }
    ListViewSignals->clear();
    for (int i = 0; i < m_grid->ColorCond()->Count(); ++i) {
        TColorCondObj s;
        // A signal line that fails to parse still gets a row, showing its first field upper-cased
        // and the default values of a fresh TColorCondObj elsewhere.
        try {
            s = gridcond::ParseColorCond((*m_grid->ColorCond())[i]);
        } catch (const Exception&) {
            s.Column = (*m_grid->ColorCond())[i].section(QLatin1Char('|'), 0, 0).trimmed().toUpper();
        }
        auto* item = new QTreeWidgetItem(ListViewSignals, {s.Column, gridcond::OperatorText(s.Operator), s.Value,
                                                           colorDisplayName(s.BackColor), colorDisplayName(s.TextColor)});
        item->setData(0, Qt::UserRole, s.Operator);
    }
}

void TFormDBGridEdit::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFormDBGridEdit::FormResize()
{
    // The checks skip calls made before the widgets exist. The left list takes half of the width
    // left after the button column and a 33-pixel allowance, at least 60: a 560-wide dialog with
    // 80-wide buttons gives (560 - 80 - 33) / 2 = 223.
    if (PanelLeftList && BtnSelFToR)
        PanelLeftList->setFixedWidth(std::max(60, (width() - BtnSelFToR->width() - 33) / 2));
}

void TFormDBGridEdit::keyPressEvent(QKeyEvent* event)
{
    // F1 goes to the grid's OnHelp handler, when one is assigned, with this form's name and the
    // focused widget's object name; any other key goes on to QDialog.
    if (event->key() == Qt::Key_F1 && m_grid && m_grid->OnHelp.assigned()) {
        QWidget* focus = QApplication::focusWidget();
        m_grid->OnHelp(m_grid, QStringLiteral("TFormDBGridEdit"), focus ? focus->objectName() : QString());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormDBGridEdit::PageControlChange()
{
    if (!m_grid)
        return;
    QWidget* page = PageControl->currentWidget();
    // m_updating keeps the handlers from writing while the lists and combos are refilled.
    m_updating = true;
    if (page == TabSheetColProp) {
        ListViewColProp->clear();
        for (int i = 0; i < m_grid->Columns()->Count(); ++i) {
            TColumn* c = (*m_grid->Columns())[i];
            // A column with neither a caption nor a field gets no row.
            if (c->Title()->Caption().isEmpty() && c->FieldName().isEmpty())
                continue;
            auto* item = new QTreeWidgetItem(ListViewColProp);
            item->setData(0, Qt::UserRole, i);
            refreshColPropRow(item);
        }
        // The whole tab is disabled when no column qualifies.
        TabSheetColProp->setEnabled(ListViewColProp->topLevelItemCount() > 0);
        m_updating = false;
        if (ListViewColProp->topLevelItemCount() > 0)
            ListViewColProp->setCurrentItem(ListViewColProp->topLevelItem(0));
        // Called directly so the panel is filled or cleared even when setting the current item
        // raises no change signal, as with an empty list.
        ListViewColPropChange();
        return;
    }
    if (page == TabSheetConvert || page == TabSheetSignals) {
        // The current picks are saved as text and set again after refilling, so a chosen column
        // stays chosen if its caption still exists.
        const QString convert = CBConvertColumn->currentText(), signal = CBSignalColumn->currentText();
        CBConvertColumn->clear();
        CBSignalColumn->clear();
        for (int i = 0; i < m_grid->Columns()->Count(); ++i) {
            TColumn* c = (*m_grid->Columns())[i];
            CBConvertColumn->addItem(c->Title()->Caption());
            // Only columns bound to a field are offered for signals.
            if (!c->FieldName().isEmpty())
                CBSignalColumn->addItem(c->Title()->Caption());
        }
        CBConvertColumn->setCurrentText(convert);
        CBSignalColumn->setCurrentText(signal);
    }
    m_updating = false;
}

void TFormDBGridEdit::BtnSetDefClick()
{
    if (!m_grid)
        return;
    // After the grid restores its defaults, the widgets are reloaded and the current tab's lists
    // rebuilt.
    m_grid->RestoreDefault();
    LoadFromGrid();
    PageControlChange();
}

void TFormDBGridEdit::BtnResetClick()
{
    if (!m_grid)
        return;
    // Same sequence as BtnSetDefClick, but the grid goes back to its previous settings.
    m_grid->RestorePrevious();
    LoadFromGrid();
    PageControlChange();
}

// --- Grid Properties -------------------------------------------------------------------

void TFormDBGridEdit::CBFontNamDataChange()
{
    if (m_loading || m_updating || !m_grid)
        return;
    TFont font(*m_grid->Font());
    applyFontControls(font, CBFontNamData, CBFontColData, CBFontSizeData, CBFontStyleData);
    // Parent font is turned off before setting the font, so the grid keeps its own data font.
    m_grid->SetParentFont(false);
    m_grid->SetFont(font);
}

void TFormDBGridEdit::CBFontNamTitleChange()
{
    if (m_loading || m_updating || !m_grid)
        return;
    TFont font(*m_grid->TitleFont());
    applyFontControls(font, CBFontNamTitle, CBFontColTitle, CBFontSizeTitle, CBFontStyleTitle);
    m_grid->TitleFont()->Assign(font);
}

void TFormDBGridEdit::CBFixedColorChange(QObject* sender)
{
    // A null sender applies every control.
    if (m_loading || m_updating || !m_grid)
        return;
    // Only the control that changed is applied: a value the pickers cannot
    // show stays as the grid has it.
    if (!sender || sender == CBFixedColor)
        m_grid->SetFixedColor(CBFixedColor->GetColorValue());
    if (!sender || sender == CBCellsColor) {
        m_grid->SetParentColor(false);
        m_grid->SetColor(CBCellsColor->GetColorValue());
    }
    if (!sender || sender == CBCellStyle)
        m_grid->SetCellStyle(TCellStyle(std::clamp(CBCellStyle->currentIndex(), 0, 2)));
    // A colour or style change returns here; only the spin box, or a null sender, reaches the
    // fixed-column update.
    if (sender && sender != UpDownFixedCols)
        return;
    const int wanted = UpDownFixedCols->value() + 1;
    // If the grid rejects the count, the spin box is set back to the grid's FixedCols less one,
    // with m_updating set so this does not re-enter the handler.
    try {
        m_grid->SetFixedCols(wanted);
        m_grid->SetFixedColumns(wanted);
    } catch (const Exception&) {
        m_updating = true;
        UpDownFixedCols->setValue(std::max(0, m_grid->FixedCols() - 1));
        m_updating = false;
    }
    EditFixedCols->setText(QString::number(UpDownFixedCols->value()));
}

// --- Fields selection ----------------------------------------------------------------------

void TFormDBGridEdit::showEntry(int index)
{
    // Moves one available entry to the shown list and adds a grid column; both are appended, so
    // list row and column index stay equal.
    if (!m_grid || index < 0 || index >= LBAvailFields->count())
        return;
    const QString entry = LBAvailFields->item(index)->text();
    const bool wasEmpty = LBShowCols->count() == 0;
    m_updating = true;
    // With no columns listed, any column the grid still holds is cleared first, such as the single
    // blank column left by BtnSelFToLLClick.
    if (wasEmpty)
        m_grid->Columns()->Clear();
    TColumn* c = m_grid->Columns()->AddColumn();
    // A bracketed entry such as "[Total]" stands for a caption-only column, as hideEntry writes
    // it; the brackets are dropped and the rest becomes the caption.
    if (entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']')))
        c->Title()->SetCaption(entry.mid(1, entry.size() - 2));
    else
        c->SetFieldName(entry);
    LBShowCols->addItem(c->Title()->Caption());
    // takeItem hands over the item, so it is deleted here.
    delete LBAvailFields->takeItem(index);
    m_updating = false;
}

void TFormDBGridEdit::hideEntry(int index)
{
    // The index must exist in both the list and the grid.
    if (!m_grid || index < 0 || index >= LBShowCols->count() || index >= m_grid->Columns()->Count())
        return;
    m_updating = true;
    TColumn* c = (*m_grid->Columns())[index];
    // A column without a field goes back as "[caption]", so showEntry can recreate it as a
    // caption-only column.
    LBAvailFields->addItem(c->FieldName().isEmpty() ? QLatin1Char('[') + c->Title()->Caption() + QLatin1Char(']')
                                                    : c->FieldName());
    m_grid->Columns()->Delete(index);
    delete LBShowCols->takeItem(index);
    m_updating = false;
}

void TFormDBGridEdit::LBAvailFieldsDblClick() { showEntry(LBAvailFields->currentRow()); }

void TFormDBGridEdit::LBShowColsDblClick() { hideEntry(LBShowCols->currentRow()); }

void TFormDBGridEdit::BtnSelFToRClick()
{
    // After the move the selection stays at the same position, or on the last entry when the end
    // was removed.
    const int at = LBAvailFields->currentRow();
    showEntry(at);
    if (LBAvailFields->count() > 0)
        LBAvailFields->setCurrentRow(std::min(at, LBAvailFields->count() - 1));
}

void TFormDBGridEdit::BtnSelFToRRClick()
{
    // Always takes entry 0 until the list is empty, so the grid gets the fields in list order.
    while (LBAvailFields->count() > 0)
        showEntry(0);
}

void TFormDBGridEdit::BtnSelFToLClick()
{
    // After the move the selection stays at the same position, or on the last entry when the end
    // was removed.
    const int at = LBShowCols->currentRow();
    hideEntry(at);
    if (LBShowCols->count() > 0)
        LBShowCols->setCurrentRow(std::min(at, LBShowCols->count() - 1));
}

void TFormDBGridEdit::BtnSelFToLLClick()
{
    if (!m_grid || LBShowCols->count() == 0)
        return;
    m_updating = true;
    TDBGridColumns* columns = m_grid->Columns();
    // Deletes from the end down to one column, adds a column with an empty field name, then
    // deletes the first, so the grid ends with exactly one blank column.
    while (columns->Count() > 1)
        columns->Delete(columns->Count() - 1);
    columns->AddColumn()->SetFieldName(QString());
    columns->Delete(0);
    LBShowCols->clear();
    LBAvailFields->clear();
    // The available list is refilled from every dataset field, since none is shown any more.
    if (TDataSet* ds = m_grid->DataSet())
        for (int i = 0; i < ds->FieldCount(); ++i)
            LBAvailFields->addItem(ds->Fields(i)->FieldName());
    m_updating = false;
}

void TFormDBGridEdit::BtnShowAllClick()
{
    if (!m_grid)
        return;
    m_updating = true;
    // The grid rebuilds its columns itself; afterwards no field is listed as available, and each
    // shown entry is the column's field name.
    m_grid->RebuildColumns();
    LBAvailFields->clear();
    LBShowCols->clear();
    for (int i = 0; i < m_grid->Columns()->Count(); ++i)
        LBShowCols->addItem((*m_grid->Columns())[i]->FieldName());
    m_updating = false;
}

void TFormDBGridEdit::BtnNewColClick()
{
    if (!m_grid)
        return;
    m_updating = true;
    TColumn* c = m_grid->Columns()->AddColumn();
    c->Title()->SetCaption(Msg::NewColumn);
    // The new column is moved to index 0 and its entry inserted at row 0, keeping rows and columns
    // aligned.
    c->SetIndex(0);
    LBShowCols->insertItem(0, Msg::NewColumn);
    m_updating = false;
}

void TFormDBGridEdit::LBShowColsDragDrop(int from, int to)
{
    // Moves the grid column and the list item together; an index out of range, or from equal to
    // to, does nothing.
    if (!m_grid || from < 0 || from >= LBShowCols->count() || to < 0 || to >= LBShowCols->count() || from == to)
        return;
    m_updating = true;
    (*m_grid->Columns())[from]->SetIndex(to);
    QListWidgetItem* item = LBShowCols->takeItem(from);
    LBShowCols->insertItem(to, item);
    m_updating = false;
}

// --- Columns Properties ---------------------------------------------------------------------

TColumn* TFormDBGridEdit::columnOfRow(QTreeWidgetItem* item) const
{
    // Returns the grid column whose index the row stores in UserRole, or null when the item, the
    // grid or that column is missing.
    if (!item || !m_grid)
        return nullptr;
    const int index = item->data(0, Qt::UserRole).toInt();
    return index >= 0 && index < m_grid->Columns()->Count() ? (*m_grid->Columns())[index] : nullptr;
}

void TFormDBGridEdit::refreshColPropRow(QTreeWidgetItem* item)
{
    TColumn* c = columnOfRow(item);
    if (!c)
        return;
    item->setText(0, c->Title()->Caption());
    item->setText(1, c->FieldName());
    item->setText(2, TColorComboBox::ColorToName(c->Color()));
    // The alignment text is looked up by enum value; value() gives an empty string for a value
    // outside the list.
    item->setText(3, alignments().value(int(c->Alignment())));
    // The font cell reads as the name, a comma, two spaces and the size, e.g. "Arial,  9".
    item->setText(4, c->Font()->Name() + QStringLiteral(",  ") + QString::number(c->Font()->Size()));
}

void TFormDBGridEdit::ListViewColPropChange()
{
    // m_updating keeps EditColTitleChange from writing back while the panel is filled.
    m_updating = true;
    TColumn* c = columnOfRow(ListViewColProp->currentItem());
    PanelColPropB->setEnabled(c != nullptr);
    if (c) {
        EditColTitle->setText(c->Title()->Caption());
        CBColColor->SetColorValue(c->Color());
        CBColAlign->setCurrentIndex(int(c->Alignment()));
        // The slider maximum is raised for a column wider than it, so setValue does not clamp the
        // shown width.
        if (c->Width() > TBColWidth->maximum())
            TBColWidth->setMaximum(c->Width());
        TBColWidth->setValue(c->Width());
        fillFontControls(*c->Font(), CBColFontName, CBColFontColor, CBColFontSize, CBColFontStyle);
    } else {
        // With no column the panel is disabled and reset to fixed values.
        EditColTitle->clear();
        CBColColor->SetColorValue(clWhite);
        CBColAlign->setCurrentIndex(-1);
        CBColFontName->SetFontName(QStringLiteral("Arial"));
        CBColFontColor->SetColorValue(clBlack);
        CBColFontSize->setCurrentText(QString());
        CBColFontStyle->setCurrentIndex(-1);
    }
    m_updating = false;
}

void TFormDBGridEdit::EditColTitleChange()
{
    // Writes every panel value to the current column at once, whichever control changed.
    if (m_loading || m_updating)
        return;
    QTreeWidgetItem* item = ListViewColProp->currentItem();
    TColumn* c = columnOfRow(item);
    if (!c)
        return;
    const QString title = EditColTitle->text();
    // An empty title is stored as a single space.
    c->Title()->SetCaption(title.isEmpty() ? QStringLiteral(" ") : title);
    c->SetColor(CBColColor->GetColorValue());
    // Alignment is written only when one is chosen, so index -1 leaves the column's alignment as
    // it is.
    if (CBColAlign->currentIndex() >= 0)
        c->SetAlignment(TAlignment(CBColAlign->currentIndex()));
    c->SetWidth(TBColWidth->value());
    TFont font(*c->Font());
    applyFontControls(font, CBColFontName, CBColFontColor, CBColFontSize, CBColFontStyle);
    c->Font()->Assign(font);
    // The title font takes the cell font's name, size and style but keeps its own colour.
    TFont title2(*c->Title()->Font());
    title2.SetName(font.Name());
    title2.SetSize(font.Size());
    title2.SetStyle(font.Style());
    c->Title()->Font()->Assign(title2);
    refreshColPropRow(item);
}

// --- Functions -------------------------------------------------------------------------------

void TFormDBGridEdit::ListViewConvertChange()
{
    m_updating = true;
    QTreeWidgetItem* item = ListViewConvert->currentItem();
    // With no row selected the panel and the Delete button are disabled.
    PanelConvertC->setEnabled(item != nullptr);
    BtnDelConvert->setEnabled(item != nullptr);
    if (item) {
        // MatchFixedString makes the match ignore case; with no match the index is -1 and the
        // combo shows nothing.
        const int column = CBConvertColumn->findText(item->text(0), Qt::MatchFixedString);
        CBConvertColumn->setCurrentIndex(column);
        // The stored operator is the condition index; a new row's -1 becomes 0, the empty
        // condition.
        CBConvertCond->setCurrentIndex(std::max(0, item->data(0, Qt::UserRole).toInt()));
        CBConvertVal->setCurrentText(item->text(2));
        // An unknown function name falls back to entry 0, the empty function.
        CBConvertFunc->setCurrentIndex(std::max(0, CBConvertFunc->findText(item->text(3))));
        CBConvertParm1->setCurrentText(item->text(4));
        const int function = gridcond::FunctionNumber(item->text(3));
        // Only function numbers 12 to 16 show the second parameter; otherwise it is hidden and
        // shown blank.
        const bool second = function >= 12 && function <= 16;
        CBConvertParm2->setVisible(second);
        CBConvertParm2->setCurrentText(second ? item->text(5) : QString());
        // Condition and value are shown only when the column with this exact caption is bound to a
        // field; with no matching column their visibility is left as it was.
        if (m_grid)
            for (int i = 0; i < m_grid->Columns()->Count(); ++i) {
                TColumn* c = (*m_grid->Columns())[i];
                if (c->Title()->Caption() == item->text(0)) {
                    const bool hasField = !c->FieldName().isEmpty();
                    for (QWidget* w : {static_cast<QWidget*>(CBConvertCond), static_cast<QWidget*>(CBConvertVal),
                                       static_cast<QWidget*>(LabelFC), static_cast<QWidget*>(LabelFV)})
                        w->setVisible(hasField);
                    break;
                }
            }
    } else {
        // With no row everything is cleared, condition and value are shown again, and the second
        // parameter is hidden.
        for (QComboBox* c : {CBConvertColumn, CBConvertCond, CBConvertFunc})
            c->setCurrentIndex(-1);
        for (QComboBox* c : {CBConvertVal, CBConvertParm1, CBConvertParm2})
            c->setCurrentText(QString());
        for (QWidget* w : {static_cast<QWidget*>(CBConvertCond), static_cast<QWidget*>(CBConvertVal),
                           static_cast<QWidget*>(LabelFC), static_cast<QWidget*>(LabelFV)})
            w->setVisible(true);
        CBConvertParm2->setVisible(false);
    }
    m_updating = false;
}

void TFormDBGridEdit::BtnNewConvertClick()
{
    if (!m_grid)
        return;
    // Adds a placeholder row and a matching line of six empty fields, so row and line indexes stay
    // paired.
    auto* item = new QTreeWidgetItem(ListViewConvert, {Msg::ColumnNamePlaceholder, QString(), QString(), QString(),
                                                       QString(), QString()});
    // -1 marks a row with no operator yet.
    item->setData(0, Qt::UserRole, -1);
    m_grid->Conversion()->Add(QStringLiteral(" | | | | | "));
    // The whole list is handed back through SetConversion after each change.
    m_grid->SetConversion(m_grid->Conversion()->toQStringList());
    // Selecting the new row fills the panel through ListViewConvertChange.
    ListViewConvert->setCurrentItem(item);
}

void TFormDBGridEdit::BtnDelConvertClick()
{
    QTreeWidgetItem* item = ListViewConvert->currentItem();
    if (!m_grid || !item)
        return;
    // The row number is also the line number, since fillLineLists and the New button keep them in
    // the same order.
    const int row = ListViewConvert->indexOfTopLevelItem(item);
    delete item;
    if (row < m_grid->Conversion()->Count())
        m_grid->Conversion()->Delete(row);
    m_grid->SetConversion(m_grid->Conversion()->toQStringList());
    const int count = ListViewConvert->topLevelItemCount();
    // Selects the row now at the same position, or the last one.
    if (count > 0)
        ListViewConvert->setCurrentItem(ListViewConvert->topLevelItem(std::min(row, count - 1)));
}

void TFormDBGridEdit::rewriteConvertLine(QTreeWidgetItem* item)
{
    const int row = ListViewConvert->indexOfTopLevelItem(item);
    // A row with no stored line is not written.
    if (row < 0 || row >= m_grid->Conversion()->Count())
        return;
    // The six cells are joined with " | ", so cells "Price", "=", "0" and three blanks give "Price
    // | = | 0 |  |  | "; the condition goes in as its text, not its number.
    const QString line = QStringList{item->text(0), item->text(1), item->text(2), item->text(3), item->text(4),
                                     item->text(5)}
                             .join(QStringLiteral(" | "));
    m_grid->Conversion()->SetStrings(row, line);
    m_grid->SetConversion(m_grid->Conversion()->toQStringList());
}

void TFormDBGridEdit::CBConvertColumnChange(QObject* sender)
{
    if (m_loading || m_updating || !m_grid)
        return;
    QTreeWidgetItem* item = ListViewConvert->currentItem();
    if (!item)
        return;
    // sender is always one of the six combos connected in buildFunctionsPage.
    auto* combo = static_cast<QComboBox*>(sender);
    if (combo == CBConvertColumn) {
        item->setText(0, combo->currentText());
    } else if (combo == CBConvertCond) {
        item->setText(1, combo->currentText());
        // The operator number is stored too, so reselecting the row picks the same condition.
        item->setData(0, Qt::UserRole, gridcond::OperatorNumber(combo->currentText()));
    } else if (combo == CBConvertVal) {
        item->setText(2, combo->currentText());
    } else if (combo == CBConvertFunc) {
        item->setText(3, combo->currentText());
        const int function = gridcond::FunctionNumber(combo->currentText());
        const bool second = function >= 12 && function <= 16;
        CBConvertParm2->setVisible(second);
        // When the function takes no second parameter, its combo and cell are cleared, with
        // m_updating set so clearing does not run this handler for CBConvertParm2.
        if (!second) {
            m_updating = true;
            CBConvertParm2->setCurrentText(QString());
            m_updating = false;
            item->setText(5, QString());
        }
    } else if (combo == CBConvertParm1) {
        item->setText(4, combo->currentText());
    } else if (combo == CBConvertParm2) {
        item->setText(5, combo->currentText());
    }
    // Every change rewrites the row's whole line.
    rewriteConvertLine(item);
}

// --- Signals ------------------------------------------------------------------------------------

void TFormDBGridEdit::ListViewSignalsChange()
{
    m_updating = true;
    QTreeWidgetItem* item = ListViewSignals->currentItem();
    // With no row selected the panel and the Delete button are disabled.
    PanelSignalC->setEnabled(item != nullptr);
    BtnDelSignal->setEnabled(item != nullptr);
    if (item) {
        // MatchFixedString makes the match ignore case; with no match the combo shows nothing.
        CBSignalColumn->setCurrentIndex(CBSignalColumn->findText(item->text(0), Qt::MatchFixedString));
        CBSignalCond->setCurrentIndex(std::max(0, item->data(0, Qt::UserRole).toInt()));
        CBSignalVal->setCurrentText(item->text(2));
        // The colour cells hold display names, turned back into colours for the pickers.
        CBSignalColorCell->SetColorValue(TColorComboBox::NameToColor(item->text(3)));
        CBSignalColorFont->SetColorValue(TColorComboBox::NameToColor(item->text(4)));
    } else {
        // The colour pickers keep their last values when no row is selected.
        CBSignalColumn->setCurrentIndex(-1);
        CBSignalCond->setCurrentIndex(-1);
        CBSignalVal->setCurrentText(QString());
    }
    m_updating = false;
}

void TFormDBGridEdit::BtnNewSignalClick()
{
    if (!m_grid)
        return;
    // The row shows the message names for white and black, while the stored line holds colour
    // identifiers; rewriteSignalLine turns display names back into such text through
    // colorLineText.
    auto* item = new QTreeWidgetItem(ListViewSignals, {Msg::ColumnNamePlaceholder, QString(), QString(),
                                                       Msg::ColorWhite, Msg::ColorBlack});
    item->setData(0, Qt::UserRole, -1);
    m_grid->ColorCond()->Add(QStringLiteral(" | | | clWhite | clBlack"));
    m_grid->SetColorCond(m_grid->ColorCond()->toQStringList());
    ListViewSignals->setCurrentItem(item);
}

void TFormDBGridEdit::BtnDelSignalClick()
{
    QTreeWidgetItem* item = ListViewSignals->currentItem();
    if (!m_grid || !item)
        return;
    // The row number is also the line number, since fillLineLists and the New button keep them in
    // the same order.
    const int row = ListViewSignals->indexOfTopLevelItem(item);
    delete item;
    if (row < m_grid->ColorCond()->Count())
        m_grid->ColorCond()->Delete(row);
    m_grid->SetColorCond(m_grid->ColorCond()->toQStringList());
    const int count = ListViewSignals->topLevelItemCount();
    // Selects the row now at the same position, or the last one.
    if (count > 0)
        ListViewSignals->setCurrentItem(ListViewSignals->topLevelItem(std::min(row, count - 1)));
}

void TFormDBGridEdit::rewriteSignalLine(QTreeWidgetItem* item)
{
    const int row = ListViewSignals->indexOfTopLevelItem(item);
    // A row with no stored line is not written.
    if (row < 0 || row >= m_grid->ColorCond()->Count())
        return;
    // Colour cells are converted from display names to line text; an empty colour cell leaves its
    // field blank.
    const QString line = QStringList{item->text(0), item->text(1), item->text(2), colorLineText(item->text(3)),
                                     colorLineText(item->text(4))}
                             .join(QStringLiteral(" | "));
    m_grid->ColorCond()->SetStrings(row, line);
    m_grid->SetColorCond(m_grid->ColorCond()->toQStringList());
}

void TFormDBGridEdit::CBSignalColumnChange(QObject* sender)
{
    if (m_loading || m_updating || !m_grid)
        return;
    QTreeWidgetItem* item = ListViewSignals->currentItem();
    if (!item)
        return;
    // sender is always one of the five combos connected in buildSignalsPage.
    auto* combo = static_cast<QComboBox*>(sender);
    if (combo == CBSignalColumn) {
        item->setText(0, combo->currentText());
    } else if (combo == CBSignalCond) {
        item->setText(1, combo->currentText());
        // The operator number is stored too, so reselecting the row picks the same condition.
        item->setData(0, Qt::UserRole, gridcond::OperatorNumber(combo->currentText()));
    } else if (combo == CBSignalVal) {
        item->setText(2, combo->currentText());
    } else if (combo == CBSignalColorCell) {
        // The cell keeps the colour's display name, from which rewriteSignalLine derives the
        // stored text.
        item->setText(3, TColorComboBox::ColorToName(CBSignalColorCell->GetColorValue()));
    } else if (combo == CBSignalColorFont) {
        item->setText(4, TColorComboBox::ColorToName(CBSignalColorFont->GetColorValue()));
    }
    rewriteSignalLine(item);
}
