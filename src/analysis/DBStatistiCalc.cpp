/*
 * Computes each definition of the Functions lines over every record of the source dataset.
 * Calculate keeps the dataset's position, hands its field names to the evaluator and calls
 * RunStatistics. RunStatistics walks the records once. PlanArguments decides up front whether each
 * argument text reads a field, evaluates an expression or is missing, and TakeRecord appends each
 * record's argument values to the definition's Args series, or stores Value for a definition
 * without statistic. After the walk ComputeStatistic turns the series into Value, and ResultText
 * is formatted from it. While a WalkScope lives, field reads go through the capitals-keyed cache
 * that PlanArguments built.
 */
#include "analysis/CalcSupport.h"
#include "analysis/DBStatis.h"
#include "platform/dbengine/DataSet.h"

QV_DEFINE_CLASS(TDBStatistiCalc, TCustomStatistiCalc, [](TClassBuilder<TDBStatistiCalc>& b) {
    b.component(QStringLiteral("DataSet"), &TDBStatistiCalc::DataSet, &TDBStatistiCalc::SetDataSet);
    // A dataset of another window is chosen again by its source name (the
    // analysis windows store that): its name means nothing in this stream.
    b.storedWhen([](const TDBStatistiCalc& c) { return c.DataSet() && c.DataSet()->Owner() == c.Owner(); });
    b.strings(QStringLiteral("Functions"), &TDBStatistiCalc::Functions);
    b.event(QStringLiteral("OnAfterCalc"), &TDBStatistiCalc::OnAfterCalc);
})

TDBStatistiCalc::TDBStatistiCalc(TComponent* owner) : TCustomStatistiCalc(owner) {}

TDBStatistiCalc::~TDBStatistiCalc() = default;

void TDBStatistiCalc::SetDataSet(TDataSet* dataSet) { setReference(m_dataSet, dataSet); }

void TDBStatistiCalc::Notification(TComponent* component, TOperation operation)
{
    TCustomStatistiCalc::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_dataSet)
        m_dataSet = nullptr;
}

void TDBStatistiCalc::Loaded()
{
    TCustomStatistiCalc::Loaded();
    // Runs after streaming, so the definitions read from the stream are parsed into Parms here; a
    // later SetFunctions is not parsed until something parses again.
    calcsupport::ParseDefinitions(Parms(), m_functions);
}

Variant TDBStatistiCalc::SourceFieldValue(const QString& name)
{
    try {
        // Outside a walk the cache is stale or empty, so only the dataset's own FindField is
        // asked.
        if (m_walking) {
            // The evaluator asks in capitals already.
            auto it = m_fieldCache.constFind(name);
            if (it == m_fieldCache.constEnd())
                it = m_fieldCache.constFind(name.toUpper());
            if (it != m_fieldCache.constEnd())
                return it.value()->Value();
        }
        if (m_dataSet)
            if (TField* f = m_dataSet->FindField(name))
                return f->Value();
    } catch (const Exception&) {
    }
    // Reached when no field has the name or reading it throws: unknown names and unreadable fields
    // both give 0, never Null.
    return Variant(0);
}

Variant TDBStatistiCalc::GetFieldValue(const QString& name)
{
    return SourceFieldValue(name);
}

Variant TDBStatistiCalc::GetArgumentValue(TDBCalcParm& parm, const QString& text)
{
    if (text.isEmpty())
        return GetFieldValue(parm.Name);
    // A text counts as a field only when its capitalised form is in FieldNames; anything else,
    // including a misspelt field name, is evaluated as an expression.
    if (FieldNames().IndexOf(text.toUpper()) >= 0)
        return GetFieldValue(text);
    return Variant(EvaluateExpression(text));
}

void TDBStatistiCalc::ReconvertResults()
{
    for (int i = 0; i < Parms().Count(); ++i) {
        TDBCalcParm& p = *Parms().Parms(i);
        p.ResultText = ValueText(ConvertValue(p.Value, p.Conversion));
    }
}

void TDBStatistiCalc::Calculate()
{
    // Without definitions, dataset or an open dataset nothing happens, and OnAfterCalc is not
    // fired either.
    if (Parms().Count() < 1 || !m_dataSet || !m_dataSet->Active())
        return;
    // The keeper puts the position and controls back also when RunStatistics leaves with
    // ECalculationError.
    TDataSetKeeper keep(m_dataSet, true, true);
    // FieldNames must be filled before planning, since planFor and GetArgumentValue decide field
    // or expression by it.
    FieldNames().Assign(m_dataSet->FieldNames());
    PrepareVariables();
    RunStatistics();
}

void TDBStatistiCalc::CheckDefinitions() const
{
    for (int i = 0; i < Parms().Count(); ++i) {
        const TDBCalcParm& p = *Parms().Parms(i);
        // For a two-argument statistic, "Price|Qty" passes, while "Price" alone raises.
        if (StatArgCount(p.Stat) == 2 && !p.Func.contains(u'|'))
            throw ECalculationError(
                QStringLiteral("The statistic \"%1\" of \"%2\" needs two arguments separated by \"|\".")
                    .arg(StatisticCaptions().value(p.Stat), p.Name));
    }
}

TDBStatistiCalc::ArgPlan TDBStatistiCalc::planFor(const QString& text, const TDBCalcParm& parm) const
{
    ArgPlan plan;
    plan.text = text;
    // Empty text or a known field name becomes a field read; any other text is an expression and
    // no field is looked up.
    if (!text.isEmpty() && FieldNames().IndexOf(text.toUpper()) < 0) {
        plan.kind = ArgPlan::Expression;
        return plan;
    }
    // A field named by the text, or by the definition when the text is empty.
    plan.kind = ArgPlan::Field;
    plan.field = m_dataSet ? m_dataSet->FindField(text.isEmpty() ? parm.Name : text) : nullptr;
    if (!plan.field)
        plan.kind = ArgPlan::Missing; // reads as 0, as a field that cannot be read
    return plan;
}

std::vector<TDBStatistiCalc::DefinitionPlan> TDBStatistiCalc::PlanArguments()
{
    m_fieldCache.clear();
    if (m_dataSet)
        for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
            TField* f = m_dataSet->Fields(i);
            // Keys are capitalised, so when two fields differ only in case the first one in field
            // order wins.
            const QString key = f->FieldName().toUpper();
            if (!m_fieldCache.contains(key))
                m_fieldCache.insert(key, f);
        }
    std::vector<DefinitionPlan> plans;
    for (int i = 0; i < Parms().Count(); ++i) {
        const TDBCalcParm& p = *Parms().Parms(i);
        DefinitionPlan plan;
        // Stat 0 means no statistic; argCount 0 makes TakeRecord store the value in Value instead
        // of a series.
        plan.argCount = p.Stat == 0 ? 0 : StatArgCount(p.Stat);
        if (plan.argCount == 2) {
            // The shown walks call this only after CheckDefinitions, so the bar exists; only the
            // first bar splits, so "A|B|C" gives "A" and "B|C".
            const int bar = int(p.Func.indexOf(u'|'));
            plan.first = planFor(p.Func.left(bar), p);
            plan.second = planFor(p.Func.mid(bar + 1), p);
        } else {
            plan.first = planFor(p.Func, p);
        }
        plans.push_back(plan);
    }
    return plans;
}

Variant TDBStatistiCalc::ReadArgument(const ArgPlan& plan)
{
    switch (plan.kind) {
    case ArgPlan::Expression: return Variant(EvaluateExpression(plan.text));
    case ArgPlan::Field:
        try {
            // A field that cannot be read at this record contributes 0 to the series, not a gap.
            return plan.field->Value();
        } catch (const Exception&) {
            return Variant(0);
        }
    case ArgPlan::Missing: break;
    }
    return Variant(0);
}

void TDBStatistiCalc::TakeRecord(const std::vector<DefinitionPlan>& plans, std::vector<TStatArgs*>& args)
{
    for (int i = 0; i < Parms().Count(); ++i) {
        TDBCalcParm& p = *Parms().Parms(i);
        const DefinitionPlan& plan = plans[size_t(i)];
        // The flags tell about this definition's own evaluation only.
        Parser().SyntaxError = false;
        Parser().MathError = false;
        if (plan.argCount == 0) {
            p.Value = ReadArgument(plan.first);
        } else {
            // Each statistic's series vector must already hold argCount series, since a[0] and
            // a[1] are indexed without checks.
            TStatArgs& a = *args[size_t(i)];
            a[0].push_back(ReadArgument(plan.first));
            if (plan.argCount == 2)
                a[1].push_back(ReadArgument(plan.second));
        }
        p.SyntaxError = Parser().SyntaxError;
        p.MathError = Parser().MathError;
    }
}

void TDBStatistiCalc::RunStatistics()
{
    TDataSet& source = *m_dataSet;
    // One RecordCount serves both the lone count and the capacity reserved for every series.
    const int count = source.RecordCount();

    // A lone count needs no record.
    if (Parms().Count() == 1 && Parms().Parms(0)->Stat == 2) {
        TDBCalcParm& p = *Parms().Parms(0);
        p.Value = Variant(count);
        p.ResultText = ValueText(ConvertValue(p.Value, p.Conversion));
        OnAfterCalc(this, &source);
        return;
    }

    // Only a source with records is checked, so an empty source accepts a two-argument definition
    // without its bar.
    if (count > 0)
        CheckDefinitions();
    std::vector<TStatArgs*> args;
    for (int i = 0; i < Parms().Count(); ++i) {
        TDBCalcParm& p = *Parms().Parms(i);
        if (p.Stat != 0) {
            // Sized once from the record count; the memory of the last run is reused.
            p.Args.resize(size_t(StatArgCount(p.Stat)));
            for (auto& series : p.Args) {
                series.clear();
                // A negative count reserves nothing.
                series.reserve(size_t(std::max(count, 0)));
            }
        }
        // A pointer is pushed for every definition, also one without statistic, so args[i] lines
        // up with plans[i] and Parms(i).
        args.push_back(&p.Args);
    }

    // The arrays follow the records actually read.
    qint64 read = 0;
    if (count > 0) {
        const std::vector<DefinitionPlan> plans = PlanArguments();
        WalkScope walking(*this);
        for (source.First(); !source.Eof(); source.Next()) {
            TakeRecord(plans, args);
            ++read;
        }
    }
    // Also reached when RecordCount was positive but the walk met Eof at once.
    if (read == 0) {
        // No record: each definition reads its argument once, as if it had
        // no statistic (a field gives Null, an expression 0).
        for (int i = 0; i < Parms().Count(); ++i) {
            TDBCalcParm& p = *Parms().Parms(i);
            Parser().SyntaxError = false;
            Parser().MathError = false;
            p.Value = GetArgumentValue(p, p.Func);
            p.SyntaxError = Parser().SyntaxError;
            p.MathError = Parser().MathError;
        }
    }

    for (int i = 0; i < Parms().Count(); ++i) {
        TDBCalcParm& p = *Parms().Parms(i);
        // Without records read, the Value from the single read above stays, even for a statistic.
        if (p.Stat != 0 && read > 0)
            p.Value = ComputeStatistic(p);
        p.ResultText = ValueText(ConvertValue(p.Value, p.Conversion));
    }
    // Fired after every completed run, also one that read no record.
    OnAfterCalc(this, &source);
}
