/*
 * Runs the export and print dialog for a database grid. The left list holds named filters, each
 * storing a field selection and order with the export and print settings; the right side holds the
 * checkable field list, the export page and the print page. On first show the dialog reads the
 * grid's dataset and columns and applies the filter whose name matches the caption. Every export
 * runs through runExport, which disables the controls and lets Stop or Esc cancel the running
 * progress. Printing configures a TFormDefaultReport from the same settings. RunExportPrintDialog
 * loads filters from a stream, runs the dialog and writes the filters back only when they changed.
 */
#include "reports/FExport.h"

#include "components/pattern/PatPanel.h"

#include "components/controls/ImgCbBox.h"
#include "components/trees/ImgList.h"
#include "components/trees/ListView.h"
#include "core/Util.h"
#include "datasets/DBGrids.h"
#include "datasets/DlgParts.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"
#include "platform/dbengine/Table.h"
#include "reports/DBRecPnt.h"
#include "reports/ExcelExp.h"
#include "reports/ExportTables.h"
#include "reports/FDefRep.h"
#include "reports/FHtmlExp.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDevice>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The picker is a function-local static that stays empty until SetExportTablePicker fills it;
// ExportExistingTable tests for that before use.
TExportTablePicker& tablePicker()
{
    static TExportTablePicker picker;
    return picker;
}

// The two item roles sit above Qt::UserRole. One carries the field's name and the other its TField
// pointer, so each list item stays tied to its column.
constexpr int kFieldNameRole = Qt::UserRole + 1;
constexpr int kFieldRole = Qt::UserRole + 2;

// The combo box index of each text is the value BtnExportClick's switch compares with the et
// constants, so this order and those constants must agree. targetImage and fillImages follow the
// same index.
const char* const kTargetTexts[] = {
    "Formatted Text File", "Microsoft Excel File (XLS)", "Send To Excel (OLE)", "HTML File", "Paradox Table (DB)",
    "dBase Table (DBF)",   "FoxPro Table (DBF)",         "Existing Table",      "Copy to Clipboard",
};

// A small picture for each export target: a coloured page with a letter.
QImage targetImage(int index)
{
    // There is one look for each entry of kTargetTexts, in the same order. The index passed in
    // must stay below that count, as the loop in fillImages keeps it.
    static const struct {
        QRgb color;
        const char* letter;
    } kLooks[] = {{0xff607d8b, "T"}, {0xff2e7d32, "X"}, {0xff43a047, "S"}, {0xffe65100, "H"}, {0xff1565c0, "P"},
                  {0xff6a1b9a, "D"}, {0xff8e24aa, "F"}, {0xff00838f, "E"}, {0xff5d4037, "C"}};
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgba(kLooks[index].color));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(kLooks[index].letter));
    return image;
}

// A buffer or file is truncated to zero, so filters saved after it hold no leftover bytes from
// longer earlier content. Any other device is only rewound.
void emptyStream(QIODevice& stream)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        buffer->seek(0);
        buffer->buffer().clear();
    } else if (auto* file = qobject_cast<QFileDevice*>(&stream)) {
        file->resize(0);
    }
    stream.seek(0);
}

} // namespace

// Replaces the process-wide picker that every dialog's ExportExistingTable uses from then on.
void SetExportTablePicker(TExportTablePicker picker) { tablePicker() = std::move(picker); }

// ---------------------------------------------------------------- form

TFormExportPrint::TFormExportPrint(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormExportPrint"));
    setWindowTitle(tr("Data Export / Print"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);

    // FormCreate: the fonts of the print.
    m_titleFont.SetName(QStringLiteral("Times New Roman"));
    m_titleFont.SetSize(10);
    m_titleFont.SetStyle(TFontStyles{fsBold, fsItalic});
    m_dataFont.SetName(QStringLiteral("Arial"));

    // The exporters, image list and table are created with m_owner as their owner, not as Qt
    // children of the dialog.
    m_excelExporter = new TExcelExporter(&m_owner);
    m_excelExporter->SetName(QStringLiteral("ExcelExporter"));
    m_excelExporter->SetFileFormat(eff50);
    m_excelOLESend = new TExcelOLESender(&m_owner);
    m_excelOLESend->SetName(QStringLiteral("ExcelOLESend"));
    TFont senderTitle;
    senderTitle.SetName(QStringLiteral("Arial"));
    senderTitle.SetHeight(-11);
    senderTitle.SetStyle(TFontStyles{fsBold});
    m_excelOLESend->SetTitleFont(senderTitle);
    TFont senderCell;
    senderCell.SetName(QStringLiteral("Arial"));
    senderCell.SetHeight(-11);
    m_excelOLESend->SetCellFont(senderCell);
    m_excelOLESend->SetIgnoreFont(true);
    m_imageListExp = new TImageList(&m_owner);
    m_imageListExp->SetName(QStringLiteral("ImageListExp"));
    // The images must exist before buildForm, which hands this image list to the export combo box.
    fillImages();
    m_tableExp = new TTable(&m_owner);
    m_tableExp->SetName(QStringLiteral("TableExp"));
    m_tableExp->SetTableType(ttDBase);

    buildForm();
    // The font buttons' hints can only be set once buildForm has created the buttons.
    updateFontHints();
}

TFormExportPrint::~TFormExportPrint()
{
    // The combo box and the list view are Qt children: they go before the
    // components they refer to.
    m_cbExportMode->SetImageList(nullptr);
    // The combo box is created without a parent in buildExportPage, so it is deleted here
    // explicitly.
    delete m_cbExportMode;
    m_cbExportMode = nullptr;
}

void TFormExportPrint::fillImages()
{
    // One image is added per export target, so image i belongs to combo box item i.
    for (int i = 0; i < int(std::size(kTargetTexts)); ++i)
        m_imageListExp->Add(targetImage(i));
}

namespace {
// A panel with the program's background pattern (the dialog gives it the
// child windows' pattern when it shows).
QWidget* patternPanel(QWidget* parent, const QString& name)
{
    auto* panel = new TPatternPanel(nullptr);
    panel->SetName(name);
    panel->SetCaption(QString());
    panel->setParent(parent);
    return panel;
}
} // namespace

void TFormExportPrint::buildForm()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_patternPanTree = patternPanel(this, QStringLiteral("PatternPanTree"));
    auto* treeLayout = new QVBoxLayout(m_patternPanTree);
    treeLayout->setContentsMargins(4, 4, 4, 4);
    auto* label2 = new QLabel(tr("Export Filters"), m_patternPanTree);
    label2->setObjectName(QStringLiteral("Label2"));
    treeLayout->addWidget(label2);
    m_listViewExports = new TListView(nullptr);
    m_listViewExports->SetName(QStringLiteral("ListViewExports"));
    m_listViewExports->SetViewStyle(vsReport);
    m_listViewExports->Columns()->Add()->SetCaption(QStringLiteral("Column"));
    m_listViewExports->Columns()->Items(0)->SetWidth(210);
    m_listViewExports->SetShowColumnHeaders(false);
    m_listViewExports->SetHideSelection(false);
    SetDialogHint(m_listViewExports,
                  tr("|Elenco Filtri d'esportazione  (Premere [CANC] per Eliminare il filtro selezionato)"));
    // Renaming a filter's caption in place counts as a change, so the filters get written back on
    // close.
    m_listViewExports->OnEdited = [this](TObject*, TListItem*, QString&) { m_filtersModified = true; };
    // Key presses on the list go through eventFilter, which maps Delete and Enter.
    m_listViewExports->installEventFilter(this);
    connect(m_listViewExports, &QTreeWidget::itemDoubleClicked, this, [this] { ListViewExportsDblClick(); });
    treeLayout->addWidget(m_listViewExports, 1);
    // The fixed width is the 210-wide column plus the layout's 4 and 4 margins.
    m_patternPanTree->setFixedWidth(218);
    outer->addWidget(m_patternPanTree);

    m_patternPanel = patternPanel(this, QStringLiteral("PatternPanel"));
    auto* right = new QVBoxLayout(m_patternPanel);
    right->setContentsMargins(6, 4, 6, 6);
    outer->addWidget(m_patternPanel, 1);

    m_labelNameFilt = new QLabel(tr("Export Filter Name"), m_patternPanel);
    m_labelNameFilt->setObjectName(QStringLiteral("LabelNameFilt"));
    right->addWidget(m_labelNameFilt);
    auto* nameRow = new QHBoxLayout;
    m_editName = new QLineEdit(m_patternPanel);
    m_editName->setObjectName(QStringLiteral("EditName"));
    m_btnSave = new QPushButton(tr("Save"), m_patternPanel);
    m_btnSave->setObjectName(QStringLiteral("BtnSave"));
    m_btnSave->setAutoDefault(false);
    nameRow->addWidget(m_editName, 1);
    nameRow->addWidget(m_btnSave);
    right->addLayout(nameRow);
    connect(m_btnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });

    right->addWidget(buildFieldsPanel());

    m_pageControl = new QTabWidget(m_patternPanel);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    m_pageControl->addTab(buildExportPage(), tr("Data Export"));
    m_pageControl->addTab(buildPrintPage(), tr("Print"));
    right->addWidget(m_pageControl);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOk = new QPushButton(tr("&OK"), m_patternPanel);
    m_btnOk->setObjectName(QStringLiteral("BtnOk"));
    m_btnCancel = new QPushButton(tr("&Cancel"), m_patternPanel);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    m_btnOk->setAutoDefault(false);
    m_btnCancel->setAutoDefault(false);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    right->addLayout(buttons);
    // OK does nothing while an export runs; only Cancel, now labelled Stop, stays active.
    connect(m_btnOk, &QPushButton::clicked, this, [this] {
        if (!m_running)
            accept();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

QWidget* TFormExportPrint::buildFieldsPanel()
{
    auto* panel = new QWidget(m_patternPanel);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_labelFields = new QLabel(tr("Fields to export or Print"), panel);
    m_labelFields->setObjectName(QStringLiteral("LabelFields"));
    layout->addWidget(m_labelFields, 0, 0, 1, 2);
    m_checkListFields = new QListWidget(panel);
    m_checkListFields->setObjectName(QStringLiteral("CheckListFields"));
    // Dragging reorders the fields. SetFieldEntries leaves items without the drop flag, so a drag
    // only moves an item between rows and never drops it onto another item.
    m_checkListFields->setDragDropMode(QAbstractItemView::InternalMove);
    m_checkListFields->setMinimumHeight(140);
    layout->addWidget(m_checkListFields, 1, 0, 5, 1);
    // Names and actions are paired by index, and button i goes to grid row 1 + i beside the list.
    const std::pair<const char*, const char*> names[] = {
        {"BtnAll", "All"}, {"BtnClear", "None"}, {"BtnMoveUp", "Move Up"}, {"BtnMoveDn", "Move Down"}};
    const std::function<void()> actions[] = {[this] { BtnAllClick(); }, [this] { BtnClearClick(); },
                                             [this] { BtnMoveUpClick(); }, [this] { BtnMoveDnClick(); }};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(tr(names[i].second), panel);
        button->setObjectName(QString::fromLatin1(names[i].first));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, actions[i]);
        layout->addWidget(button, 1 + i, 1);
    }
    // The list spans rows 1 to 5; stretching row 5 keeps the four buttons packed at the top.
    layout->setRowStretch(5, 1);
    return panel;
}

QWidget* TFormExportPrint::buildExportPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetExp"));
    auto* layout = new QGridLayout(page);
    auto* label3 = new QLabel(tr("Fields Separator (Tab. = ^T):"), page);
    label3->setObjectName(QStringLiteral("Label3"));
    m_editSep = new QLineEdit(QStringLiteral(","), page);
    m_editSep->setObjectName(QStringLiteral("EditSep"));
    m_editSep->setMaximumWidth(60);
    m_cbQuoted = new QCheckBox(tr("Quote String Fields"), page);
    m_cbQuoted->setObjectName(QStringLiteral("CBQuoted"));
    layout->addWidget(label3, 0, 0);
    layout->addWidget(m_editSep, 0, 1);
    layout->addWidget(m_cbQuoted, 0, 2);

    // The combo box is made without a parent and deleted in the destructor. Index 0 is the
    // formatted text file target.
    m_cbExportMode = new TImageComboBox(nullptr);
    m_cbExportMode->SetName(QStringLiteral("CBExportMode"));
    QStringList targets;
    for (const char* text : kTargetTexts)
        targets << tr(text);
    m_cbExportMode->Items()->AddStrings(targets);
    m_cbExportMode->SetImageList(m_imageListExp);
    m_cbExportMode->SetItemHeight(20);
    m_cbExportMode->SetItemIndex(0);
    layout->addWidget(m_cbExportMode, 1, 0, 1, 2);
    m_btnExport = new QPushButton(tr("Export"), page);
    m_btnExport->setObjectName(QStringLiteral("BtnExport"));
    m_btnExport->setAutoDefault(false);
    connect(m_btnExport, &QPushButton::clicked, this, [this] { BtnExportClick(); });
    layout->addWidget(m_btnExport, 1, 2);
    m_progressBar = new QProgressBar(page);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    layout->addWidget(m_progressBar, 2, 0, 1, 3);
    layout->setRowStretch(3, 1);
    return page;
}

QWidget* TFormExportPrint::buildPrintPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetPrint"));
    auto* layout = new QGridLayout(page);
    m_btnFontTitle = new QPushButton(tr("Column Font"), page);
    m_btnFontTitle->setObjectName(QStringLiteral("BtnFontTitle"));
    m_btnFontData = new QPushButton(tr("Data Font"), page);
    m_btnFontData->setObjectName(QStringLiteral("BtnFontData"));
    for (QPushButton* b : {m_btnFontTitle, m_btnFontData})
        b->setAutoDefault(false);
    connect(m_btnFontTitle, &QPushButton::clicked, this, [this] { BtnFontTitleClick(); });
    connect(m_btnFontData, &QPushButton::clicked, this, [this] { BtnFontDataClick(); });
    layout->addWidget(m_btnFontTitle, 0, 0);
    layout->addWidget(m_btnFontData, 0, 1);

    auto spin = [page](const char* name, int min, int max, int step, int value) {
        auto* box = new QSpinBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(min, max);
        box->setSingleStep(step);
        box->setValue(value);
        return box;
    };
    // The ranges are 2–32 for vertical space, starting at 8; 4–128 in steps of 4 for horizontal
    // space, starting at 12; and 0–16 for the cell border, starting at 0.
    m_upDownVOff = spin("UpDownVOff", 2, 32, 1, 8);
    m_upDownHOff = spin("UpDownHOff", 4, 128, 4, 12);
    m_upDownBorder = spin("UpDownBorder", 0, 16, 1, 0);
    const std::pair<const char*, QSpinBox*> rows[] = {
        {"Vertical Space", m_upDownVOff}, {"Orizontal Space", m_upDownHOff}, {"Cells Border", m_upDownBorder}};
    int row = 1;
    for (const auto& [text, box] : rows) {
        layout->addWidget(new QLabel(tr(text), page), row, 0);
        layout->addWidget(box, row, 1);
        ++row;
    }
    m_cbPrnLand = new QCheckBox(tr("Print Landscape"), page);
    m_cbPrnLand->setObjectName(QStringLiteral("CBPrnLand"));
    m_cbPrnGrid = new QCheckBox(tr("Print the Grid"), page);
    m_cbPrnGrid->setObjectName(QStringLiteral("CBPrnGrid"));
    m_cbPrnShort = new QCheckBox(tr("Short Column Titles"), page);
    m_cbPrnShort->setObjectName(QStringLiteral("CBPrnShort"));
    m_rbPrnNormal = new QRadioButton(tr("Normal"), page);
    m_rbPrnNormal->setObjectName(QStringLiteral("RBPrnNormal"));
    m_rbPrnNormal->setChecked(true);
    m_rbPrnCenter = new QRadioButton(tr("Center"), page);
    m_rbPrnCenter->setObjectName(QStringLiteral("RBPrnCenter"));
    m_rbPrnStretch = new QRadioButton(tr("Stretch"), page);
    m_rbPrnStretch->setObjectName(QStringLiteral("RBPrnStretch"));
    layout->addWidget(m_cbPrnLand, 1, 2);
    layout->addWidget(m_cbPrnGrid, 2, 2);
    layout->addWidget(m_cbPrnShort, 3, 2);
    layout->addWidget(m_rbPrnNormal, 1, 3);
    layout->addWidget(m_rbPrnCenter, 2, 3);
    layout->addWidget(m_rbPrnStretch, 3, 3);
    m_btnPrint = new QPushButton(tr("Print"), page);
    m_btnPrint->setObjectName(QStringLiteral("BtnPrint"));
    m_btnPrint->setAutoDefault(false);
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    layout->addWidget(m_btnPrint, 4, 3);
    return page;
}

// ---------------------------------------------------------------- filters

void TFormExportPrint::LoadFilters(QIODevice& stream) { ::LoadFilters(*m_listViewExports, stream); }

void TFormExportPrint::SaveFilters(QIODevice& stream) { ::SaveFilters(*m_listViewExports, stream); }

void TFormExportPrint::showEvent(QShowEvent* event)
{
    // m_shown lets FormShow run only on the first show, so hiding and showing again keeps the
    // user's edits.
    if (!m_shown)
        FormShow();
    TFormNVXDialogVoid::showEvent(event);
}

void TFormExportPrint::FormShow()
{
    m_shown = true;
    // The dataset stays null when the grid has no data source, and haveData then refuses every
    // export and print.
    m_sourceDataSet = nullptr;
    if (Grid && Grid->DataSource())
        m_sourceDataSet = Grid->DataSource()->DataSet();
    // Filters loaded before the show start out unmodified; FormShow's own selection of a matching
    // filter does not mark them changed.
    m_filtersModified = false;
    fieldsFromGrid();
    // A filter named like the caption is selected and applied as if double-clicked, overriding the
    // grid's column list.
    if (TListItem* item = FindFilter(*m_listViewExports, m_editName->text())) {
        m_listViewExports->SetSelected(item);
        ListViewExportsDblClick();
    }
    m_cbExportMode->SetItemIndex(0);
    // Grid-only mode hides the filter pane and the name, save and OK controls. The width shrinks
    // by the pane's width less the 1 pixel it keeps: a 700-wide dialog with a 218 pane becomes
    // 483.
    if (GridOnly) {
        resize(width() - m_patternPanTree->width() + 1, height());
        m_patternPanTree->setFixedWidth(1);
        m_patternPanTree->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{m_labelNameFilt, m_editName, m_btnSave, m_btnOk})
            w->hide();
        m_checkListFields->setFixedHeight(193);
        m_btnCancel->setText(tr("&Close"));
    }
}

std::vector<TExportFieldEntry> TFormExportPrint::gridColumns() const
{
    std::vector<TExportFieldEntry> columns;
    if (!Grid)
        return columns;
    // One entry is made per grid column in column order, carrying its title caption, its field and
    // its field name.
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        TColumn* column = (*Grid->Columns())[i];
        TExportFieldEntry entry;
        entry.text = column->Title()->Caption();
        entry.field = column->Field();
        entry.fieldName = column->FieldName();
        columns.push_back(entry);
    }
    return columns;
}

void TFormExportPrint::fieldsFromGrid() { SetFieldEntries(gridColumns()); }

std::vector<TExportFieldEntry> TFormExportPrint::FieldEntries() const
{
    std::vector<TExportFieldEntry> entries;
    for (int i = 0; i < m_checkListFields->count(); ++i) {
        const QListWidgetItem* item = m_checkListFields->item(i);
        TExportFieldEntry entry;
        entry.text = item->text();
        entry.fieldName = item->data(kFieldNameRole).toString();
        // The TField pointer makes a round trip through void* in the item's data; it is whatever
        // gridColumns or a filter put there.
        entry.field = static_cast<TField*>(item->data(kFieldRole).value<void*>());
        entry.checked = item->checkState() == Qt::Checked;
        entries.push_back(entry);
    }
    return entries;
}

void TFormExportPrint::SetFieldEntries(const std::vector<TExportFieldEntry>& entries)
{
    // Clearing deletes the old items, so pointers taken from earlier items do not survive this
    // call.
    m_checkListFields->clear();
    for (const TExportFieldEntry& entry : entries) {
        auto* item = new QListWidgetItem(entry.text, m_checkListFields);
        // Every item is checkable and draggable but not a drop target, which keeps drags to plain
        // reordering.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(kFieldNameRole, entry.fieldName);
        item->setData(kFieldRole, QVariant::fromValue<void*>(entry.field));
        item->setSizeHint(QSize(0, 18));
    }
}

// Columns come in the list's current order, so dragging or Move Up and Move Down sets the export's
// column order.
std::vector<TExportColumn> TFormExportPrint::CheckedColumns() const
{
    std::vector<TExportColumn> columns;
    for (const TExportFieldEntry& entry : FieldEntries())
        if (entry.checked)
            columns.push_back({entry.text, entry.fieldName}); // by name: the fields may have been made again
    return columns;
}

TExportFilterSettings TFormExportPrint::CurrentSettings() const
{
    TExportFilterSettings s;
    s.fields = FieldEntries();
    s.separator = m_editSep->text();
    s.quoted = m_cbQuoted->isChecked();
    s.titleFont = FontToText(&m_titleFont);
    s.dataFont = FontToText(&m_dataFont);
    s.verticalSpace = m_upDownVOff->value();
    s.horizontalSpace = m_upDownHOff->value();
    s.cellBorder = m_upDownBorder->value();
    s.landscape = m_cbPrnLand->isChecked();
    s.printGrid = m_cbPrnGrid->isChecked();
    s.shortTitles = m_cbPrnShort->isChecked();
    // Center is tested before Stretch; when neither is checked the placement is Normal.
    s.placement = m_rbPrnCenter->isChecked()    ? TRowPlacement::Center
                  : m_rbPrnStretch->isChecked() ? TRowPlacement::Stretch
                                                : TRowPlacement::Normal;
    return s;
}

void TFormExportPrint::ApplySettings(const TExportFilterSettings& s)
{
    m_editSep->setText(s.separator);
    m_cbQuoted->setChecked(s.quoted);
    TextToFont(s.titleFont, &m_titleFont);
    TextToFont(s.dataFont, &m_dataFont);
    m_upDownVOff->setValue(s.verticalSpace);
    m_upDownHOff->setValue(s.horizontalSpace);
    m_upDownBorder->setValue(s.cellBorder);
    m_cbPrnLand->setChecked(s.landscape);
    m_cbPrnGrid->setChecked(s.printGrid);
    m_cbPrnShort->setChecked(s.shortTitles);
    // All three radios are set from the one placement value, so exactly one ends up checked.
    m_rbPrnNormal->setChecked(s.placement == TRowPlacement::Normal);
    m_rbPrnCenter->setChecked(s.placement == TRowPlacement::Center);
    m_rbPrnStretch->setChecked(s.placement == TRowPlacement::Stretch);
    // The fonts may have changed, so the buttons' hints are refreshed from them.
    updateFontHints();
}

void TFormExportPrint::BtnSaveClick()
{
    // An empty name becomes " No Name", with its leading space, so a filter is always saved under
    // some caption.
    if (m_editName->text().isEmpty())
        m_editName->setText(QStringLiteral(" No Name"));
    // A non-empty problem text from FilterStorageProblem stops the save before anything reaches
    // the list.
    if (const QString problem = FilterStorageProblem(m_editName->text(), CurrentSettings()); !problem.isEmpty()) {
        ShowError(problem);
        return;
    }
    TListItem* item = SaveFilter(*m_listViewExports, m_editName->text(), CurrentSettings());
    m_listViewExports->SetSelected(item);
    m_filtersModified = true;
}

void TFormExportPrint::ListViewExportsDblClick()
{
    TListItem* item = m_listViewExports->Selected();
    if (item == nullptr)
        return;
    m_editName->setText(item->Caption());
    // The field list is rebuilt from the saved list in the first sub-item, the current entries and
    // the grid's columns. value(0) yields an empty string when the item has no sub-items.
    SetFieldEntries(ApplyFieldList(item->SubItems().value(0), FieldEntries(), gridColumns()));
    TExportFilterSettings settings;
    // The settings start from their defaults and are filled from the item's sub-items before being
    // applied to the controls.
    ReadFilterSubItems(item->SubItems(), settings);
    ApplySettings(settings);
}

void TFormExportPrint::ListViewExportsDelete()
{
    TListItem* item = m_listViewExports->Selected();
    if (item == nullptr)
        return;
    if (Confirm(tr("Do You want to delete selected filter?")) != TConfirmResult::Yes)
        return;
    delete item;
    m_filtersModified = true;
}

bool TFormExportPrint::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes Delete and Enter, so the list view does not also act on them.
    if (watched == m_listViewExports && event->type() == QEvent::KeyPress) {
        // Delete deletes the selected filter; Enter applies it, as a double
        // click does (a caption being edited takes its own keys).
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            ListViewExportsDelete();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListViewExportsDblClick();
            return true;
        }
    }
    return TFormNVXDialogVoid::eventFilter(watched, event);
}

// ---------------------------------------------------------------- fields

void TFormExportPrint::BtnAllClick()
{
    for (int i = 0; i < m_checkListFields->count(); ++i)
        m_checkListFields->item(i)->setCheckState(Qt::Checked);
}

void TFormExportPrint::BtnClearClick()
{
    for (int i = 0; i < m_checkListFields->count(); ++i)
        m_checkListFields->item(i)->setCheckState(Qt::Unchecked);
}

void TFormExportPrint::swapFields(int a, int b)
{
    // The item at the higher index is taken out and reinserted at the lower one, which swaps
    // adjacent rows. For rows 2 and 3, row 3 moves to 2 and the old row 2 shifts to 3.
    QListWidgetItem* lower = m_checkListFields->takeItem(std::max(a, b));
    m_checkListFields->insertItem(std::min(a, b), lower);
}

void TFormExportPrint::BtnMoveUpClick()
{
    const int row = m_checkListFields->currentRow();
    // Row -1 means nothing is current and row 0 is already at the top; neither moves.
    if (row <= 0)
        return;
    swapFields(row, row - 1);
    // The current row follows the moved item, so repeated clicks keep moving the same field.
    m_checkListFields->setCurrentRow(row - 1);
}

void TFormExportPrint::BtnMoveDnClick()
{
    const int row = m_checkListFields->currentRow();
    // Nothing moves when there is no current row or the current row is already last.
    if (row < 0 || row >= m_checkListFields->count() - 1)
        return;
    swapFields(row, row + 1);
    m_checkListFields->setCurrentRow(row + 1);
}

// ---------------------------------------------------------------- fonts

void TFormExportPrint::updateFontHints()
{
    SetDialogHint(m_btnFontTitle, FontToText(&m_titleFont));
    SetDialogHint(m_btnFontData, FontToText(&m_dataFont));
}

void TFormExportPrint::editFont(TFont& font, QPushButton* button)
{
    // The dialog edits a copy, so cancelling it leaves the font and hint unchanged.
    TFont copy(font);
    if (!UiService().fontDialog(copy))
        return;
    font = copy;
    SetDialogHint(button, FontToText(&font));
}

void TFormExportPrint::BtnFontTitleClick() { editFont(m_titleFont, m_btnFontTitle); }

void TFormExportPrint::BtnFontDataClick() { editFont(m_dataFont, m_btnFontData); }

// ---------------------------------------------------------------- closing

void TFormExportPrint::BtnCancelClick()
{
    // During an export the Cancel button, labelled Stop, only cancels the run and keeps the dialog
    // open.
    if (m_running) {
        m_running->Cancel();
        return;
    }
    // Clearing the flag makes RunExportPrintDialog skip writing the filters back.
    m_filtersModified = false;
    reject();
}

void TFormExportPrint::reject()
{
    // Esc stops a running export; the dialog stays.
    if (m_running) {
        m_running->Cancel();
        return;
    }
    // Esc is Cancel: it discards the filters' changes; the close box keeps them.
    if (!m_closingByBox)
        m_filtersModified = false;
    TFormNVXDialogVoid::reject();
}

void TFormExportPrint::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        m_running->Cancel();
        event->ignore();
        return;
    }
    // The flag is raised only for the base closeEvent, so a reject reached from there keeps the
    // filter changes.
    m_closingByBox = true;
    TFormNVXDialogVoid::closeEvent(event);
    m_closingByBox = false;
}

// ---------------------------------------------------------------- exports

TFileDialogOptions& TFormExportPrint::fileDialog() { return FileDialog ? *FileDialog : m_ownFileDialog; }

QString TFormExportPrint::chooseFile(const QString& filter, const QStringList& extensions, bool restoreFilter)
{
    // The caller's filter and default extension are swapped in only for this one choice. The
    // extension is always put back, the filter only when restoreFilter is set, and the chosen
    // filter index is kept either way.
    TFileDialogOptions& dialog = fileDialog();
    const QString previous = dialog.filter;
    const QString previousExt = dialog.defaultExt;
    dialog.filter = filter;
    dialog.defaultExt.clear(); // the extension follows the filter chosen
    // The extension list has one entry per filter pair, with "All Files" last. The text export,
    // for example, gives TXT, CSV, then TXT for All Files.
    const TSaveChoice chosen = ChooseSaveFile(dialog, ExtensionByFilter(extensions));
    dialog.defaultExt = previousExt;
    if (restoreFilter)
        dialog.filter = previous;
    // A cancelled choice returns an empty name, which every caller treats as "do nothing".
    if (!chosen)
        return QString();
    dialog.filterIndex = chosen.filterIndex;
    // Pending events are handled so the file dialog's area repaints before a long export starts.
    QApplication::processEvents();
    return chosen.fileName;
}

bool TFormExportPrint::haveData()
{
    if (m_sourceDataSet == nullptr) {
        ShowMessage(tr("The grid shows no data to export or print."));
        return false;
    }
    // At least one checked field is needed; the same check guards both exports and printing.
    if (CheckedColumns().empty()) {
        ShowMessage(tr("Check at least one field to export or print."));
        return false;
    }
    return true;
}

void TFormExportPrint::setRunning(bool running)
{
    // Everything that could start a second run or change the fields is disabled. Cancel stays
    // enabled so it can serve as Stop.
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnExport, m_btnPrint, m_btnOk, m_btnSave, m_patternPanTree,
                                                      m_checkListFields})
        w->setEnabled(!running);
    m_btnCancel->setText(running ? tr("&Stop") : GridOnly ? tr("&Close") : tr("&Cancel"));
}

void TFormExportPrint::runExport(const std::function<void(TExportProgress&)>& work)
{
    TExportProgress progress;
    progress.OnProgress = [this](qint64 position, qint64 maximum) {
        // The bar shows a percentage capped at 100: position 250 of 1000 gives 25, and a maximum
        // of 0 gives 0.
        m_progressBar->setValue(maximum > 0 ? int(std::min<qint64>(100, position * 100 / maximum)) : 0);
        if (OnExportProgress)
            OnExportProgress(position, maximum);
        // Handling events here is what lets the Stop button and Esc reach m_running->Cancel in the
        // middle of an export.
        QApplication::processEvents();
    };
    // m_running points at this local progress only while work runs; Cancel, reject and closeEvent
    // test it to know a run is in progress.
    m_running = &progress;
    setRunning(true);
    try {
        THourglassCursor busy;
        work(progress);
    } catch (const Exception& e) {
        ShowError(e.message());
    }
    m_running = nullptr;
    setRunning(false);
    // The bar is set to 100 after every outcome, including failures and cancels.
    m_progressBar->setValue(100);
}

void TFormExportPrint::reportResult(const TExportResult& result, const QString& target)
{
    // A cancel is shown as information, an error as an error and skipped records as a warning; a
    // plain success shows nothing.
    if (result.cancelled)
        ShowInformation(result.Summary(target));
    else if (!result.error.isEmpty())
        ShowError(result.Summary(target));
    else if (result.skipped > 0)
        ShowWarning(result.Summary(target));
}

void TFormExportPrint::BtnExportClick()
{
    // This guard stops a second export while one runs and stops an export with no data or no
    // checked fields.
    if (m_running || !haveData())
        return;
    switch (m_cbExportMode->ItemIndex()) {
    case etText: ExportText(); break;
    case etXls: ExportXls(); break;
    case etSpreadsheet: SendToExcel(); break;
    case etHtml: ExportHtml(); break;
    case etParadox: ExportNewTable(ttParadox); break;
    case etDBase: ExportNewTable(ttDBase); break;
    case etFoxPro: ExportNewTable(ttFoxPro); break;
    case etExistingTable: ExportExistingTable(); break;
    case etClipboard: CopyToClipboard(); break;
    // Reached when no target is selected, such as index -1.
    default: ShowMessage(tr("Choose where to export the data.")); break;
    }
}

void TFormExportPrint::ExportText()
{
    // Refused before a file is chosen: the file could not be read back.
    if (!IsUsableSeparator(SeparatorFromText(m_editSep->text()))) {
        ShowError(UnusableSeparatorMessage());
        m_editSep->setFocus();
        return;
    }
    const QString fileName = chooseFile(
        QStringLiteral("Text Files (*.txt)|*.TXT|Formatted Text Files (*.csv)|*.CSV|All Files (*.*)|*.*"),
        {QStringLiteral(".TXT"), QStringLiteral(".CSV"), QStringLiteral(".TXT")}, false);
    if (fileName.isEmpty())
        return;
    // The separator is converted again only after the check above has accepted it.
    const QString separator = SeparatorFromText(m_editSep->text());
    // The lambda captures by reference, which holds because runExport calls it before it returns.
    runExport([&](TExportProgress& progress) {
        const TExportResult result = ExportDelimitedFile(m_sourceDataSet, CheckedColumns(), separator,
                                                         m_cbQuoted->isChecked(), fileName, progress);
        reportResult(result, QFileInfo(fileName).fileName());
    });
}

void TFormExportPrint::CopyToClipboard()
{
    runExport([&](TExportProgress& progress) {
        QString text;
        const TExportResult result = DelimitedText(m_sourceDataSet, CheckedColumns(), QStringLiteral("\t"),
                                                   m_cbQuoted->isChecked(), text, progress);
        // The clipboard changes only when every record was written. The separator is always a tab
        // here, whatever the separator field says.
        if (result.completed())
            QApplication::clipboard()->setText(text);
        reportResult(result, tr("the clipboard"));
    });
}

namespace {

struct TColumnLists {
    QStringList titles;
    QStringList names;
};

// Lets go of the progress handlers of a spreadsheet exporter when the
// export ends (they refer to the export's own progress).
template <class TExporter>
struct TProgressEventsUnhook {
    TExporter* exporter;
    // The handlers capture the export's progress, a local of runExport. Clearing them when the
    // guard goes out of scope, on return or on throw, keeps a later event from reaching it.
    ~TProgressEventsUnhook()
    {
        exporter->OnBeginExport.clear();
        exporter->OnExportRecord.clear();
    }
};

// Titles and names are filled in step, so index i of each describes the same column.
TColumnLists columnLists(const std::vector<TExportColumn>& columns)
{
    TColumnLists lists;
    for (const TExportColumn& c : columns) {
        lists.titles << c.title;
        lists.names << c.fieldName;
    }
    return lists;
}

} // namespace

void TFormExportPrint::ExportXls()
{
    const QString fileName = chooseFile(QStringLiteral("Excel Documents(*.xls)|*.XLS|All Files (*.*)|*.*"),
                                        {QStringLiteral(".XLS"), QStringLiteral(".XLS")}, true);
    if (fileName.isEmpty())
        return;
    const TColumnLists lists = columnLists(CheckedColumns());
    runExport([&](TExportProgress& progress) {
        // ExcelExporterBeginExport and ExcelExporterExportRecord.
        m_excelExporter->OnBeginExport = [&](TObject*, int count) { progress.Begin(count); };
        m_excelExporter->OnExportRecord = [&](TObject*) {
            if (!progress.Step())
                m_excelExporter->Cancel();
        };
        const TProgressEventsUnhook<TExcelExporter> unhook{m_excelExporter};
        // This call takes the titles before the names, the reverse of the order SendDataSet takes
        // them in.
        m_excelExporter->ExportDataSet(m_sourceDataSet, fileName, &lists.titles, &lists.names);
        progress.End();
        // A cancel is reported before the cut-label count, which is checked only for a finished
        // file.
        if (m_excelExporter->Cancelled())
            ShowInformation(tr("The export to %1 was cancelled; no file was written.").arg(QFileInfo(fileName).fileName()));
        else if (m_excelExporter->CutLabels() > 0)
            ShowWarning(tr("%1 texts were longer than the 255 characters a cell of this file holds and were cut.")
                            .arg(m_excelExporter->CutLabels()));
    });
}

void TFormExportPrint::SendToExcel()
{
    const TColumnLists lists = columnLists(CheckedColumns());
    runExport([&](TExportProgress& progress) {
        m_excelOLESend->Connect();
        // When no connection is made the export ends here without any message.
        if (!m_excelOLESend->Connected())
            return;
        m_excelOLESend->OnBeginExport = [&](TObject*, int count) { progress.Begin(count); };
        m_excelOLESend->OnExportRecord = [&](TObject*) {
            if (!progress.Step())
                m_excelOLESend->Cancel();
        };
        const TProgressEventsUnhook<TExcelOLESender> unhook{m_excelOLESend};
        m_excelOLESend->SendDataSet(m_sourceDataSet, &lists.names, &lists.titles);
        progress.End();
        if (m_excelOLESend->Cancelled()) {
            ShowInformation(tr("The export to the spreadsheet program was cancelled; nothing was handed to it."));
            return;
        }
        // The spreadsheet program is shown only after a send that was not cancelled.
        m_excelOLESend->SetVisible(true);
        if (m_excelOLESend->CutTexts() > 0)
            ShowWarning(tr("%1 texts were longer than a spreadsheet cell holds and were cut.")
                            .arg(m_excelOLESend->CutTexts()));
    });
}

bool TFormExportPrint::PrepareHtmlExporter(TFormHtmlExporter& exporter)
{
    // The page is written straight from the grid's dataset, one record at a
    // time: nothing is copied, so a large table costs no memory. The
    // exporter's memory table only carries the columns' definitions.
    TMemoTable* table = exporter.MemoTable();
    // The table is closed before its definitions are cleared and rebuilt for the checked fields.
    table->Close();
    table->FieldDefs().Clear();
    QStringList names;
    try {
        if (!m_sourceDataSet->Active())
            m_sourceDataSet->Open();
        for (const TExportColumn& c : CheckedColumns()) {
            TField* field = m_sourceDataSet->FindField(c.fieldName);
            // A checked field the dataset no longer has throws, which the handler below turns into
            // an error and a false result.
            if (field == nullptr)
                throw Exception(tr("The field %1 is not in the data any more.").arg(c.fieldName));
            // The name is added before its definition is tried, so the producer still lists a
            // field whose definition the table rejects.
            names << field->FieldName();
            try {
                table->FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
            } catch (const Exception&) {
                // A definition the memory table cannot hold is left out.
            }
        }
        table->RebuildFields();
        table->Open();
        // The producer writes from the current record and comes back to it.
        m_sourceDataSet->First();
    } catch (const Exception& e) {
        ShowError(e.message());
        return false;
    }
    TDataSetTableProducer& producer = exporter.DataSetProducer();
    producer.DataSet = m_sourceDataSet;
    producer.FieldNames = names;
    producer.Caption = m_editName->text();
    return true;
}

void TFormExportPrint::ExportHtml()
{
    TFormHtmlExporter exporter(this);
    // The HTML exporter shares this dialog's file dialog options, so it starts from the same
    // folder and filter.
    exporter.FileDialog = &fileDialog();
    if (!PrepareHtmlExporter(exporter))
        return;
    try {
        // The page is built before the exporter's window opens; a failure shows an error and the
        // window never opens.
        exporter.BtnRefreshClick();
    } catch (const Exception& e) {
        ShowError(e.message());
        return;
    }
    exporter.exec();
}

void TFormExportPrint::ExportNewTable(int kind)
{
    QString filter;
    // dBase and FoxPro both use .DBF; only Paradox changes the extension, to .DB.
    QString extension = QStringLiteral(".DBF");
    switch (kind) {
    case ttParadox:
        filter = QStringLiteral("Paradox Table(*.db)|*.DB");
        extension = QStringLiteral(".DB");
        break;
    case ttFoxPro: filter = QStringLiteral("FoxPro Table (*.dbf)|*.DBF"); break;
    default: filter = QStringLiteral("dBase Table (*.dbf)|*.DBF"); break;
    }
    const QString fileName =
        chooseFile(filter + QStringLiteral("|All Files (*.*)|*.*"), {extension, extension}, false);
    if (fileName.isEmpty())
        return;
    m_tableExp->Close();
    runExport([&](TExportProgress& progress) {
        const TNewTableResult result =
            ::ExportNewTable(m_sourceDataSet, CheckedColumns(), fileName, TTableType(kind), progress);
        // When the table could not be created, only the creation error is shown and the row result
        // is not reported.
        if (result.notCreated) {
            ShowError(tr("Unable to create the Table!") + QLatin1Char('\n') + result.rows.error);
            return;
        }
        reportResult(result.rows, QFileInfo(fileName).fileName());
        // Left-out fields are listed only after a complete copy, so a cancel or error is not
        // followed by a second message.
        if (result.rows.completed() && !result.leftOut.isEmpty())
            ShowWarning(tr("These fields were left out of the new table:") + QLatin1Char('\n')
                        + result.leftOut.join(QLatin1Char('\n')));
    });
}

void TFormExportPrint::ExportExistingTable()
{
    const TExportTablePicker& picker = tablePicker();
    if (!picker) {
        ShowMessage(tr("Choosing an existing table is not available in this program."));
        return;
    }
    // The picker reports the chosen database and table through this callback. The callback opens
    // the table, runs the export into it and closes it again.
    picker(this, [this](const QString& databaseName, const QString& tableName) {
        m_tableExp->Close();
        m_tableExp->SetDatabaseName(databaseName);
        m_tableExp->SetTableType(ttDefault);
        m_tableExp->SetTableName(tableName);
        try {
            m_tableExp->Open();
        } catch (const Exception& e) {
            ShowError(e.message());
            return;
        }
        runExport([&](TExportProgress& progress) {
            reportResult(ExportIntoTable(m_sourceDataSet, CheckedColumns(), *m_tableExp, progress), tableName);
        });
        m_tableExp->Close();
    });
}

// ---------------------------------------------------------------- printing

void TFormExportPrint::ConfigureReport(TFormDefaultReport& report)
{
    // The report gets the dialog's dataset, the filter name as its title, the print page's
    // settings and the checked columns in list order.
    report.SetReportDataSet(m_sourceDataSet);
    report.SetTitle(m_editName->text());
    TDBRecordPainter* painter = report.DBRecordPainter;
    painter->SetFontHead(m_titleFont);
    painter->SetFontRec(m_dataFont);
    painter->SetGridOnHead(m_cbPrnGrid->isChecked());
    painter->SetGridOnRec(m_cbPrnGrid->isChecked());
    painter->SetShortTitle(m_cbPrnShort->isChecked());
    painter->SetHOffSet(m_upDownHOff->value());
    painter->SetVOffSet(m_upDownVOff->value());
    painter->SetCellBorder(m_upDownBorder->value());
    // Stretch is tested before Center here. Only one radio is checked at a time, so this gives the
    // same choice as CurrentSettings.
    painter->SetPaintMode(m_rbPrnStretch->isChecked()  ? TRecPaintMode::rpmStretch
                          : m_rbPrnCenter->isChecked() ? TRecPaintMode::rpmCenter
                                                       : TRecPaintMode::rpmNormal);
    TStringList names;
    TStringList titles;
    for (const TExportColumn& c : CheckedColumns()) {
        names.Add(c.fieldName);
        titles.Add(c.title);
    }
    painter->SetFieldList(names);
    painter->SetTitleList(titles);
    report.SetLandscape(m_cbPrnLand->isChecked());
}

void TFormExportPrint::BtnPrintClick()
{
    if (m_running || !haveData())
        return;
    try {
        // The report lives on the stack and is destroyed once RunReport returns with the preview
        // closed.
        TFormDefaultReport report;
        ConfigureReport(report);
        report.RunReport();
    } catch (const Exception& e) {
        ShowError(e.message());
    }
}

// ---------------------------------------------------------------- the main window's service

bool RunExportPrintDialog(TComponent* grid, QIODevice* filterStream, const QString& caption)
{
    // Only a database grid can be exported; any other component gets a message and a false result.
    auto* dbGrid = dynamic_cast<TDBGrid*>(grid);
    if (dbGrid == nullptr) {
        ShowMessage(QCoreApplication::translate("TFormExportPrint", "This grid cannot be exported or printed."));
        return false;
    }
    TFormExportPrint dialog(QApplication::activeWindow());
    dialog.Grid = dbGrid;
    dialog.EditName()->setText(caption);
    // Without a stream the dialog runs grid-only and never saves filters. An empty stream simply
    // means no saved filters yet.
    if (filterStream == nullptr) {
        dialog.GridOnly = true;
    } else if (filterStream->size() > 0) {
        try {
            dialog.LoadFilters(*filterStream);
        } catch (const Exception& e) {
            // A stream that cannot be read gives a warning, and the dialog still opens.
            ShowWarning(QCoreApplication::translate("TFormExportPrint", "The export filters could not be read: %1")
                            .arg(e.message()));
        }
    }
    dialog.exec();
    // True is returned only when the filters were rewritten into the stream.
    if (filterStream == nullptr || !dialog.FiltersModified())
        return false;
    // The stream is emptied first, so it ends up holding only the filters saved now.
    emptyStream(*filterStream);
    dialog.SaveFilters(*filterStream);
    return true;
}
