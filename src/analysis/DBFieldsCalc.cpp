/*
 * Fills a result table with one row per record of the source dataset, with one column for each
 * definition. A definition copies a source field when its function names that field, or when its
 * function is empty and its name does. Any other function is evaluated as an expression and
 * converted with the definition's mode. Definitions are read from the Functions lines on Loaded or
 * on Prepare(true), and Calculate runs the fill and then OnAfterCalc.
 */
#include "analysis/CalcSupport.h"
#include "analysis/DBStatis.h"
#include "platform/dbengine/DataSet.h"
#include "datasets/memotab/MemoTab.h"

QV_DEFINE_CLASS(TDBFieldsCalc, TCustomFunctionCalc, [](TClassBuilder<TDBFieldsCalc>& b) {
    b.component(QStringLiteral("DataSet"), &TDBFieldsCalc::DataSet, &TDBFieldsCalc::SetDataSet);
    // A dataset of another window is chosen again by its source name (the
    // analysis windows store that): its name means nothing in this stream.
    b.storedWhen([](const TDBFieldsCalc& c) { return c.DataSet() && c.DataSet()->Owner() == c.Owner(); });
    b.component(QStringLiteral("ResultTable"), &TDBFieldsCalc::ResultTable, &TDBFieldsCalc::SetResultTable);
    b.strings(QStringLiteral("Functions"), &TDBFieldsCalc::Functions);
    b.event(QStringLiteral("OnAfterCalc"), &TDBFieldsCalc::OnAfterCalc);
})

namespace {

// How one definition fills its column at each record.
struct ColumnPlan {
    enum Kind { Expression, Field } kind = Field;
    TField* source = nullptr; // Field: the source field (nullptr: the value is 0)
    TField* column = nullptr;
};

} // namespace

TDBFieldsCalc::TDBFieldsCalc(TComponent* owner) : TCustomFunctionCalc(owner) {}

TDBFieldsCalc::~TDBFieldsCalc() = default;

void TDBFieldsCalc::SetDataSet(TDataSet* dataSet) { setReference(m_dataSet, dataSet); }

void TDBFieldsCalc::SetResultTable(TMemoTable* table) { setReference(m_resultTable, table); }

void TDBFieldsCalc::Notification(TComponent* component, TOperation operation)
{
    TCustomFunctionCalc::Notification(component, operation);
    // Both references are cleared when their components are freed, so Calculate sees nullptr
    // instead of a dangling pointer.
    if (operation != TOperation::Remove)
        return;
    if (component == m_dataSet)
        m_dataSet = nullptr;
    if (component == m_resultTable)
        m_resultTable = nullptr;
}

void TDBFieldsCalc::Loaded()
{
    TCustomFunctionCalc::Loaded();
    calcsupport::ParseDefinitions(Parms(), m_functions);
}

void TDBFieldsCalc::Prepare(bool reparse)
{
    if (reparse)
        calcsupport::ParseDefinitions(Parms(), m_functions);
    BuildResultFields();
}

void TDBFieldsCalc::BuildResultFields()
{
    if (m_resultTable)
        calcsupport::BuildResultColumns(*m_resultTable, Parms());
}

Variant TDBFieldsCalc::GetFieldValue(const QString& name)
{
    // A missing dataset, a missing field or a failing read all answer 0.
    try {
        if (m_dataSet)
            if (TField* f = m_dataSet->FindField(name))
                return f->Value();
    } catch (const Exception&) {
    }
    return Variant(0);
}

void TDBFieldsCalc::Calculate()
{
    // Without definitions, both tables and an active source nothing is filled, yet OnAfterCalc
    // still fires.
    if (Parms().Count() >= 1 && m_resultTable && m_dataSet && m_dataSet->Active()) {
        // This keeper disables the table's controls only. dataSet() turns nullptr if the table is
        // freed during the fill, and First is then skipped.
        TDataSetKeeper tableControls(m_resultTable, false, true);
        fillResultTable(*m_resultTable);
        if (TDataSet* table = tableControls.dataSet())
            table->First();
    }
    OnAfterCalc(this, m_resultTable);
}

void TDBFieldsCalc::fillResultTable(TMemoTable& table)
{
    if (!table.Active())
        table.Open();
    // Old rows are removed before the new fill; the table is opened first if it is not active.
    table.EmptyTable();
    calcsupport::ProcessPendingMessages();
    // The messages may have taken the source or the table away.
    if (!m_dataSet || !m_dataSet->Active() || m_resultTable != &table)
        return;

    TDataSet& source = *m_dataSet;
    // The source's position and controls come back when this keeper is destroyed on return.
    TDataSetKeeper keep(&source, true, true);
    FieldNames().Assign(source.FieldNames());
    PrepareVariables();

    std::vector<ColumnPlan> plans;
    for (int i = 0; i < Parms().Count(); ++i) {
        const TDBCalcParm* p = Parms().Parms(i);
        ColumnPlan plan;
        plan.column = calcsupport::ResultColumn(table, Parms(), i);
        // Plans are made once, before the record loop. Func "" with Name "Price" copies the field
        // Price; Func "Price*2" is not a field name, so it becomes an expression.
        if (!p->Func.isEmpty() && FieldNames().IndexOf(p->Func.toUpper()) < 0)
            plan.kind = ColumnPlan::Expression;
        else
            plan.source = source.FindField(p->Func.isEmpty() ? p->Name : p->Func);
        plans.push_back(plan);
    }

    for (source.First(); !source.Eof(); source.Next()) {
        try {
            table.Append();
            for (int i = 0; i < Parms().Count(); ++i) {
                TDBCalcParm& p = *Parms().Parms(i);
                const ColumnPlan& plan = plans[size_t(i)];
                Variant cell;
                if (plan.kind == ColumnPlan::Expression) {
                    // The syntax and math error flags are taken from the parser after each
                    // evaluation, and the text of the converted cell is kept as ResultText.
                    p.Value = Variant(EvaluateExpression(p.Func));
                    p.SyntaxError = Parser().SyntaxError;
                    p.MathError = Parser().MathError;
                    cell = ConvertValue(p.Value, p.Conversion);
                    p.ResultText = ValueText(cell);
                } else {
                    // Field copies skip conversion, and a source field that was not found gives 0.
                    p.Value = plan.source ? plan.source->Value() : Variant(0);
                    cell = p.Value;
                }
                // A definition without a column still updates its Value.
                if (plan.column)
                    plan.column->SetValue(cell);
            }
            table.Post();
        } catch (const Exception&) {
            // The row is abandoned; the next record follows.
            try {
                table.Cancel();
            } catch (const Exception&) {
            }
        }
    }
}
