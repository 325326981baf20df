/*
 * Shows, edits and runs one report definition owned by the dialog in m_report. The constructor
 * builds every control in code, fills the database list and shows the definition. The mode radios
 * rebuild the level list, and picking a level points CurrentQuery and CurrentPainter at that
 * level's query and painter and loads the three tab pages from them. The property controls write
 * to the painter at once through onPainter, while the field list is written back only by Accept.
 * SaveSettings and RunReport first copy the controls into the definition, and LoadSettings shows
 * it afterwards. Detail Index checks use field names cached per level and per query statement.
 */
#include "reports/FCustRep.h"

#include "components/controls/ColCbBox.h"
#include "components/pattern/PatPanel.h"
#include "core/Util.h"
#include "core/childwin/MainServices.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "reports/CustRep.h"
#include "reports/CustRepLink.h"
#include "reports/DBRecPnt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shown by BtnOkClick when the name is blank after trimming.
const QString kInvalidName = QStringLiteral("Invalid Name!");
// Height of each level row; ListBoxSett is fixed at four rows plus 6 pixels, 4 * 20 + 6 = 86.
constexpr int kLevelItemHeight = 20;
// MemoSQL height for levels below the master; row 0 gets kMasterMemoHeight instead.
constexpr int kMemoHeight = 130;
constexpr int kMasterMemoHeight = 170;

// Sets the object name and hands back the same pointer with its own type, so a control can be
// created, named and stored in one expression.
template <class W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton* button(const QString& caption, const QString& name)
{
    return named(new QPushButton(caption), name);
}

// The dialog's panels and option boxes show the program's background
// pattern (the base dialog gives its pattern panels the child windows'
// holder when it shows).
TPatternPanel* patternPanel(const QString& name, const QFont& font)
{
    // Created without a parent; the widget gets one when a layout places it.
    auto* panel = new TPatternPanel(nullptr);
    panel->Font()->setFromQFont(font); // the controls on it take the dialog's font
    panel->SetName(name);
    panel->SetCaption(QString());
    panel->SetBevelOuter(bvNone);
    return panel;
}

TPatternCheckBox* patternCheck(TWinControl* parent, const QString& caption, const QString& name)
{
    // Unlike the panel, the check box is given its parent here and is then also placed in a layout
    // by the caller.
    auto* box = new TPatternCheckBox(nullptr);
    box->SetName(name);
    box->SetParent(parent);
    box->SetCaption(caption);
    box->SetPatternPaint(true);
    return box;
}

TPatternGroupBox* patternGroup(TWinControl* parent, const QString& caption)
{
    auto* group = new TPatternGroupBox(nullptr);
    group->SetParent(parent);
    group->SetCaption(caption);
    group->SetPatternPaint(true);
    return group;
}

// Range, step and start value in one call, e.g. UpDownHOff runs 4..128 in steps of 4 from 12;
// showPainter later overwrites the value.
QSpinBox* spin(const QString& name, int minimum, int maximum, int step, int value)
{
    auto* box = named(new QSpinBox, name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

// The text before and after the first "=" of a field line.
QString lineName(const QString& line) { return line.section(QLatin1Char('='), 0, 0); }
// Empty when the line has no "="; lineName then returns the whole line. For "A=B=C" the name is
// "A" and the title "B=C".
QString lineTitle(const QString& line)
{
    const qsizetype at = line.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : line.mid(at + 1);
}

QListWidgetItem* fieldItem(const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text);
    // Checkable so that BtnSetFldClick can keep only the checked fields.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void showSample(QLabel* sample, const TFont& font, TColor color)
{
    // Only the font's name is shown, on the chosen colour with white text; the label's own font is
    // not changed.
    sample->setText(font.Name());
    sample->setAutoFillBackground(true);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    palette.setColor(QPalette::WindowText, Qt::white);
    sample->setPalette(palette);
}

} // namespace

// m_report exists before buildControls runs, and the controls must exist before showDefinition
// writes into them.
TFormCustomReport::TFormCustomReport(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_report(std::make_unique<TCustomReport>())
{
    setObjectName(QStringLiteral("FormCustomReport"));
    setWindowTitle(QStringLiteral("Report"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);
    buildControls();
    // The project's databases (FormCreate).
    if (IMainServices* main = MainServices()) {
        TStringList databases;
        main->ListProjectDatabases(databases);
        CBDataBase->addItems(databases.toQStringList());
    }
    // Ends in RGModalitClick, which leaves no level picked, so the tab pages start disabled.
    showDefinition();
}

TFormCustomReport::~TFormCustomReport() = default;

// ---------------------------------------------------------------- layout

void TFormCustomReport::buildControls()
{
    // No margins, so the pattern panel fills the whole dialog.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TPatternPanel* client = patternPanel(QStringLiteral("PatternPanel"), font());
    outer->addWidget(client);
    auto* root = new QVBoxLayout(client);

    PanelName = patternPanel(QStringLiteral("PanelName"), font());
    auto* nameForm = new QFormLayout(PanelName);
    nameForm->setContentsMargins(0, 0, 0, 0);
    EditName = named(new QLineEdit, QStringLiteral("EditName"));
    // Length limits on the name, the description and the title.
    EditName->setMaxLength(64);
    EditDesc = named(new QLineEdit, QStringLiteral("EditDesc"));
    EditDesc->setMaxLength(255);
    nameForm->addRow(QStringLiteral("Name"), EditName);
    nameForm->addRow(QStringLiteral("Description"), EditDesc);
    root->addWidget(PanelName);

    auto* titleRow = new QHBoxLayout;
    EditTitle = named(new QLineEdit, QStringLiteral("EditTitle"));
    EditTitle->setMaxLength(255);
    BtnPrint = button(QStringLiteral("Print"), QStringLiteral("BtnPrint"));
    auto* titleLabel = new QLabel(QStringLiteral("Title"));
    titleLabel->setBuddy(EditTitle);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(EditTitle, 1);
    titleRow->addWidget(BtnPrint);
    root->addLayout(titleRow);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    RGModalit = patternGroup(client, QStringLiteral("Mode"));
    RGModalit->setObjectName(QStringLiteral("RGModalit"));
    auto* modeLayout = new QVBoxLayout(RGModalit);
    // Button ids 0..3 are the Mode stored in the definition; mode n shows levels 0..n.
    ModeButtons = new QButtonGroup(this);
    const QStringList modes{QStringLiteral("Normal"), QStringLiteral("Master/Detail"), QStringLiteral("With SubDetail"),
                            QStringLiteral("With SubSubDetail")};
    for (int i = 0; i < modes.size(); ++i) {
        auto* radio = named(new QRadioButton(modes[i]), QStringLiteral("RGModalitItem%1").arg(i));
        ModeButtons->addButton(radio, i);
        modeLayout->addWidget(radio);
    }
    ModeButtons->button(0)->setChecked(true);
    left->addWidget(RGModalit);
    ListBoxSett = named(new QListWidget, QStringLiteral("ListBoxSett"));
    // Fixed to fit the four possible levels.
    ListBoxSett->setFixedHeight(4 * kLevelItemHeight + 6);
    left->addWidget(ListBoxSett);
    LabelSett = named(new QLabel, QStringLiteral("LabelSett"));
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setBold(true);
    labelFont.setItalic(true);
    LabelSett->setFont(labelFont);
    // Disabled and empty until a level is picked.
    LabelSett->setEnabled(false);
    left->addWidget(LabelSett);
    CBPrnLand = patternCheck(client, QStringLiteral("Print Landscape"), QStringLiteral("CBPrnLand"));
    CBForceNewPage = patternCheck(client, QStringLiteral("Force New Page"), QStringLiteral("CBForceNewPage"));
    left->addWidget(CBPrnLand);
    left->addWidget(CBForceNewPage);
    left->addStretch(1);
    body->addLayout(left);

    PageControl = named(new QTabWidget, QStringLiteral("PageControl"));
    PageControl->addTab(buildDataSourcePage(), QStringLiteral("Data Source"));
    PageControl->addTab(buildFieldsPage(), QStringLiteral("Fields"));
    PageControl->addTab(buildPropertiesPage(), QStringLiteral("Properties"));
    // Disabled until a level is picked; ListBoxSettClick enables it.
    PageControl->setEnabled(false);
    body->addWidget(PageControl, 1);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = button(QStringLiteral("&OK"), QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = button(QStringLiteral("&Cancel"), QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    root->addLayout(buttons);

    // idClicked comes only from user clicks, not from setChecked, so showDefinition calls
    // RGModalitClick itself.
    connect(ModeButtons, &QButtonGroup::idClicked, this, [this] { RGModalitClick(); });
    // currentRowChanged also fires on programmatic row changes, e.g. BtnOkClick's setCurrentRow,
    // which loads that level.
    connect(ListBoxSett, &QListWidget::currentRowChanged, this, [this] { ListBoxSettClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // Reject writes nothing back, but painter edits have already gone straight into the report's
    // painters.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every tab change refills the field list from the painter, dropping list edits that were not
    // accepted.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

QWidget* TFormCustomReport::buildDataSourcePage()
{
    TPatternPanel* page = patternPanel(QStringLiteral("TabSheetDataSource"), font());
    auto* layout = new QGridLayout(page);
    CBDataBase = named(new QComboBox, QStringLiteral("CBDataBase"));
    BtnQueryEditSQL = button(QStringLiteral("Definition"), QStringLiteral("BtnQueryEditSQL"));
    EditIndex = named(new QLineEdit, QStringLiteral("EditIndex"));
    MemoSQL = named(new QPlainTextEdit, QStringLiteral("MemoSQL"));
    // Read-only: the statement changes only through the SQL wizard.
    MemoSQL->setReadOnly(true);
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoSQL->setFixedHeight(kMemoHeight);
    layout->addWidget(new QLabel(QStringLiteral("DataBase")), 0, 0);
    layout->addWidget(CBDataBase, 0, 1);
    layout->addWidget(BtnQueryEditSQL, 0, 2);
    LabelIndexProblem = named(new QLabel, QStringLiteral("LabelIndexProblem"));
    LabelIndexProblem->setWordWrap(true);
    QPalette warning = LabelIndexProblem->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    LabelIndexProblem->setPalette(warning);
    // Hidden until showIndexProblem finds a problem.
    LabelIndexProblem->hide();
    auto* indexLabel = new QLabel(QStringLiteral("Detail &Index"));
    indexLabel->setBuddy(EditIndex);
    layout->addWidget(indexLabel, 1, 0);
    layout->addWidget(EditIndex, 1, 1, 1, 2);
    layout->addWidget(LabelIndexProblem, 2, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Data Select")), 3, 0, 1, 3);
    layout->addWidget(MemoSQL, 4, 0, 1, 3);
    layout->setRowStretch(5, 1);

    // activated comes only from user picks, so setCurrentIndex in ListBoxSettClick does not write
    // the database name back.
    connect(CBDataBase, &QComboBox::activated, this, [this] { CBDataBaseChange(); });
    connect(BtnQueryEditSQL, &QPushButton::clicked, this, [this] { BtnQueryEditSQLClick(); });
    // textEdited comes only from typing, so loading a level's index with setText does not mark it
    // as typed.
    connect(EditIndex, &QLineEdit::textEdited, this, [this] { EditIndexChange(); });
    return page;
}

QWidget* TFormCustomReport::buildFieldsPage()
{
    TPatternPanel* page = patternPanel(QStringLiteral("TabSheetFields"), font());
    auto* layout = new QGridLayout(page);
    CLBFields = named(new QListWidget, QStringLiteral("CLBFields"));
    EditTitCol = named(new QLineEdit, QStringLiteral("EditTitCol"));
    BetReadFields = button(QStringLiteral("Default"), QStringLiteral("BetReadFields"));
    BtnAll = button(QStringLiteral("All"), QStringLiteral("BtnAll"));
    BtnClear = button(QStringLiteral("None"), QStringLiteral("BtnClear"));
    BtnSetFld = button(QStringLiteral("Accept"), QStringLiteral("BtnSetFld"));
    layout->addWidget(new QLabel(QStringLiteral("Fields")), 0, 0);
    // The list spans rows 1 to 5, beside the four buttons.
    layout->addWidget(CLBFields, 1, 0, 5, 1);
    layout->addWidget(BetReadFields, 1, 1);
    layout->addWidget(BtnAll, 2, 1);
    layout->addWidget(BtnClear, 3, 1);
    layout->addWidget(BtnSetFld, 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("Column Title")), 6, 0);
    layout->addWidget(EditTitCol, 7, 0, 1, 2);

    connect(CLBFields, &QListWidget::currentRowChanged, this, [this] { CLBFieldsClick(); });
    // textChanged also fires on programmatic setText, which is why EditTitColChange checks
    // Updating.
    connect(EditTitCol, &QLineEdit::textChanged, this, [this] { EditTitColChange(); });
    connect(BetReadFields, &QPushButton::clicked, this, [this] { BetReadFieldsClick(); });
    connect(BtnAll, &QPushButton::clicked, this, [this] { BtnAllClick(); });
    connect(BtnClear, &QPushButton::clicked, this, [this] { BtnClearClick(); });
    connect(BtnSetFld, &QPushButton::clicked, this, [this] { BtnSetFldClick(); });
    return page;
}

QWidget* TFormCustomReport::buildPropertiesPage()
{
    TPatternPanel* page = patternPanel(QStringLiteral("TabSheetProperties"), font());
    auto* layout = new QGridLayout(page);

    auto* alignment = patternGroup(page, QStringLiteral("Alignment"));
    auto* alignmentLayout = new QVBoxLayout(alignment);
    RBPrnNormal = named(new QRadioButton(QStringLiteral("Normal")), QStringLiteral("RBPrnNormal"));
    RBPrnCenter = named(new QRadioButton(QStringLiteral("Center")), QStringLiteral("RBPrnCenter"));
    RBPrnStretch = named(new QRadioButton(QStringLiteral("Stretch")), QStringLiteral("RBPrnStretch"));
    RBPrnNormal->setChecked(true);
    for (QRadioButton* radio : {RBPrnNormal, RBPrnCenter, RBPrnStretch})
        alignmentLayout->addWidget(radio);
    layout->addWidget(alignment, 0, 0);

    // Fills the button, sample and colour members passed by reference; the suffix names them, e.g.
    // "BtnFontTitle", "ColorCBData".
    auto fontGroup = [&](const QString& caption, QPushButton*& fontButton, QLabel*& sample, TColorComboBox*& color,
                         const QString& suffix) {
        auto* group = patternGroup(page, caption);
        auto* row = new QHBoxLayout(group);
        fontButton = button(QStringLiteral("Font"), QStringLiteral("BtnFont") + suffix);
        sample = named(new QLabel(QStringLiteral("Example")), QStringLiteral("STFont") + suffix);
        sample->setAlignment(Qt::AlignCenter);
        color = new TColorComboBox();
        color->setObjectName(QStringLiteral("ColorCB") + suffix);
        row->addWidget(fontButton);
        row->addWidget(sample, 1);
        row->addWidget(color);
        return group;
    };
    layout->addWidget(fontGroup(QStringLiteral("Column Title"), BtnFontTitle, STFontTitle, ColorCBTitle,
                                QStringLiteral("Title")),
                      1, 0, 1, 2);
    layout->addWidget(fontGroup(QStringLiteral("Dati"), BtnFontData, STFontData, ColorCBData, QStringLiteral("Data")),
                      2, 0, 1, 2);
    STFontTitle->setObjectName(QStringLiteral("STFontTitle"));
    STFontData->setObjectName(QStringLiteral("STFontData"));

    auto* position = patternGroup(page, QStringLiteral("Position"));
    auto* positionForm = new QFormLayout(position);
    // Vertical space 2..32, horizontal 4..128 by 4, border 0..16, band offset 0..500 by 10.
    UpDownVOff = spin(QStringLiteral("UpDownVOff"), 2, 32, 1, 8);
    UpDownHOff = spin(QStringLiteral("UpDownHOff"), 4, 128, 4, 12);
    UpDownBorder = spin(QStringLiteral("UpDownBorder"), 0, 16, 1, 0);
    UpDownBandOff = spin(QStringLiteral("UpDownBandOff"), 0, 500, 10, 0);
    positionForm->addRow(QStringLiteral("Vert. Space"), UpDownVOff);
    positionForm->addRow(QStringLiteral("Oriz. Space"), UpDownHOff);
    positionForm->addRow(QStringLiteral("Cell Border"), UpDownBorder);
    positionForm->addRow(QStringLiteral("Offset"), UpDownBandOff);
    layout->addWidget(position, 0, 1);

    auto* options = patternGroup(page, QStringLiteral("Options"));
    auto* optionsLayout = new QVBoxLayout(options);
    CBPrnTit = patternCheck(options, QStringLiteral("Print Titles"), QStringLiteral("CBPrnTit"));
    CBPrnGridTitle = patternCheck(options, QStringLiteral("Grid on Titles"), QStringLiteral("CBPrnGridTitle"));
    CBPrnGridData = patternCheck(options, QStringLiteral("Grid on Data"), QStringLiteral("CBPrnGridData"));
    CBPaintList = patternCheck(options, QStringLiteral("As Card"), QStringLiteral("CBPaintList"));
    for (QCheckBox* box : {CBPrnTit, CBPrnGridTitle, CBPrnGridData, CBPaintList})
        optionsLayout->addWidget(box);
    layout->addWidget(options, 0, 2, 3, 1);

    // Each control writes its painter property at once.
    auto onToggle = [this](QAbstractButton* control, void (TDBRecordPainter::*set)(bool)) {
        connect(control, &QAbstractButton::clicked, this,
                [this, control, set] { onPainter([&](TDBRecordPainter& p) { (p.*set)(control->isChecked()); }); });
    };
    onToggle(CBPrnTit, &TDBRecordPainter::SetPaintHead);
    onToggle(CBPrnGridTitle, &TDBRecordPainter::SetGridOnHead);
    onToggle(CBPrnGridData, &TDBRecordPainter::SetGridOnRec);
    onToggle(CBPaintList, &TDBRecordPainter::SetListPaint);
    // Each alignment radio sets its own paint mode on the painter when clicked.
    auto onMode = [this](QRadioButton* radio, TRecPaintMode mode) {
        connect(radio, &QRadioButton::clicked, this,
                [this, mode] { onPainter([&](TDBRecordPainter& p) { p.SetPaintMode(mode); }); });
    };
    onMode(RBPrnNormal, TRecPaintMode::rpmNormal);
    onMode(RBPrnCenter, TRecPaintMode::rpmCenter);
    onMode(RBPrnStretch, TRecPaintMode::rpmStretch);
    // valueChanged also fires on showPainter's setValue; Updating then keeps onPainter from
    // writing the loaded values back.
    auto onSpin = [this](QSpinBox* box, void (TDBRecordPainter::*set)(int)) {
        connect(box, &QSpinBox::valueChanged, this,
                [this, set](int value) { onPainter([&](TDBRecordPainter& p) { (p.*set)(value); }); });
    };
    onSpin(UpDownVOff, &TDBRecordPainter::SetVOffSet);
    onSpin(UpDownHOff, &TDBRecordPainter::SetHOffSet);
    onSpin(UpDownBorder, &TDBRecordPainter::SetCellBorder);
    onSpin(UpDownBandOff, &TDBRecordPainter::SetBandOffSet);
    // A colour pick is stored and the sample is redrawn with the painter's font name and new
    // colour.
    connect(ColorCBTitle, &QComboBox::activated, this, [this] {
        onPainter([&](TDBRecordPainter& p) {
            p.SetColorHead(ColorCBTitle->GetColorValue());
            showSample(STFontTitle, *p.FontHead(), p.ColorHead());
        });
    });
    connect(ColorCBData, &QComboBox::activated, this, [this] {
        onPainter([&](TDBRecordPainter& p) {
            p.SetColorRec(ColorCBData->GetColorValue());
            showSample(STFontData, *p.FontRec(), p.ColorRec());
        });
    });
    connect(BtnFontTitle, &QPushButton::clicked, this, [this] { BtnFontTitleClick(); });
    connect(BtnFontData, &QPushButton::clicked, this, [this] { BtnFontDataClick(); });
    return page;
}

// Does nothing with no level picked, or while showPainter or the field list is loading the
// controls.
template <class F>
void TFormCustomReport::onPainter(F change)
{
    if (CurrentPainter && !Updating)
        change(*CurrentPainter);
}

// ---------------------------------------------------------------- definition

void TFormCustomReport::showDefinition()
{
    // qBound keeps a stored Mode inside the radio range, e.g. 7 with four levels selects 3.
    const TCustomReport& r = *m_report;
    EditTitle->setText(r.Title);
    ModeButtons->button(qBound(0, r.Mode, TCustomReport::kLevels - 1))->setChecked(true);
    CBPrnLand->setChecked(r.Landscape);
    CBForceNewPage->setChecked(r.ForceNewPage);
    // setChecked emits no idClicked, so the level list is rebuilt here.
    RGModalitClick();
}

void TFormCustomReport::takeDefinition()
{
    TCustomReport& r = *m_report;
    r.Title = EditTitle->text();
    // checkedId is -1 when no radio is checked, stored as 0.
    r.Mode = qMax(0, ModeButtons->checkedId());
    r.Landscape = CBPrnLand->isChecked();
    r.ForceNewPage = CBForceNewPage->isChecked();
}

bool TFormCustomReport::LoadSettings(QIODevice& stream, QString* error)
{
    // The definition is shown even when it did not load whole; the result tells the caller.
    const bool whole = m_report->LoadSettings(stream, error);
    showDefinition();
    return whole;
}

bool TFormCustomReport::SaveSettings(QIODevice& stream, QString* error)
{
    // The controls are taken first, so what is on screen is what gets stored.
    takeDefinition();
    return m_report->SaveSettings(stream, error);
}

void TFormCustomReport::LoadReportLogo() { m_report->LoadReportLogo(); }

void TFormCustomReport::RunReport()
{
    // Same as SaveSettings: the run uses the title, mode and options currently on screen.
    takeDefinition();
    m_report->RunReport();
}

// ---------------------------------------------------------------- levels

int TFormCustomReport::currentLevel() const { return ListBoxSett->currentRow(); }

void TFormCustomReport::RGModalitClick()
{
    const int mode = qMax(0, ModeButtons->checkedId());
    // clear and addItem would emit currentRowChanged; blocked, so ListBoxSettClick runs once,
    // after the rebuild.
    const QSignalBlocker block(ListBoxSett);
    ListBoxSett->clear();
    // Mode n gives n + 1 levels, e.g. Master/Detail (1) lists levels 0 and 1.
    for (int level = 0; level <= mode; ++level) {
        auto* item = new QListWidgetItem(TCustomReport::LevelNames[size_t(level)]);
        item->setSizeHint(QSize(0, kLevelItemHeight));
        ListBoxSett->addItem(item);
    }
    // Changing the mode therefore always drops the picked level.
    ListBoxSett->setCurrentRow(-1);
    ListBoxSettClick();
}

void TFormCustomReport::ListBoxSettClick()
{
    const int level = currentLevel();
    // Row -1 (nothing picked) or out of range disables the pages.
    const bool picked = level >= 0 && level < TCustomReport::kLevels;
    PageControl->setEnabled(picked);
    LabelSett->setEnabled(picked);
    MemoSQL->setFixedHeight(level == 0 ? kMasterMemoHeight : kMemoHeight);
    if (!picked) {
        // Both pointers are cleared, so onPainter and the handlers do nothing without a level.
        CurrentQuery = nullptr;
        CurrentPainter = nullptr;
        LabelSett->clear();
        return;
    }
    CurrentQuery = m_report->Queries[size_t(level)];
    CurrentPainter = m_report->Painters[size_t(level)];
    LabelSett->setText(ListBoxSett->item(level)->text());
    {
        const QSignalBlocker block(EditIndex);
        // The Detail Index shown is stored on the query of the level above, the one the keys link
        // to; the master row has none and the edit is disabled.
        EditIndex->setText(level == 0 ? QString() : m_report->Queries[size_t(level - 1)]->DetailIndex());
        EditIndex->setEnabled(level > 0);
    }
    // false: only field names already cached are used, so picking a level never opens a query.
    showIndexProblem(false);
    // findText gives -1 for a database not in the list, and the combo box then shows nothing.
    CBDataBase->setCurrentIndex(CBDataBase->findText(CurrentQuery->DatabaseName()));
    MemoSQL->setPlainText(CurrentQuery->SQL()->Text());
    showPainter();
    PageControlChange();
}

void TFormCustomReport::showPainter()
{
    // Set for the whole load so that the valueChanged signals from setValue are ignored by
    // onPainter.
    Updating = true;
    TDBRecordPainter& p = *CurrentPainter;
    ColorCBTitle->SetColorValue(p.ColorHead());
    ColorCBData->SetColorValue(p.ColorRec());
    showSample(STFontTitle, *p.FontHead(), p.ColorHead());
    showSample(STFontData, *p.FontRec(), p.ColorRec());
    CBPrnTit->setChecked(p.PaintHead());
    CBPrnGridTitle->setChecked(p.GridOnHead());
    CBPrnGridData->setChecked(p.GridOnRec());
    CBPaintList->setChecked(p.ListPaint());
    UpDownVOff->setValue(p.VOffSet());
    UpDownHOff->setValue(p.HOffSet());
    UpDownBorder->setValue(p.CellBorder());
    UpDownBandOff->setValue(p.BandOffSet());
    // Each radio is set explicitly from the painter's mode.
    RBPrnNormal->setChecked(p.PaintMode() == TRecPaintMode::rpmNormal);
    RBPrnCenter->setChecked(p.PaintMode() == TRecPaintMode::rpmCenter);
    RBPrnStretch->setChecked(p.PaintMode() == TRecPaintMode::rpmStretch);
    Updating = false;
}

// ---------------------------------------------------------------- data source

void TFormCustomReport::CBDataBaseChange()
{
    // Index -1 (nothing chosen) leaves the query's database as it is.
    if (CurrentQuery && CBDataBase->currentIndex() >= 0)
        CurrentQuery->SetDatabaseName(CBDataBase->currentText());
}

void TFormCustomReport::BtnQueryEditSQLClick()
{
    if (!CurrentQuery)
        return;
    IMainServices* main = MainServices();
    if (!main) {
        ShowMessage(QStringLiteral("The SQL wizard can not be reached from here."));
        return;
    }
    // For the wizard the query is closed and unfiltered with parameters ignored; afterwards
    // parameters count again and it is closed, so the next use reopens it with the edited
    // statement. The second argument says whether it is the master query.
    CurrentQuery->SetIgnoreParams(true);
    CurrentQuery->Close();
    CurrentQuery->SetFiltered(false);
    main->EditQueryWithWizard(CurrentQuery, CurrentQuery == m_report->QueryMaster(), false);
    CurrentQuery->SetIgnoreParams(false);
    CurrentQuery->Close();
    // A changed statement also changes the fieldsOfLevel cache key, so fields are read again for
    // it.
    MemoSQL->setPlainText(CurrentQuery->SQL()->Text());
}

void TFormCustomReport::EditIndexChange()
{
    const int level = currentLevel();
    // Level 0 has no level above, so it has no Detail Index.
    if (level < 1 || level >= TCustomReport::kLevels)
        return;
    // Stored on the query above, the same place ListBoxSettClick reads it from.
    m_report->Queries[size_t(level - 1)]->SetDetailIndex(EditIndex->text());
    // Only typed indexes are checked by BtnOkClick.
    m_indexTyped[size_t(level)] = true;
    // true: may open the query above to read its fields, once per statement thanks to the cache.
    showIndexProblem(true);
}

QStringList TFormCustomReport::readFieldNames(TEnhQuery& query)
{
    QStringList names;
    // The detail query is detached for the read and put back on both the normal and the failing
    // path.
    TEnhQuery* detail = query.DetailQuery();
    const bool wasActive = query.Active();
    try {
        // Reading the field names must not run the levels below.
        query.SetDetailQuery(nullptr);
        // Opened only if it was closed; a failed ApplySQL becomes an EDatabaseError carrying the
        // query's last error.
        if (!wasActive && !query.ApplySQL(true))
            throw EDatabaseError(query.LastError());
        names = query.FieldNames();
    } catch (...) {
        if (!wasActive)
            query.Close();
        query.SetDetailQuery(detail);
        throw;
    }
    if (!wasActive)
        query.Close();
    query.SetDetailQuery(detail);
    return names;
}

std::optional<QStringList> TFormCustomReport::fieldsOfLevel(int level, bool read)
{
    TEnhQuery& query = *m_report->Queries[size_t(level)];
    // The cache key is the database name, the free SQL text (only when FreeSQL) and the five
    // clause texts, joined by a NUL character so that ("ab","c") and ("a","bc") give different
    // keys.
    QStringList parts{query.DatabaseName(), query.FreeSQL() ? query.SQL()->Text() : QString()};
    for (TStringList* clause : {query.ZSelect(), query.ZFrom(), query.ZWhere(), query.ZGroupBy(), query.ZOrderBy()})
        parts << clause->Text();
    const QString statement = parts.join(QChar(0));
    TKnownFields& known = m_knownFields[size_t(level)];
    // Cached names for this exact statement.
    if (known.statement == statement && known.names)
        return known.names;
    // Either reading is not allowed, or this statement was already tried and gave no names, so it
    // is not retried.
    if (!read || known.statement == statement) // unknown, or unreadable for this statement
        return std::nullopt;
    // The statement is recorded before reading, so a failure is remembered too.
    known.statement = statement;
    known.names.reset();
    try {
        const QStringList names = readFieldNames(query);
        // An empty list counts as not known.
        if (!names.isEmpty())
            known.names = names;
    } catch (const Exception&) {
        // Not known here: the run says what is wrong with the level.
    }
    return known.names;
}

QString TFormCustomReport::indexProblem(int level, bool read)
{
    // Only levels 1..3 have a Detail Index.
    if (level < 1 || level >= TCustomReport::kLevels)
        return QString();
    const std::optional<QStringList> fields = fieldsOfLevel(level - 1, read);
    if (!fields)
        return QString();
    // DetailKeysProblem gets the index, both level names and the fields above; an empty answer
    // hides the warning.
    return DetailKeysProblem(m_report->Queries[size_t(level - 1)]->DetailIndex(),
                             TCustomReport::LevelNames[size_t(level)], TCustomReport::LevelNames[size_t(level - 1)],
                             *fields);
}

void TFormCustomReport::showIndexProblem(bool read)
{
    const QString problem = indexProblem(currentLevel(), read);
    LabelIndexProblem->setText(problem);
    // Hidden when there is no problem or the fields are not known.
    LabelIndexProblem->setHidden(problem.isEmpty());
}

// ---------------------------------------------------------------- fields

void TFormCustomReport::PageControlChange()
{
    // Updating keeps the clear and the refill from writing titles back through EditTitColChange.
    Updating = true;
    CLBFields->clear();
    EditTitCol->clear();
    if (CurrentPainter) {
        TStringList* fields = CurrentPainter->FieldList();
        TStringList* titles = CurrentPainter->TitleList();
        for (int i = 0; i < fields->Count(); ++i) {
            const QString name = (*fields)[i];
            // The titles may be fewer than the fields; a missing title comes from
            // Capitalize(name), e.g. fields CODE, NAME with titles "Code" give NAME a capitalized
            // title.
            const QString title = i < titles->Count() ? (*titles)[i] : Capitalize(name);
            // Every field the painter has is listed checked.
            CLBFields->addItem(fieldItem(name + QLatin1Char('=') + title, true));
        }
    }
    Updating = false;
}

void TFormCustomReport::BetReadFieldsClick()
{
    if (!CurrentQuery)
        return;
    QStringList names;
    try {
        // On failure the error is shown, names stays empty and the current list is kept.
        names = readFieldNames(*CurrentQuery);
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The fields of the %1 level can not be read: %2")
                      .arg(TCustomReport::LevelNames[size_t(currentLevel())], e.message()));
    }
    if (names.isEmpty())
        return;
    Updating = true;
    CLBFields->clear();
    EditTitCol->clear();
    for (const QString& name : names)
        CLBFields->addItem(fieldItem(name + QLatin1Char('=') + Capitalize(name), false));
    Updating = false;
}

void TFormCustomReport::BtnAllClick()
{
    for (int i = 0; i < CLBFields->count(); ++i)
        CLBFields->item(i)->setCheckState(Qt::Checked);
}

void TFormCustomReport::BtnClearClick()
{
    for (int i = 0; i < CLBFields->count(); ++i)
        CLBFields->item(i)->setCheckState(Qt::Unchecked);
}

void TFormCustomReport::CLBFieldsClick()
{
    const QListWidgetItem* item = CLBFields->currentItem();
    // Updating is restored rather than cleared, since clear() inside PageControlChange can bring
    // us here while it is already set.
    const bool wasUpdating = Updating;
    Updating = true;
    EditTitCol->setText(item ? lineTitle(item->text()) : QString());
    Updating = wasUpdating;
}

void TFormCustomReport::EditTitColChange()
{
    if (Updating)
        return;
    // Only the title part is rewritten; the field name before "=" stays.
    if (QListWidgetItem* item = CLBFields->currentItem())
        item->setText(lineName(item->text()) + QLatin1Char('=') + EditTitCol->text());
}

void TFormCustomReport::BtnSetFldClick()
{
    if (!CurrentPainter)
        return;
    // Fields and titles are collected in list order from checked items only, so the two lists stay
    // the same length.
    TStringList fields, titles;
    for (int i = 0; i < CLBFields->count(); ++i) {
        const QListWidgetItem* item = CLBFields->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        fields.Add(lineName(item->text()));
        titles.Add(lineTitle(item->text()));
    }
    CurrentPainter->SetFieldList(fields);
    CurrentPainter->SetTitleList(titles);
    // Reloading from the painter drops the unchecked items from the list.
    PageControlChange();
}

// ---------------------------------------------------------------- fonts

void TFormCustomReport::editFont(TFont& font, QLabel* sample)
{
    // The dialog edits a copy, so cancelling it leaves the font unchanged.
    TFont copy(font);
    if (!UiService().fontDialog(copy))
        return;
    font = copy;
    // Only the sample's text follows; its colour is unchanged.
    sample->setText(font.Name());
}

void TFormCustomReport::BtnFontTitleClick()
{
    // The painter's font is changed in place.
    if (CurrentPainter)
        editFont(*CurrentPainter->FontHead(), STFontTitle);
}

void TFormCustomReport::BtnFontDataClick()
{
    if (CurrentPainter)
        editFont(*CurrentPainter->FontRec(), STFontData);
}

// ---------------------------------------------------------------- commands

void TFormCustomReport::BtnPrintClick()
{
    // Failures of type Exception are reported and the dialog stays open.
    try {
        RunReport();
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The report can not be made: %1").arg(e.message()));
    }
}

void TFormCustomReport::BtnOkClick()
{
    if (EditName->text().trimmed().isEmpty()) {
        ShowMessage(kInvalidName);
        EditName->setFocus();
        return;
    }
    // A Detail Index typed here must name fields of the level above.
    for (int level = 1; level <= qMax(0, ModeButtons->checkedId()); ++level) {
        if (!m_indexTyped[size_t(level)])
            continue;
        const QString problem = indexProblem(level, true);
        if (problem.isEmpty())
            continue;
        ShowError(problem);
        // Through currentRowChanged this loads that level into the pages.
        ListBoxSett->setCurrentRow(level);
        PageControl->setCurrentIndex(0);
        EditIndex->setFocus();
        return;
    }
    accept();
}
