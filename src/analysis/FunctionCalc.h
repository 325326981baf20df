#pragma once
// The two abstract calculators under the calculator components:
// TCustomFunctionCalc hosts the expression evaluator over the field names of
// a source dataset and converts values for display (modes 0 to 9);
// TCustomStatistiCalc adds the eighteen statistic routines.
//
// Conversion modes (captions as the windows show them):
//   0 "Value"                    the value unchanged
//   1 "Round"                    rounded (halves to even), a float
//   2 "Trunc"                    truncated toward zero, a float
//   3 "sec.  --> hh.mm.ss"       seconds as [d " days "] and a time of day
//   4 "sec.  --> HHH,cc"         seconds / 3600
//   5 "sec.  --> DAYS HH"        seconds as d " days   & " h "hours"
//   6 "Date --> DAYS hh.mm.ss"   whole days, " days " and the time of day
//   7 "Time --> Seconds"         days, hours, minutes, seconds in seconds
//   8 "Time --> HHH,cc"          mode 7 / 3600
//   9 "Date --> Day Number"      the value as a double

#include "analysis/DBCalcParm.h"
#include "analysis/FunctionParser.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/Variant.h"

#include <utility>

class TCustomFunctionCalc : public TComponent {
    QV_CLASS(TCustomFunctionCalc)
public:
    explicit TCustomFunctionCalc(TComponent* owner = nullptr);
    ~TCustomFunctionCalc() override;

    TDBFuncList& Parms() { return m_parms; }
    const TDBFuncList& Parms() const { return m_parms; }
    TStringList& FieldNames() { return m_fieldNames; }
    const TStringList& FieldNames() const { return m_fieldNames; }
    TFunctionParser& Parser() { return m_parser; }

    // The value of the named field; the base answers the integer 0.
    virtual Variant GetFieldValue(const QString& name);
    // Field names in capitals, copied into the evaluator's variables.
    virtual void PrepareVariables();
    // The evaluator's value of `text` (0 on failure; its flags tell).
    virtual double EvaluateExpression(const QString& text);
    // `value` converted for display; Null and texts pass unchanged, as does
    // any value the mode cannot convert.
    virtual Variant ConvertValue(const Variant& value, int mode);

    // The captions of the conversion modes 0 to 9.
    static const QStringList& ConversionCaptions();
    // The result column a definition gets: its own type and size under
    // mode 0, else the type the mode produces.
    static void ResultColumnType(const TDBCalcParm& parm, int& fieldType, int& size);
    // The text of a value: Null and Empty give "", floats their general
    // form, date-times the short date and long time.
    static QString ValueText(const Variant& value);

private:
    TDBFuncList m_parms;
    TStringList m_fieldNames;
    TFunctionParser m_parser;
};

class TCustomStatistiCalc : public TCustomFunctionCalc {
    QV_CLASS(TCustomStatistiCalc)
public:
    explicit TCustomStatistiCalc(TComponent* owner = nullptr);

    // 0 for no statistic, 2 for correlation, covariance and slope, else 1.
    static int StatArgCount(int stat);
    // The captions of the statistics 0 to 18 (0 is empty).
    static const QStringList& StatisticCaptions();
    // A definition's function text: the argument, or for two-argument
    // statistics both joined by " | " (the calculator splits at the first "|").
    static QString JoinArguments(int stat, const QString& first, const QString& second);
    // The arguments of a function text (the second empty for one argument).
    static std::pair<QString, QString> SplitArguments(int stat, const QString& func);
    // The statistic of `parm` over its collected arguments.
    virtual Variant ComputeStatistic(const TDBCalcParm& parm);
};
