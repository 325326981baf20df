#pragma once
// The calculator components. They compute from a source dataset with the
// definitions of their `Functions` lines (see DBCalcParm.h):
//
// - TDBFieldsCalc writes one result row per source record, one column per
//   definition: a field copied, or an expression converted by its mode.
// - TDBStatistiCalc computes every definition once over all records (a
//   statistic, or the value at the last record) into the definitions'
//   Value and ResultText.
// - TDBMasterStatCalc repeats those statistics once per record of a master
//   dataset (the source following it as its detail) or once per group of
//   records with equal values of the `GroupKey` fields, one result row each.
//
// None of them shows a message. Missing prerequisites make a calculation do
// nothing but fire the final event; a failing row, master record or group
// is skipped. Sources are walked with their controls disabled and return to
// their position afterwards, also when an error leaves the calculation.

#include "analysis/FunctionCalc.h"
#include "platform/classlib/Event.h"

#include <QHash>

class TDataSet;
class TField;
class TMemoTable;

// Sender, and the dataset the calculation worked on or filled.
using TDBSAfterCalcEvent = TEvent<TObject*, TDataSet*>;

// A definition the calculation cannot run (a statistic of two arguments
// without the "|" that separates them).
QUARVEL_EXCEPTION(ECalculationError, Exception);

class TDBFieldsCalc : public TCustomFunctionCalc {
    QV_CLASS(TDBFieldsCalc)
public:
    explicit TDBFieldsCalc(TComponent* owner = nullptr);
    ~TDBFieldsCalc() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    TMemoTable* ResultTable() const { return m_resultTable; }
    void SetResultTable(TMemoTable* table);
    // The definition lines; setting copies them without parsing.
    TStringList* Functions() { return &m_functions; }
    void SetFunctions(const TStringList& lines) { m_functions.Assign(lines); }
    TDBSAfterCalcEvent OnAfterCalc;

    // With `reparse` the definitions are read again from Functions; then the
    // result columns are built.
    void Prepare(bool reparse);
    void BuildResultFields();
    // Refills the result table (one row per source record) and fires
    // OnAfterCalc with it, on every call.
    void Calculate();

    Variant GetFieldValue(const QString& name) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

private:
    void fillResultTable(TMemoTable& table);

    TDataSet* m_dataSet = nullptr;
    TMemoTable* m_resultTable = nullptr;
    TStringList m_functions;
};

class TDBStatistiCalc : public TCustomStatistiCalc {
    QV_CLASS(TDBStatistiCalc)
public:
    explicit TDBStatistiCalc(TComponent* owner = nullptr);
    ~TDBStatistiCalc() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    TStringList* Functions() { return &m_functions; }
    void SetFunctions(const TStringList& lines) { m_functions.Assign(lines); }
    // Fired with the source dataset after every run of the statistics.
    TDBSAfterCalcEvent OnAfterCalc;

    // Computes every definition over the source dataset. Raises
    // ECalculationError (after putting the dataset back) when a statistic
    // of two arguments lacks its second one.
    virtual void Calculate();
    // Every ResultText again from Value with the current Conversion.
    void ReconvertResults();
    // The value of one argument text at the current record: the field's own
    // value when the text names a source field, else the expression's value
    // (a float); an empty text reads the field named like the definition.
    Variant GetArgumentValue(TDBCalcParm& parm, const QString& text);

    Variant GetFieldValue(const QString& name) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

protected:
    // How one argument text is read at each record.
    struct ArgPlan {
        enum Kind { Field, Expression, Missing } kind = Missing;
        TField* field = nullptr;
        QString text;
    };
    // The argument texts of each definition, read once per walk.
    struct DefinitionPlan {
        int argCount = 0; // StatArgCount
        ArgPlan first;
        ArgPlan second;
    };

    // Runs the statistics over the source as it stands (fires OnAfterCalc).
    void RunStatistics();
    // Raises ECalculationError for a two-argument statistic without "|".
    void CheckDefinitions() const;
    std::vector<DefinitionPlan> PlanArguments();
    Variant ReadArgument(const ArgPlan& plan);
    // Takes each definition's values at the current record: appended to
    // `args` (statistics) or stored in Value; the evaluator's flags copied.
    void TakeRecord(const std::vector<DefinitionPlan>& plans, std::vector<TStatArgs*>& args);
    // The source field of that name through the walk's cache.
    Variant SourceFieldValue(const QString& name);
    bool Walking() const { return m_walking; }
    // Marks a record walk: field values come through the cache PlanArguments
    // built, which is dropped at the end.
    class WalkScope {
    public:
        explicit WalkScope(TDBStatistiCalc& calc) : m_calc(calc) { m_calc.m_walking = true; }
        ~WalkScope()
        {
            m_calc.m_walking = false;
            m_calc.m_fieldCache.clear();
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        TDBStatistiCalc& m_calc;
    };

    TDataSet* m_dataSet = nullptr;

private:
    ArgPlan planFor(const QString& text, const TDBCalcParm& parm) const;

    TStringList m_functions;
    bool m_walking = false;
    QHash<QString, TField*> m_fieldCache; // names in capitals, during a walk
};

class TDBMasterStatCalc : public TDBStatistiCalc {
    QV_CLASS(TDBMasterStatCalc)
public:
    explicit TDBMasterStatCalc(TComponent* owner = nullptr);
    ~TDBMasterStatCalc() override;

    TDataSet* MasterDataSet() const { return m_masterDataSet; }
    void SetMasterDataSet(TDataSet* dataSet);
    TMemoTable* ResultTable() const { return m_resultTable; }
    void SetResultTable(TMemoTable* table);
    // Grouping field names separated by "|".
    const QString& GroupKey() const { return m_groupKey; }
    void SetGroupKey(const QString& key) { m_groupKey = key; }
    // Grouped mode even when a master dataset is set.
    bool Aggregate() const { return m_aggregate; }
    void SetAggregate(bool on) { m_aggregate = on; }
    // Whether the source dataset's controls are disabled while it runs.
    bool CanDisableCtrls() const { return m_canDisableCtrls; }
    void SetCanDisableCtrls(bool on) { m_canDisableCtrls = on; }
    TDBSAfterCalcEvent OnAfterMasterCalc;

    void Prepare(bool reparse);
    void BuildResultFields();
    // One result row per master record, or per group; fires
    // OnAfterMasterCalc with the result table on every call.
    void Calculate() override;

    Variant GetFieldValue(const QString& name) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMemoTable* prepareResultTable();
    void CalculatePerMaster();
    void CalculateGrouped();
    void calculateGroups(TMemoTable& table, const QStringList& keyFields);
    void writeRow(TMemoTable& table);

    TDataSet* m_masterDataSet = nullptr;
    TMemoTable* m_resultTable = nullptr;
    QString m_groupKey;
    bool m_aggregate = false;
    bool m_canDisableCtrls = true;
    // The argument values of every group in grouped mode, kept between
    // calculations so that their memory is reused.
    std::vector<std::vector<Variant>> m_groupValues;
};
