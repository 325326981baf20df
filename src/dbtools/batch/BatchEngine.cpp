#include "dbtools/batch/BatchEngine.h"

#include "platform/dbengine/ForwardCopy.h"

#include "core/Util.h"
#include "dbtools/batch/BatchTexts.h"
#include "dbtools/batch/KeyedTargetWriter.h"
#include "dbtools/batch/PlainAppendRoute.h"
#include "dbtools/batch/SelectOnly.h"
#include "dbtools/batch/TransferFunctions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Query.h"
#include "platform/dbengine/Table.h"

#include <exception>

namespace {

const QString kSavepoint = QStringLiteral("qv_batch_row");

QStringList splitKeys(const QString& text)
{
    TStringParser parser;
    parser.Split(text, QStringLiteral(";"));
    return parser.Parts.toQStringList();
}

QString sqlText(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

} // namespace

// The key of the open table: the first primary index, else the first
// unique one; an expression index gives its expression with "+" as ";".
QString DefaultKeyFields(TTable& table)
{
    TIndexDefs& defs = table.IndexDefs();
    for (unsigned wanted : {unsigned(ixPrimary), unsigned(ixUnique)})
        for (int i = 0; i < defs.Count(); ++i) {
            const TIndexDef* d = defs[i];
            if (!(d->Options() & wanted))
                continue;
            if (d->Options() & ixExpression)
                return QString(d->Expression()).replace(QLatin1Char('+'), QLatin1Char(';'));
            return d->Fields();
        }
    return {};
}

BatchEngine::BatchEngine(const BatchDefinition& definition, DataSets dataSets)
    : m_def(definition), m_ds(dataSets), m_sourceKeyText(definition.sourceKeyFields),
      m_targetKeyText(definition.targetKeyFields)
{
}

QString BatchEngine::ErrorLine(const QString& message)
{
    QString line = message;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

bool BatchEngine::fail(const QString& message)
{
    m_message = message;
    return false;
}

void BatchEngine::addError(const QString& line)
{
    m_errors << ErrorLine(line);
    m_progress.errors = int(m_errors.size());
}

void BatchEngine::progress(bool force)
{
    if (!onProgress)
        return;
    if (!force && m_sinceProgress.isValid() && m_sinceProgress.elapsed() < progressIntervalMs)
        return;
    onProgress(m_progress);
    m_sinceProgress.restart();
}

QString BatchEngine::summary() const
{
    QString s = QStringLiteral("Rows read: %1, written: %2, refused: %3")
                    .arg(m_counters.read).arg(m_counters.written).arg(m_counters.refused);
    if (m_counters.unmatched)
        s += QStringLiteral(", without a matching target row: %1").arg(m_counters.unmatched);
    if (m_counters.deleted)
        s += QStringLiteral(", target rows deleted first: %1").arg(m_counters.deleted);
    s += QLatin1Char('.');
    if (m_stop)
        s += QStringLiteral(" The run was stopped; the rows written before the stop were kept.");
    if (!m_commitNote.isEmpty())
        s += QLatin1Char(' ') + m_commitNote;
    return s;
}

// --- Opening ---

bool BatchEngine::OpenSource(bool live)
{
    TQuery& q = *m_ds.source;
    try {
        q.Close();
        if (m_def.sourceSql.join(QString()).trimmed().isEmpty())
            return fail(BatchText::SourceNotActive);
        const QString sql = sqlText(m_def.sourceSql);
        if (!IsSelectOnly(sql))
            return fail(BatchText::SelectOnly);
        q.SQL()->Assign(m_def.sourceSql);
        q.SetRequestLive(live);
        q.Open();
        if (live && !q.CanModify()) {
            q.Close();
            return fail(BatchText::SourceNotUpdatable);
        }
        return true;
    } catch (const Exception& e) {
        return fail(e.message());
    }
}

bool BatchEngine::OpenTarget()
{
    try {
        if (m_def.mode == BatchMode::Transfer) {
            TQuery& q = *m_ds.targetQuery;
            q.Close();
            const QString sql = sqlText(m_def.targetSql);
            if (!IsSelectOnly(sql))
                return fail(BatchText::SelectOnly);
            q.SQL()->Assign(m_def.targetSql);
            q.SetRequestLive(true);
            q.Open();
            if (!q.CanModify())
                return fail(QStringLiteral("The target select does not give rows that can be written."));
            return true;
        }
        TTable& t = *m_ds.targetTable;
        t.Close();
        if (m_def.targetTable.isEmpty())
            return fail(QStringLiteral("No target table is chosen."));
        t.SetTableName(m_def.targetTable);
        t.SetIndexName(QString());
        t.Open();
        if (m_targetKeyText.trimmed().isEmpty())
            m_targetKeyText = DefaultKeyFields(t);
        if (m_sourceKeyText.trimmed().isEmpty())
            m_sourceKeyText = m_targetKeyText;
        return true;
    } catch (const Exception& e) {
        return fail(e.message());
    }
}

// --- Conditions and values ---

Variant BatchEngine::targetValue(bool updateMode, const QString& field)
{
    TDataSet* ds = updateMode ? static_cast<TDataSet*>(m_ds.source)
                   : m_def.mode == BatchMode::UpdateTarget ? static_cast<TDataSet*>(m_ds.targetTable)
                                                           : static_cast<TDataSet*>(m_ds.targetQuery);
    return ds->FieldByName(field)->Value();
}

bool BatchEngine::EvalCondition(bool updateMode, int row, const TransferRelation& relation)
{
    (void)row;
    return conditionHolds(updateMode, relation, ParseCondition(relation.condition));
}

bool BatchEngine::conditionHolds(bool updateMode, const TransferRelation& relation, const ConditionCode& code)
{
    if (code.always)
        return true;
    Variant value;
    try {
        value = code.side == 1 ? m_ds.source->FieldByName(relation.sourceField)->Value()
                               : targetValue(updateMode, relation.targetField);
    } catch (const Exception&) {
        value = Variant::Null();
    }
    return ConditionHolds(code, value);
}

Variant BatchEngine::TransferValue(int row, const TransferRelation& relation)
{
    return transferValue(row, relation, nullptr, nullptr);
}

Variant BatchEngine::transferValue(int row, const TransferRelation& relation, TField* sourceField,
                                   const std::optional<double>* customNumber)
{
    TransferInput in = transferInput(relation, customNumber);
    return transferValue(in, row, relation, sourceField);
}

TransferInput BatchEngine::transferInput(const TransferRelation& relation, const std::optional<double>* customNumber)
{
    TransferInput in;
    bool ok = false;
    in.function = relation.functionNumber.toInt(&ok);
    if (!ok)
        in.function = -1;
    in.custom = relation.customValue();
    in.customNumber = customNumber;
    in.fieldValue = [this](const QString& name) { return m_ds.source->FieldByName(name)->Value(); };
    return in;
}

Variant BatchEngine::transferValue(TransferInput& in, int row, const TransferRelation& relation, TField* sourceField)
{
    in.row = row;
    // A source field that cannot be read fails the relation: writing 0 in
    // its place would store a wrong value in silence.
    Variant source = relation.sourceField.isEmpty() ? Variant(0)
                     : sourceField                  ? sourceField->Value()
                                                    : m_ds.source->FieldByName(relation.sourceField)->Value();
    // Function 0 is the source value itself.
    if (in.function == 0)
        return source;
    in.source = std::move(source);
    return TransferValueOf(in);
}

// --- Transactions ---

void BatchEngine::beginWork(TDataSet& target, bool savepoints)
{
    m_txDatabase = nullptr;
    m_savepoints = false;
    m_spoilable = false;
    m_retryWithSavepoints = false;
    TDatabase* db = static_cast<TDBDataSet&>(target).Database();
    if (!db || db->InTransaction())
        return;
    try {
        db->StartTransaction();
        m_txDatabase = db;
        // SQLite undoes only the failed statement; a server such as
        // PostgreSQL refuses every later statement of the transaction
        // unless each row stands under a savepoint of its own. Savepoints
        // cost two round trips a row, so a run first goes without them and
        // starts again with them only when a row fails.
        const bool server = db->EffectiveDriverName().compare(QStringLiteral("SQLITE"), Qt::CaseInsensitive) != 0;
        m_savepoints = server && savepoints;
        m_spoilable = server && !savepoints;
    } catch (const Exception&) {
        // No transactions here: every row is written on its own.
    }
}

bool BatchEngine::endWork()
{
    if (!m_txDatabase)
        return true;
    TDatabase* db = m_txDatabase;
    m_txDatabase = nullptr;
    try {
        db->Commit();
        return true;
    } catch (const Exception& e) {
        addError(QStringLiteral("The changes could not be committed: ") + e.message());
        try {
            db->Rollback();
        } catch (const Exception&) {
        }
        m_commitNote = QStringLiteral("Nothing was saved: the final commit failed.");
        m_counters.written = 0;
        m_counters.deleted = 0;
        return false;
    }
}

void BatchEngine::rollbackWork()
{
    if (!m_txDatabase)
        return;
    try {
        m_txDatabase->Rollback();
    } catch (const Exception&) {
    }
    m_txDatabase = nullptr;
}

// --- The run ---

void BatchEngine::startRun(qint64 maximum)
{
    m_stop = false;
    m_errors.clear();
    m_counters = {};
    m_message.clear();
    m_commitNote.clear();
    m_progress = {};
    m_progress.maximum = maximum;
    m_sinceProgress.invalidate();
    progress(true);
}

bool BatchEngine::runRows(TDataSet& target, bool updateMode, const std::function<Prepared()>& prepareRow,
                          KeyedTargetWriter* direct, int counted)
{
    // A run that does not write its source reads it forward only, beside
    // the query the window shows (which keeps its place and its rows).
    TQuery* const shown = m_ds.source;
    std::unique_ptr<TQuery> reader;
    if (&target != shown && shown->Active())
        reader = OpenForwardCopy(*shown);
    if (reader)
        m_ds.source = reader.get();
    const struct Restore {
        TQuery*& source;
        TQuery* shown;
        ~Restore() { source = shown; }
    } restore{m_ds.source, shown};
    TDataSet& source = *m_ds.source;
    // Read once; the copy reads the rows the run just counted (counting
    // them again would read the whole source once more).
    const int count = reader ? counted : source.RecordCount();
    source.First();
    // The fields of each relation, found once (nullptr: looked up by name
    // in each row, which reports a field that does not exist).
    std::vector<std::pair<TField*, TField*>> fields;
    auto findFields = [&] {
        fields.clear();
        for (const TransferRelation& rel : m_def.relations)
            fields.emplace_back(rel.sourceField.isEmpty() ? nullptr : source.FindField(rel.sourceField),
                                rel.targetField.isEmpty() ? nullptr : target.FindField(rel.targetField));
    };
    findFields();
    if (direct)
        direct->bind([this] { return lookupKey(); });
    // Custom values read as numbers once for the run.
    std::vector<std::optional<double>> customNumbers;
    for (const TransferRelation& rel : m_def.relations)
        customNumbers.push_back(CustomNumber(rel.customValue()));
    // Each relation's condition and function read once for the run; a
    // condition that cannot be read fails each row as it comes.
    struct Plan {
        ConditionCode condition;
        std::exception_ptr conditionError;
        TransferInput input;
    };
    std::vector<Plan> plans(m_def.relations.size());
    for (size_t k = 0; k < m_def.relations.size(); ++k) {
        try {
            plans[k].condition = ParseCondition(m_def.relations[k].condition);
        } catch (...) {
            plans[k].conditionError = std::current_exception();
        }
        plans[k].input = transferInput(m_def.relations[k], &customNumbers[k]);
    }
    // A transfer whose relations each hand a source value through, on the
    // first attempt (queued, no savepoints), writes its rows straight into
    // the target's queue where the target takes them as its own round would.
    bool plainRelations = m_spoilable && !updateMode && !direct && m_def.mode == BatchMode::Transfer
                          && &target == m_ds.targetQuery && &target != &source;
    for (size_t k = 0; k < m_def.relations.size() && plainRelations; ++k)
        plainRelations = m_def.relations[k].targetField.isEmpty()
                         || (plans[k].input.function == 0 && plans[k].condition.always && !plans[k].conditionError);
    PlainAppendRoute plain;
    auto findPlain = [&] {
        plain.clear();
        if (!plainRelations)
            return;
        std::vector<std::pair<TField*, TField*>> pairs;
        for (size_t k = 0; k < m_def.relations.size(); ++k)
            if (!m_def.relations[k].targetField.isEmpty())
                pairs.push_back(fields[k]);
        plain.set(*m_ds.targetQuery, pairs);
    };
    findPlain();
    // A target apart from the source keeps the rows it wrote (to show them);
    // the run lets them go now and then, so that its memory does not grow
    // with the rows.
    const bool releaseWritten = &target != &source && !direct;
    int writtenSinceRelease = 0;
    int row = 0;
    for (int round = 0; round < count; ++round) {
        ++row;
        m_progress.record = row;
        ++m_progress.position;
        progress(false);
        if (m_stop)
            break;
        if (source.Eof())
            break; // fewer rows than counted: the source changed meanwhile
        ++m_counters.read;
        QString failure;
        bool inRow = false;
        try {
            if (m_savepoints)
                m_txDatabase->Execute(QStringLiteral("SAVEPOINT ") + kSavepoint);
            inRow = true;
            if (plain.open() && plain.append()) {
                ++m_counters.written;
            } else if (prepareRow() == Prepared::Skip) {
                ++m_counters.unmatched;
            } else {
                for (size_t k = 0; k < m_def.relations.size() && failure.isEmpty(); ++k) {
                    const TransferRelation& rel = m_def.relations[k];
                    if (rel.targetField.isEmpty())
                        continue;
                    try {
                        Plan& plan = plans[k];
                        if (plan.conditionError)
                            std::rethrow_exception(plan.conditionError);
                        if (!conditionHolds(updateMode, rel, plan.condition))
                            continue;
                        const Variant value = transferValue(plan.input, row, rel, fields[k].first);
                        if (direct)
                            direct->set(k, value);
                        else
                            (fields[k].second ? fields[k].second : target.FieldByName(rel.targetField))->SetValue(value);
                    } catch (const Exception& e) {
                        failure = QStringLiteral("Row %1, relation %2 (%3 -> %4): %5")
                                      .arg(row).arg(k + 1).arg(rel.sourceField, rel.targetField, e.message());
                    }
                }
                if (failure.isEmpty() && direct && !direct->post(sourceKeyValues())) {
                    ++m_counters.unmatched;
                } else if (failure.isEmpty()) {
                    if (!direct)
                        target.Post();
                    ++m_counters.written;
                    if (releaseWritten && ++writtenSinceRelease >= releaseWrittenEvery) {
                        writtenSinceRelease = 0;
                        target.ReleaseRows();
                        findFields();
                        findPlain();
                    }
                }
            }
        } catch (const Exception& e) {
            failure = QStringLiteral("Row %1: %2").arg(row).arg(e.message());
        }
        if (!failure.isEmpty() && direct && !m_spoilable && !directRowExists(*direct)) {
            // Written by key, the values come before the search: a row the
            // key finds nothing for is unmatched, whatever its values.
            failure.clear();
            ++m_counters.unmatched;
        }
        if (!failure.isEmpty() && m_spoilable) {
            // The server may have refused the whole transaction: the run
            // starts again, each row under a savepoint.
            m_retryWithSavepoints = true;
            try {
                if (target.State() == dsEdit || target.State() == dsInsert)
                    target.Cancel();
            } catch (const Exception&) {
            }
            return false;
        }
        if (!failure.isEmpty()) {
            // The row is cancelled whole: nothing of it reaches the target.
            try {
                if (target.State() == dsEdit || target.State() == dsInsert)
                    target.Cancel();
            } catch (const Exception&) {
            }
            ++m_counters.refused;
            addError(failure);
        }
        if (m_savepoints && inRow) {
            try {
                if (!failure.isEmpty())
                    m_txDatabase->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
                m_txDatabase->Execute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
            } catch (const Exception& e) {
                addError(QStringLiteral("Row %1: %2").arg(row).arg(e.message()));
                m_stop = true;
                break;
            }
        }
        if (!failure.isEmpty() && m_def.breakOnError) {
            m_stop = true;
            break;
        }
        try {
            source.Next();
        } catch (const Exception& e) {
            addError(QStringLiteral("Row %1: %2").arg(row).arg(e.message()));
            m_stop = true;
            break;
        }
    }
    progress(true);
    return !m_stop;
}

bool BatchEngine::emptyTarget()
{
    TDataSet& target = *m_ds.targetQuery;
    const int count = target.RecordCount(); // read once
    m_progress.maximum += count;
    target.First();
    for (int i = 0; i < count; ++i) {
        try {
            target.Delete();
        } catch (const Exception& e) {
            addError(QStringLiteral("Emptying the target: ") + e.message());
            return false;
        }
        ++m_counters.deleted;
        ++m_progress.position;
        progress(false);
        if (m_stop)
            break;
    }
    return true;
}

bool BatchEngine::Run()
{
    if (m_def.relations.empty())
        return fail(BatchText::NoRelation);
    switch (m_def.mode) {
    case BatchMode::Update: return RunUpdate();
    case BatchMode::UpdateTarget: return RunUpdateTarget();
    case BatchMode::Transfer: break;
    }
    return RunTransfer();
}

bool BatchEngine::runWork(TDataSet& target, bool updateMode, const std::function<bool()>& beforeRows,
                          const std::function<Prepared()>& prepareRow, KeyedTargetWriter* direct)
{
    bool ok = true;
    try {
        const int count = m_ds.source->RecordCount();
        for (bool savepoints : {false, true}) {
            startRun(count);
            beginWork(target, savepoints);
            // Without savepoints a refused row starts the run again anyway:
            // new rows may be queued and written many at a time, and a
            // refusal of theirs starts it again the same way.
            TDBDataSet* queued = m_spoilable ? dynamic_cast<TDBDataSet*>(&target) : nullptr;
            if (queued)
                queued->SetQueuedAppends(true);
            if (beforeRows && !beforeRows()) {
                // Nothing half done stays: the target is left as it was.
                rollbackWork();
                m_counters.deleted = 0;
                m_commitNote = QStringLiteral("Nothing was changed.");
                ok = false;
            } else if (!m_stop) {
                ok = runRows(target, updateMode, prepareRow, direct, count);
            }
            if (queued) {
                if (!m_retryWithSavepoints && m_txDatabase && !queued->FlushQueuedAppends())
                    m_retryWithSavepoints = true;
                queued->SetQueuedAppends(false);
            }
            if (!m_retryWithSavepoints)
                break;
            // Everything of the first attempt is undone; what the datasets
            // hold of it is read again.
            rollbackWork();
            target.Close();
            target.Open();
        }
        ok = endWork() && ok;
    } catch (const Exception& e) {
        if (auto* queued = dynamic_cast<TDBDataSet*>(&target))
            queued->SetQueuedAppends(false);
        rollbackWork();
        addError(e.message());
        ok = false;
    }
    progress(true);
    return ok && !m_stop;
}

bool BatchEngine::RunTransfer()
{
    m_ds.source->Close();
    m_ds.targetQuery->Close();
    if (!OpenSource(false) || !OpenTarget())
        return fail(BatchText::SourceOrTargetNotActive + QLatin1Char(' ') + m_message);
    TQuery& target = *m_ds.targetQuery;
    const bool ok = runWork(
        target, false, [&] { return !m_def.emptyTarget || emptyTarget(); },
        [&] {
            target.Append();
            return Prepared::Ready;
        });
    try {
        // The run read its source beside the query shown, which still
        // holds its first read: it reads anew, after the commit, so that
        // its connection sees what the run wrote (one file, two connections).
        m_ds.source->Close();
        m_ds.source->Open();
        target.Close();
        target.Open();
    } catch (const Exception& e) {
        addError(e.message());
    }
    return ok;
}

std::vector<Variant> BatchEngine::sourceKeyValues()
{
    std::vector<Variant> values;
    values.reserve(size_t(m_sourceKeys.size()));
    for (const QString& name : m_sourceKeys)
        values.push_back(m_ds.source->FieldByName(name)->Value());
    return values;
}

bool BatchEngine::lookupKey() { return m_ds.targetTable->FindKey(sourceKeyValues()); }

bool BatchEngine::directRowExists(KeyedTargetWriter& direct)
{
    try {
        // The search needs a transaction the failure has not spoilt.
        if (m_savepoints)
            m_txDatabase->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        return direct.rowExists();
    } catch (const Exception&) {
        return true; // the row's own error is the one to report
    }
}

bool BatchEngine::PrepareKeyLookup()
{
    m_sourceKeys = splitKeys(m_sourceKeyText);
    m_targetKeys = splitKeys(m_targetKeyText);
    const auto blank = [](const QStringList& keys) {
        return keys.isEmpty() || std::any_of(keys.begin(), keys.end(), [](const QString& k) { return k.isEmpty(); });
    };
    if (blank(m_sourceKeys) || blank(m_targetKeys) || m_sourceKeys.size() != m_targetKeys.size())
        return false;
    TTable& table = *m_ds.targetTable;
    try {
        for (const QString& name : m_targetKeys)
            table.FieldByName(name); // an unknown key field fails here
        table.SetIndexName(QString());
        table.SetIndexFieldNames(QString());
        table.IndexDefs().Update();
        QString chosen;
        for (int i = 0; i < table.IndexDefs().Count(); ++i) {
            const TIndexDef* d = table.IndexDefs()[i];
            if ((d->Options() & ixExpression) &&
                QString(d->Expression()).replace(QLatin1Char('+'), QLatin1Char(';')) == m_targetKeyText)
                chosen = d->Name();
        }
        if (!chosen.isEmpty())
            table.SetIndexName(chosen);
        else
            table.SetIndexFieldNames(m_targetKeys.join(QLatin1Char(';')));
        m_ds.source->First();
        if (!m_ds.source->Eof())
            lookupKey();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool BatchEngine::RunUpdateTarget()
{
    m_ds.source->Close();
    m_ds.targetTable->Close();
    if (!OpenSource(false) || !OpenTarget())
        return fail(BatchText::SourceOrTargetNotActive + QLatin1Char(' ') + m_message);
    TTable& table = *m_ds.targetTable;
    bool ok = false;
    m_wroteByKey = false;
    if (!PrepareKeyLookup()) {
        ok = fail(BatchText::KeysNotValid);
    } else if (std::unique_ptr<KeyedTargetWriter> direct = KeyedTargetWriter::Make(table, m_targetKeys, m_def.relations)) {
        // Nothing reads the target row: each row is one UPDATE by key.
        m_wroteByKey = true;
        ok = runWork(table, false, nullptr, [&] {
            direct->startRow();
            return Prepared::Ready;
        }, direct.get());
    } else {
        ok = runWork(table, false, nullptr, [&] {
            if (!lookupKey())
                return Prepared::Skip;
            table.Edit();
            return Prepared::Ready;
        });
    }
    try {
        // Read again from its first row: a refresh would read every row up
        // to the last one the run found. The source too, as after a transfer.
        table.Close();
        table.Open();
        m_ds.source->Close();
        m_ds.source->Open();
    } catch (const Exception& e) {
        addError(e.message());
    }
    return ok;
}

bool BatchEngine::RunUpdate()
{
    TQuery& source = *m_ds.source;
    source.Close();
    if (!OpenSource(true))
        return fail(BatchText::SourceNotActive + QLatin1Char(' ') + m_message);
    const bool ok = runWork(source, true, nullptr, [&] {
        source.Edit();
        return Prepared::Ready;
    });
    try {
        source.Close();
        source.Open();
    } catch (const Exception& e) {
        addError(e.message());
    }
    return ok;
}
