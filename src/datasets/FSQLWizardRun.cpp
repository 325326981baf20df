/*
 * Runs, tests, loads, saves and commits the SQL wizard's statement. The wizard edits a working
 * copy (m_work) of the target query, and BuiltSql turns that copy's clauses, or the free text in
 * the SQL memo, into one statement that the Query page shows when it is selected. Tests go through
 * a separate query (m_test): it is filled from the working copy or the memo, opened or executed,
 * then closed again, so the target query is not touched. On OK the statement is tested unless in
 * script mode, the name is checked, and applyToTarget copies the clauses into the target, putting
 * its former clauses back when it cannot be reapplied.
 */
#include "datasets/FSQLWizard.h"

#include "datasets/EnhQuery.h"
#include "datasets/FSQLWizardClauses.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/TextDecoding.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"
#include "platform/dbengine/SqlText.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabWidget>

namespace {

const QString kInvalidName = QStringLiteral("Il Nome della Query non è valido!");
// Each filter alternates a description and its pattern, all separated by "|".
const QString kOpenFilter = QStringLiteral("File Query (*.sql)|*.SQL|File di Testo (*.txt)|*.TXT|Tutti i File|*.*");
const QString kSaveFilter = QStringLiteral("SQL Script (*.sql)|*.SQL|Text Files (*.txt)|*.TXT|All Files (*.*)|*.*");

} // namespace

// ---------------------------------------------------------------- query text

bool TFormSQLWizard::BuiltSql(QString& sql, QString& error)
{
    // Cleared first so that a true result never carries a message left from an earlier call.
    error.clear();
    // In free-SQL mode the memo text is the statement exactly as typed: nothing is built and no
    // parameter is put in.
    if (m_work->FreeSQL()) {
        sql = m_memoSql->toPlainText();
        return true;
    }
    // In free-wizard mode the clause memos are read back into the copy's clause lists; otherwise
    // the condition page is written into the copy, which can fail and then leaves its reason in
    // `error`.
    if (m_work->FreeWizard()) {
        clausesFromMemos(*m_work);
    } else if (!writeConditions(error)) {
        return false; // the other pages keep the copy's lists current as they change
    }
    // The copy is closed and rebuilt with ApplySQL(false), which writes its statement without
    // opening it; a failure reports the copy's own last error.
    m_work->Close();
    if (!m_work->ApplySQL(false)) {
        error = m_work->LastError();
        return false;
    }
    // The built text, trimmed, goes with the copy's parameters and connection through RunnableSql,
    // and that result is what the Query page shows.
    sql = sqlwiz::RunnableSql(m_work->SQL()->Text().trimmed(), m_work->Params(), connection());
    return true;
}

// The memo is refilled only when the Query page becomes current, the wizard is not in free-SQL
// mode (the memo then holds the user's own text) and there is a target query; on failure the memo
// is cleared so that no outdated statement stays on screen.
void TFormSQLWizard::PageControlChange()
{
    if (m_pages->currentWidget() != m_tabQuery || m_work->FreeSQL() || !TargetQuery)
        return;
    QString sql, error;
    if (BuiltSql(sql, error)) {
        m_memoSql->setPlainText(sql);
    } else {
        m_memoSql->clear();
        ShowError(QStringLiteral("The query cannot be built: %1").arg(error));
    }
}

// The file must exist; its bytes are decoded by DecodeTextBytes and CRLF pairs become single line
// feeds before the memo is filled. A file that cannot be opened is reported and the memo keeps its
// text.
void TFormSQLWizard::BtnOpenSQLClick()
{
    TFileDialogOptions options;
    options.filter = kOpenFilter;
    options.fileMustExist = true;
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    if (!chosen)
        return;
    QFile file(chosen.fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("The file %1 cannot be read: %2").arg(chosen.fileName(), file.errorString()));
        return;
    }
    QString text = DecodeTextBytes(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_memoSql->setPlainText(text);
}

// Saving reverses the loading: line feeds become CRLF and the text is written as UTF-8 through
// QSaveFile, whose commit replaces the chosen file only when open, a full-length write and commit
// all succeed.
void TFormSQLWizard::BtnSaveSQLClick()
{
    TFileDialogOptions options;
    options.filter = kSaveFilter;
    const QString path = ChooseSaveFile(options, sqlwiz::WithDefaultExtension).fileName;
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    QString text = m_memoSql->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ShowError(QStringLiteral("The query text cannot be saved to %1: %2").arg(path, file.errorString()));
}

// Points the test query at the working copy's database and mode. In free-SQL mode its parts are
// cleared, the keys of the text's outer ORDER BY (if any) go into its ORDER BY list, and the memo
// text becomes its SQL; otherwise the copy's clauses are copied into it.
void TFormSQLWizard::prepareTest()
{
    m_test->Close();
    m_test->SetDatabaseName(m_work->DatabaseName());
    m_test->SetFreeSQL(m_work->FreeSQL());
    if (m_work->FreeSQL()) {
        const QString text = m_memoSql->toPlainText();
        m_test->ClearSQLParts(true);
        const QString keys = sqlwiz::OuterOrderKeys(text);
        if (!keys.isEmpty())
            m_test->ZOrderBy()->Add(keys);
        m_test->SQL()->SetText(text);
    } else {
        sqlwiz::QueryClauses state = sqlwiz::QueryClauses::of(*m_work);
        // The copied state is marked as not free SQL, so the test query is built from the clause
        // lists.
        state.freeSql = false;
        state.applyTo(*m_test, false);
    }
}

// True when the test query opens. Two empty cases fail before any opening: a wizard query with
// blank SQL and no FROM table, and a free query with a blank memo. The test query is closed again
// whatever the outcome.
bool TFormSQLWizard::testStatement(QString& error)
{
    prepareTest();
    if (!m_work->FreeSQL() && sqltext::IsBlank(m_test->SQL()->Text()) && m_test->ZFrom()->Count() == 0) {
        error = QStringLiteral("No table is chosen: the query reads nothing.");
        return false;
    }
    if (m_work->FreeSQL() && sqltext::IsBlank(m_memoSql->toPlainText())) {
        error = QStringLiteral("The query text is empty.");
        return false;
    }
    const bool ok = m_test->ApplySQL(true) && m_test->Active();
    if (!ok)
        error = m_test->LastError().isEmpty() ? QStringLiteral("The query could not be opened.") : m_test->LastError();
    m_test->Close();
    return ok;
}

// Executes the memo text inside a transaction and rolls it back, reporting the affected row count.
// It refuses to run when the database already has a transaction open, since the rollback would
// also undo that work.
bool TFormSQLWizard::runScriptTest(QString& report)
{
    const QString text = m_memoSql->toPlainText();
    if (sqltext::IsBlank(text)) {
        report = QStringLiteral("There is no statement to test.");
        return false;
    }
    TDatabase* db = nullptr;
    try {
        // An exception while opening the database becomes the report instead of reaching the
        // caller.
        db = Session().OpenDatabase(m_work->DatabaseName());
    } catch (const Exception& e) {
        report = e.message();
        return false;
    }
    if (!db) {
        report = QStringLiteral("The database %1 is not available.").arg(m_work->DatabaseName());
        return false;
    }
    if (db->InTransaction()) {
        report = QStringLiteral("A transaction is open on %1: the statement was not tested, so that nothing of "
                                "that transaction is undone.")
                     .arg(m_work->DatabaseName());
        return false;
    }
    m_test->Close();
    m_test->SetDatabaseName(m_work->DatabaseName());
    m_test->SetFreeSQL(true);
    m_test->SQL()->SetText(text);
    try {
        db->StartTransaction();
        m_test->ExecSQL();
        const qint64 rows = m_test->RowsAffected();
        // The rollback comes right after reading RowsAffected, so the count is kept while the
        // changes are discarded.
        db->Rollback();
        report = QStringLiteral("The statement ran without errors (%1 rows changed). Its changes were rolled "
                                "back: the test saved nothing.")
                     .arg(rows < 0 ? 0 : rows);
        return true;
    } catch (const Exception& e) {
        report = e.message();
        // A second exception from the rollback is swallowed so that the report keeps the
        // statement's own error.
        try {
            if (db->InTransaction())
                db->Rollback();
        } catch (const Exception&) {
        }
        return false;
    }
}

// Returns false at once without a target query. Script mode executes the memo under rollback;
// otherwise the statement is built (free SQL skips building) and opened through the test query.
// The result is shown as information or as an error and also returned.
bool TFormSQLWizard::BtnTestSQLClick()
{
    if (!TargetQuery)
        return false;
    QString message;
    bool ok = false;
    if (ScriptMode) {
        ok = runScriptTest(message);
    } else {
        QString sql, error;
        // The built text is not used here: the call brings the working copy's clauses up to date
        // before testStatement copies them.
        if (!m_work->FreeSQL() && !BuiltSql(sql, error)) {
            ShowError(error);
            return false;
        }
        ok = testStatement(message);
        if (ok)
            message = QStringLiteral("The query ran without errors.");
    }
    if (ok)
        ShowInformation(message);
    else
        ShowError(message);
    return ok;
}

// ---------------------------------------------------------------- OK

bool TFormSQLWizard::applyToTarget(QString& error)
{
    // Snapshots the target's clauses and open state before anything changes, so that a failed
    // reapply can restore them.
    TEnhQuery& target = *TargetQuery;
    const sqlwiz::QueryClauses before = sqlwiz::QueryClauses::of(target);
    const bool wasActive = target.Active();
    sqlwiz::QueryClauses after = sqlwiz::QueryClauses::of(*m_work);
    // In free-SQL mode the memo's lines replace the SQL lines; outside script mode the outer ORDER
    // BY keys of the text become the order list, or an empty list when there are none.
    if (m_work->FreeSQL()) {
        const QString text = m_memoSql->toPlainText();
        after.sql = text.split(QLatin1Char('\n'));
        if (!ScriptMode) {
            const QString keys = sqlwiz::OuterOrderKeys(text);
            after.order = keys.isEmpty() ? QStringList() : QStringList{keys};
        }
    }
    // In script mode the target is only closed and given the new clauses; nothing is opened, so
    // this branch always succeeds.
    if (ScriptMode) {
        target.Close();
        after.applyTo(target, true);
        return true;
    }
    after.applyTo(target, m_work->FreeSQL());
    bool ok = false;
    // A target that was open is reopened with the new statement.
    if (wasActive) {
        ok = target.ApplySQL(true);
    } else {
        // A closed query only gets its statement written; values it asks
        // for are asked when it opens.
        const bool ignore = target.IgnoreParams();
        // IgnoreParams is set only for the duration of the ApplySQL(false) call and then restored
        // to the caller's value.
        target.SetIgnoreParams(true);
        ok = target.ApplySQL(false);
        target.SetIgnoreParams(ignore);
    }
    if (ok)
        return true;
    // The error is read before the old clauses are put back, so it describes the failed statement;
    // the restore's second argument is true when the target had been closed.
    error = target.LastError();
    before.applyTo(target, !wasActive);
    return false;
}

// Without a target the dialog is rejected. Outside script mode the statement must build and open,
// or the dialog stays up with the error. Then the name is checked: an editable name is trimmed and
// must not be empty, and NameProblem, when set, may refuse it; a refused name switches to the From
// page and focuses the name box.
void TFormSQLWizard::BtnOkClick()
{
    if (!TargetQuery) {
        reject();
        return;
    }
    if (!ScriptMode) {
        QString sql, error;
        if (!m_work->FreeSQL() && !BuiltSql(sql, error)) {
            ShowError(error);
            return;
        }
        if (!testStatement(error)) {
            ShowError(error);
            return;
        }
    }
    // A name the user cannot edit is the caller's to keep, even empty.
    const QString name = m_editName->isEnabledTo(this) ? m_editName->text().trimmed() : m_editName->text();
    if (name.isEmpty() && m_editName->isEnabledTo(this)) {
        ShowError(kInvalidName);
        m_pages->setCurrentWidget(m_tabFrom);
        m_editName->setFocus();
        return;
    }
    if (NameProblem) {
        const QString problem = NameProblem(name);
        if (!problem.isEmpty()) {
            ShowError(problem);
            m_pages->setCurrentWidget(m_tabFrom);
            m_editName->setFocus();
            return;
        }
    }
    QString error;
    // The target takes the new clauses before the name and description are stored, so the dialog
    // accepts only after the query itself has accepted the change.
    if (!applyToTarget(error)) {
        ShowError(QStringLiteral("The query cannot be opened: %1").arg(error));
        return;
    }
    QueryName = name;
    QueryDescription = m_editDesc->text();
    accept();
}
