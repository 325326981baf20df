/*
 * Runs the table export dialog: two choosers connect a source and a target database, the source's
 * tables appear in a check list, and Export copies each ticked table to the target through a
 * TTableExporter configured from four check boxes. Changing the source choice refills the list.
 * During an export the tools and Close are disabled. Break or closing the window sets a flag that
 * the exporter polls and that the loop checks after each table. Error lines and totals go to the
 * Errors page and the result label, and afterwards the target is closed and reconnected. A single
 * table can also have its structure shown or be handed to the create-table dialog, which copies
 * its definition.
 */
#include "dbtools/tables/FExportTables.h"

#include "components/pattern/PatPanel.h"
#include "datasets/DBChooser.h"
#include "datasets/DBUtil.h"
#include "datasets/DlgParts.h"
#include "datasets/FShowInf.h"
#include "dbtools/tables/FCreateTable.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Table.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The hint is attached only when one is given, so the Select buttons and Close get none.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& hint = QString())
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!hint.isEmpty())
        SetDialogHint(b, hint);
    return b;
}

// Used for the four export options, each starting in the given state.
QCheckBox* makeOption(QWidget* parent, const QString& name, const QString& text, bool on)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(name);
    b->setChecked(on);
    return b;
}

// Only a full check counts; any other state leaves the table out of the export.
bool isChecked(const QListWidgetItem* item) { return item->checkState() == Qt::Checked; }

} // namespace

// The table is bound to the source database's name, so a table handed to the create dialog is read
// from the source. Both databases are named before buildForm hands them to the choosers.
TFormNVXExportTables::TFormNVXExportTables(QWidget* parent)
    : TFormNVXDialogVoid(parent),
      m_databaseSrc(std::make_unique<TDatabase>()),
      m_databaseDst(std::make_unique<TDatabase>()),
      m_tableManCrt(std::make_unique<TTable>())
{
    setObjectName(QStringLiteral("FormNVXExportTables"));
    setWindowTitle(QStringLiteral("Tables Export"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    SetSizeable(true);
    setSizeGripEnabled(true);
    m_databaseSrc->SetDatabaseName(sourceDatabaseName());
    m_databaseDst->SetDatabaseName(targetDatabaseName());
    m_tableManCrt->SetDatabaseName(sourceDatabaseName());
    buildForm();
}

// The table is released before the databases it was bound to.
TFormNVXExportTables::~TFormNVXExportTables()
{
    m_tableManCrt.reset();
    m_databaseSrc.reset();
    m_databaseDst.reset();
}

// Fixed keys, so every instance uses the same two tool database names; BtnShowInfoClick passes the
// source name again when opening the structure view.
QString TFormNVXExportTables::sourceDatabaseName() { return ToolDatabaseName(QStringLiteral("ExpTabSrc")); }
QString TFormNVXExportTables::targetDatabaseName() { return ToolDatabaseName(QStringLiteral("ExpTabDst")); }

// Lays out the top panel with both choosers, the Tables and Errors pages, a grid of progress
// labels and bars, and the bottom button panel, then wires the handlers.
void TFormNVXExportTables::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* topHolder = new QVBoxLayout;
    TPatternPanel* top = AddPatternPanel(topHolder, QStringLiteral("PanelTop"));
    layout->addLayout(topHolder);
    auto* topLayout = new QVBoxLayout(top);
    m_chooserSrc = new TDatabaseChooser(m_databaseSrc.get(), TAliasListKind::Tools, QStringLiteral("Src"), top);
    m_chooserDst = new TDatabaseChooser(m_databaseDst.get(), TAliasListKind::Tools, QStringLiteral("Dst"), top);
    auto* srcRow = new QHBoxLayout;
    srcRow->addWidget(new QLabel(QStringLiteral("Source"), top));
    srcRow->addWidget(m_chooserSrc, 1);
    auto* dstRow = new QHBoxLayout;
    dstRow->addWidget(new QLabel(QStringLiteral("Target"), top));
    dstRow->addWidget(m_chooserDst, 1);
    topLayout->addLayout(srcRow);
    topLayout->addLayout(dstRow);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages, 1);
    auto* tablesPage = new QWidget(m_pages);
    auto* tablesLayout = new QGridLayout(tablesPage);
    m_tables = new QListWidget(tablesPage);
    m_tables->setObjectName(QStringLiteral("CheckListTabs"));
    tablesLayout->addWidget(m_tables, 0, 0, 8, 1);
    m_cbCopyData = makeOption(tablesPage, QStringLiteral("CBCopyData"), QStringLiteral("Copy Data"), true);
    m_cbEmpty = makeOption(tablesPage, QStringLiteral("CBEmpty"), QStringLiteral("Empty before data copy"), true);
    m_cbCopyOnPos = makeOption(tablesPage, QStringLiteral("CBCopyOnPos"), QStringLiteral("Match Fields by position"), false);
    m_cbCreate = makeOption(tablesPage, QStringLiteral("CBCreate"), QStringLiteral("Create Table if not Exists"), true);
    m_btnSelectAll = makeButton(tablesPage, QStringLiteral("BtnSelectAll"), QStringLiteral("&All"));
    m_btnSelectNone = makeButton(tablesPage, QStringLiteral("BtnSelectNone"), QStringLiteral("&None"));
    m_btnCreateMan = makeButton(tablesPage, QStringLiteral("BtnCreateMan"), QStringLiteral("&Create utility..."),
                                QStringLiteral("|Create the selected table using  the relative Editor"));
    m_btnShowInfo = makeButton(tablesPage, QStringLiteral("BtnShowInfo"), QStringLiteral("&Show Structure"),
                               QStringLiteral("|Show structure of the selected table"));
    // The eight options and buttons stack in column 1, one per row, beside the list spanning rows
    // 0 to 7.
    int row = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_cbCopyData, m_cbEmpty, m_cbCopyOnPos, m_cbCreate, m_btnSelectAll,
                                                      m_btnSelectNone, m_btnCreateMan, m_btnShowInfo})
        tablesLayout->addWidget(w, row++, 1);
    m_pages->addTab(tablesPage, QStringLiteral("Tables"));
    m_memoErrors = new QPlainTextEdit(m_pages);
    m_memoErrors->setObjectName(QStringLiteral("MemoErrors"));
    m_memoErrors->setReadOnly(true);
    m_memoErrors->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pages->addTab(m_memoErrors, QStringLiteral("Errors"));

    auto* progress = new QGridLayout;
    m_stTabName = new QLabel(QStringLiteral("Tab."), this);
    m_stTabName->setObjectName(QStringLiteral("STTabName"));
    m_stErrNum = new QLabel(QStringLiteral("Errors:"), this);
    m_stErrNum->setObjectName(QStringLiteral("STErrNum"));
    m_stResult = new QLabel(this);
    m_stResult->setObjectName(QStringLiteral("STResult"));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progrBarTab = new QProgressBar(this);
    m_progrBarTab->setObjectName(QStringLiteral("ProgrBarTab"));
    progress->addWidget(m_stTabName, 0, 0);
    progress->addWidget(m_progressBar, 0, 1);
    progress->addWidget(m_stErrNum, 1, 0);
    progress->addWidget(m_progrBarTab, 1, 1);
    progress->addWidget(m_stResult, 2, 0, 1, 2);
    layout->addLayout(progress);

    auto* bottomHolder = new QVBoxLayout;
    TPatternPanel* bottom = AddPatternPanel(bottomHolder, QStringLiteral("PanelBottom"));
    layout->addLayout(bottomHolder);
    auto* buttons = new QHBoxLayout(bottom);
    m_btnExportAll = makeButton(bottom, QStringLiteral("BtnExportAll"), QStringLiteral("Export"), QStringLiteral("|Export All selected Tables"));
    m_btnBreak = makeButton(bottom, QStringLiteral("BtnBreak"), QStringLiteral("Cancel"), QStringLiteral("|Break the Transfer"));
    // Break is enabled only while an export runs.
    m_btnBreak->setEnabled(false);
    m_btnCancel = makeButton(bottom, QStringLiteral("BtnCancel"), QStringLiteral("&Close"));
    buttons->addWidget(m_btnExportAll);
    buttons->addWidget(m_btnBreak);
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);

    // Only the source choice refills the list; a new target leaves it unchanged.
    m_chooserSrc->OnChoiceChanged = [this] { fillTableList(); };
    connect(m_btnSelectAll, &QPushButton::clicked, this, [this] { BtnSelectAllClick(); });
    connect(m_btnSelectNone, &QPushButton::clicked, this, [this] { BtnSelectNoneClick(); });
    connect(m_btnExportAll, &QPushButton::clicked, this, [this] { BtnExportAllClick(); });
    connect(m_btnBreak, &QPushButton::clicked, this, [this] { BtnBreakClick(); });
    connect(m_btnShowInfo, &QPushButton::clicked, this, [this] { BtnShowInfoClick(); });
    connect(m_btnCreateMan, &QPushButton::clicked, this, [this] { BtnCreateManClick(); });
    // Close goes through reject, which during an export breaks it instead of closing.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The list is cleared first, so an unconnected source leaves it empty. Every name is added
// unticked.
void TFormNVXExportTables::fillTableList()
{
    m_tables->clear();
    if (!m_databaseSrc->Connected())
        return;
    for (const QString& name : ToolTableNames(m_databaseSrc->DatabaseName())) {
        auto* item = new QListWidgetItem(name, m_tables);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Ticks or unticks the first entry whose text matches exactly. False when no entry has that name.
bool TFormNVXExportTables::SetTableChecked(const QString& name, bool checked)
{
    for (int i = 0; i < m_tables->count(); ++i)
        if (m_tables->item(i)->text() == name) {
            m_tables->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    return false;
}

void TFormNVXExportTables::BtnSelectAllClick()
{
    for (int i = 0; i < m_tables->count(); ++i)
        m_tables->item(i)->setCheckState(Qt::Checked);
}

void TFormNVXExportTables::BtnSelectNoneClick()
{
    for (int i = 0; i < m_tables->count(); ++i)
        m_tables->item(i)->setCheckState(Qt::Unchecked);
}

void TFormNVXExportTables::BtnBreakClick()
{
    // Read by the exporter's breakRequested and by the export loop after each table.
    m_break = true;
    // Export is re-enabled at once, but while the run finishes, clicks return early on
    // m_exporting.
    m_btnExportAll->setEnabled(true);
    m_btnBreak->setEnabled(false);
}

void TFormNVXExportTables::reject()
{
    // Closing the window during an export breaks it first.
    if (m_exporting) {
        // The window stays open; a later close after the run ends closes it.
        BtnBreakClick();
        return;
    }
    TFormNVXDialogVoid::reject();
}

void TFormNVXExportTables::addErrorLine(const QString& line)
{
    m_memoErrors->appendPlainText(line);
    // The count drives the Errors label and the switch to the Errors page; notes appended directly
    // do not raise it.
    ++m_errorLines;
    m_stErrNum->setText(QStringLiteral("Errors: %1").arg(m_errorLines));
}

void TFormNVXExportTables::setToolsEnabled(bool on)
{
    // The Export, Break and Close buttons are excluded; BtnExportAllClick sets them itself.
    for (QWidget* w : std::initializer_list<QWidget*>{m_chooserSrc, m_chooserDst, m_tables, m_cbCopyData, m_cbEmpty, m_cbCopyOnPos,
                                                      m_cbCreate, m_btnSelectAll, m_btnSelectNone, m_btnCreateMan, m_btnShowInfo})
        w->setEnabled(on);
}

void TFormNVXExportTables::reconnectTarget()
{
    // The target was closed after the export. In alias mode it is reopened by re-running the alias
    // change, and only when an alias is chosen. In folder mode it is reconnected to the folder
    // path.
    if (m_chooserDst->AliasMode()) {
        if (m_chooserDst->HasChoice())
            m_chooserDst->AliasChange();
    } else {
        ConnectToPath(m_databaseDst.get(), m_chooserDst->FolderPath());
    }
}

void TFormNVXExportTables::BtnExportAllClick()
{
    // Re-entry is refused while running, and both choices must pass their checks before anything
    // is reset.
    if (m_exporting || !m_chooserSrc->CheckChoice() || !m_chooserDst->CheckChoice())
        return;
    m_exporting = true;
    m_break = false;
    m_totals = {};
    m_btnExportAll->setEnabled(false);
    m_btnBreak->setEnabled(true);
    m_btnCancel->setEnabled(false);
    // Nothing else may use the connections while the rows are copied.
    setToolsEnabled(false);
    m_memoErrors->clear();
    m_errorLines = 0;
    // At least 1, so an empty list gives a 0..1 range rather than 0..0, which Qt shows as a busy
    // indicator.
    m_progressBar->setRange(0, std::max(1, m_tables->count()));
    m_progressBar->setValue(0);
    m_progrBarTab->setRange(0, 1);
    m_progrBarTab->setValue(0);
    m_stTabName->clear();
    m_stErrNum->clear();
    m_stResult->clear();

    TExportOptions options;
    options.copyData = m_cbCopyData->isChecked();
    options.emptyFirst = m_cbEmpty->isChecked();
    options.byPosition = m_cbCopyOnPos->isChecked();
    options.createMissing = m_cbCreate->isChecked();
    TTableExporter exporter(*m_databaseSrc, *m_databaseDst, options);
    exporter.StartRun();
    exporter.onRowProgress = [this](const TExportRowProgress& p) {
        // Progress bars count in int: large tables are shown in steps.
        const qint64 scale = std::max<qint64>(1, p.maximum / 1000000 + 1);
        m_progrBarTab->setRange(0, int(p.maximum / scale));
        // The position is capped at the maximum so the bar never overflows its range.
        m_progrBarTab->setValue(int(std::min(p.position, p.maximum) / scale));
        if (OnExportProgress)
            OnExportProgress();
        // Events run here so a Break click or window close can set m_break during a long table
        // copy.
        QCoreApplication::processEvents();
    };
    exporter.breakRequested = [this] { return m_break; };

    // Both connections must stand before any table is touched.
    bool srcLocal = false, dstLocal = false;
    bool connected = true;
    for (TDatabase* db : {m_databaseSrc.get(), m_databaseDst.get()}) {
        try {
            // Asking for the connection is what reports a failed connection. The STANDARD driver
            // marks a local database, which ExportTargetName uses.
            const bool local = db->connection().driverName() == QLatin1String("STANDARD");
            (db == m_databaseSrc.get() ? srcLocal : dstLocal) = local;
        } catch (const Exception& e) {
            // Any failure is logged, and the loop below then exports nothing; the totals are still
            // shown.
            connected = false;
            addErrorLine(QStringLiteral("Unable to connect the %1 database: ")
                             .arg(db == m_databaseSrc.get() ? QStringLiteral("source") : QStringLiteral("target"))
                         + TTableExporter::OneLine(e.message()));
        }
    }

    for (int i = 0; connected && i < m_tables->count(); ++i) {
        QListWidgetItem* entry = m_tables->item(i);
        if (!isChecked(entry)) {
            // Unticked tables only advance the overall bar.
            m_progressBar->setValue(i + 1);
            continue;
        }
        m_stTabName->setText(ExportTargetName(entry->text(), srcLocal, dstLocal));
        // Counted before the attempt, so the exported figure is tables minus failed tables.
        ++m_totals.tables;
        try {
            const TTableExportResult r = exporter.ExportTable(entry->text());
            for (const QString& line : r.lines)
                addErrorLine(line);
            if (!r.note.isEmpty())
                m_memoErrors->appendPlainText(r.note);
            m_totals.rows += r.copied;
            m_totals.failedRows += r.failedRows;
            if (r.failed)
                ++m_totals.failedTables;
        } catch (const Exception& e) {
            // A table that throws counts as failed, and the loop goes on with the next one.
            ++m_totals.failedTables;
            addErrorLine(TTableExporter::OneLine(e.message()));
        }
        QCoreApplication::processEvents();
        // A break is seen only after the current table ends, and the bar is not advanced for it.
        if (m_break) {
            m_totals.broken = true;
            break;
        }
        m_progressBar->setValue(i + 1);
        QCoreApplication::processEvents();
    }
    if (!m_break)
        m_progressBar->setValue(m_progressBar->maximum());
    // For example, five ticked tables with one failing gives "Tables: 4 exported, 1 failed."
    m_stResult->setText(QStringLiteral("%1Tables: %2 exported, %3 failed. Rows: %4 copied, %5 failed.")
                            .arg(m_totals.broken ? QStringLiteral("Transfer broken. ") : QString())
                            .arg(m_totals.tables - m_totals.failedTables)
                            .arg(m_totals.failedTables)
                            .arg(m_totals.rows)
                            .arg(m_totals.failedRows));
    if (m_errorLines > 0)
        m_pages->setCurrentWidget(m_memoErrors);
    // The target is closed and then reconnected, after the tools are enabled again.
    m_databaseDst->Close();
    m_btnExportAll->setEnabled(true);
    m_btnBreak->setEnabled(false);
    m_btnCancel->setEnabled(true);
    setToolsEnabled(true);
    m_exporting = false;
    reconnectTarget();
}

void TFormNVXExportTables::BtnShowInfoClick()
{
    QListWidgetItem* item = m_tables->currentItem();
    // Uses the current item, not the ticked ones; nothing happens without a source choice or a
    // current item.
    if (!m_chooserSrc->HasChoice() || !item)
        return;
    TFormShowInfo info(this);
    info.ShowTableInfo(sourceDatabaseName(), item->text());
}

void TFormNVXExportTables::BtnCreateManClick()
{
    if (!m_chooserSrc->CheckChoice() || !m_chooserDst->CheckChoice())
        return;
    QListWidgetItem* item = m_tables->currentItem();
    if (!item)
        return;
    try {
        // The table is closed before renaming; any error is shown and the dialog is not opened.
        m_tableManCrt->Close();
        m_tableManCrt->SetTableName(item->text());
    } catch (const Exception& e) {
        ShowError(e.message());
        return;
    }
    {
        // Scoped so the dialog is destroyed before the table is closed again.
        TFormCreateTable dialog(this);
        const bool folder = !m_chooserDst->AliasMode();
        // The target's own alias: a session alias made for the connected
        // target database would carry neither its alias's parameters nor
        // its login.
        const bool shown = dialog.ShowForTable(folder, folder ? m_chooserDst->FolderPath() : m_chooserDst->AliasName(),
                                               *m_tableManCrt, !OnCreateDialogReady);
        if (shown && OnCreateDialogReady)
            OnCreateDialogReady(dialog);
    }
    // Closed again whether or not the table was created.
    m_tableManCrt->Close();
}
