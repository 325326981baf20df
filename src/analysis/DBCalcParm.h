#pragma once
// TDBCalcParm: one calculated-field or statistic definition; TDBFuncList:
// the list that owns them, and the one-line text form in which calculators
// store their definitions:
//
//   Name "=" Stat "[" Func "]" DataType "§" DataSize "#" Conversion
//
// with the numbers in plain decimal ("§" is the byte 0xA7 of code page
// 1252). Reading takes the first occurrence of each delimiter, so a name
// cannot hold "=", "[", "]", "§" or "#" and a function cannot hold "]", "§"
// or "#"; such definitions are refused when they are made or written, so
// that a stored line always reads back as it was written.

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Variant.h"

#include <QString>
#include <memory>
#include <vector>

// A definition the one-line form cannot hold.
QUARVEL_EXCEPTION(EDefinitionError, Exception);

// Argument values collected for a statistic: one series, or two for the
// statistics of two arguments; every series holds one value per record.
using TStatArgs = std::vector<std::vector<Variant>>;

class TDBCalcParm {
public:
    QString Name;
    quint8 Stat = 0;
    QString Func;
    quint8 DataType = 6; // float
    qint32 DataSize = 0;
    quint8 Conversion = 0;
    TStatArgs Args;
    Variant Value;
    QString ResultText;
    bool SyntaxError = false;
    bool MathError = false;

    // The definition fields as the line holds them (results not compared).
    bool sameDefinition(const TDBCalcParm& other) const;
};

class TDBFuncList {
public:
    TDBFuncList() = default;
    TDBFuncList(const TDBFuncList&) = delete;
    TDBFuncList& operator=(const TDBFuncList&) = delete;
    ~TDBFuncList() { Clear(); }

    int Count() const { return int(m_items.size()); }
    // The definition at `index`, or nullptr when there is none.
    TDBCalcParm* Parms(int index) const;
    // Appends a new empty definition (DataType float, the rest 0 or empty).
    TDBCalcParm* AddParm();
    // Appends a definition after checking that its line can hold it
    // (raises EDefinitionError with a message for the user otherwise).
    TDBCalcParm* AddParm(const QString& name, quint8 stat, const QString& func, quint8 conversion = 0);
    // Parses one definition line and appends it; a malformed line is
    // ignored. Answers the new definition or nullptr.
    TDBCalcParm* AddParmText(const QString& line);
    void Delete(int index);
    void Clear();

    // The line of `parm`; the header "Name=Stat[Func]DT§DS#RM" for nullptr.
    // Raises EDefinitionError when the line could not hold the definition.
    static QString ParmToText(const TDBCalcParm* parm);

    // The reason `name` and `func` cannot be stored, or an empty text.
    static QString DefinitionProblem(const QString& name, const QString& func);
    // Raises EDefinitionError when DefinitionProblem has something to say.
    static void CheckDefinition(const QString& name, const QString& func);

private:
    std::vector<std::unique_ptr<TDBCalcParm>> m_items;
};
