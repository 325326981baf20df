/*
 * Runs a dialog for typing, loading, saving and executing SQL scripts against the database picked
 * in its top chooser. The form owns the database, the query and the data source, and the query
 * feeds the grid on the second page through the source. Executing splits the editor text into
 * statements. A lone selection opens in the query and brings the grid page forward; any other
 * script is checked, confirmed and run as statements. Both paths run under a TStatementRun that
 * can cancel. The replace dialog copies its search into the find dialog, whose settings
 * FindNextInScript reads.
 */
#include "dbtools/FConsoleSQL.h"

#include "datasets/StatementRun.h"
#include "platform/classlib/Hint.h"

#include "core/childwin/MainServices.h"
#include "datasets/DBChooser.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "datasets/ToolParts.h"
#include "dbtools/ConsoleWords.h"
#include "dbtools/FindReplaceDialog.h"
#include "dbtools/SqlScript.h"
#include "components/editor/EditorStrings.h"
#include "components/editor/KQEditor.h"
#include "platform/classlib/Colors.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/ControlTypes.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Key codes compared with the key that OnKeyDown passes on; memoKeyDown is their only reader.
constexpr quint16 kKeyF = 0x46;
constexpr quint16 kKeyR = 0x52;
constexpr quint16 kKeyF3 = 0x72;

} // namespace

// The three owned objects exist before buildForm, which hands the database to the chooser and the
// source to the grid.
TFormConsoleSQL::TFormConsoleSQL(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_database(std::make_unique<TDatabase>()), m_query(std::make_unique<TEnhQuery>()),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("FormConsoleSQL"));
    setWindowTitle(QStringLiteral("SQL Console"));
    SetSizeable(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(448, 350);
    m_database->SetDatabaseName(toolDatabaseName());
    m_query->SetDatabaseName(toolDatabaseName());
    m_query->SetFreeSQL(true);
    m_source->SetDataSet(m_query.get());
    buildForm();
}

TFormConsoleSQL::~TFormConsoleSQL()
{
    // The grid is a child widget and lives until the base destructor deletes the children, so it
    // is cut from the source first. The owned objects then go in the order source, query,
    // database, each before what it refers to.
    m_grid->SetDataSource(nullptr);
    m_source.reset();
    m_query.reset();
    m_database.reset();
}

QString TFormConsoleSQL::toolDatabaseName()
{
    return ToolDatabaseName(QStringLiteral("ConsoleSQL"));
}

void TFormConsoleSQL::buildForm()
{
    // The chooser closes the query before it changes the database, so no open result stays on the
    // old one.
    const TToolChooserPanel top = MakeToolChooserPanel(this, m_database.get(), TAliasListKind::Tools, [this] { m_query->Close(); });
    QFrame* panelTop = top.panel;
    m_chooser = top.chooser;

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_scriptPage = new QWidget(m_pages);
    auto* toolBar = new QToolBar(m_scriptPage);
    auto addTool = [&](const char* name, const QString& caption, const QString& hint, std::function<void()> run) {
        QAction* action = toolBar->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        ApplyHint(action, hint, TEmptyShortHint::LongAsToolTip);
        // The form is the context of the connection, so no action runs its lambda after the form
        // is gone.
        connect(action, &QAction::triggered, this, std::move(run));
    };
    addTool("BtnOpen", QStringLiteral("Open"), QStringLiteral("Open an SQL script"), [this] { BtnOpenClick(); });
    addTool("BtnSaveSQL", QStringLiteral("Save"), QStringLiteral("Save the script"), [this] { BtnSaveSQLClick(); });
    addTool("BtnClear", QStringLiteral("Clear"), QStringLiteral("Clear the editor"), [this] { BtnClearClick(); });
    addTool("BtnFind", QStringLiteral("Find"), QStringLiteral("Find..."), [this] { BtnFindClick(); });
    addTool("BtnFindNext", QStringLiteral("Find Next"), QStringLiteral("Find Next"), [this] { FindNextInScript(); });
    addTool("BtnReplace", QStringLiteral("Replace"), QStringLiteral("Replace..."), [this] { BtnReplaceClick(); });
    addTool("BtnExecute", QStringLiteral("Execute"), QStringLiteral("Execute the Script"), [this] { BtnExecuteClick(); });
    m_editor = new TKQEditor();
    m_editor->setObjectName(QStringLiteral("MemoScript"));
    setupEditor();
    auto* scriptLayout = new QVBoxLayout(m_scriptPage);
    scriptLayout->addWidget(toolBar);
    scriptLayout->addWidget(m_editor, 1);
    m_pages->addTab(m_scriptPage, QStringLiteral("SQL Script"));

    m_gridPage = new QWidget(m_pages);
    m_grid = MakeToolDataGrid(m_source.get(), [this] { ExportPrintClick(); }, true);
    m_recCount = new QLabel(m_gridPage);
    m_recCount->setObjectName(QStringLiteral("LabelRecCount"));
    auto* gridLayout = new QVBoxLayout(m_gridPage);
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addWidget(m_recCount);
    m_pages->addTab(m_gridPage, QStringLiteral("Data Grid"));

    m_findDialog = new TFindReplaceDialog(false, this);
    m_findDialog->OnFind = [this] { FindNextInScript(); };
    m_findDialog->OnClose = [this] { m_editor->viewport()->update(); };
    m_replaceDialog = new TFindReplaceDialog(true, this);
    // FindNextInScript reads only the find dialog, so a search from the replace dialog first
    // copies its text and case there.
    m_replaceDialog->OnFind = [this] {
        m_findDialog->SetFindText(m_replaceDialog->FindText());
        m_findDialog->SetMatchCase(m_replaceDialog->MatchCase());
        FindNextInScript();
    };
    m_replaceDialog->OnReplace = [this] { ReplaceOne(); };
    m_replaceDialog->OnReplaceAll = [this] { ReplaceAll(); };
    m_replaceDialog->OnClose = [this] { m_editor->viewport()->update(); };

    QFrame* panelBottom = MakeToolClosePanel(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panelTop);
    layout->addWidget(m_pages, 1);
    layout->addWidget(panelBottom);
    resize(640, 480);
}

void TFormConsoleSQL::setupEditor()
{
    TFont* font = m_editor->Font();
    font->SetName(QStringLiteral("Courier New"));
    font->SetHeight(-15);
    font->SetColor(clNavy);
    font->SetStyle(TFontStyles{fsBold});
    m_editor->SetTabStops(QStringLiteral("3 5"));
    m_editor->SetSelForeColor(clWhite);
    m_editor->SetSelBackColor(clBlue);
    TColors* colors = m_editor->Colors();
    const auto style = [](TSymbolColor* c, TColor fore, TFontStyles s) {
        c->SetForeColor(fore);
        c->SetBackColor(clWindow);
        c->SetStyle(s);
    };
    style(colors->Comment(), clTeal, TFontStyles{fsItalic});
    style(colors->Number(), clBlue, TFontStyles{fsBold});
    style(colors->Strings(), clMaroon, TFontStyles{fsBold});
    style(colors->Symbol(), clBlack, TFontStyles{fsBold});
    style(colors->Reserved(), clRed, TFontStyles{fsBold});
    style(colors->Identifier(), clPurple, TFontStyles{fsBold});
    TStringList reserved(ConsoleReservedWords());
    TStringList types(ConsoleTypeWords());
    m_editor->SetReservedWorlds(&reserved);
    m_editor->SetIdentifiers(&types);
    m_editor->SetSyntaxHL(true);
    // A key that memoKeyDown handled is set to 0 through the reference.
    m_editor->OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) {
        if (memoKeyDown(key, shift))
            key = 0;
    };
}

bool TFormConsoleSQL::memoKeyDown(quint16 key, quint32 shift)
{
    // Only Ctrl is tested. Ctrl+Shift with kKeyF still opens Find, and kKeyF3 searches only while
    // Ctrl is up.
    const bool ctrl = (shift & ssCtrl) != 0;
    if (ctrl && key == kKeyF) {
        BtnFindClick();
        return true;
    }
    if (ctrl && key == kKeyR) {
        BtnReplaceClick();
        return true;
    }
    if (key == kKeyF3 && !ctrl) {
        FindNextInScript();
        return true;
    }
    return false;
}

QString TFormConsoleSQL::ScriptText() const
{
    // Lines are joined by "\n"; SplitSqlScript and ExportCaption get this text.
    return m_editor->Lines()->toQStringList().join(QLatin1Char('\n'));
}

void TFormConsoleSQL::SetScriptText(const QString& text)
{
    m_editor->Lines()->SetText(text);
}

void TFormConsoleSQL::BtnExecuteClick()
{
    // The query is closed before any check, so even a refused run leaves the grid without the
    // earlier result.
    m_query->Close();
    if (!m_chooser->CheckChoice())
        return;
    if (!m_database->Connected()) {
        ShowError(QStringLiteral("The database %1 is not connected.").arg(m_chooser->ChoiceText()));
        return;
    }
    QString problem;
    const QStringList statements = SplitSqlScript(ScriptText(), &problem);
    if (!problem.isEmpty()) {
        ShowError(problem);
        return;
    }
    if (statements.isEmpty()) {
        ShowWarning(QStringLiteral("The script holds no statement to execute."));
        return;
    }
    // A selection opens only as the whole script. A selection followed by other statements stops
    // at the warning, and nothing of it runs.
    if (IsSelectStatement(statements.first())) {
        if (statements.size() == 1)
            openSelection(statements.first());
        else
            ShowWarning(QStringLiteral("The script begins with a selection and holds %1 statements: a selection "
                                       "opens in the grid only as the script's one statement.")
                            .arg(statements.size()));
        return;
    }
    // This if-scoped problem hides the one above. Scripts that TransactionControlProblem objects
    // to stop here, before the confirmation.
    if (const QString problem = TransactionControlProblem(statements); !problem.isEmpty()) {
        ShowWarning(problem);
        return;
    }
    if (Confirm(ScriptConfirmText(int(statements.size()))) != TConfirmResult::Yes)
        return;
    TScriptRunResult result;
    bool cancelled = false;
    {
        // The busy cursor and the run live only in this block. The run's panel and input filter
        // are gone, and the windows repainted, before any message box below shows; while the
        // filter lives it would swallow that box's clicks and Close.
        TBusyCursorGuard busy(TBusyCursor::SqlWait);
        TStatementRun run(*m_database, this);
        result = RunSqlScript(*m_database, statements, [&run] { return run.cancelled(); });
        // Read while the run still exists; the run is destroyed at the end of the block.
        cancelled = run.cancelled();
    }
    // A cancel that comes after the last statement succeeded leaves result.ok true and is reported
    // as success.
    if (!result.ok && cancelled)
        ShowWarning(QStringLiteral("The script was cancelled.\n") + ScriptFailureText(result, int(statements.size())));
    else if (!result.ok)
        ShowError(ScriptFailureText(result, int(statements.size())));
    else
        ShowInformation(QStringLiteral("%1 statement(s) executed.").arg(result.executed));
}

void TFormConsoleSQL::openSelection(const QString& statement)
{
    // Set inside the try while the run lives, then read by the outer catch, after unwinding has
    // already destroyed the run.
    bool cancelled = false;
    try {
        TBusyCursorGuard busy(TBusyCursor::SqlWait);
        m_query->SQL()->SetText(statement);
        TStatementRun run(*m_database, this);
        try {
            // An exception from the open is caught only to note whether Cancel was asked, then
            // rethrown unchanged.
            m_query->Open();
            m_recCount->setText(QStringLiteral(" %1 Records").arg(m_query->RecordCount()));
        } catch (const Exception&) {
            cancelled = run.cancelled();
            throw;
        }
        // The grid page comes forward only after a successful open and count.
        m_pages->setCurrentWidget(m_gridPage);
    } catch (const Exception& e) {
        // On failure the query is left closed, so the grid is left without rows.
        m_query->Close();
        if (cancelled)
            ShowWarning(QStringLiteral("The query was cancelled."));
        else
            ShowError(e.message());
    }
}

void TFormConsoleSQL::BtnOpenClick()
{
    TFileDialogOptions options;
    options.filter = ScriptFileFilter();
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    // A cancelled dialog gives a false result and nothing happens.
    if (!chosen)
        return;
    QFile file(chosen.fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("The script %1 cannot be read: %2").arg(chosen.fileName(), file.errorString()));
        return;
    }
    try {
        // Decoding errors arrive as Exception and are shown, and the editor keeps its old text.
        SetScriptText(DecodeScriptFile(file.readAll()));
    } catch (const Exception& e) {
        ShowError(e.message());
    }
}

void TFormConsoleSQL::BtnSaveSQLClick()
{
    const QString path = AskScriptFileToSave();
    // An empty path means the dialog was cancelled; WriteScriptFile shows its own error.
    if (!path.isEmpty())
        WriteScriptFile(path, m_editor->Lines()->Text());
}

void TFormConsoleSQL::BtnClearClick()
{
    m_editor->Lines()->BeginUpdate();
    m_editor->Lines()->Clear();
    // One empty line stays, and the view and the caret go back to the start.
    m_editor->Lines()->Add(QString());
    m_editor->Lines()->EndUpdate();
    m_editor->SetScrollCols(1);
    m_editor->SetScrollRows(1);
    m_editor->SetCaret(0, 0);
}

void TFormConsoleSQL::BtnFindClick()
{
    // The dialog opens with the word at the caret as its search text.
    m_findDialog->SetFindText(m_editor->WordAtCaret());
    m_findDialog->show();
    m_findDialog->raise();
}

void TFormConsoleSQL::BtnReplaceClick()
{
    m_replaceDialog->SetFindText(m_editor->WordAtCaret());
    m_replaceDialog->show();
    m_replaceDialog->raise();
}

bool TFormConsoleSQL::FindNextInScript()
{
    const QString text = m_findDialog->FindText();
    // An empty search text gives false before the selection is touched.
    if (text.isEmpty())
        return false;
    // The search starts at the caret offset, and case follows the find dialog's setting.
    const int at = m_editor->FindText(text, m_editor->CaretOffset(), m_findDialog->MatchCase());
    m_editor->LockPaint();
    if (at >= 0) {
        m_editor->SelectFromOffset(at);
        // A hit is selected for exactly the length of the search text. A miss clears the
        // selection, and ReplaceAll's loop tests that.
        m_editor->SetSelectionLength(int(text.size()));
    } else {
        m_editor->ClearSelection();
    }
    m_editor->UnlockPaint();
    return at >= 0;
}

void TFormConsoleSQL::ReplaceOne()
{
    m_findDialog->SetFindText(m_replaceDialog->FindText());
    m_findDialog->SetMatchCase(m_replaceDialog->MatchCase());
    const Qt::CaseSensitivity cs = m_replaceDialog->MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The selection is replaced only when it matches the search under the chosen case. Searching
    // "abc" without case, a selected "ABC" is replaced and a selected "abd" is not; either way the
    // next match is then selected.
    if (m_editor->SelectionLength() > 0 && m_editor->SelectionText().compare(m_replaceDialog->FindText(), cs) == 0)
        m_editor->ReplaceSelection(m_replaceDialog->ReplaceText());
    FindNextInScript();
}

void TFormConsoleSQL::ReplaceAll()
{
    m_findDialog->SetFindText(m_replaceDialog->FindText());
    m_findDialog->SetMatchCase(m_replaceDialog->MatchCase());
    if (m_replaceDialog->FindText().isEmpty())
        return;
    const Qt::CaseSensitivity cs = m_replaceDialog->MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The caret offset is kept so the caret can be put back once every replacement is done.
    const int start = m_editor->CaretOffset();
    m_editor->LockPaint();
    // When the selection is not already a match, the first match is searched for. With none, the
    // selection is empty and the loop below does not run.
    if (m_editor->SelectionLength() == 0 || m_editor->SelectionText().compare(m_replaceDialog->FindText(), cs) != 0)
        FindNextInScript();
    // Each pass replaces the selected match and selects the next one, stopping at the first miss.
    while (m_editor->SelectionLength() > 0) {
        m_editor->ReplaceSelection(m_replaceDialog->ReplaceText());
        if (!FindNextInScript())
            break;
    }
    const TEditorPos back = m_editor->PositionOfOffset(start);
    m_editor->ClearSelection();
    m_editor->SetCaret(back.column, back.line);
    m_editor->UnlockPaint();
}

QString TFormConsoleSQL::ExportCaption() const
{
    const QString script = ScriptText();
    // The tail starts at the first "FROM" in any case. For "select a FROM T" the caption is the
    // choice text followed by " - [Select ... From FROM T]". A script without "FROM" gives "?".
    const int from = int(script.indexOf(QLatin1String("FROM"), 0, Qt::CaseInsensitive));
    const QString tail = from >= 0 ? script.mid(from) : QStringLiteral("?");
    return m_chooser->ChoiceText() + QStringLiteral(" - [Select ... From ") + tail + QLatin1Char(']');
}

void TFormConsoleSQL::ExportPrintClick()
{
    IMainServices* main = MainServices();
    // Without the main services the grid cannot be exported or printed, so only a warning is
    // shown.
    if (!main) {
        ShowWarning(QStringLiteral("Export and print need the program's main window."));
        return;
    }
    main->ExportPrintGrid(m_grid, nullptr, ExportCaption());
}
