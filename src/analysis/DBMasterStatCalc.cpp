#include "analysis/CalcSupport.h"
#include "analysis/DBStatis.h"
#include "datasets/memotab/MemoTab.h"

#include <QHash>
#include <cmath>
#include <iterator>

QV_DEFINE_CLASS(TDBMasterStatCalc, TDBStatistiCalc, [](TClassBuilder<TDBMasterStatCalc>& b) {
    b.component(QStringLiteral("MasterDataSet"), &TDBMasterStatCalc::MasterDataSet,
                &TDBMasterStatCalc::SetMasterDataSet);
    b.component(QStringLiteral("ResultTable"), &TDBMasterStatCalc::ResultTable, &TDBMasterStatCalc::SetResultTable);
    b.string(QStringLiteral("GroupKey"), &TDBMasterStatCalc::GroupKey, &TDBMasterStatCalc::SetGroupKey);
    b.boolean(QStringLiteral("Aggregate"), &TDBMasterStatCalc::Aggregate, &TDBMasterStatCalc::SetAggregate, false);
    b.boolean(QStringLiteral("CanDisableCtrls"), &TDBMasterStatCalc::CanDisableCtrls,
              &TDBMasterStatCalc::SetCanDisableCtrls, true);
    b.event(QStringLiteral("OnAfterMasterCalc"), &TDBMasterStatCalc::OnAfterMasterCalc);
})

namespace {

// The identity of a group: the key values of a record in a form where
// equal values give equal texts. Texts compare without regard to case,
// numbers by value whatever their kind, date-times as date-times, and Null
// only with Null.
QString groupIdentity(const std::vector<TField*>& keys)
{
    QString id;
    for (TField* f : keys) {
        const Variant v = f->Value();
        switch (v.type()) {
        case TVarType::Empty:
        case TVarType::Null: id += QStringLiteral("N"); break;
        case TVarType::String: {
            const QString folded = v.toString().toCaseFolded();
            id += QStringLiteral("S%1:").arg(folded.size()) + folded;
            break;
        }
        case TVarType::Date: id += QStringLiteral("T") + QString::number(v.toDouble(), 'g', 17); break;
        case TVarType::Boolean: id += v.toBool() ? QStringLiteral("B1") : QStringLiteral("B0"); break;
        case TVarType::SmallInt:
        case TVarType::Integer:
        case TVarType::Int64: id += QStringLiteral("I") + QString::number(v.toInt64()); break;
        case TVarType::Single:
        case TVarType::Double:
        case TVarType::Currency: {
            const double d = v.toDouble() + 0.0; // -0 and 0 alike
            if (d == std::trunc(d) && std::fabs(d) < 9.0e18)
                id += QStringLiteral("I") + QString::number(qint64(d));
            else
                id += QStringLiteral("D") + QString::number(d, 'g', 17);
            break;
        }
        case TVarType::Array: throw EVariantError(QStringLiteral("A key value cannot be an array"));
        }
        id += QChar(0x1E);
    }
    return id;
}

// What one group collected while the source was walked; its argument
// values lie in the calculator's value store from `offset` on.
struct Group {
    std::vector<Variant> values; // per definition without statistic: the last record's
    std::vector<std::pair<bool, bool>> flags;
    size_t count = 0;
    size_t offset = 0;
    size_t filled = 0;
};

} // namespace

TDBMasterStatCalc::TDBMasterStatCalc(TComponent* owner) : TDBStatistiCalc(owner) {}

TDBMasterStatCalc::~TDBMasterStatCalc() = default;

void TDBMasterStatCalc::SetMasterDataSet(TDataSet* dataSet) { setReference(m_masterDataSet, dataSet); }

void TDBMasterStatCalc::SetResultTable(TMemoTable* table) { setReference(m_resultTable, table); }

void TDBMasterStatCalc::Notification(TComponent* component, TOperation operation)
{
    TDBStatistiCalc::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    if (component == m_masterDataSet)
        m_masterDataSet = nullptr;
    if (component == m_resultTable)
        m_resultTable = nullptr;
}

void TDBMasterStatCalc::Prepare(bool reparse)
{
    if (reparse)
        calcsupport::ParseDefinitions(Parms(), *Functions());
    BuildResultFields();
}

void TDBMasterStatCalc::BuildResultFields()
{
    if (m_resultTable)
        calcsupport::BuildResultColumns(*m_resultTable, Parms());
}

Variant TDBMasterStatCalc::GetFieldValue(const QString& name)
{
    try {
        if (!m_dataSet)
            return Variant(0);
        if (Walking() || !m_dataSet->IsEmpty())
            return SourceFieldValue(name);
        if (m_masterDataSet && !m_aggregate) {
            if (TField* f = m_masterDataSet->FindField(name))
                return f->Value();
            return Variant(0);
        }
        return Variant();
    } catch (const Exception&) {
        return Variant(0);
    }
}

void TDBMasterStatCalc::Calculate()
{
    if (Parms().Count() >= 1 && m_resultTable && m_dataSet && m_dataSet->Active()) {
        TDataSetKeeper keep(m_dataSet, true, m_canDisableCtrls);
        try {
            if (m_aggregate || !m_masterDataSet) {
                m_groupKey = calcsupport::Trimmed(m_groupKey);
                CalculateGrouped();
            } else {
                CalculatePerMaster();
            }
        } catch (const Exception&) {
            // A calculation that fails leaves the rows written so far.
        }
    }
    OnAfterMasterCalc(this, m_resultTable);
}

TMemoTable* TDBMasterStatCalc::prepareResultTable()
{
    TMemoTable* table = m_resultTable;
    if (!table->Active())
        table->Open();
    table->EmptyTable();
    calcsupport::ProcessPendingMessages();
    // The messages may have taken a dataset or the table away.
    if (m_resultTable != table || !m_dataSet || !m_dataSet->Active())
        return nullptr;
    FieldNames().Assign(m_dataSet->FieldNames());
    PrepareVariables();
    return table;
}

void TDBMasterStatCalc::writeRow(TMemoTable& table)
{
    calcsupport::AppendResultRow(table, calcsupport::ResultColumns(table, Parms()), Parms(),
                                 [this](const Variant& v, int mode) { return ConvertValue(v, mode); });
}

void TDBMasterStatCalc::CalculatePerMaster()
{
    if (!m_masterDataSet->Active())
        return;
    TDataSetKeeper tableControls(m_resultTable, false, true);
    TMemoTable* table = prepareResultTable();
    if (!table || !m_masterDataSet)
        return;
    // Detail datasets follow their master also while its controls are off.
    TDataSetKeeper masterPosition(m_masterDataSet, true, m_canDisableCtrls);
    TDataSet& master = *m_masterDataSet;
    for (master.First(); !master.Eof(); master.Next()) {
        bool ran = true;
        try {
            RunStatistics();
        } catch (const Exception&) {
            ran = false; // no row for this master record
        }
        if (ran)
            writeRow(*table);
        if (!m_dataSet || !m_masterDataSet)
            break;
    }
    table->First();
}

void TDBMasterStatCalc::CalculateGrouped()
{
    TDataSetKeeper tableControls(m_resultTable, false, true);
    TMemoTable* table = prepareResultTable();
    if (!table)
        return;
    QStringList keyFields;
    if (!m_groupKey.isEmpty())
        for (const QString& piece : m_groupKey.split(u'|'))
            keyFields << calcsupport::Trimmed(piece);
    if (keyFields.isEmpty()) {
        bool ran = true;
        try {
            RunStatistics();
        } catch (const Exception&) {
            ran = false;
        }
        if (ran)
            writeRow(*table);
    } else {
        calculateGroups(*table, keyFields);
    }
    table->First();
}

// Each record goes to the group of its key values (groups in the order
// first met), then every group's statistics are computed and written as
// one row. Work and memory grow with the records, whatever the groups.
void TDBMasterStatCalc::calculateGroups(TMemoTable& table, const QStringList& keyFields)
{
    TDataSet& source = *m_dataSet;
    std::vector<TField*> keys;
    for (const QString& name : keyFields) {
        TField* f = source.FindField(name);
        if (!f)
            return; // no record can give a key
        keys.push_back(f);
    }
    if (!source.IsEmpty())
        CheckDefinitions(); // a failing definition fails every group

    const int defs = Parms().Count();
    const bool loneCount = defs == 1 && Parms().Parms(0)->Stat == 2;
    std::vector<Group> groups;
    QHash<QString, int> groupOf;
    const std::vector<DefinitionPlan> plans = PlanArguments();
    WalkScope walking(*this);

    // First walk: the group of every record, so that each group's arrays
    // can be sized once.
    std::vector<int> groupOfRecord;
    for (source.First(); !source.Eof(); source.Next()) {
        int index = -1;
        try {
            const QString id = groupIdentity(keys);
            const auto it = groupOf.constFind(id);
            if (it == groupOf.constEnd()) {
                index = int(groups.size());
                groupOf.insert(id, index);
                groups.emplace_back();
            } else {
                index = it.value();
            }
            ++groups[size_t(index)].count;
        } catch (const Exception&) {
            // A record whose key cannot be read belongs to no group.
        }
        groupOfRecord.push_back(index);
    }
    // Every argument series of every definition lies in one store, group
    // after group; the stores keep their memory from one calculation to the
    // next.
    size_t total = 0;
    for (Group& g : groups) {
        g.values.resize(size_t(defs));
        g.flags.resize(size_t(defs));
        g.offset = total;
        total += g.count;
    }
    std::vector<std::vector<size_t>> storeOf(static_cast<size_t>(defs)); // per definition: its series' stores
    size_t stores = 0;
    for (int d = 0; d < defs && !loneCount; ++d) {
        const TDBCalcParm& p = *Parms().Parms(d);
        if (p.Stat != 0)
            for (int series = 0; series < StatArgCount(p.Stat); ++series)
                storeOf[size_t(d)].push_back(stores++);
    }
    if (m_groupValues.size() < stores)
        m_groupValues.resize(stores);
    for (size_t k = 0; k < stores; ++k) {
        m_groupValues[k].clear();
        m_groupValues[k].resize(total);
    }

    // Second walk: each record's values go to its group's place.
    if (!loneCount) {
        std::vector<TStatArgs> scratch(static_cast<size_t>(defs));
        std::vector<TStatArgs*> args(size_t(defs), nullptr);
        for (int d = 0; d < defs; ++d) {
            scratch[size_t(d)].resize(storeOf[size_t(d)].size());
            args[size_t(d)] = &scratch[size_t(d)];
        }
        size_t record = 0;
        for (source.First(); !source.Eof() && record < groupOfRecord.size(); source.Next(), ++record) {
            const int index = groupOfRecord[record];
            if (index < 0)
                continue;
            Group& g = groups[size_t(index)];
            for (auto& s : scratch)
                for (auto& series : s)
                    series.clear();
            TakeRecord(plans, args);
            const size_t at = g.offset + g.filled++;
            for (int d = 0; d < defs; ++d) {
                const TDBCalcParm& p = *Parms().Parms(d);
                for (size_t series = 0; series < storeOf[size_t(d)].size(); ++series)
                    m_groupValues[storeOf[size_t(d)][series]][at] = std::move(scratch[size_t(d)][series][0]);
                if (p.Stat == 0)
                    g.values[size_t(d)] = p.Value;
                g.flags[size_t(d)] = {p.SyntaxError, p.MathError};
            }
        }
    }

    for (Group& g : groups) {
        for (int d = 0; d < defs; ++d) {
            TDBCalcParm& p = *Parms().Parms(d);
            if (loneCount) {
                p.Value = Variant(int(g.count));
            } else {
                p.SyntaxError = g.flags[size_t(d)].first;
                p.MathError = g.flags[size_t(d)].second;
                if (p.Stat != 0) {
                    p.Args.resize(storeOf[size_t(d)].size());
                    for (size_t series = 0; series < p.Args.size(); ++series) {
                        const auto first = m_groupValues[storeOf[size_t(d)][series]].begin() + ptrdiff_t(g.offset);
                        p.Args[series].assign(std::make_move_iterator(first),
                                              std::make_move_iterator(first + ptrdiff_t(g.filled)));
                    }
                    p.Value = ComputeStatistic(p);
                } else {
                    p.Value = g.values[size_t(d)];
                }
            }
            p.ResultText = ValueText(ConvertValue(p.Value, p.Conversion));
        }
        OnAfterCalc(this, &source);
        writeRow(table);
    }
}
