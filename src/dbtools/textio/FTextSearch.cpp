/*
 * Builds the find-text dialog and runs its searches. Find First checks the database, table and
 * words, then hands a list of table names to searchTables, which makes a TTextSearcher per table
 * and stops at the first hit. Find Next passes the current table first with resume set, so the
 * kept searcher goes on from its last hit. A hit opens the whole table in the grid's query and
 * locates the row, and the query's AfterScroll keeps the text box on the hit field of the current
 * row. m_searching and m_cancel are shared with the Cancel button, whose clicks arrive through
 * processEvents during a search.
 */
#include "dbtools/textio/FTextSearch.h"

#include "datasets/DBChooser.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/ToolParts.h"
#include "dbtools/textio/TextDialogParts.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kTableHint = QStringLiteral("Tabella: ");
const QString kFieldHint = QStringLiteral("Campo: ");

} // namespace

// The query takes its SQL as written, with no parameter check, and every scroll refreshes the text
// box. The data source ties the query to the grid that buildForm creates.
TFormNVXTextSearch::TFormNVXTextSearch(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_database(std::make_unique<TDatabase>()), m_query(std::make_unique<TEnhQuery>()),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("FormNVXTextSearch"));
    setWindowTitle(QStringLiteral("Find Text..."));
    SetSizeable(true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(448, 350);
    m_database->SetDatabaseName(toolDatabaseName());
    m_query->SetDatabaseName(toolDatabaseName());
    m_query->SetFreeSQL(true);
    m_query->SetParamCheck(false);
    m_query->AfterScroll = [this](TDataSet*) { showMemo(); };
    m_source->SetDataSet(m_query.get());
    buildForm();
}

// Teardown runs in a fixed order. The grid lets go of the data source and the scroll callback is
// dropped before the query goes, so nothing reaches a freed query or text box. The searcher was
// built on the database's connection, so it goes before the database.
TFormNVXTextSearch::~TFormNVXTextSearch()
{
    m_grid->SetDataSource(nullptr);
    m_query->AfterScroll.clear();
    m_searcher.reset();
    m_source.reset();
    m_query.reset();
    m_database.reset();
}

// Both the database and the query take this name, which ToolDatabaseName gives for the key
// "TextSearch".
QString TFormNVXTextSearch::toolDatabaseName()
{
    return ToolDatabaseName(QStringLiteral("TextSearch"));
}

void TFormNVXTextSearch::buildForm()
{
    // The chooser panel gets closeQueries as its callback, so the open table and any resumable
    // search are dropped when it calls back.
    const TToolChooserPanel chooserPanel =
        MakeToolChooserPanel(this, m_database.get(), TAliasListKind::ToolsWithProject, [this] { closeQueries(); }, false);
    QFrame* panelTop = chooserPanel.panel;
    m_chooser = chooserPanel.chooser;
    m_tables = new QComboBox(panelTop);
    m_tables->setObjectName(QStringLiteral("CBTables"));
    m_tables->setMaxVisibleItems(16);
    m_chooser->SetTableList(m_tables);
    // Picking another table ends any resume, so Find Next needs a new Find First on the current
    // choice.
    connect(m_tables, &QComboBox::activated, this, [this] { m_btnFindNext->setEnabled(false); });
    m_editWord = new QLineEdit(panelTop);
    m_editWord->setObjectName(QStringLiteral("EditWord"));
    m_editWord->setToolTip(QStringLiteral("Usare [spazio] per congioungere le parole in OR.  Usare [+] per congiungere le parole in AND"));
    connect(m_editWord, &QLineEdit::textChanged, this, [this] { EditWordChange(); });
    m_searchAll = new QCheckBox(QStringLiteral("Search in all tables"), panelTop);
    m_searchAll->setObjectName(QStringLiteral("CBSearchAll"));
    connect(m_searchAll, &QCheckBox::clicked, this, [this] { CBSearchAllClick(); });
    m_case = new QCheckBox(QStringLiteral("Case Sensitive"), panelTop);
    m_case->setObjectName(QStringLiteral("CBCase"));
    m_btnFindFirst = new QPushButton(QStringLiteral("Find First"), panelTop);
    m_btnFindFirst->setObjectName(QStringLiteral("BtnFindFirst"));
    connect(m_btnFindFirst, &QPushButton::clicked, this, [this] { BtnFindFirstClick(); });
    m_btnFindNext = new QPushButton(QStringLiteral("Find Next"), panelTop);
    m_btnFindNext->setObjectName(QStringLiteral("BtnFindNext"));
    m_btnFindNext->setEnabled(false);
    connect(m_btnFindNext, &QPushButton::clicked, this, [this] { BtnFindNextClick(); });

    auto* top = new QGridLayout(panelTop);
    top->addWidget(m_chooser, 0, 0, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Table"), panelTop), 1, 0);
    top->addWidget(m_tables, 1, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Text To Find"), panelTop), 2, 0);
    top->addWidget(m_editWord, 2, 1, 1, 3);
    top->addWidget(m_searchAll, 3, 0, 1, 2);
    top->addWidget(m_case, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnFindFirst);
    buttons->addWidget(m_btnFindNext);
    top->addLayout(buttons, 3, 3);

    auto* panelGrid = new QFrame(this);
    panelGrid->setObjectName(QStringLiteral("PanelGrid"));
    m_labelTable = new QLabel(QStringLiteral("Table: "), panelGrid);
    m_labelTable->setObjectName(QStringLiteral("LabelTable"));
    m_grid = MakeToolDataGrid(
        m_source.get(), [this] { ExportPrintToolGrid(m_grid, QStringLiteral("Find Text - ") + m_query->Caption()); }, true);
    auto* gridLayout = new QVBoxLayout(panelGrid);
    gridLayout->addWidget(m_labelTable);
    gridLayout->addWidget(m_grid, 1);

    auto* panelMemo = new QFrame(this);
    panelMemo->setObjectName(QStringLiteral("PanelMemo"));
    m_labelField = new QLabel(QStringLiteral("Field: "), panelMemo);
    m_labelField->setObjectName(QStringLiteral("LabelField"));
    m_memo = new QPlainTextEdit(panelMemo);
    m_memo->setObjectName(QStringLiteral("DBMemo"));
    m_memo->setReadOnly(true);
    auto* memoLayout = new QVBoxLayout(panelMemo);
    memoLayout->addWidget(m_labelField);
    memoLayout->addWidget(m_memo, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(panelGrid);
    splitter->addWidget(panelMemo);
    // Of any width the splitter gains, the grid takes three parts and the text box one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto* panelBottom = new QFrame(this);
    panelBottom->setObjectName(QStringLiteral("PanelBottom"));
    m_progress = new QProgressBar(panelBottom);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setValue(0);
    m_btnCancel = new QPushButton(QStringLiteral("&Close"), panelBottom);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // While a search runs the button stops it; otherwise it closes.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        if (m_searching)
            CancelSearch();
        else
            reject();
    });
    auto* bottom = new QHBoxLayout(panelBottom);
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panelTop);
    layout->addWidget(splitter, 1);
    layout->addWidget(panelBottom);
    resize(640, 480);
}

void TFormNVXTextSearch::closeQueries()
{
    // Dropping the searcher stops Find Next from resuming, since it returns without a searcher.
    // Clearing the hit field makes showMemo leave the box empty.
    m_query->Close();
    m_searcher.reset();
    m_hitField.clear();
    m_memo->clear();
}

void TFormNVXTextSearch::CBSearchAllClick()
{
    // When all tables are searched, the combo only shows progress. So it is disabled and set back
    // to the first table, where the search starts.
    m_tables->setEnabled(!m_searchAll->isChecked());
    if (m_tables->count() > 0)
        m_tables->setCurrentIndex(0);
    m_btnFindNext->setEnabled(false);
}

void TFormNVXTextSearch::EditWordChange()
{
    m_btnFindNext->setEnabled(false);
}

void TFormNVXTextSearch::resetLabels()
{
    m_labelTable->setText(kTableHint);
    m_labelField->setText(kFieldHint);
}

void TFormNVXTextSearch::BtnFindFirstClick()
{
    // The checks run in this order, and the first that fails warns and returns. The word check
    // parses the text as the search will, so text that yields no words is refused.
    if (!m_chooser->HasChoice()) {
        ShowWarning(QStringLiteral("You must select the Database!"));
        return;
    }
    if (m_tables->currentIndex() < 0) {
        ShowWarning(QStringLiteral("You must select the Table!"));
        return;
    }
    if (ParseSearchWords(m_editWord->text(), m_case->isChecked()).words.isEmpty()) {
        ShowWarning(QStringLiteral("You must select the text to search for!"));
        return;
    }
    // Any earlier hit and searcher are dropped first, so each Find First begins every table
    // afresh.
    closeQueries();
    QStringList tables;
    if (m_searchAll->isChecked())
        for (int i = 0; i < m_tables->count(); ++i)
            tables.append(m_tables->itemText(i));
    else
        tables.append(m_tables->currentText());
    const bool hit = searchTables(tables, false);
    m_btnFindNext->setEnabled(hit);
    // On a miss the labels go back to their bare prefixes and the grid's query closes. After a
    // cancel, searchTables has already said so, so no second message is shown.
    if (!hit) {
        resetLabels();
        closeQueries();
        if (!m_cancel)
            ShowInformation(QStringLiteral("Text not Found!"));
    }
}

void TFormNVXTextSearch::BtnFindNextClick()
{
    // searchTables leaves the combo on the table it searched last, so that table comes first and
    // is resumed; with all tables searched, the ones after it follow. For example, tables A, B, C
    // with a hit in B give the list B, C. A miss here leaves the grid on the last hit.
    const int selected = m_tables->currentIndex();
    if (selected < 0 || !m_searcher)
        return;
    QStringList tables{m_tables->currentText()};
    if (m_searchAll->isChecked())
        for (int i = selected + 1; i < m_tables->count(); ++i)
            tables.append(m_tables->itemText(i));
    if (!searchTables(tables, true) && !m_cancel)
        ShowInformation(QStringLiteral("Text not Found!"));
}

bool TFormNVXTextSearch::searchTables(const QStringList& tables, bool resume)
{
    // When the chosen database is not connected, nothing is searched and the progress bar is left
    // as it was.
    if (!m_database->Connected()) {
        ShowError(QStringLiteral("The database %1 is not connected.").arg(m_chooser->ChoiceText()));
        return false;
    }
    const bool caseSensitive = m_case->isChecked();
    const TSearchWords words = ParseSearchWords(m_editWord->text(), caseSensitive);
    TBusyCursorGuard busy(TBusyCursor::Hourglass);
    m_searching = true;
    m_cancel = false;
    m_btnCancel->setText(QStringLiteral("&Cancel"));
    // Each table takes a hundred steps of the bar.
    m_progress->setRange(0, int(tables.size()) * 100);
    m_progress->setValue(0);
    std::optional<TSearchHit> hit;
    // A table that cannot be searched (a broken view, a table gone) is
    // told about once the search ends; the tables after it are searched.
    QStringList failures;
    // The loop ends at the first hit, at a cancel or after the last table.
    for (int i = 0; i < tables.size() && !hit && !m_cancel; ++i) {
        const QString& table = tables[i];
        // The combo follows the table being searched. processEvents repaints it and lets a Cancel
        // click set m_cancel before the table is begun.
        m_tables->setCurrentIndex(m_tables->findText(table, Qt::MatchExactly | Qt::MatchCaseSensitive));
        QCoreApplication::processEvents();
        if (m_cancel)
            break;
        try {
            // Only the first table of a resumed search keeps its searcher, and only while the
            // searcher is still on that table. Any other table gets a new searcher. One whose
            // Begin answers false is skipped with its share of the bar filled.
            const bool goOn = resume && i == 0 && m_searcher && m_searcher->Table() == table;
            if (!goOn) {
                m_searcher = std::make_unique<TTextSearcher>(m_database->connection());
                if (!m_searcher->Begin(table, words, caseSensitive)) {
                    m_progress->setValue((i + 1) * 100);
                    continue;
                }
            }
            // The searcher reports a percent for the current table. With three tables, 40 percent
            // into the second puts the bar at 140 of 300. A negative percent moves nothing but
            // still pumps events, and answering false asks the searcher to stop.
            hit = m_searcher->Next([this, i](int percent) {
                if (percent >= 0)
                    m_progress->setValue(i * 100 + percent);
                QCoreApplication::processEvents();
                return !m_cancel;
            });
        } catch (const Exception& e) {
            // A failing searcher is dropped so Find Next cannot resume on it. The message is kept
            // for the warning after the loop, and the next table is searched.
            m_searcher.reset();
            failures.append(QStringLiteral("%1: %2").arg(table, e.message()));
        }
        m_progress->setValue((i + 1) * 100);
        // This runs after each table searched or failed, but not after one whose Begin answered
        // false, since that one continues early.
        if (OnTableSearched)
            OnTableSearched(table);
    }
    if (!failures.isEmpty())
        ShowWarning(QStringLiteral("These tables could not be searched:\n") + failures.join(QLatin1Char('\n')));
    // From here on the button closes the dialog again.
    m_searching = false;
    m_btnCancel->setText(QStringLiteral("&Close"));
    if (m_cancel)
        ShowInformation(QStringLiteral("The search was cancelled."));
    if (!hit)
        return false;
    showHit(*hit);
    return true;
}

void TFormNVXTextSearch::showHit(const TSearchHit& hit)
{
    // The labels and m_hitField are set before the query moves, so any scroll during Locate
    // already shows the hit field.
    m_labelTable->setText(kTableHint + hit.table);
    m_labelField->setText(kFieldHint + hit.field);
    m_hitField = hit.field;
    try {
        const QString sql = QStringLiteral("SELECT * FROM ") + m_database->connection().quoteTableName(hit.table);
        // The table is reopened only when the query is closed or shows another table, judged by
        // its caption, which holds the table name. Hits in the same table reuse the open rows.
        if (!m_query->Active() || m_query->Caption() != hit.table) {
            m_query->Close();
            m_query->SetCaption(hit.table);
            m_query->SQL()->SetText(sql);
            m_query->Open();
        }
        // The row is found again by its key, else by every value it holds.
        QStringList names;
        std::vector<Variant> values;
        // Values are taken by the same index as the column names, so a column the query lacks is
        // skipped together with its value. Without key fields, every non-binary column is matched.
        for (int i = 0; i < hit.columnNames.size(); ++i) {
            const QString& name = hit.columnNames[i];
            const TField* field = m_query->FindField(name);
            if (!field)
                continue;
            const bool inKey = hit.keyFields.isEmpty() ? !IsBinaryType(field->DataType())
                                                       : hit.keyFields.contains(name, Qt::CaseInsensitive);
            if (inKey) {
                names.append(name);
                values.push_back(hit.values[size_t(i)]);
            }
        }
        // Locate takes the names joined by ';', with one value for one column and an array for
        // more. A key ID gives "ID" and its value; a key of ID and LINE gives "ID;LINE" and a
        // two-value array.
        const Variant keys = values.size() == 1 ? values.front() : Variant::fromArray(values);
        if (!m_query->Locate(names.join(QLatin1Char(';')), keys, 0))
            ShowWarning(QStringLiteral("The row found in %1 is no longer there.").arg(hit.table));
    } catch (const Exception& e) {
        ShowError(e.message());
    }
    // The text box is filled even when opening or locating failed, from whatever row the query is
    // then on.
    showMemo();
}

void TFormNVXTextSearch::showMemo()
{
    // This runs after every scroll as well as after a hit, so the box shows the hit field of the
    // current row. It stays empty without an open query, without a hit field, or when the query
    // lacks that field.
    TField* field = m_query->Active() && !m_hitField.isEmpty() ? m_query->FindField(m_hitField) : nullptr;
    m_memo->setPlainText(field ? field->AsString() : QString());
}
