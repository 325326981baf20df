/*
 * A dialog that builds a new table's definition and creates the table. Fields are edited in a grid
 * over an in-memory table (the roster). Indexes live in a tree widget whose item texts hold the
 * whole index state: Yes/No marks and ';'-joined field names. The index page's controls copy
 * values to and from the selected item. A definition starts empty (BtnNewClick), copied from a
 * picked table (BtnBorrowClick) or from a given table (ShowForTable). BtnCreateClick checks the
 * rows and target, builds a definition from the roster and index rows, and creates the table
 * through the dialog's own connection and table.
 */
#include "dbtools/tables/FCreateTable.h"

#include "components/pattern/PatPanel.h"
#include "datasets/DBChooser.h"
#include "datasets/DBGrids.h"
#include "datasets/DlgParts.h"
#include "datasets/memotab/MemoTab.h"
#include "dbtools/FGetTable.h"
#include "dbtools/tables/TableKeywords.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The index items store these texts. IndexRows and ListViewIdxChange compare with kYes, so any
// other text counts as No.
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");
// Column positions of the index tree; they follow the header labels set in buildForm.
enum TIndexColumn { ixcName, ixcPrimary, ixcUnique, ixcDescend, ixcFields };
// The Indexes tab is the second one added, after Fields.
constexpr int kIndexesPage = 1;

// Marks the dialog's own roster writes, which are not checked row by row.
struct TLoading {
    // The earlier value is kept and restored, so a nested load leaves the flag set until the outer
    // load ends.
    explicit TLoading(bool& flag) : m_flag(flag), m_was(flag) { flag = true; }
    ~TLoading() { m_flag = m_was; }
    bool& m_flag;
    bool m_was;
};

QString yesNo(bool on) { return on ? kYes : kNo; }

QString withoutExtension(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    // QFileInfo's suffix follows the last dot: "ORDERS.DB" gives "ORDERS", "A.B.DB" gives "A.B",
    // and a name without a suffix is returned unchanged.
    return suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

TFormCreateTable::TFormCreateTable(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_database(std::make_unique<TDatabase>()), m_table(std::make_unique<TTable>()),
      m_tabRoster(std::make_unique<TMemoTable>()), m_rosterSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("FormCreateTable"));
    setWindowTitle(QStringLiteral("Create Table..."));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    SetSizeable(true);
    setSizeGripEnabled(true);
    setMinimumSize(472, 292);
    // Opened at its smallest size the field list showed three rows.
    resize(640, 480);
    // The connection and the table get the same tool database name, so m_table runs on the
    // connection the chooser sets up.
    m_database->SetDatabaseName(toolDatabaseName());
    m_table->SetDatabaseName(toolDatabaseName());
    // The roster columns must exist before setTypePickList writes into the type column's pick
    // list.
    buildForm();
    setTypePickList(tablekw::AliasPickList());
}

TFormCreateTable::~TFormCreateTable()
{
    // The grid lets go of the roster before the roster goes; the table
    // goes before the connection it runs on.
    m_roster->mainView()->removeEventFilter(this);
    m_roster->SetDataSource(nullptr);
    m_rosterSource.reset();
    m_tabRoster.reset();
    m_table.reset();
    m_database.reset();
}

QString TFormCreateTable::toolDatabaseName()
{
    return ToolDatabaseName(QStringLiteral("CreateTab"));
}

void TFormCreateTable::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* topHolder = new QVBoxLayout;
    TPatternPanel* top = AddPatternPanel(topHolder, QStringLiteral("PanelTop"));
    layout->addLayout(topHolder);
    auto* topGrid = new QGridLayout(top);
    m_chooser = new TDatabaseChooser(m_database.get(), TAliasListKind::Tools, QStringLiteral("Dst"), top);
    // The only data set on this connection is m_table, so closing data sets for the chooser means
    // closing it.
    m_chooser->OnCloseDataSets = [this] { m_table->Close(); };
    m_labelTabType = new QLabel(QStringLiteral("Type"), top);
    m_labelTabType->setObjectName(QStringLiteral("LabelTabType"));
    m_cbTabType = new QComboBox(top);
    m_cbTabType->setObjectName(QStringLiteral("CBTabType"));
    m_cbTabType->addItems({QStringLiteral("dBase"), QStringLiteral("Paradox"), QStringLiteral("Fox Pro")});
    // No kind is chosen at the start; chosenKind gives ttDefault until folder mode picks one.
    m_cbTabType->setCurrentIndex(-1);
    m_editTabName = new QLineEdit(top);
    m_editTabName->setObjectName(QStringLiteral("EditTabName"));
    m_btnCreate = new QPushButton(QStringLiteral("Create Table"), top);
    m_btnCreate->setObjectName(QStringLiteral("BtnCreate"));
    m_btnNew = new QPushButton(QStringLiteral("New Definition"), top);
    m_btnNew->setObjectName(QStringLiteral("BtnNew"));
    m_btnBorrow = new QPushButton(QStringLiteral("Copy Definition"), top);
    m_btnBorrow->setObjectName(QStringLiteral("BtnBorrow"));
    topGrid->addWidget(m_chooser, 0, 0, 1, 4);
    topGrid->addWidget(m_labelTabType, 1, 0);
    topGrid->addWidget(m_cbTabType, 1, 1);
    topGrid->addWidget(new QLabel(QStringLiteral("Table"), top), 1, 2);
    topGrid->addWidget(m_editTabName, 1, 3);
    auto* commands = new QHBoxLayout;
    commands->addWidget(m_btnCreate);
    commands->addWidget(m_btnNew);
    commands->addWidget(m_btnBorrow);
    commands->addStretch();
    topGrid->addLayout(commands, 2, 0, 1, 4);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages, 1);

    // Fields.
    buildRoster();
    m_pages->addTab(m_roster, QStringLiteral("Fields"));

    // Indexes.
    auto* indexPage = new QWidget(m_pages);
    auto* indexLayout = new QGridLayout(indexPage);
    m_listViewIdx = new QTreeWidget(indexPage);
    m_listViewIdx->setObjectName(QStringLiteral("ListViewIdx"));
    m_listViewIdx->setRootIsDecorated(false);
    m_listViewIdx->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listViewIdx->setHeaderLabels({QStringLiteral("Index Name"), QStringLiteral("Primary"), QStringLiteral("Unique"),
                                    QStringLiteral("Desc."), QStringLiteral("Fields")});
    m_editIdxName = new QLineEdit(indexPage);
    m_editIdxName->setObjectName(QStringLiteral("EditIdxName"));
    m_cbPrimary = new QCheckBox(QStringLiteral("Primary"), indexPage);
    m_cbPrimary->setObjectName(QStringLiteral("CBPrimary"));
    m_cbUnique = new QCheckBox(QStringLiteral("Unique"), indexPage);
    m_cbUnique->setObjectName(QStringLiteral("CBUnique"));
    m_cbDescend = new QCheckBox(QStringLiteral("Descend"), indexPage);
    m_cbDescend->setObjectName(QStringLiteral("CBDescend"));
    m_btnAddIdx = MakeFlatButton(indexPage, QStringLiteral("BtnAddIdx"), QStringLiteral("+"), QStringLiteral("|Add an Index"));
    m_btnDelIdx = MakeFlatButton(indexPage, QStringLiteral("BtnDelIdx"), QStringLiteral("-"), QStringLiteral("|Delete selected Index"));
    m_listIdxFld = new QListWidget(indexPage);
    m_listIdxFld->setObjectName(QStringLiteral("ListBoxIdxFld"));
    SetDialogHint(m_listIdxFld, QStringLiteral("|[Double Click] to Eliminate the Field"));
    m_listTabFld = new QListWidget(indexPage);
    m_listTabFld->setObjectName(QStringLiteral("ListBoxTabFld"));
    SetDialogHint(m_listTabFld, QStringLiteral("|[Double Click] to Add the Field to the Index"));
    indexLayout->addWidget(m_listViewIdx, 0, 0, 1, 6);
    indexLayout->addWidget(new QLabel(QStringLiteral("Name"), indexPage), 1, 0);
    indexLayout->addWidget(m_editIdxName, 1, 1);
    indexLayout->addWidget(m_cbPrimary, 1, 2);
    indexLayout->addWidget(m_cbUnique, 1, 3);
    indexLayout->addWidget(m_cbDescend, 1, 4);
    auto* idxButtons = new QHBoxLayout;
    idxButtons->addWidget(m_btnAddIdx);
    idxButtons->addWidget(m_btnDelIdx);
    indexLayout->addLayout(idxButtons, 1, 5);
    indexLayout->addWidget(new QLabel(QStringLiteral("Index Fields"), indexPage), 2, 0, 1, 3);
    indexLayout->addWidget(new QLabel(QStringLiteral("  Table's Fields"), indexPage), 2, 3, 1, 3);
    indexLayout->addWidget(m_listIdxFld, 3, 0, 1, 3);
    indexLayout->addWidget(m_listTabFld, 3, 3, 1, 3);
    m_pages->addTab(indexPage, QStringLiteral("Indexes"));

    auto* bottomHolder = new QVBoxLayout;
    TPatternPanel* bottom = AddPatternPanel(bottomHolder, QStringLiteral("PanelBottom"));
    layout->addLayout(bottomHolder);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->addStretch();
    m_btnCancel = new QPushButton(QStringLiteral("&Chiudi"), bottom);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    bottomRow->addWidget(m_btnCancel);

    // The kind choice stays disabled until applyModeDifferences finds folder mode.
    m_labelTabType->setEnabled(false);
    m_cbTabType->setEnabled(false);

    connect(m_chooser->RBDBAlias(), &QRadioButton::clicked, this, [this] { applyModeDifferences(); });
    connect(m_chooser->RBDBPath(), &QRadioButton::clicked, this, [this] { applyModeDifferences(); });
    // activated fires only on a user's choice, not on setCurrentIndex, so applyModeDifferences
    // calls CBTabTypeChange itself.
    connect(m_cbTabType, &QComboBox::activated, this, [this] { CBTabTypeChange(); });
    connect(m_btnCreate, &QPushButton::clicked, this, [this] { BtnCreateClick(); });
    connect(m_btnNew, &QPushButton::clicked, this, [this] { BtnNewClick(); });
    connect(m_btnBorrow, &QPushButton::clicked, this, [this] { BtnBorrowClick(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    connect(m_listViewIdx, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewIdxChange(); });
    // textEdited, unlike textChanged, is not raised by the setText in ListViewIdxChange, so
    // showing an index never writes its name back.
    connect(m_editIdxName, &QLineEdit::textEdited, this, [this] { EditIdxNameChange(); });
    connect(m_btnAddIdx, &QToolButton::clicked, this, [this] { BtnAddIdxClick(); });
    connect(m_btnDelIdx, &QToolButton::clicked, this, [this] { BtnDelIdxClick(); });
    connect(m_cbPrimary, &QCheckBox::clicked, this, [this] { CBPrimaryClick(); });
    connect(m_cbUnique, &QCheckBox::clicked, this, [this] { CBUniqueClick(); });
    connect(m_cbDescend, &QCheckBox::clicked, this, [this] { CBDescendClick(); });
    connect(m_listIdxFld, &QListWidget::itemDoubleClicked, this, [this] { ListBoxIdxFldDblClick(); });
    connect(m_listTabFld, &QListWidget::itemDoubleClicked, this, [this] { ListBoxTabFldDblClick(); });
}

// --- Target and table kind ---

TTableType TFormCreateTable::chosenKind() const
{
    // The cases follow the items added in buildForm: 0 dBase, 1 Paradox, 2 Fox Pro; no selection
    // (-1) gives ttDefault.
    switch (m_cbTabType->currentIndex()) {
    case 0: return ttDBase;
    case 1: return ttParadox;
    case 2: return ttFoxPro;
    default: return ttDefault;
    }
}

void TFormCreateTable::ModeClick()
{
    m_chooser->ModeClick();
    applyModeDifferences();
}

void TFormCreateTable::applyModeDifferences()
{
    // The table is closed before the mode changes the connection it depends on.
    m_table->Close();
    const bool folder = !m_chooser->AliasMode();
    m_labelTabType->setEnabled(folder);
    m_cbTabType->setEnabled(folder);
    if (folder) {
        // The first switch to folder mode selects dBase. Both branches then refresh the type pick
        // list and the table name for the current kind.
        if (m_cbTabType->currentIndex() < 0) {
            m_cbTabType->setCurrentIndex(0);
            CBTabTypeChange();
        } else {
            CBTabTypeChange();
        }
    } else {
        setTypePickList(tablekw::AliasPickList());
    }
}

void TFormCreateTable::setTypePickList(const QStringList& list)
{
    // Only the list's address is kept, so the list passed in must stay alive while the dialog uses
    // m_typePickList.
    m_typePickList = &list;
    (*m_roster->Columns())[colType]->PickList()->Assign(list);
}

void TFormCreateTable::CBTabTypeChange()
{
    const TTableType kind = chosenKind();
    switch (kind) {
    case ttDBase: setTypePickList(tablekw::DBasePickList()); break;
    case ttParadox: setTypePickList(tablekw::ParadoxPickList()); break;
    case ttFoxPro: setTypePickList(tablekw::FoxProPickList()); break;
    // With no kind chosen, neither the pick list nor the table name is touched.
    default: return;
    }
    // The trimmed name is rewritten for the new kind only when one has been typed.
    if (!m_editTabName->text().trimmed().isEmpty())
        m_editTabName->setText(TableNameForKind(m_editTabName->text().trimmed(), kind));
}

// --- The roster ---

void TFormCreateTable::buildRoster()
{
    m_tabRoster->SetName(QStringLiteral("TabRoster"));
    // Room for the longest name a server gives a column (PostgreSQL: 63),
    // so that a copied definition keeps every field.
    m_tabRoster->FieldDefs().Add(QStringLiteral("FName"), ftString, 64);
    m_tabRoster->FieldDefs().Add(QStringLiteral("FType"), ftString, 20, true);
    m_tabRoster->FieldDefs().Add(QStringLiteral("FSize"), ftInteger);
    m_tabRoster->FieldDefs().Add(QStringLiteral("FReq"), ftBoolean);
    // The fields are built before Open so that FieldByName finds them in the grid setup and the
    // accessors.
    m_tabRoster->RebuildFields();
    m_tabRoster->Open();
    // Each row the user posts is checked at once; rows written while m_loading is set are skipped.
    m_tabRoster->AfterPost = [this](TDataSet*) {
        if (!m_loading)
            TabRosterAfterPost();
    };
    m_rosterSource->SetDataSet(m_tabRoster.get());

    m_roster = new TDBGrid();
    m_roster->setParent(m_pages);
    m_roster->setObjectName(QStringLiteral("DBGridRoster"));
    m_roster->SetDataSource(m_rosterSource.get());
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"FName", "Field Name", 160}, {"FType", "Tipo Dati", 130}, {"FSize", "Size", 60}, {"FReq", "Required", 70}};
    m_roster->Columns()->BeginUpdate();
    m_roster->Columns()->Clear();
    for (const auto& c : columns) {
        // The engine's messages name a field by its label.
        m_tabRoster->FieldByName(QString::fromLatin1(c.field))->SetDisplayLabel(QString::fromLatin1(c.caption));
        TColumn* column = m_roster->Columns()->AddColumn();
        column->SetFieldName(QString::fromLatin1(c.field));
        column->Title()->SetCaption(QString::fromLatin1(c.caption));
        column->SetWidth(c.width);
    }
    (*m_roster->Columns())[colType]->SetDropDownRows(12);
    (*m_roster->Columns())[colRequired]->PickList()->Add(QStringLiteral("True"));
    m_roster->Columns()->EndUpdate();
    // Rows are added and deleted by the grid's own keys (Insert, Down on
    // the last row, Ctrl+Del); a field not yet created goes without asking.
    m_roster->SetOptions(m_roster->Options() & ~dgBit(dgConfirmDelete));
    // An empty roster offers a new row as soon as the grid is entered.
    m_roster->mainView()->installEventFilter(this);
}

bool TFormCreateTable::eventFilter(QObject* watched, QEvent* event)
{
    // A row is appended only when the grid's view gains focus while the roster is browsing and
    // empty; a failure is shown, and the event always goes on to the base filter.
    if (event->type() == QEvent::FocusIn && m_tabRoster && watched == m_roster->mainView() && m_tabRoster->State() == dsBrowse
        && m_tabRoster->IsEmpty()) {
        try {
            m_tabRoster->Append();
        } catch (const Exception& e) {
            ShowError(e.message());
        }
    }
    return TFormNVXDialogVoid::eventFilter(watched, event);
}

TField* TFormCreateTable::TabRosterFName() const { return m_tabRoster->FieldByName(QStringLiteral("FName")); }
TField* TFormCreateTable::TabRosterFType() const { return m_tabRoster->FieldByName(QStringLiteral("FType")); }
TField* TFormCreateTable::TabRosterFSize() const { return m_tabRoster->FieldByName(QStringLiteral("FSize")); }
TField* TFormCreateTable::TabRosterFReq() const { return m_tabRoster->FieldByName(QStringLiteral("FReq")); }

bool TFormCreateTable::PostRoster()
{
    const TDataSetState state = m_tabRoster->State();
    // Nothing pending means success; callers go on only when this returns true.
    if (state != dsEdit && state != dsInsert)
        return true;
    try {
        // A new row left untouched is dropped, as leaving it in the grid does.
        m_tabRoster->CheckBrowseMode();
        return true;
    } catch (const Exception& e) {
        // The error has been shown and the edit stays pending, so the caller stops.
        ShowError(e.message());
        return false;
    }
}

std::vector<TRosterRow> TFormCreateTable::RosterRows()
{
    std::vector<TRosterRow> rows;
    if (!PostRoster())
        return rows;
    // Read in place: the grid keeps its row.
    const qint64 count = m_tabRoster->VisibleRowCount(-1);
    for (qint64 r = 0; r < count; ++r) {
        TRosterRow row;
        row.name = m_tabRoster->VisibleRowValue(r, TabRosterFName()).toString();
        row.type = m_tabRoster->VisibleRowValue(r, TabRosterFType()).toString();
        const Variant size = m_tabRoster->VisibleRowValue(r, TabRosterFSize());
        // An empty size reads as 0, and an empty Required reads as false.
        row.size = size.isEmptyOrNull() ? 0 : size.toInt();
        const Variant required = m_tabRoster->VisibleRowValue(r, TabRosterFReq());
        row.required = !required.isEmptyOrNull() && required.toBool();
        rows.push_back(row);
    }
    return rows;
}

void TFormCreateTable::AddRosterRow(const TRosterRow& row)
{
    // A pending edit is settled first, because Append would otherwise post or fail on it.
    if (!PostRoster())
        return;
    try {
        m_tabRoster->Append();
        TabRosterFName()->SetAsString(row.name);
        TabRosterFType()->SetAsString(row.type);
        TabRosterFSize()->SetValue(Variant(row.size));
        TabRosterFReq()->SetValue(Variant(row.required));
        // Post triggers AfterPost, so a row added outside a load is checked and warned about at
        // once.
        m_tabRoster->Post();
    } catch (const Exception& e) {
        if (m_tabRoster->State() == dsInsert)
            m_tabRoster->Cancel();
        ShowError(e.message());
    }
}

void TFormCreateTable::goToRosterRow(int row)
{
    if (!PostRoster())
        return;
    // An out-of-range row falls back to the first row; on an empty roster nothing moves.
    if (row >= 0 && row < m_tabRoster->VisibleRowCount(row + 1))
        m_tabRoster->GotoVisibleRow(row);
    else if (!m_tabRoster->IsEmpty())
        m_tabRoster->First();
}

void TFormCreateTable::DeleteRosterRow(int row)
{
    if (row < 0)
        return;
    // A row still being inserted is not stored yet, so cancelling it is how it is removed.
    if (m_tabRoster->State() == dsInsert && row == m_tabRoster->CurrentVisibleRow()) {
        m_tabRoster->Cancel();
        return;
    }
    if (!PostRoster() || row >= m_tabRoster->VisibleRowCount(row + 1))
        return;
    m_tabRoster->GotoVisibleRow(row);
    m_tabRoster->Delete();
}

void TFormCreateTable::TabRosterAfterPost()
{
    TRosterRow row;
    row.name = TabRosterFName()->AsString();
    row.type = TabRosterFType()->AsString();
    // Only the name and type are set, so RosterRowWarning sees size 0 and not required for every
    // row.
    const QString warning = RosterRowWarning(row);
    if (!warning.isEmpty())
        ShowWarning(warning);
}

// --- Definitions ---

void TFormCreateTable::BtnNewClick()
{
    // A pending edit is cancelled, not posted, before the roster is emptied. The table name and
    // the index name edit keep their text.
    if (m_tabRoster->State() == dsEdit || m_tabRoster->State() == dsInsert)
        m_tabRoster->Cancel();
    m_tabRoster->EmptyTable();
    m_listViewIdx->clear();
    m_cbPrimary->setChecked(false);
    m_cbUnique->setChecked(false);
    m_cbDescend->setChecked(false);
    m_listIdxFld->clear();
    m_listTabFld->clear();
}

void TFormCreateTable::LoadFieldDefs(TTable& table)
{
    // Copied rows are checked when the table is created, not one by one.
    const TLoading loading(m_loading);
    for (int i = 0; i < table.FieldDefs().Count(); ++i) {
        const TFieldDef* d = table.FieldDefs()[i];
        // Each field definition becomes one roster row, with its type written as the keyword of
        // its field type.
        AddRosterRow({d->Name(), tablekw::KeywordOfFieldType(d->DataType()), d->Size(), d->Required()});
    }
}

void TFormCreateTable::LoadIndexDefs(TTable& table)
{
    // The index definitions are refreshed before reading. The two passes list primary indexes
    // first and then the others, each pass in definition order.
    table.IndexDefs().Update();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < table.IndexDefs().Count(); ++i) {
            const TIndexDef* d = table.IndexDefs()[i];
            const bool primary = d->Options() & ixPrimary;
            if (primary != (pass == 0))
                continue;
            TIndexRow row;
            row.name = d->Name();
            row.primary = primary;
            row.unique = d->Options() & ixUnique;
            row.descending = d->Options() & ixDescending;
            // An expression index shows as a field list: "A+B" becomes "A;B".
            row.fields = (d->Options() & ixExpression) && !d->Expression().isEmpty()
                             ? QString(d->Expression()).replace(QLatin1Char('+'), QLatin1Char(';'))
                             : d->Fields();
            AddIndexRow(row);
        }
    }
}

void TFormCreateTable::BtnBorrowClick()
{
    // Switching to Fields first makes leaving the Indexes page move the roster to its first row.
    m_pages->setCurrentIndex(0);
    auto picker = std::make_unique<TFormGetTable>(this);
    // OnRunPicker, when set, replaces the picker's own exec, and the dialog goes on only if it
    // gives Accepted.
    const int answer = OnRunPicker ? OnRunPicker(*picker) : picker->exec();
    if (answer != QDialog::Accepted)
        return;
    const TPickedTable picked = picker->Picked();
    TTable* table = picker->Table();
    try {
        table->Close();
        table->SetTableName(picked.tableName);
        // The table is opened before the current definition is cleared, so a failed open leaves
        // the definition as it was.
        table->Open();
    } catch (const Exception& e) {
        ShowError(e.message());
        return;
    }
    BtnNewClick();
    LoadFieldDefs(*table);
    LoadIndexDefs(*table);
    m_editTabName->setText(withoutExtension(picked.tableName));
    table->Close();
    goToRosterRow(0);
}

bool TFormCreateTable::ShowForTable(bool isFolder, const QString& folderOrAlias, TTable& table, bool showModal)
{
    (isFolder ? m_chooser->RBDBPath() : m_chooser->RBDBAlias())->setChecked(true);
    ModeClick();
    if (isFolder) {
        m_chooser->EditDBPath()->setText(folderOrAlias);
        m_chooser->EditDBPath()->setToolTip(folderOrAlias);
    } else {
        // findText gives -1 for an alias not in the list, which leaves no alias selected.
        m_chooser->CBDBAlias()->setCurrentIndex(
            m_chooser->CBDBAlias()->findText(folderOrAlias, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    try {
        table.Open();
    } catch (const Exception& e) {
        ShowError(e.message());
        return false;
    }
    // The mode is applied a second time, now that the folder or alias has been filled in.
    ModeClick();
    BtnNewClick();
    LoadFieldDefs(table);
    LoadIndexDefs(table);
    m_editTabName->setText(withoutExtension(table.TableName()));
    table.Close();
    goToRosterRow(0);
    // The dialog's result is not used: true only means the definition was loaded.
    if (showModal)
        exec();
    return true;
}

bool TFormCreateTable::BtnCreateClick()
{
    if (!PostRoster())
        return false;
    TCreateRequest request;
    request.fields = RosterRows();
    auto showRoster = [this](int row) {
        m_pages->setCurrentIndex(0);
        goToRosterRow(row);
    };
    // A duplicate name stops creation before the target is checked, and the Fields page shows the
    // duplicate's row.
    const int duplicate = FindDuplicateField(request.fields);
    if (duplicate >= 0) {
        ShowWarning(QStringLiteral("The List contail duplicated Fields!"));
        showRoster(duplicate);
        return false;
    }
    if (!m_chooser->CheckChoice())
        return false;
    if (m_editTabName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("You must select the table name!"));
        return false;
    }
    m_table->Close();
    // The target counts as local only when the connection is open and its driver name is
    // "STANDARD", compared without letter case.
    request.local = m_database->Connected() && m_database->EffectiveDriverName().compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) == 0;
    request.tableName = m_editTabName->text().trimmed();
    // A kind is sent only in folder mode; on an alias the table takes ttDefault.
    request.kind = !m_chooser->AliasMode() ? chosenKind() : ttDefault;
    request.indexes = IndexRows();
    // This kind-adjusted name is used only in the error message.
    const QString tableName = TableNameForKind(request.tableName, request.kind);
    int failedRow = -1;
    try {
        // BuildCreateDefinition sets failedRow when a roster row is at fault, so the catch below
        // can show that row.
        const DbTableDefinition def = BuildCreateDefinition(request, &failedRow);
        ApplyDefinition(def, request.kind, *m_table);
        m_table->CreateTable();
    } catch (const Exception& e) {
        if (failedRow >= 0)
            showRoster(failedRow);
        ShowError(QStringLiteral("Unable to Create the Table!(") + tableName + QStringLiteral(") - Err: \n\r") + e.message());
        return false;
    }
    ShowInformation(QStringLiteral("Table Created succesfully!"));
    return true;
}

// --- Indexes ---

std::vector<TIndexRow> TFormCreateTable::IndexRows() const
{
    std::vector<TIndexRow> rows;
    for (int i = 0; i < m_listViewIdx->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_listViewIdx->topLevelItem(i);
        TIndexRow r;
        r.name = item->text(ixcName);
        // A mark is read as true only when its text is exactly kYes.
        r.primary = item->text(ixcPrimary) == kYes;
        r.unique = item->text(ixcUnique) == kYes;
        r.descending = item->text(ixcDescend) == kYes;
        r.fields = item->text(ixcFields);
        rows.push_back(r);
    }
    return rows;
}

void TFormCreateTable::setIndexItem(QTreeWidgetItem* item, const TIndexRow& row)
{
    item->setText(ixcName, row.name);
    item->setText(ixcPrimary, yesNo(row.primary));
    item->setText(ixcUnique, yesNo(row.unique));
    item->setText(ixcDescend, yesNo(row.descending));
    item->setText(ixcFields, row.fields);
}

void TFormCreateTable::AddIndexRow(const TIndexRow& row)
{
    setIndexItem(new QTreeWidgetItem(m_listViewIdx), row);
}

QTreeWidgetItem* TFormCreateTable::selectedIndex() const
{
    return SelectedRow(m_listViewIdx);
}

void TFormCreateTable::PageControlChange()
{
    const int page = m_pages->currentIndex();
    if (page == kIndexesPage) {
        // The pending roster edit is posted before the field names are read.
        PostRoster();
        QStringList fields;
        for (const TRosterRow& r : RosterRows())
            if (!r.name.trimmed().isEmpty())
                fields << r.name.trimmed();
        m_listTabFld->clear();
        m_listTabFld->addItems(fields);
        // Fields taken out of the roster meanwhile leave every index.
        for (int i = 0; i < m_listViewIdx->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_listViewIdx->topLevelItem(i);
            QStringList kept;
            // Field names are compared without letter case, and the kept ones keep the index's own
            // spelling. Example: "ID;NAME" becomes "ID" after NAME is removed from the roster.
            for (const QString& f : SplitFieldNames(item->text(ixcFields)))
                if (fields.contains(f, Qt::CaseInsensitive))
                    kept << f;
            item->setText(ixcFields, kept.join(QLatin1Char(';')));
        }
        // With no indexes nothing is selected, and ListViewIdxChange clears the controls.
        if (QTreeWidgetItem* first = m_listViewIdx->topLevelItem(0))
            m_listViewIdx->setCurrentItem(first);
        ListViewIdxChange();
    } else if (m_lastPage == kIndexesPage) {
        // Only a move away from the Indexes page resets the roster row; m_lastPage below records
        // the page for the next change.
        goToRosterRow(0);
    }
    m_lastPage = page;
}

void TFormCreateTable::ListViewIdxChange()
{
    QTreeWidgetItem* item = selectedIndex();
    // The fields list is always emptied first, so it never shows the fields of the previous index.
    m_listIdxFld->clear();
    if (!item) {
        m_editIdxName->clear();
        m_cbPrimary->setChecked(false);
        m_cbUnique->setChecked(false);
        m_cbDescend->setChecked(false);
        return;
    }
    m_editIdxName->setText(item->text(ixcName));
    m_cbPrimary->setChecked(item->text(ixcPrimary) == kYes);
    m_cbUnique->setChecked(item->text(ixcUnique) == kYes);
    m_cbDescend->setChecked(item->text(ixcDescend) == kYes);
    m_listIdxFld->addItems(SplitFieldNames(item->text(ixcFields)));
}

void TFormCreateTable::EditIdxNameChange()
{
    // Renaming is live: each keystroke goes into the selected item.
    if (QTreeWidgetItem* item = selectedIndex())
        item->setText(ixcName, m_editIdxName->text());
}

void TFormCreateTable::BtnAddIdxClick()
{
    auto* item = new QTreeWidgetItem(m_listViewIdx);
    // A new index is named "IDX" whether or not that name exists, has every mark at No and no
    // fields, and becomes selected.
    setIndexItem(item, TIndexRow{QStringLiteral("IDX"), false, false, false, QString()});
    m_listViewIdx->setCurrentItem(item);
    ListViewIdxChange();
}

void TFormCreateTable::BtnDelIdxClick()
{
    QTreeWidgetItem* item = selectedIndex();
    if (!item)
        return;
    const int at = m_listViewIdx->indexOfTopLevelItem(item);
    delete item;
    const int count = m_listViewIdx->topLevelItemCount();
    if (count > 0)
        m_listViewIdx->setCurrentItem(m_listViewIdx->topLevelItem(std::min(at, count - 1)));
    ListViewIdxChange();
}

void TFormCreateTable::writeIndexMark(int column, bool on)
{
    // With no index selected, a checkbox click changes only the checkbox.
    if (QTreeWidgetItem* item = selectedIndex())
        item->setText(column, yesNo(on));
}

void TFormCreateTable::CBPrimaryClick() { writeIndexMark(ixcPrimary, m_cbPrimary->isChecked()); }
void TFormCreateTable::CBUniqueClick() { writeIndexMark(ixcUnique, m_cbUnique->isChecked()); }
void TFormCreateTable::CBDescendClick() { writeIndexMark(ixcDescend, m_cbDescend->isChecked()); }

void TFormCreateTable::writeIndexFields()
{
    QTreeWidgetItem* item = selectedIndex();
    if (!item)
        return;
    QStringList fields;
    for (int i = 0; i < m_listIdxFld->count(); ++i)
        fields << m_listIdxFld->item(i)->text();
    // The item's field list follows the list widget's order, so the order of the double-clicks
    // sets the field order of the index.
    item->setText(ixcFields, fields.join(QLatin1Char(';')));
}

void TFormCreateTable::ListBoxIdxFldDblClick()
{
    if (!selectedIndex())
        return;
    // The current field is removed from the list, then the selected index's fields are rewritten
    // from what remains.
    delete m_listIdxFld->currentItem();
    writeIndexFields();
}

void TFormCreateTable::ListBoxTabFldDblClick()
{
    QListWidgetItem* field = m_listTabFld->currentItem();
    if (!field || !selectedIndex())
        return;
    // A field already in the index, compared without letter case, is not added again; new fields
    // go at the end.
    for (int i = 0; i < m_listIdxFld->count(); ++i)
        if (sameName(m_listIdxFld->item(i)->text(), field->text()))
            return;
    m_listIdxFld->addItem(field->text());
    writeIndexFields();
}
