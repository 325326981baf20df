#pragma once
// TFunctionParser: evaluates one arithmetic expression text to a double.
//
// It knows numbers (digits and ".", no exponent notation), variables named
// in `Variables`, brackets, the operators + - * / ^ % and a fixed table of
// functions. The scan is right-recursive: each operator decides how much of
// the text to its right belongs to it, which gives the usual binding for
// most texts and a few unusual results that stored expressions rely on
// ("2^-2*3" is -5, "2*-3" is -3, "50%200+10" is 105).
//
// Evaluate never raises and shows nothing: grammar trouble sets
// SyntaxError (the evaluation goes on with the value reached so far), a
// fault (a zero divisor, a NaN or infinite result, a variable that is not a
// number) ends the evaluation with 0 and sets MathError. Inside the argument
// list of a function call a fault only ends that list, without a flag. A
// text nested deeper than 2000 levels (brackets, or terms of one long sum)
// is refused as a fault rather than exhausting the stack.

#include "platform/classlib/Event.h"
#include "platform/classlib/StringList.h"

#include <QSet>
#include <QString>
#include <QStringView>
#include <vector>

class TFunctionParser {
public:
    TFunctionParser();
    TFunctionParser(const TFunctionParser&) = delete;
    TFunctionParser& operator=(const TFunctionParser&) = delete;

    // Names that count as variables (letter case ignored); the host fills it.
    TStringList Variables;
    // Supplies a variable's value; Value is 0 when it is called. A handler
    // that cannot give a number raises (any Exception): a fault.
    TEvent<TFunctionParser*, const QString&, double&> OnGetVariable;

    bool SyntaxError = false;
    bool MathError = false;

    // Clears both flags, normalises the text and evaluates it.
    double Evaluate(const QString& expression);

    // Blanks (character 32) removed, the letters a to z in capitals.
    static QString Normalize(const QString& expression);

    // The names the function table knows, in capitals.
    static const QStringList& FunctionNames();

protected:
    // Texts below are views into the normalised expression.
    double EvaluateFrom(QStringView text, int pos);
    double EvaluateCall(const QString& name, QStringView argumentText);
    static std::vector<QStringView> SplitArguments(QStringView argumentText);
    static double CallFunction(const QString& name, const std::vector<double>& args);

private:
    struct Scan {
        QStringView term;
        QChar stop; // null at the end of the text
        int stopPos = 0;
    };
    static Scan ScanTerm(QStringView text, int pos, const char* stopChars);
    QStringView ExtractBracket(QStringView text, int& pos);
    double ReadNumber(QStringView text, int& pos);
    double DivisionChain(QStringView text, int pos, double x);
    double PowerChain(QStringView text, int pos, double x);
    double Variable(const QString& name);
    bool IsVariable(const QString& name);

    int m_depth = 0; // guards the stack against absurdly nested texts
    // The variable names case-folded, rebuilt when the list changes.
    QSet<QString> m_variableSet;
    bool m_variablesChanged = true;
    // The last text evaluated and its normal form (texts repeat per record).
    QString m_lastExpression;
    QString m_lastNormalized;
};
