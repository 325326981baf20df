#pragma once
// The grid's signals and functions: lines that colour a cell or replace
// its text when a condition on the cell's value holds. A signal line is
// "COLUMN | COND | VALUE | BACKCOLOR | TEXTCOLOR", a function line
// "COLUMN | COND | VALUE | FUNCTION | PARM1 | PARM2"; VALUE and the
// parameters may be "@" followed by a field name (that field's value in
// the same record). Lines are parsed once; tests run per painted cell and
// never raise.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Variant.h"

#include <QString>
#include <QStringList>
#include <vector>

class TField;

class TColorCondObj {
public:
    QString Column; // in capitals
    int Operator = -1;
    QString Value;
    TColor BackColor = clNone;
    TColor TextColor = clNone;
};

class TConversionObj {
public:
    QString Column; // in capitals
    int Operator = -1;
    QString Value;
    int Function = -1;
    QString Parm1;
    QString Parm2;
};

namespace gridcond {

// "=", ">", "<", ">=", "<=", "<>" are 1 to 6; anything else -1.
int OperatorNumber(const QString& text);
QString OperatorText(int number); // "" outside 1..6
// The 19 function names, in order (number = index + 1).
const QStringList& FunctionNames();
int FunctionNumber(const QString& name); // -1 when not one of them

// Raise EConvertError for a colour part that is neither an identifier nor
// a number (an empty part keeps clNone).
TColorCondObj ParseColorCond(const QString& line);
TConversionObj ParseConversion(const QString& line);

// The record a painted cell belongs to.
class CellRecord {
public:
    virtual ~CellRecord() = default;
    virtual Variant value(const TField* field) const = 0;
    // A field of the record's dataset by name, or nullptr.
    virtual const TField* findField(const QString& name) const = 0;
    QString text(const TField* field) const;        // the field's edit text
    QString displayText(const TField* field) const; // as shown
    // A VALUE or parameter part: "@NAME" gives that field's value (Empty
    // when it cannot be read), anything else the text itself.
    Variant operand(const QString& part) const;
};

// Whether the condition holds for the field's value in the record;
// `fallback` when there is no field, the operator is unknown or the
// values cannot be compared.
bool TestCellCondition(const CellRecord& record, const TField* field, int op, bool fallback, const QString& value);
// The colours of the last matching signal (both clNone when none).
void GetSignalColors(const std::vector<TColorCondObj>& signalList, const QString& columnTitle,
                     const CellRecord& record, const TField* field, TColor& back, TColor& text);
// The cell's text after every matching function line.
QString GetConvertedText(const std::vector<TConversionObj>& conversions, const QString& columnTitle,
                         const CellRecord& record, const TField* field);
// A computed number as the cell's field shows numbers.
QString FormatConvertedNumber(const TField* field, const Variant& value, int decimals);
// Highlight and shadow of a 3D frame on a cell colour.
void GetFrameColors(TColor cell, TColor& highlight, TColor& shadow);

} // namespace gridcond
