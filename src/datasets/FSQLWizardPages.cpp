/*
 * Handles the SQL wizard's pages. They edit m_work, a copy of TargetQuery, while m_test is a
 * second query used only to open a chosen table and list its fields. The wizard has three modes.
 * In the default one, the select, condition, group and order pages turn list choices into m_work's
 * clause lists through the sqlwiz helpers, and readChoicesFromWork fills the lists back from those
 * clauses. In free wizard mode the five clauses are edited as text memos. In free SQL mode the
 * statement is edited directly. Each method that fills widgets sets Updating and then restores its
 * earlier value, so nested fills keep it set and change handlers that check it ignore programmatic
 * changes.
 */
#include "datasets/FSQLWizard.h"

#include "core/childwin/MainServices.h"
#include "datasets/DBUtil.h"
#include "datasets/DlgParts.h"
#include "datasets/EnhQuery.h"
#include "datasets/FSQLWizardClauses.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList memoLines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // An empty memo gives no lines rather than one empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

// ---------------------------------------------------------------- showing

void TFormSQLWizard::showEvent(QShowEvent* event)
{
    TFormNVXDialogVoid::showEvent(event);
    // Only the first show loads the target, so showing the dialog again keeps the edits made so
    // far.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

sqlwiz::ClauseNames TFormSQLWizard::clauseNames() const
{
    sqlwiz::ClauseNames names;
    names.listed = m_fieldNames;
    // The listed fields come from the last table whose fields were listed, so names should be
    // built after fillFieldLists.
    names.conn = connection();
    return names;
}

DbConnection* TFormSQLWizard::connection() const
{
    const QString name = m_work->DatabaseName();
    // With no database, or when opening it throws, the result is null, and SqlName then falls back
    // to double quotes.
    if (name.trimmed().isEmpty())
        return nullptr;
    try {
        TDatabase* db = Session().OpenDatabase(name);
        return db ? &db->connection() : nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
}

void TFormSQLWizard::FormShow()
{
    if (!TargetQuery) {
        ShowError(QStringLiteral("The SQL wizard was opened without a query to edit."));
        return;
    }
    // The pages edit a copy; the target changes only on OK.
    m_work->Close();
    m_work->SetDatabaseName(TargetQuery->DatabaseName());
    m_work->SetWhereBoolOp(TargetQuery->WhereBoolOp());
    m_work->SetDefDTFrom(TargetQuery->DefDTFrom());
    m_work->SetDefDTTo(TargetQuery->DefDTTo());
    // Copies the clause lists, flags and statement text. TargetQuery itself is not changed here.
    sqlwiz::QueryClauses::of(*TargetQuery).applyTo(*m_work, true);
    if (ScriptMode) {
        m_work->SetFreeSQL(true);
        m_work->SetFreeWizard(false);
        m_checkFree->setVisible(false);
        m_checkFreeWiz->setVisible(false);
    }
    m_test->SetDatabaseName(TargetQuery->DatabaseName());
    m_test->SetWhereBoolOp(TargetQuery->WhereBoolOp());
    m_test->SetFreeSQL(m_work->FreeSQL());
    m_editName->setText(QueryName);
    m_editDesc->setText(QueryDescription);
    m_checkFree->setChecked(m_work->FreeSQL());
    // Free SQL wins over free wizard, and the flag is also cleared on m_work below, so only one
    // mode is ever active.
    m_checkFreeWiz->setChecked(m_work->FreeWizard() && !m_work->FreeSQL());
    if (m_work->FreeSQL()) {
        m_work->SetFreeWizard(false);
        // In free SQL mode only the statement text is shown; the wizard lists are not filled.
        m_memoSql->setPlainText(m_work->SQL()->Text().trimmed());
    } else if (m_work->FreeWizard()) {
        clausesToMemos();
    } else {
        readChoicesFromWork();
    }
    showModeControls();
}

void TFormSQLWizard::showModeControls()
{
    const bool free = m_work->FreeSQL();
    const bool freeWiz = m_work->FreeWizard() && !free;
    // Exactly one of the three is true. The four wizard pages, the clause memo page and the table
    // chooser follow it.
    const bool wizard = !free && !freeWiz;
    for (QWidget* page : {m_tabSelect, m_tabWhere, m_tabGroup, m_tabOrder})
        m_pages->setTabVisible(m_pages->indexOf(page), wizard);
    m_pages->setTabVisible(m_pages->indexOf(m_tabClauses), freeWiz);
    m_labelTables->setVisible(wizard);
    m_cbTables->setVisible(wizard);
    m_btnOpenSql->setEnabled(free);
    m_memoSql->setReadOnly(!free);
}

void TFormSQLWizard::fillTableList()
{
    QStringList names;
    const QString database = m_work->DatabaseName();
    try {
        if (IMainServices* main = MainServices()) {
            TStringList list;
            main->GetTableNames(database, QStringLiteral("*.*"), false, false, list);
            names = list.toQStringList();
        } else {
            Session().GetTableNames(database, QStringLiteral("*.*"), false, false, names);
        }
    } catch (const Exception& e) {
        // On failure the list is still emptied below, and may end up empty.
        ShowError(QStringLiteral("The tables of %1 cannot be listed: %2").arg(database, e.message()));
    }
    names.sort(Qt::CaseInsensitive);
    const bool wasUpdating = Updating;
    // Updating stops the clear and fill from firing CBTableListChange, which would reset m_work's
    // clauses. Index -1 leaves no table chosen.
    Updating = true;
    m_cbTables->clear();
    m_cbTables->addItems(names);
    m_cbTables->setCurrentIndex(-1);
    Updating = wasUpdating;
}

bool TFormSQLWizard::listFieldsOf(const QString& table)
{
    m_test->Close();
    m_test->SetFreeSQL(false);
    // m_test is given only a FROM entry for the table; its field names are read after it is
    // applied, and it is closed again.
    m_test->ClearSQLParts(true);
    m_test->ZFrom()->Add(sqlwiz::TableSql(table, connection()));
    QStringList names;
    m_quotedFields.clear();
    const bool ok = m_test->ApplySQL(true);
    if (ok) {
        m_test->GetFieldNames(names);
        for (const QString& n : names)
            m_quotedFields.insert(n.toUpper(), IsQuotedFieldType(m_test->FindField(n)));
    } else {
        ShowError(QStringLiteral("The table %1 cannot be read: %2").arg(table, m_test->LastError()));
    }
    m_test->Close();
    // On failure names is empty, so every field list is cleared too.
    fillFieldLists(names);
    return ok;
}

void TFormSQLWizard::fillFieldLists(const QStringList& names)
{
    const bool wasUpdating = Updating;
    Updating = true;
    // This also becomes ClauseNames' listed fields, deciding which names are quoted when written.
    m_fieldNames = names;
    m_clbFields->clear();
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, m_clbFields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    for (QComboBox* box : {m_cbFieldsCalc, m_cbField}) {
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(-1);
    }
    for (QListWidget* list : {m_fldRag, m_fldOrd}) {
        list->clear();
        list->addItems(names);
    }
    Updating = wasUpdating;
}

void TFormSQLWizard::clearChoiceLists()
{
    const bool wasUpdating = Updating;
    Updating = true;
    for (QTreeWidget* list : {m_listCalc, m_listCond})
        list->clear();
    for (QListWidget* list : {m_rag, m_ord, m_ordDesc})
        list->clear();
    Updating = wasUpdating;
}

// Order matters here. The table and its fields must be listed before the select, group and order
// lines are read, because ClauseNames matches them against those fields.
void TFormSQLWizard::readChoicesFromWork()
{
    fillTableList();
    clearChoiceLists();
    const bool wasUpdating = Updating;
    // Keeps CBTableListChange from firing on setCurrentIndex, which would reset the clauses being
    // read.
    Updating = true;
    fillFieldLists({});
    if (m_work->ZFrom()->Count() > 0) {
        const QString table = sqlwiz::TableFromSql(m_work->ZFrom()->Strings(0));
        // Matched case-insensitively. If the table is not in the list, no fields are listed and
        // every name is read as written.
        const int index = m_cbTables->findText(table, Qt::MatchFixedString);
        m_cbTables->setCurrentIndex(index);
        if (index >= 0)
            listFieldsOf(m_cbTables->itemText(index));
    }
    const sqlwiz::SelectChoice choice = sqlwiz::ReadSelectLines(m_work->ZSelect()->toQStringList(), clauseNames());
    m_cbSelectAll->setChecked(choice.showAll);
    for (int i = 0; i < m_clbFields->count(); ++i)
        m_clbFields->item(i)->setCheckState(choice.fields.contains(m_clbFields->item(i)->text()) ? Qt::Checked
                                                                                                 : Qt::Unchecked);
    for (const sqlwiz::CalcField& c : choice.calcs)
        new QTreeWidgetItem(m_listCalc, {c.function, c.field});
    LoadConditions();
    for (int i = 0; i < m_work->ZGroupBy()->Count(); ++i)
        if (!m_work->ZGroupBy()->Strings(i).trimmed().isEmpty())
            m_rag->addItem(clauseNames().read(m_work->ZGroupBy()->Strings(i)));
    for (const sqlwiz::OrderKey& key : sqlwiz::ReadOrderLines(m_work->ZOrderBy()->toQStringList(), clauseNames())) {
        m_ord->addItem(key.field);
        // m_ordDesc holds one check box per row of m_ord, in the same order. Every add and remove
        // keeps the two lists in step.
        auto* box = new QListWidgetItem(QString(), m_ordDesc);
        box->setFlags(box->flags() | Qt::ItemIsUserCheckable);
        box->setCheckState(key.descending ? Qt::Checked : Qt::Unchecked);
    }
    Updating = wasUpdating;
}

// ---------------------------------------------------------------- modes

void TFormSQLWizard::CheckBoxFreeClick()
{
    const bool on = m_checkFree->isChecked();
    // Returns when nothing changed. This also stops the twin handler that afterModeSwitch calls
    // from acting twice.
    if (on == m_work->FreeSQL())
        return;
    if (on) {
        // The text to start from: what was typed before, else the statement
        // the other mode builds.
        QString sql = m_freeText;
        QString built, error;
        // The built statement comes from the mode active before the switch, since FreeSQL is set
        // only below.
        if (sql.trimmed().isEmpty() && BuiltSql(built, error))
            sql = built;
        m_memoSql->setPlainText(sql);
    } else {
        // Kept so that switching free SQL on again restores the typed text.
        m_freeText = m_memoSql->toPlainText();
    }
    m_work->SetFreeSQL(on);
    m_test->SetFreeSQL(on);
    afterModeSwitch(on, m_checkFreeWiz, &TFormSQLWizard::CheckBoxFreeWizClick);
}

void TFormSQLWizard::CheckBoxFreeWizClick()
{
    const bool on = m_checkFreeWiz->isChecked();
    if (on == m_work->FreeWizard())
        return;
    if (on) {
        QString problem;
        // Moving from the wizard pages, the condition list is written into ZWhere first so the
        // memos show it. An error is shown, but the switch still goes ahead.
        if (!m_work->FreeSQL() && !writeConditions(problem))
            ShowError(problem);
        m_work->SetFreeWizard(true);
        clausesToMemos();
    } else {
        // Leaving free wizard mode, the edited memos become m_work's clause lists again.
        clausesFromMemos(*m_work);
        m_work->SetFreeWizard(false);
    }
    m_test->SetFreeWizard(on);
    afterModeSwitch(on, m_checkFree, &TFormSQLWizard::CheckBoxFreeClick);
}

// The two free modes exclude each other: switching one on switches the
// other off (with its handler). With neither on, the wizard pages read the
// clause lists again.
void TFormSQLWizard::afterModeSwitch(bool on, QCheckBox* twin, void (TFormSQLWizard::*twinClick)())
{
    // Example: with free wizard on, checking free SQL unchecks the free wizard box and calls its
    // handler. That handler reads the memos back and, with free SQL now on, skips
    // readChoicesFromWork.
    if (on && twin->isChecked()) {
        twin->setChecked(false);
        (this->*twinClick)();
    }
    if (!m_work->FreeSQL() && !m_work->FreeWizard())
        readChoicesFromWork();
    showModeControls();
}

void TFormSQLWizard::clausesToMemos()
{
    TStringList* lists[] = {m_work->ZSelect(), m_work->ZFrom(), m_work->ZWhere(), m_work->ZGroupBy(),
                            m_work->ZOrderBy()};
    // Memos 0 to 4 are SELECT, FROM, WHERE, GROUP BY and ORDER BY, the same order clausesFromMemos
    // uses.
    for (int i = 0; i < 5; ++i)
        m_memoDef[i]->setPlainText(lists[i]->toQStringList().join(QLatin1Char('\n')));
}

void TFormSQLWizard::clausesFromMemos(TEnhQuery& query) const
{
    TStringList* lists[] = {query.ZSelect(), query.ZFrom(), query.ZWhere(), query.ZGroupBy(), query.ZOrderBy()};
    for (int i = 0; i < 5; ++i)
        lists[i]->Assign(memoLines(m_memoDef[i]));
}

// ---------------------------------------------------------------- fields page

void TFormSQLWizard::CBTableListChange()
{
    // Ignored in the free modes and when the selection was cleared to -1.
    if (ScriptMode || m_work->FreeSQL() || m_work->FreeWizard() || m_cbTables->currentIndex() < 0)
        return;
    const QString table = m_cbTables->currentText();
    // Choosing a table starts a new query: all clauses are cleared and the query becomes every
    // field of that table.
    m_work->ClearSQLParts(true);
    m_work->ZFrom()->Add(sqlwiz::TableSql(table, connection()));
    m_work->ZSelect()->Add(QStringLiteral("*"));
    clearChoiceLists();
    listFieldsOf(table);
    m_cbSelectAll->setChecked(true);
    // The calculated-field and condition lists were just cleared, so their editors are emptied and
    // disabled to match.
    ListViewCalcChange();
    ListViewCondChange();
}

void TFormSQLWizard::BuildSelectList()
{
    sqlwiz::SelectChoice choice;
    choice.showAll = m_cbSelectAll->isChecked();
    for (int i = 0; i < m_clbFields->count(); ++i)
        if (m_clbFields->item(i)->checkState() == Qt::Checked)
            choice.fields << m_clbFields->item(i)->text();
    for (int i = 0; i < m_listCalc->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_listCalc->topLevelItem(i);
        choice.calcs.push_back({item->text(kColCalcFunction), item->text(kColCalcField)});
    }
    // An empty choice would write no select lines, so it is written as Show All.
    if (!choice.showAll && choice.fields.isEmpty() && choice.calcs.empty())
        choice.showAll = true; // nothing chosen shows every field, as an empty list would
    m_work->ZSelect()->Assign(sqlwiz::SelectLines(choice, clauseNames()));
}

void TFormSQLWizard::CLBFieldsClickCheck()
{
    // SelectLines writes only "*" when Show All is on, so checking a field turns Show All off.
    if (m_cbSelectAll->isChecked())
        m_cbSelectAll->setChecked(false);
    BuildSelectList();
}

void TFormSQLWizard::CBSelectAllClick() { BuildSelectList(); }

QTreeWidgetItem* TFormSQLWizard::selectedCalc() const { return SelectedRow(m_listCalc); }

void TFormSQLWizard::ListViewCalcChange()
{
    const bool wasUpdating = Updating;
    Updating = true;
    QTreeWidgetItem* item = selectedCalc();
    // Updating keeps the CBCalcChange handler from writing the combo changes back onto the row.
    // The function is matched exactly, the field in any case.
    m_cbCalcFunc->setCurrentIndex(item ? m_cbCalcFunc->findText(item->text(kColCalcFunction)) : -1);
    m_cbFieldsCalc->setCurrentIndex(item ? m_cbFieldsCalc->findText(item->text(kColCalcField), Qt::MatchFixedString)
                                         : -1);
    m_btnDelCalc->setEnabled(item != nullptr);
    Updating = wasUpdating;
}

void TFormSQLWizard::BtnNewCalcClick()
{
    // The new row has the first function and no field, so SelectLines leaves it out until a field
    // is chosen.
    auto* item = new QTreeWidgetItem(m_listCalc, {sqlwiz::CalcFunctions().first(), QString()});
    m_listCalc->clearSelection();
    m_listCalc->setCurrentItem(item);
    item->setSelected(true);
    BuildSelectList();
}

void TFormSQLWizard::BtnDelCalcClick()
{
    // Deleting null does nothing, so this is harmless with no row selected.
    delete selectedCalc();
    m_btnDelCalc->setEnabled(selectedCalc() != nullptr);
    BuildSelectList();
}

void TFormSQLWizard::CBCalcChange()
{
    QTreeWidgetItem* item = selectedCalc();
    if (Updating || !item)
        return;
    item->setText(kColCalcFunction, m_cbCalcFunc->currentText());
    item->setText(kColCalcField, m_cbFieldsCalc->currentText());
    BuildSelectList();
}

// ---------------------------------------------------------------- condition page

QTreeWidgetItem* TFormSQLWizard::selectedCond() const { return SelectedRow(m_listCond); }

bool TFormSQLWizard::fieldIsQuoted(const QString& field) const
{
    // A field not in the map, such as one from an older table, counts as not quoted, so its value
    // is stored as typed.
    return m_quotedFields.value(field.toUpper(), false);
}

void TFormSQLWizard::LoadConditions()
{
    const bool wasUpdating = Updating;
    Updating = true;
    m_listCond->clear();
    for (int i = 0; i < m_work->ZWhere()->Count(); ++i) {
        const QString line = m_work->ZWhere()->Strings(i);
        if (line.trimmed().isEmpty())
            continue;
        const sqlwiz::Condition c = sqlwiz::ReadConditionLine(line, clauseNames());
        new QTreeWidgetItem(m_listCond, {c.field, c.op, c.value});
    }
    // Restored before ListViewCondChange, which sets its own guard.
    Updating = wasUpdating;
    ListViewCondChange();
}

void TFormSQLWizard::ListViewCondChange()
{
    const bool wasUpdating = Updating;
    Updating = true;
    QTreeWidgetItem* item = selectedCond();
    if (item) {
        m_cbField->setCurrentIndex(m_cbField->findText(item->text(kColField), Qt::MatchFixedString));
        m_cbCond->setCurrentIndex(m_cbCond->findText(item->text(kColCond), Qt::MatchFixedString));
        // The stored value is unquoted for editing, using the row's field and operator.
        m_cbValue->setEditText(
            sqlwiz::ShownConditionValue(fieldIsQuoted(item->text(kColField)), item->text(kColCond),
                                        item->text(kColValue)));
    } else {
        m_cbField->setCurrentIndex(-1);
        m_cbCond->setCurrentIndex(-1);
        m_cbValue->setEditText(QString());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_cbField, m_cbCond, m_cbValue, m_btnDelCond})
        w->setEnabled(item != nullptr);
    Updating = wasUpdating;
}

void TFormSQLWizard::BtnNewCondClick()
{
    // A placeholder field name; a condition line with it fails to match any listed field.
    auto* item = new QTreeWidgetItem(m_listCond, {QStringLiteral("Campo"), QString(), QString()});
    m_listCond->clearSelection();
    m_listCond->setCurrentItem(item);
    item->setSelected(true);
}

void TFormSQLWizard::BtnDelCondClick()
{
    delete selectedCond();
    m_btnDelCond->setEnabled(selectedCond() != nullptr);
}

void TFormSQLWizard::storeCondValue(QTreeWidgetItem* item)
{
    const QString field = item->text(kColField);
    item->setText(kColValue, sqlwiz::StoredConditionValue(fieldIsQuoted(field), m_cbCond->currentText(),
                                                          m_cbValue->currentText()));
}

void TFormSQLWizard::CBCondEditorsChange()
{
    QTreeWidgetItem* item = selectedCond();
    if (Updating || !item)
        return;
    // An empty field combo, as on a new row, keeps the row's field text.
    if (!m_cbField->currentText().isEmpty())
        item->setText(kColField, m_cbField->currentText());
    item->setText(kColCond, m_cbCond->currentText());
    storeCondValue(item);
}

bool TFormSQLWizard::writeConditions(QString& problem)
{
    QStringList lines;
    const sqlwiz::ClauseNames names = clauseNames();
    for (int i = 0; i < m_listCond->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_listCond->topLevelItem(i);
        const QString line = sqlwiz::ConditionLine(
            {item->text(kColField), item->text(kColCond), item->text(kColValue)}, names, problem);
        // Stops at the first row that cannot be written, leaving ZWhere unchanged.
        if (!problem.isEmpty())
            return false;
        lines << line;
    }
    m_work->ZWhere()->Assign(lines);
    return true;
}

void TFormSQLWizard::BtnTestCondClick()
{
    QString problem;
    if (!writeConditions(problem)) {
        m_condStatus->setText(problem);
        ShowError(problem);
        return;
    }
    QString sql;
    // Building the statement checks that the written conditions form a query; its text is not
    // used.
    if (!BuiltSql(sql, problem)) {
        m_condStatus->setText(problem);
        ShowError(problem);
        return;
    }
    m_condStatus->setText(QStringLiteral("The conditions are part of the query."));
}

// ---------------------------------------------------------------- group and order pages

void TFormSQLWizard::writeGroupBy()
{
    m_work->ZGroupBy()->Assign(sqlwiz::GroupLines(itemTexts(m_rag), clauseNames()));
    // The select list is rebuilt after every group change.
    BuildSelectList();
}

void TFormSQLWizard::writeOrderBy()
{
    std::vector<sqlwiz::OrderKey> keys;
    for (int i = 0; i < m_ord->count(); ++i) {
        const QListWidgetItem* box = m_ordDesc->item(i);
        // A missing check box counts as ascending.
        keys.push_back({m_ord->item(i)->text(), box && box->checkState() == Qt::Checked});
    }
    m_work->ZOrderBy()->Assign(sqlwiz::OrderLines(keys, clauseNames()));
}

void TFormSQLWizard::ListBoxFldRagDblClick(int row)
{
    if (row < 0 || row >= m_fldRag->count())
        return;
    const QString field = m_fldRag->item(row)->text();
    // A field already in the group list is not added twice.
    if (m_rag->findItems(field, Qt::MatchExactly).isEmpty())
        m_rag->addItem(field);
    writeGroupBy();
}

void TFormSQLWizard::ListBoxRagDblClick(int row)
{
    if (row < 0 || row >= m_rag->count())
        return;
    delete m_rag->takeItem(row);
    writeGroupBy();
}

void TFormSQLWizard::ListBoxFldOrdDblClick(int row)
{
    if (row < 0 || row >= m_fldOrd->count())
        return;
    const QString field = m_fldOrd->item(row)->text();
    if (m_ord->findItems(field, Qt::MatchExactly).isEmpty()) {
        const bool wasUpdating = Updating;
        Updating = true;
        m_ord->addItem(field);
        auto* box = new QListWidgetItem(QString(), m_ordDesc);
        box->setFlags(box->flags() | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        Updating = wasUpdating;
    }
    writeOrderBy();
}

void TFormSQLWizard::ListBoxOrdDblClick(int row)
{
    if (row < 0 || row >= m_ord->count())
        return;
    delete m_ord->takeItem(row);
    // Both rows are removed so that m_ord and m_ordDesc stay in step.
    delete m_ordDesc->takeItem(row);
    writeOrderBy();
}

void TFormSQLWizard::CLBOrdDescClickCheck() { writeOrderBy(); }
