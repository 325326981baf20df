/*
 * Implements the batch procedure dialog. It edits a BatchDefinition (mode, options, source select,
 * target select or table with key fields, and a list of transfer relations), loads and stores it
 * through QIODevice streams, and runs it with a BatchEngine. The dialog owns its databases,
 * queries, table and data sources, bound to the two tool database names, and the alias boxes log
 * those databases in. m_filling is set around programmatic changes of the boxes so that their
 * signal handlers, which close datasets or rewrite the current relation, do nothing then.
 * m_relations and the rows of m_list are kept index for index, and relationToRow copies one
 * relation into its row.
 */
#include "dbtools/batch/FNVXBatch.h"

#include "datasets/DlgParts.h"

#include "components/pattern/PatPanel.h"

#include "core/childwin/MainServices.h"
#include "datasets/DBChooser.h"
#include "datasets/EnhDBGrd.h"
#include "dbtools/batch/BatchEngine.h"
#include "dbtools/batch/BatchTexts.h"
#include "dbtools/batch/SelectOnly.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Session.h"
#include "platform/dbengine/Table.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the relation list; ColumnCount comes last so it equals the number of columns,
// 5.
enum Column { ColSource, ColCustom, ColFunction, ColTarget, ColCondition, ColumnCount };

// An empty memo gives an empty list rather than the single empty line QString::split would return
// for an empty text.
QStringList sqlLines(const QPlainTextEdit* memo)
{
    QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

// The first item equal to the text ignoring case is chosen; with no match the index -1 is set,
// which clears the box instead of keeping the old choice.
void selectText(QComboBox* box, const QString& text)
{
    int found = -1;
    for (int i = 0; i < box->count() && found < 0; ++i)
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            found = i;
    box->setCurrentIndex(found);
}

// The project's databases, or without a main window the session's aliases
// less the tools' own.
QStringList projectDatabaseNames()
{
    if (IMainServices* main = MainServices()) {
        TStringList list;
        main->ListProjectDatabases(list);
        return list.toQStringList();
    }
    return ToolAliasNames(TAliasListKind::Tools);
}

} // namespace

// The constructor binds every source dataset to this name and every target dataset to the one
// below, so they connect through m_dbSrc and m_dbDst.
QString TFormNVXBatch::sourceDatabaseName() { return ToolDatabaseName(QStringLiteral("BatchSrc")); }
QString TFormNVXBatch::targetDatabaseName() { return ToolDatabaseName(QStringLiteral("BatchDst")); }

TFormNVXBatch::TFormNVXBatch(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_dbSrc(std::make_unique<TDatabase>()), m_dbDst(std::make_unique<TDatabase>()),
      m_querySrc(std::make_unique<TQuery>()), m_queryDst(std::make_unique<TQuery>()),
      m_tableDst(std::make_unique<TTable>()), m_sourceSrc(std::make_unique<TDataSource>()),
      m_sourceDst(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("FormNVXBatch"));
    setWindowTitle(QStringLiteral("Batch Procedure"));
    SetSizeable(true);
    m_dbSrc->SetDatabaseName(sourceDatabaseName());
    m_dbDst->SetDatabaseName(targetDatabaseName());
    m_querySrc->SetDatabaseName(sourceDatabaseName());
    m_queryDst->SetDatabaseName(targetDatabaseName());
    m_tableDst->SetDatabaseName(targetDatabaseName());
    m_sourceSrc->SetDataSet(m_querySrc.get());
    buildControls();
    const QStringList names = projectDatabaseNames();
    // Guarded so that filling the alias boxes and clearing their choice does not run the alias
    // handlers, which would close datasets and log in; both boxes start with no alias chosen.
    m_filling = true;
    m_aliasSrc->addItems(names);
    m_aliasDst->addItems(names);
    m_aliasSrc->setCurrentIndex(-1);
    m_aliasDst->setCurrentIndex(-1);
    m_filling = false;
    // Called after the guard is lifted, since modeChanged returns at once while m_filling is set;
    // it sets up the Transfer panels, Transfer being checked by buildControls.
    modeChanged();
    // No relation is selected yet, so its editors start disabled.
    enableRelationEditors(false);
}

TFormNVXBatch::~TFormNVXBatch()
{
    // Grids and data sources are unhooked first and the datasets are freed before their databases,
    // so nothing is left pointing at a freed object while the members go.
    m_gridSrc->SetDataSource(nullptr);
    m_gridDst->SetDataSource(nullptr);
    m_sourceSrc->SetDataSet(nullptr);
    m_sourceDst->SetDataSet(nullptr);
    m_querySrc.reset();
    m_queryDst.reset();
    m_tableDst.reset();
    m_dbSrc.reset();
    m_dbDst.reset();
}

void TFormNVXBatch::buildControls()
{
    // Sets the object name and returns the widget, so each control is created, named and cast back
    // to its own type in one statement.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // The two panels carry the child windows' background pattern (given
    // when the dialog is first shown).
    auto patternPanel = [this](const char* name) {
        auto* panel = new TPatternPanel(nullptr);
        panel->setParent(this);
        panel->SetName(QString::fromLatin1(name));
        panel->SetCaption(QString());
        return panel;
    };
    // Name panel.
    m_panelName = patternPanel("PanelName");
    m_editName = static_cast<QLineEdit*>(named(new QLineEdit(m_panelName), "EditName"));
    m_editName->setMaxLength(64);
    m_editDesc = static_cast<QLineEdit*>(named(new QLineEdit(m_panelName), "EditDesc"));
    m_editDesc->setMaxLength(255);
    auto* nameLayout = new QGridLayout(m_panelName);
    nameLayout->addWidget(new QLabel(QStringLiteral("Name"), m_panelName), 0, 0);
    nameLayout->addWidget(m_editName, 0, 1);
    nameLayout->addWidget(new QLabel(QStringLiteral("Description"), m_panelName), 1, 0);
    nameLayout->addWidget(m_editDesc, 1, 1);

    // Mode and options.
    m_modality = static_cast<QGroupBox*>(named(new QGroupBox(QStringLiteral("Modality"), this), "GroupModality"));
    m_rbTransfer = static_cast<QRadioButton*>(named(new QRadioButton(QStringLiteral("Transfer"), m_modality), "RBTransfer"));
    m_rbUpdateDest =
        static_cast<QRadioButton*>(named(new QRadioButton(QStringLiteral("Update Target"), m_modality), "RBUpdateDest"));
    m_rbUpdate = static_cast<QRadioButton*>(named(new QRadioButton(QStringLiteral("Update"), m_modality), "RBUpdate"));
    // Transfer is the initial mode; the toggle handlers are connected only below, so this does not
    // call modeChanged.
    m_rbTransfer->setChecked(true);
    m_emptyDst = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("Empty Target"), this), "CBEmptyDst"));
    m_breakOnError =
        static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("Break on Error"), this), "CBBreakOnError"));
    auto* modeLayout = new QHBoxLayout(m_modality);
    for (QRadioButton* rb : {m_rbTransfer, m_rbUpdateDest, m_rbUpdate}) {
        modeLayout->addWidget(rb);
        // Only the button turned on reacts, so one change of mode calls modeChanged once and not
        // again for the button turned off.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                modeChanged();
        });
    }
    modeLayout->addWidget(m_emptyDst);
    modeLayout->addWidget(m_breakOnError);

    // Source side.
    auto* source = new QGroupBox(QStringLiteral("Source"), this);
    m_aliasSrc = static_cast<QComboBox*>(named(new QComboBox(source), "CBDBAliasSrc"));
    m_sqlSrc = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(source), "MemoSQLSrc"));
    m_openSrc = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Open"), source), "BtnRunSQLSrc"));
    // Checkable so the button shows whether the source is open; the click handler sets the checked
    // state itself from the query's state.
    m_openSrc->setCheckable(true);
    auto* srcLayout = new QVBoxLayout(source);
    srcLayout->addWidget(m_aliasSrc);
    srcLayout->addWidget(m_sqlSrc);
    srcLayout->addWidget(m_openSrc);
    connect(m_aliasSrc, &QComboBox::currentIndexChanged, this, [this] { sourceAliasChanged(); });
    // Editing the select closes the source, so the field boxes never list the fields of a select
    // other than the one shown.
    connect(m_sqlSrc, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            closeSource();
    });
    connect(m_openSrc, &QPushButton::clicked, this, [this] { BtnRunSQLSrcClick(); });

    // Target side.
    auto* target = named(new QGroupBox(QStringLiteral("Target"), this), "PanelDBDst");
    m_aliasDst = static_cast<QComboBox*>(named(new QComboBox(target), "CBDBAliasDst"));
    m_panelDstMemo = named(new QWidget(target), "PanelDstMemo");
    m_sqlDst = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(m_panelDstMemo), "MemoSQLDst"));
    (new QVBoxLayout(m_panelDstMemo))->addWidget(m_sqlDst);
    // This panel (table and key fields) and the target select panel are swapped by modeChanged:
    // only Update Target works on a table.
    m_panelDstTable = new QWidget(target);
    m_tableBox = static_cast<QComboBox*>(named(new QComboBox(m_panelDstTable), "CBTableDst"));
    m_srcKeys = static_cast<QLineEdit*>(named(new QLineEdit(m_panelDstTable), "EditSrcKeyFields"));
    m_dstKeys = static_cast<QLineEdit*>(named(new QLineEdit(m_panelDstTable), "EditDstKeyFields"));
    auto* tableLayout = new QGridLayout(m_panelDstTable);
    tableLayout->addWidget(new QLabel(QStringLiteral("Table"), m_panelDstTable), 0, 0);
    tableLayout->addWidget(m_tableBox, 0, 1);
    tableLayout->addWidget(new QLabel(QStringLiteral("Source's Key Fields"), m_panelDstTable), 1, 0);
    tableLayout->addWidget(m_srcKeys, 1, 1);
    tableLayout->addWidget(new QLabel(QStringLiteral("Target's Key Fields"), m_panelDstTable), 2, 0);
    tableLayout->addWidget(m_dstKeys, 2, 1);
    m_openDst = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Open"), target), "BtnRunSQLDst"));
    m_openDst->setCheckable(true);
    auto* dstLayout = new QVBoxLayout(target);
    dstLayout->addWidget(m_aliasDst);
    dstLayout->addWidget(m_panelDstMemo);
    dstLayout->addWidget(m_panelDstTable);
    dstLayout->addWidget(m_openDst);
    connect(m_aliasDst, &QComboBox::currentIndexChanged, this, [this] { targetAliasChanged(); });
    // Changing the target select or the chosen table closes the target, unless the change comes
    // from code that is filling the boxes.
    connect(m_sqlDst, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            closeTarget();
    });
    connect(m_tableBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            closeTarget();
    });
    connect(m_openDst, &QPushButton::clicked, this, [this] { BtnRunSQLDstClick(); });

    // Relations.
    m_list = static_cast<QTreeWidget*>(named(new QTreeWidget(this), "ListViewRelat"));
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({QStringLiteral("Source Field"), QStringLiteral("Custom Value"),
                             QStringLiteral("Funzione di Trasferimento"), QStringLiteral("Target Field"),
                             QStringLiteral("Condition")});
    m_list->setRootIsDecorated(false);
    // Each title whole ("Funzione di Trasferimento" was cut at the default
    // width); the user may still resize them.
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter lets eventFilter catch the Delete key on the list.
    m_list->installEventFilter(this);
    // A current row loads its relation into the editors; no current item gives -1, which disables
    // them.
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this] { SelectRelation(m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1); });

    m_panelRelaz = patternPanel("PanelRelaz");
    m_fieldSrc = static_cast<QComboBox*>(named(new QComboBox(m_panelRelaz), "CBFieldSrc"));
    m_fieldDst = static_cast<QComboBox*>(named(new QComboBox(m_panelRelaz), "CBFieldDst"));
    m_transFunc = static_cast<QComboBox*>(named(new QComboBox(m_panelRelaz), "CBTransFunc"));
    m_transFunc->addItems(BatchText::TransferFunctionCaptions());
    m_custVal = static_cast<QComboBox*>(named(new QComboBox(m_panelRelaz), "CBCustVal"));
    // Editable, so any text can be typed; relationEdited stores whatever the box holds.
    m_custVal->setEditable(true);
    m_custVal->addItems(BatchText::CustomValueChoices());
    m_srcType = static_cast<QLabel*>(named(new QLabel(m_panelRelaz), "LabelFSourType"));
    m_dstType = static_cast<QLabel*>(named(new QLabel(m_panelRelaz), "LabelFTargType"));
    m_groupCond = static_cast<QGroupBox*>(named(new QGroupBox(QStringLiteral("Condition"), m_panelRelaz), "GroupBoxCond"));
    m_condField = static_cast<QComboBox*>(named(new QComboBox(m_groupCond), "CBCondField"));
    m_condField->addItems(BatchText::ConditionSides);
    m_condOp = static_cast<QComboBox*>(named(new QComboBox(m_groupCond), "CBCondOp"));
    m_condOp->addItems(BatchText::ConditionOperators);
    m_condValue = static_cast<QLineEdit*>(named(new QLineEdit(m_groupCond), "EditCondValue"));
    auto* always = named(new QPushButton(QStringLiteral("Always"), m_groupCond), "BtnCondAlways");
    auto* condLayout = new QHBoxLayout(m_groupCond);
    condLayout->addWidget(m_condField);
    condLayout->addWidget(m_condOp);
    condLayout->addWidget(m_condValue, 1);
    condLayout->addWidget(always);
    auto* relLayout = new QGridLayout(m_panelRelaz);
    relLayout->addWidget(new QLabel(QStringLiteral("Source Field"), m_panelRelaz), 0, 0);
    relLayout->addWidget(m_fieldSrc, 0, 1);
    relLayout->addWidget(m_srcType, 0, 2);
    relLayout->addWidget(new QLabel(QStringLiteral("Target Field"), m_panelRelaz), 1, 0);
    relLayout->addWidget(m_fieldDst, 1, 1);
    relLayout->addWidget(m_dstType, 1, 2);
    relLayout->addWidget(new QLabel(QStringLiteral("Function"), m_panelRelaz), 2, 0);
    relLayout->addWidget(m_transFunc, 2, 1, 1, 2);
    relLayout->addWidget(new QLabel(QStringLiteral("Custom Value"), m_panelRelaz), 3, 0);
    relLayout->addWidget(m_custVal, 3, 1, 1, 2);
    relLayout->addWidget(m_groupCond, 4, 0, 1, 3);
    // Every editor change writes the current relation back through relationEdited, while the three
    // condition editors go through conditionEdited, which rebuilds the stored condition code.
    connect(m_fieldSrc, &QComboBox::currentIndexChanged, this, [this] { relationEdited(); });
    connect(m_fieldDst, &QComboBox::currentIndexChanged, this, [this] { relationEdited(); });
    connect(m_transFunc, &QComboBox::currentIndexChanged, this, [this] { relationEdited(); });
    connect(m_custVal, &QComboBox::editTextChanged, this, [this] { relationEdited(); });
    connect(m_condField, &QComboBox::currentIndexChanged, this, [this] { conditionEdited(); });
    connect(m_condOp, &QComboBox::currentIndexChanged, this, [this] { conditionEdited(); });
    connect(m_condValue, &QLineEdit::textChanged, this, [this] { conditionEdited(); });
    connect(static_cast<QPushButton*>(always), &QPushButton::clicked, this, [this] { BtnCondAlwaysClick(); });

    auto* relButtons = new QHBoxLayout;
    m_btnNew = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("New"), this), "BtnNewRel"));
    SetDialogHint(m_btnNew, QStringLiteral("New|Create new Relation"));
    m_btnDel = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Delete"), this), "BtnDelRel"));
    m_btnDefault = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Default"), this), "BtnGetDefRel"));
    SetDialogHint(m_btnDefault, QStringLiteral("Default|Import default ralations from source dataset"));
    m_btnClear = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Clear"), this), "BtnClearRel"));
    SetDialogHint(m_btnClear, QStringLiteral("Clear|Delete all Relations"));
    for (QPushButton* b : {m_btnNew, m_btnDel, m_btnDefault, m_btnClear})
        relButtons->addWidget(b);
    relButtons->addStretch(1);
    connect(m_btnNew, &QPushButton::clicked, this, [this] { BtnNewRelClick(); });
    connect(m_btnDel, &QPushButton::clicked, this, [this] { BtnDelRelClick(); });
    connect(m_btnDefault, &QPushButton::clicked, this, [this] { BtnGetDefRelClick(); });
    connect(m_btnClear, &QPushButton::clicked, this, [this] { BtnClearRelClick(); });

    // Data and error pages.
    m_pages = new QTabWidget(this);
    // Created without a parent; adding them as pages below gives them to the tab widget.
    m_gridSrc = new TEnhDBGrid();
    m_gridSrc->setObjectName(QStringLiteral("DBGridSrc"));
    // Both grids only show data; rows change only through a run.
    m_gridSrc->SetReadOnly(true);
    m_gridSrc->SetDataSource(m_sourceSrc.get());
    m_gridDst = new TEnhDBGrid();
    m_gridDst->setObjectName(QStringLiteral("DBGridDst"));
    m_gridDst->SetReadOnly(true);
    m_gridDst->SetDataSource(m_sourceDst.get());
    m_memoErrors = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(this), "MemoErrors"));
    m_memoErrors->setReadOnly(true);
    m_pages->addTab(m_gridSrc, QStringLiteral("Source Data"));
    m_pages->addTab(m_gridDst, QStringLiteral("Target Data"));
    m_pages->addTab(m_memoErrors, QStringLiteral("Errors"));

    // Counters and buttons.
    m_recNum = static_cast<QLabel*>(named(new QLabel(QStringLiteral("0"), this), "STRecNum"));
    m_errNum = static_cast<QLabel*>(named(new QLabel(QStringLiteral("0"), this), "STErrNum"));
    m_summary = static_cast<QLabel*>(named(new QLabel(this), "LabelSummary"));
    m_progress = static_cast<QProgressBar*>(named(new QProgressBar(this), "ProgressBar"));
    m_btnTransfer = static_cast<QPushButton*>(named(new QPushButton(BatchText::Execute, this), "BtnTransfer"));
    SetDialogHint(m_btnTransfer, BatchText::ExecuteHint);
    m_btnOk = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("&OK"), this), "BtnOk"));
    m_btnCancel = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("&Cancel"), this), "BtnCancel"));
    connect(m_btnTransfer, &QPushButton::clicked, this, [this] { BtnTransferClick(); });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // Cancel goes to reject, which refuses to close while a run is going on.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Record:"), this));
    bottom->addWidget(m_recNum);
    bottom->addWidget(new QLabel(QStringLiteral("Errors:"), this));
    bottom->addWidget(m_errNum);
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_btnTransfer);
    bottom->addWidget(m_btnOk);
    bottom->addWidget(m_btnCancel);

    auto* sides = new QHBoxLayout;
    sides->addWidget(source, 1);
    sides->addWidget(target, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panelName);
    layout->addWidget(m_modality);
    layout->addLayout(sides);
    layout->addWidget(m_list, 1);
    layout->addLayout(relButtons);
    layout->addWidget(m_panelRelaz);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_summary);
    layout->addLayout(bottom);
}

void TFormNVXBatch::reject()
{
    // Escape and the close box reach here too: a run is never left going
    // on unseen, and the definition being edited is not dropped under it.
    if (m_running) {
        // Answering no keeps both the run and the window going; yes only asks the engine to stop
        // before its next row, and the window stays open until the run returns.
        if (Confirm(BatchText::BreakBeforeClosing) == TConfirmResult::Yes && m_engine)
            m_engine->Break();
        return;
    }
    TFormNVXDialogVoid::reject();
}

bool TFormNVXBatch::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key removes the selected relation while its button shows.
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && m_btnDel->isVisibleTo(this) &&
        m_btnDel->isEnabled()) {
        BtnDelRelClick();
        // The event is consumed so the list does not handle the key as well.
        return true;
    }
    return TFormNVXDialogVoid::eventFilter(watched, event);
}

// --- Definition ---

BatchMode TFormNVXBatch::mode() const
{
    // Update is tested before Update Target, and Transfer is the fallback when neither is checked.
    return m_rbUpdate->isChecked() ? BatchMode::Update
           : m_rbUpdateDest->isChecked() ? BatchMode::UpdateTarget
                                         : BatchMode::Transfer;
}

BatchDefinition TFormNVXBatch::Definition() const
{
    BatchDefinition d;
    d.mode = mode();
    d.emptyTarget = m_emptyDst->isChecked();
    d.breakOnError = m_breakOnError->isChecked();
    // A box with no current item gives an empty name, not text left over in the box.
    d.sourceDatabase = m_aliasSrc->currentIndex() >= 0 ? m_aliasSrc->currentText() : QString();
    d.targetDatabase = m_aliasDst->currentIndex() >= 0 ? m_aliasDst->currentText() : QString();
    d.targetTable = m_tableBox->currentIndex() >= 0 ? m_tableBox->currentText() : QString();
    // A table named by the definition but not listed (not connected) stays.
    if (d.targetTable.isEmpty() && m_tableBox->count() == 0)
        d.targetTable = m_loaded.targetTable;
    d.sourceKeyFields = m_srcKeys->text();
    d.targetKeyFields = m_dstKeys->text();
    d.sourceSql = sqlLines(m_sqlSrc);
    d.targetSql = sqlLines(m_sqlDst);
    // The relations come from m_relations, kept in step with the list rows, not read back from the
    // list widget.
    d.relations = m_relations;
    return d;
}

void TFormNVXBatch::SetDefinition(const BatchDefinition& d)
{
    // Kept so Definition can return the loaded table name while the target is not connected and
    // its table box is empty.
    m_loaded = d;
    // While filling, the mode buttons and alias boxes change without running their handlers;
    // modeChanged runs once at the end.
    m_filling = true;
    (d.mode == BatchMode::Update ? m_rbUpdate : d.mode == BatchMode::UpdateTarget ? m_rbUpdateDest : m_rbTransfer)
        ->setChecked(true);
    m_emptyDst->setChecked(d.emptyTarget);
    m_breakOnError->setChecked(d.breakOnError);
    // The source is not connected yet; the target is, so that its tables
    // are listed and the table can be chosen.
    selectText(m_aliasSrc, d.sourceDatabase);
    selectText(m_aliasDst, d.targetDatabase);
    m_filling = false;
    // The source is closed here because sourceAliasChanged did not run while filling;
    // targetAliasChanged logs in and lists the tables now that the guard is off.
    closeSource();
    targetAliasChanged();
    // Guarded again: choosing the table and setting the selects would otherwise close the target
    // through their change handlers.
    m_filling = true;
    selectText(m_tableBox, d.targetTable);
    m_srcKeys->setText(d.sourceKeyFields);
    m_dstKeys->setText(d.targetKeyFields);
    m_sqlSrc->setPlainText(d.sourceSql.join(QLatin1Char('\n')));
    m_sqlDst->setPlainText(d.targetSql.join(QLatin1Char('\n')));
    m_list->clear();
    m_relations = d.relations;
    // One empty item is added per relation and then filled from it, so row i always shows
    // m_relations[i].
    for (size_t i = 0; i < m_relations.size(); ++i) {
        m_list->addTopLevelItem(new QTreeWidgetItem);
        relationToRow(int(i));
    }
    m_filling = false;
    // Sets the enabled and visible target controls for the loaded mode and closes the target.
    modeChanged();
    // A loaded definition starts with no relation selected and its editors disabled.
    SelectRelation(-1);
}

// The whole stream is read from position 0 whatever its current position. A load that fails shows
// its error and leaves the dialog as it was, while warnings are shown only after the definition
// has been applied.
void TFormNVXBatch::LoadDefinition(QIODevice& stream)
{
    if (!stream.isOpen())
        stream.open(QIODevice::ReadOnly);
    stream.seek(0);
    BatchDefinition d;
    const auto result = d.load(stream.readAll());
    if (!result.loaded) {
        ShowError(result.error);
        return;
    }
    SetDefinition(d);
    if (!result.warnings.isEmpty())
        ShowWarning(result.warnings.join(QLatin1Char('\n')));
    // Lets pending events, such as repaints of the boxes just filled, be handled now.
    QCoreApplication::processEvents();
}

bool TFormNVXBatch::SaveDefinition(QIODevice& stream)
{
    // save can throw Exception; its message is shown and the stream is not touched, and the false
    // result makes editBatch keep the dialog open.
    QByteArray bytes;
    try {
        bytes = Definition().save();
    } catch (const Exception& e) {
        ShowError(e.message());
        return false;
    }
    if (!stream.isOpen())
        stream.open(QIODevice::ReadWrite);
    stream.seek(0);
    // A QBuffer is emptied first, so a shorter definition leaves no tail of a longer earlier one;
    // any other device is only overwritten from position 0.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream))
        buffer->buffer().clear();
    stream.write(bytes);
    return true;
}

// Run-only use: after loading, the name panel is squeezed to 1 pixel, every control that would
// change the definition is disabled, and the relation buttons and OK are hidden. Open, Execute and
// Close stay usable, and exec()'s result is returned.
int TFormNVXBatch::ExecuteDefinition(const QString& objectName, QIODevice& stream)
{
    LoadDefinition(stream);
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + objectName);
    m_panelName->setFixedHeight(1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_modality, m_emptyDst, m_breakOnError, m_aliasSrc, m_aliasDst,
                                                      m_sqlSrc, m_sqlDst, m_tableBox, m_srcKeys, m_dstKeys,
                                                      m_panelRelaz})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnNew, m_btnDel, m_btnDefault, m_btnClear, m_btnOk})
        w->hide();
    m_btnCancel->setText(BatchText::Close);
    return exec();
}

// Use without a stored definition: both alias boxes list the tools' session aliases with none
// chosen, OK is hidden, and Close ends the dialog.
int TFormNVXBatch::ShowUtility()
{
    const QStringList names = ToolAliasNames(TAliasListKind::Tools);
    m_filling = true;
    for (QComboBox* box : {m_aliasSrc, m_aliasDst}) {
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(-1);
    }
    m_filling = false;
    m_panelName->setFixedHeight(1);
    m_btnOk->hide();
    m_btnCancel->setText(BatchText::Close);
    return exec();
}

void TFormNVXBatch::BtnOkClick()
{
    // A blank or all-space name is refused with focus on the field, and the dialog stays open.
    if (m_editName->text().trimmed().isEmpty()) {
        ShowError(QStringLiteral("Invalid Name!"));
        m_editName->setFocus();
        return;
    }
    accept();
}

// --- Source and target ---

void TFormNVXBatch::sourceAliasChanged()
{
    // Ignored while filling; otherwise the open source is closed and a chosen alias is logged in,
    // so the select can be opened next.
    if (m_filling)
        return;
    closeSource();
    if (m_aliasSrc->currentIndex() >= 0)
        LoginToolDatabase(m_dbSrc.get(), m_aliasSrc->currentText());
}

// A failed login leaves the table list empty. The guard keeps clearing and filling the table box
// from calling closeTarget again through its handler.
void TFormNVXBatch::targetAliasChanged()
{
    if (m_filling)
        return;
    closeTarget();
    m_filling = true;
    m_tableBox->clear();
    if (m_aliasDst->currentIndex() >= 0 && LoginToolDatabase(m_dbDst.get(), m_aliasDst->currentText()))
        m_tableBox->addItems(ToolTableNames(targetDatabaseName()));
    m_tableBox->setCurrentIndex(-1);
    m_filling = false;
}

// Closing also unchecks Open and refills the field boxes, which become empty because the query is
// inactive.
void TFormNVXBatch::closeSource()
{
    m_querySrc->Close();
    m_openSrc->setChecked(false);
    fillFieldBoxes();
}

// Both kinds of target are closed whatever the mode, since either may have been opened under an
// earlier mode.
void TFormNVXBatch::closeTarget()
{
    m_queryDst->Close();
    m_tableDst->Close();
    m_openDst->setChecked(false);
    fillFieldBoxes();
}

// A toggle: an open source is closed and false returned. Otherwise the select is opened editable
// first; if that throws, it is opened read-only, and an error there is shown. The result tells
// whether the source is now open.
bool TFormNVXBatch::BtnRunSQLSrcClick()
{
    if (m_querySrc->Active()) {
        closeSource();
        return false;
    }
    m_openSrc->setChecked(false);
    const QString sql = sqlLines(m_sqlSrc).join(QLatin1Char('\n'));
    // No alias or a blank select does nothing and leaves the button unchecked.
    if (m_aliasSrc->currentIndex() < 0 || sql.trimmed().isEmpty())
        return false;
    if (!IsSelectOnly(sql)) {
        ShowError(BatchText::SelectOnly);
        return false;
    }
    if (!m_dbSrc->Connected() && !LoginToolDatabase(m_dbSrc.get(), m_aliasSrc->currentText()))
        return false;
    m_querySrc->SQL()->SetText(sql);
    // live stays true only when the editable open worked and the query reports rows it can modify.
    bool live = true;
    try {
        m_querySrc->SetRequestLive(true);
        m_querySrc->Open();
        live = m_querySrc->CanModify();
    } catch (const Exception&) {
        live = false;
        try {
            m_querySrc->SetRequestLive(false);
            m_querySrc->Open();
        } catch (const Exception& e) {
            ShowError(e.message());
        }
    }
    // Update cannot be chosen on a source that opened but cannot be
    // written. A select that failed to open (its error shown) says nothing
    // about that: the mode stays as chosen, to be run once it is mended.
    if (m_querySrc->Active()) {
        m_rbUpdate->setEnabled(live);
        if (!live && m_rbUpdate->isChecked())
            m_rbTransfer->setChecked(true);
    } else {
        m_rbUpdate->setEnabled(true);
    }
    m_openSrc->setChecked(m_querySrc->Active());
    fillFieldBoxes();
    return m_querySrc->Active();
}

bool TFormNVXBatch::BtnRunSQLDstClick()
{
    // A toggle like the source button: an open target of either kind is closed and false returned.
    if (m_queryDst->Active() || m_tableDst->Active()) {
        closeTarget();
        return false;
    }
    m_openDst->setChecked(false);
    if (m_aliasDst->currentIndex() < 0)
        return false;
    if (!m_dbDst->Connected() && !LoginToolDatabase(m_dbDst.get(), m_aliasDst->currentText()))
        return false;
    try {
        // Transfer opens the target select, requested editable, behind the target grid. Update
        // Target opens the chosen table on its default order. Update opens nothing here, its
        // target being the source itself.
        if (mode() == BatchMode::Transfer) {
            const QString sql = sqlLines(m_sqlDst).join(QLatin1Char('\n'));
            if (!IsSelectOnly(sql)) {
                ShowError(BatchText::SelectOnly);
                return false;
            }
            m_queryDst->SQL()->SetText(sql);
            m_queryDst->SetRequestLive(true);
            m_sourceDst->SetDataSet(m_queryDst.get());
            m_queryDst->Open();
        } else if (mode() == BatchMode::UpdateTarget) {
            if (m_tableBox->currentIndex() < 0) {
                ShowError(QStringLiteral("Choose the target table first."));
                return false;
            }
            m_tableDst->SetTableName(m_tableBox->currentText());
            m_tableDst->SetIndexName(QString());
            m_sourceDst->SetDataSet(m_tableDst.get());
            m_tableDst->Open();
            // Empty key boxes are filled: the target's from the table's primary or unique index,
            // then the source's with the same names. For example, a target key "ID" also becomes
            // the source key "ID"; a table with neither index leaves both empty.
            if (m_dstKeys->text().trimmed().isEmpty())
                m_dstKeys->setText(DefaultKeyFields(*m_tableDst));
            if (m_srcKeys->text().trimmed().isEmpty())
                m_srcKeys->setText(m_dstKeys->text());
        }
    } catch (const Exception& e) {
        // An open error is only shown; the button and field boxes then follow whichever target did
        // open.
        ShowError(e.message());
    }
    m_openDst->setChecked(m_queryDst->Active() || m_tableDst->Active());
    fillFieldBoxes();
    return m_openDst->isChecked();
}

TDataSet* TFormNVXBatch::targetDataSetForFields() const
{
    // Update writes into the source rows, so its target fields are the source query's.
    switch (mode()) {
    case BatchMode::Update: return m_querySrc.get();
    case BatchMode::UpdateTarget: return m_tableDst.get();
    case BatchMode::Transfer: break;
    }
    return m_queryDst.get();
}

void TFormNVXBatch::fillFieldBoxes()
{
    const bool was = m_filling;
    m_filling = true;
    // An inactive dataset leaves its box empty; an active one starts with an empty item at index
    // 0, so a field can be unset, followed by the field names.
    auto fill = [](QComboBox* box, TDataSet* ds) {
        box->clear();
        if (ds->Active()) {
            box->addItem(QString());
            box->addItems(ds->FieldNames());
        }
    };
    fill(m_fieldSrc, m_querySrc.get());
    fill(m_fieldDst, targetDataSetForFields());
    // The caller's flag is restored rather than cleared, so a caller that is filling stays
    // guarded.
    m_filling = was;
    // The current relation is reloaded so its editors choose its field names from the new lists; a
    // name no longer listed leaves the box unselected.
    if (m_list->currentItem())
        SelectRelation(m_list->indexOfTopLevelItem(m_list->currentItem()));
}

// Empty when the dataset is closed or has no such field.
QString TFormNVXBatch::typeCaption(TDataSet* ds, const QString& field) const
{
    TField* f = ds->Active() ? ds->FindField(field) : nullptr;
    return f ? FieldTypeDisplayName(f->DataType()) : QString();
}

// Empty Target applies only to Transfer, and the target alias and Open are off for Update, whose
// target is the source. The target is closed because which dataset it is depends on the mode.
void TFormNVXBatch::modeChanged()
{
    if (m_filling)
        return;
    const BatchMode m = mode();
    m_emptyDst->setEnabled(m == BatchMode::Transfer);
    m_openDst->setEnabled(m != BatchMode::Update);
    m_aliasDst->setEnabled(m != BatchMode::Update);
    m_sqlDst->setEnabled(m == BatchMode::Transfer);
    m_panelDstMemo->setVisible(m != BatchMode::UpdateTarget);
    m_panelDstTable->setVisible(m == BatchMode::UpdateTarget);
    closeTarget();
}

// --- Relations ---

void TFormNVXBatch::relationToRow(int row)
{
    // The row must already exist in the list; all five columns are rewritten from the relation.
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    const TransferRelation& r = m_relations[size_t(row)];
    item->setText(ColSource, r.sourceField);
    item->setText(ColCustom, r.customValue());
    item->setText(ColFunction, r.functionCaption);
    item->setText(ColTarget, r.targetField);
    item->setText(ColCondition, r.conditionText);
}

void TFormNVXBatch::enableRelationEditors(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnDel, m_fieldSrc, m_fieldDst, m_transFunc, m_custVal,
                                                      m_groupCond, m_srcType, m_dstType})
        w->setEnabled(on);
}

void TFormNVXBatch::SelectRelation(int row)
{
    // An index out of range, e.g. -1 or the size after the last row was deleted, clears the
    // selection and disables the editors.
    if (row < 0 || row >= int(m_relations.size())) {
        m_list->setCurrentItem(nullptr);
        enableRelationEditors(false);
        return;
    }
    if (m_list->currentItem() != m_list->topLevelItem(row))
        m_list->setCurrentItem(m_list->topLevelItem(row)); // comes back here
    const TransferRelation& r = m_relations[size_t(row)];
    const bool was = m_filling;
    // Guarded so that setting the editors does not write them straight back into the relation.
    m_filling = true;
    enableRelationEditors(true);
    selectText(m_fieldSrc, r.sourceField);
    selectText(m_fieldDst, r.targetField);
    bool ok = false;
    const int f = r.functionNumber.toInt(&ok);
    // A stored function number that is not a number, or lies past the box's items, leaves no
    // function selected.
    m_transFunc->setCurrentIndex(ok && f < m_transFunc->count() ? f : -1);
    m_custVal->setEditText(r.customValue());
    const QString code = r.condition;
    // The code's first digit picks the side and the second the operator, each stored one above its
    // box index, and the rest is the value. For example, "12abc" selects Source, "different from"
    // and "abc". A 0 or a non-digit leaves the box unselected, as for the Always code "00".
    m_condField->setCurrentIndex(code.size() > 0 && code[0].isDigit() ? code[0].digitValue() - 1 : -1);
    m_condOp->setCurrentIndex(code.size() > 1 && code[1].isDigit() ? code[1].digitValue() - 1 : -1);
    m_condValue->setText(code.mid(2));
    m_srcType->setText(r.sourceType);
    m_dstType->setText(r.targetType);
    m_filling = was;
}

// A box with no selection leaves its part of the relation unchanged. Choosing the empty field item
// clears the field name but keeps its previous type text.
void TFormNVXBatch::relationEdited()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (m_filling || !item)
        return;
    const int row = m_list->indexOfTopLevelItem(item);
    TransferRelation& r = m_relations[size_t(row)];
    if (m_fieldSrc->currentIndex() >= 0) {
        r.sourceField = m_fieldSrc->currentText();
        if (!r.sourceField.isEmpty())
            r.sourceType = typeCaption(m_querySrc.get(), r.sourceField);
    }
    if (m_fieldDst->currentIndex() >= 0) {
        r.targetField = m_fieldDst->currentText();
        if (!r.targetField.isEmpty())
            r.targetType = typeCaption(targetDataSetForFields(), r.targetField);
    }
    if (m_transFunc->currentIndex() >= 0) {
        r.functionCaption = m_transFunc->currentText();
        // The function is kept both as its caption and as its index, the number the definition
        // stores.
        r.functionNumber = QString::number(m_transFunc->currentIndex());
    }
    try {
        // setCustomValue throws when the text cannot be stored; the box is then reset to the kept
        // value under the guard, so the reset does not come back here.
        r.setCustomValue(m_custVal->currentText());
    } catch (const Exception& e) {
        // The text stays as it was: the stored line could not hold it.
        const bool was = m_filling;
        m_filling = true;
        m_custVal->setEditText(r.customValue());
        m_filling = was;
        ShowError(e.message());
    }
    m_srcType->setText(r.sourceType);
    m_dstType->setText(r.targetType);
    relationToRow(row);
}

void TFormNVXBatch::conditionEdited()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (m_filling || !item)
        return;
    const int row = m_list->indexOfTopLevelItem(item);
    TransferRelation& r = m_relations[size_t(row)];
    try {
        // Box indexes are stored one higher, so an unselected box (-1) gives 0. If setCondition
        // throws, the value field is put back from the stored code.
        r.setCondition(m_condField->currentIndex() + 1, m_condOp->currentIndex() + 1, m_condValue->text());
    } catch (const Exception& e) {
        const bool was = m_filling;
        m_filling = true;
        m_condValue->setText(r.condition.mid(2));
        m_filling = was;
        ShowError(e.message());
    }
    relationToRow(row);
}

// Always clears the condition: code "00" with no side and no operator, and an empty condition
// text.
void TFormNVXBatch::BtnCondAlwaysClick()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_filling = true;
    m_condField->setCurrentIndex(-1);
    m_condOp->setCurrentIndex(-1);
    m_condValue->clear();
    m_filling = false;
    const int row = m_list->indexOfTopLevelItem(item);
    m_relations[size_t(row)].conditionText.clear();
    m_relations[size_t(row)].condition = QStringLiteral("00");
    relationToRow(row);
}

// A new relation starts with function 0, "Source Field", and is selected at once so its editors
// are enabled.
void TFormNVXBatch::BtnNewRelClick()
{
    TransferRelation r;
    r.functionCaption = BatchText::TransferFunctionCaption(0);
    m_relations.push_back(r);
    m_list->addTopLevelItem(new QTreeWidgetItem);
    relationToRow(int(m_relations.size()) - 1);
    SelectRelation(int(m_relations.size()) - 1);
}

void TFormNVXBatch::BtnDelRelClick()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const int row = m_list->indexOfTopLevelItem(item);
    m_filling = true;
    // Guarded so editor changes caused while the current item moves cannot write into m_relations
    // before the list and the vector are back in step.
    delete m_list->takeTopLevelItem(row);
    m_relations.erase(m_relations.begin() + row);
    m_filling = false;
    // Selects the row that took the deleted one's place, or the new last row; with no relations
    // left this is -1 and the editors are disabled.
    SelectRelation(std::min(row, int(m_relations.size()) - 1));
}

void TFormNVXBatch::BtnClearRelClick()
{
    // The selection is dropped first, so no editor handler writes into a relation being removed.
    SelectRelation(-1);
    m_filling = true;
    m_list->clear();
    m_relations.clear();
    m_custVal->setEditText(QString());
    m_condValue->clear();
    m_filling = false;
}

// Replaces all relations with one per source field, each using function 0. Target fields whose
// names equal the source field ignoring case are paired, the last match winning; otherwise the
// target stays empty. Index 0 of each box is the empty item and is skipped.
void TFormNVXBatch::BtnGetDefRelClick()
{
    BtnClearRelClick();
    TDataSet* target = targetDataSetForFields();
    for (int i = 1; i < m_fieldSrc->count(); ++i) {
        TransferRelation r;
        r.sourceField = m_fieldSrc->itemText(i);
        r.functionCaption = BatchText::TransferFunctionCaption(0);
        r.sourceType = typeCaption(m_querySrc.get(), r.sourceField);
        for (int j = 1; j < m_fieldDst->count(); ++j)
            if (m_fieldDst->itemText(j).compare(r.sourceField, Qt::CaseInsensitive) == 0) {
                r.targetField = m_fieldDst->itemText(j);
                r.targetType = typeCaption(target, r.targetField);
            }
        m_relations.push_back(r);
        m_list->addTopLevelItem(new QTreeWidgetItem);
        relationToRow(int(m_relations.size()) - 1);
    }
}

// --- Run ---

void TFormNVXBatch::runStarted()
{
    m_running = true;
    // The window keeps painting while the run goes on, but only Break acts:
    // the run writes through the datasets' fields, which reopening a
    // dataset or changing a select would free under it.
    m_lockedDuringRun.clear();
    // Only direct children enabled now are disabled and remembered. runEnded then re-enables
    // exactly these and leaves controls disabled by ExecuteDefinition as they were.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != m_btnTransfer && child != m_progress && child->isEnabled()) {
            child->setEnabled(false);
            m_lockedDuringRun << child;
        }
    m_btnCancel->setEnabled(false);
    m_btnTransfer->setText(BatchText::Break);
    SetDialogHint(m_btnTransfer, BatchText::BreakHint);
    m_recNum->setText(QStringLiteral("0"));
    m_errNum->setText(QStringLiteral("0"));
    m_summary->clear();
    raise();
    // Lets the locked window and the Break caption paint before the engine's loop takes over.
    QCoreApplication::processEvents();
}

void TFormNVXBatch::runEnded()
{
    m_running = false;
    // QPointer skips any locked widget destroyed during the run.
    for (const QPointer<QWidget>& child : std::as_const(m_lockedDuringRun))
        if (child)
            child->setEnabled(true);
    m_lockedDuringRun.clear();
    m_btnTransfer->setText(BatchText::Execute);
    SetDialogHint(m_btnTransfer, BatchText::ExecuteHint);
    m_btnCancel->setEnabled(true);
}

void TFormNVXBatch::BtnTransferClick()
{
    // During a run this button is Break. It only asks the engine to stop before its next row, and
    // the click reaches here through the processEvents in the progress callback.
    if (m_running) {
        if (m_engine)
            m_engine->Break();
        return;
    }
    m_memoErrors->clear();
    const BatchDefinition d = Definition();
    if (d.relations.empty()) {
        ShowError(BatchText::NoRelation);
        return;
    }
    // The tool databases follow the alias boxes.
    if (m_aliasSrc->currentIndex() >= 0 && !m_dbSrc->Connected())
        LoginToolDatabase(m_dbSrc.get(), m_aliasSrc->currentText());
    if (d.mode != BatchMode::Update && m_aliasDst->currentIndex() >= 0 && !m_dbDst->Connected())
        LoginToolDatabase(m_dbDst.get(), m_aliasDst->currentText());
    // The target grid is pointed at the dataset of the mode; Update keeps it on the target query.
    m_sourceDst->SetDataSet(d.mode == BatchMode::UpdateTarget ? static_cast<TDataSet*>(m_tableDst.get())
                                                              : static_cast<TDataSet*>(m_queryDst.get()));
    // The engine lives only for this call; m_engine lets reject and Break reach it while Run is
    // going and is cleared before the engine is destroyed.
    BatchEngine engine(d, {m_querySrc.get(), m_queryDst.get(), m_tableDst.get()});
    // processEvents lets the window repaint and a Break click or Escape be handled during the run.
    // The bar's maximum is kept at least 1 and its value at most the maximum: a maximum of 0 with
    // position 0 gives a bar of 1 at 0.
    engine.onProgress = [this](const BatchProgress& p) {
        m_recNum->setText(QString::number(p.record));
        m_errNum->setText(QString::number(p.errors));
        m_progress->setMaximum(int(std::max<qint64>(p.maximum, 1)));
        m_progress->setValue(int(std::min(p.position, p.maximum)));
        QCoreApplication::processEvents();
    };
    m_engine = &engine;
    runStarted();
    {
        // The target grid, locked with the rest of the window, shows the
        // rows it showed until the run ends and the target is read again:
        // following every row written would cost more than writing it, and
        // new rows can then go to the target's bulk writer directly.
        TDataSet* shownTarget = d.mode == BatchMode::Transfer ? m_queryDst.get() : nullptr;
        if (shownTarget)
            shownTarget->DisableControls();
        // The guard re-enables the grid even if Run throws.
        const auto enable = qScopeGuard([shownTarget] {
            if (shownTarget)
                shownTarget->EnableControls();
        });
        engine.Run();
    }
    m_engine = nullptr;
    runEnded();
    // The count is taken from the full error list, not from the last progress call.
    m_memoErrors->setPlainText(engine.Errors().join(QLatin1Char('\n')));
    m_errNum->setText(QString::number(engine.Errors().size()));
    // The run opens the datasets itself, so the Open buttons and field boxes follow whatever is
    // active now.
    m_openSrc->setChecked(m_querySrc->Active());
    m_openDst->setChecked(m_queryDst->Active() || m_tableDst->Active());
    fillFieldBoxes();
    // A message means the run ended before its rows. It is shown as an error, and no summary is
    // given.
    if (!engine.message().isEmpty()) {
        ShowError(engine.message());
        return;
    }
    m_summary->setText(engine.summary());
    // With errors, the Errors page is brought to the front before the summary is shown.
    if (!engine.Errors().isEmpty())
        m_pages->setCurrentWidget(m_memoErrors);
    ShowInformation(engine.summary());
}
