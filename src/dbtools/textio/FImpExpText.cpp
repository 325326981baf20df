/*
 * Tool window that owns its database connection, an import/export query and the data source that
 * binds the query to the grid. The chooser picks the database, and Execute opens a select typed on
 * the first page, then switches to the grid page. Import and Export then open modal dialogs on
 * that same query. Empty deletes its rows inside one transaction and reopens it. Import and Empty
 * need a query whose rows can be modified, while Export needs only an open one.
 */
#include "dbtools/textio/FImpExpText.h"

#include "platform/classlib/Hint.h"

#include "datasets/DBChooser.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/ToolParts.h"
#include "dbtools/textio/FExportText.h"
#include "dbtools/textio/FImportText.h"
#include "dbtools/textio/ImpExpQuery.h"
#include "dbtools/textio/TextDialogParts.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Database and query get the same connection name, and the source is bound to the query before
// buildForm, which builds the grid on that source.
TFormImportExportText::TFormImportExportText(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_database(std::make_unique<TDatabase>()), m_query(std::make_unique<TImpExpQuery>()),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("FormImportExportText"));
    setWindowTitle(QStringLiteral("Text Import / Export"));
    SetSizeable(true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_database->SetDatabaseName(toolDatabaseName());
    m_query->SetDatabaseName(toolDatabaseName());
    m_source->SetDataSet(m_query.get());
    buildForm();
}

TFormImportExportText::~TFormImportExportText()
{
    // The grid is a child widget and is deleted only later with the others, so it is unhooked from
    // the source first. Then the source goes before the query it was given, and the query before
    // the database.
    m_grid->SetDataSource(nullptr);
    m_source.reset();
    m_query.reset();
    m_database.reset();
}

QString TFormImportExportText::toolDatabaseName()
{
    return ToolDatabaseName(QStringLiteral("ImpExpText"));
}

void TFormImportExportText::buildForm()
{
    // The callback handed to the chooser closes the query.
    const TToolChooserPanel top = MakeToolChooserPanel(this, m_database.get(), TAliasListKind::Tools, [this] { m_query->Close(); });
    QFrame* panelTop = top.panel;
    m_chooser = top.chooser;

    // Builds a named, hinted push button whose click calls the given member function of this
    // window.
    auto button = [this](QWidget* parent, const char* name, const QString& caption, const QString& hint,
                         void (TFormImportExportText::*run)()) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        ApplyHint(b, hint);
        connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        return b;
    };

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto* sqlPage = new QWidget(m_pages);
    m_memo = new QPlainTextEdit(sqlPage);
    m_memo->setObjectName(QStringLiteral("MemoScript"));
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* sqlLayout = new QVBoxLayout(sqlPage);
    sqlLayout->addWidget(m_memo, 1);
    auto* sqlButtons = new QHBoxLayout;
    sqlButtons->addStretch(1);
    sqlButtons->addWidget(button(sqlPage, "BtnExecute", QStringLiteral("Execute"), QStringLiteral("Execute the Script"),
                                 &TFormImportExportText::BtnExecuteClick));
    sqlLayout->addLayout(sqlButtons);
    m_pages->addTab(sqlPage, QStringLiteral("SQL Select"));

    m_gridPage = new QWidget(m_pages);
    m_grid = MakeToolDataGrid(m_source.get(), [this] { ExportPrintToolGrid(m_grid, windowTitle()); }, true);
    auto* gridLayout = new QVBoxLayout(m_gridPage);
    gridLayout->addWidget(m_grid, 1);
    auto* gridButtons = new QHBoxLayout;
    gridButtons->addWidget(button(m_gridPage, "BtnImport", QStringLiteral("Import..."),
                                  QStringLiteral("Import a formatted text file"), &TFormImportExportText::BtnImportClick));
    gridButtons->addWidget(button(m_gridPage, "BtnExport", QStringLiteral("Export..."),
                                  QStringLiteral("Export a formatted text file"), &TFormImportExportText::BtnExportClick));
    gridButtons->addWidget(button(m_gridPage, "BtnEmpty", QStringLiteral("Empty"), QStringLiteral("Empty Table"),
                                  &TFormImportExportText::BtnEmptyClick));
    gridButtons->addStretch(1);
    gridLayout->addLayout(gridButtons);
    m_pages->addTab(m_gridPage, QStringLiteral("Data Grid"));

    QFrame* panelBottom = MakeToolClosePanel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panelTop);
    layout->addWidget(m_pages, 1);
    layout->addWidget(panelBottom);
    resize(640, 480);
}

void TFormImportExportText::BtnExecuteClick()
{
    // The query is closed before anything else, so a refused or failed run leaves no earlier rows
    // open.
    m_query->Close();
    if (!m_chooser->CheckChoice())
        return;
    const QString text = m_memo->toPlainText();
    // The text is upper-cased and trimmed before the test, so "  select * from t" passes, and any
    // text not opening with SELECT is refused after the message.
    if (!text.toUpper().trimmed().startsWith(QLatin1String("SELECT"))) {
        // Whatever the answer, only a select runs here.
        Confirm(QStringLiteral("The SQL text is not a valid data Select!"), TConfirmButtons::YesNo);
        return;
    }
    try {
        TBusyCursorGuard busy(TBusyCursor::SqlWait);
        m_query->SQL()->SetText(text);
        m_query->Open();
        m_pages->setCurrentWidget(m_gridPage);
    } catch (const Exception& e) {
        // A failed open is closed again so the query is left inactive, then the error text is
        // shown.
        m_query->Close();
        ShowError(e.message());
    }
}

bool TFormImportExportText::checkWritable()
{
    // Shared by Empty and Import; Export asks only for an open query.
    if (!m_query->Active()) {
        ShowWarning(QStringLiteral("Execute a select first."));
        return false;
    }
    if (!m_query->CanModify()) {
        ShowWarning(QStringLiteral("The rows of this select cannot be modified: select the columns of one table "
                                   "whose rows have a key."));
        return false;
    }
    return true;
}

void TFormImportExportText::BtnEmptyClick()
{
    if (!checkWritable())
        return;
    // The count is taken before asking, so the confirmation names the number of rows the loop will
    // try to delete.
    const int count = m_query->RecordCount();
    if (Confirm(QStringLiteral("Delete the %1 row(s) of the select from the database?").arg(count)) != TConfirmResult::Yes)
        return;
    // One transaction: either every row goes or none.
    try {
        TBusyCursorGuard busy(TBusyCursor::Hourglass);
        // A transaction is started, committed or rolled back here only when none was open; inside
        // an existing one, this code leaves the ending to whoever opened it.
        const bool own = !m_database->InTransaction();
        if (own)
            m_database->StartTransaction();
        try {
            // DisableControls is paired with EnableControls on both the normal and the error path.
            m_query->DisableControls();
            m_query->First();
            // Starting from the first row, each Delete takes the current row; the loop stops after
            // count deletes or as soon as the query holds no rows, whichever comes first.
            for (int i = 0; i < count && !m_query->IsEmpty(); ++i)
                m_query->Delete();
            m_query->EnableControls();
            if (own)
                m_database->Commit();
        } catch (...) {
            m_query->EnableControls();
            if (own && m_database->InTransaction())
                m_database->Rollback();
            // The exception is passed on to the outer handler, which shows it as one error
            // message.
            throw;
        }
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The rows could not be deleted; none was: %1").arg(e.message()));
    }
    try {
        // The query is reopened after both success and failure so the grid shows what the database
        // now holds.
        m_query->Close();
        m_query->Open();
    } catch (const Exception& e) {
        ShowError(e.message());
    }
}

void TFormImportExportText::BtnImportClick()
{
    if (!checkWritable())
        return;
    TFileDialogOptions options;
    options.filter = TextFileFilter();
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    // A dialog left without a file gives a false result, and nothing happens.
    if (!chosen)
        return;
    // The import dialog works on this window's query; exec blocks until it closes.
    TFormImportText dialog(chosen.fileName(), m_query.get(), this);
    dialog.exec();
}

void TFormImportExportText::BtnExportClick()
{
    if (!m_query->Active()) {
        ShowWarning(QStringLiteral("Execute a select first."));
        return;
    }
    TFormExportText dialog(m_query.get(), this);
    dialog.exec();
}
