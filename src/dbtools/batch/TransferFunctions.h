#pragma once
// The 31 transfer functions of a batch relation and the evaluation of a
// relation's condition, free of any dataset: the engine hands in the values
// it read. A function that cannot compute its value throws
// BatchValueError, which the engine reports with the row and relation.

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Variant.h"

#include <QString>
#include <functional>
#include <optional>

QUARVEL_EXCEPTION(BatchValueError, Exception);

struct TransferInput {
    int function = -1;     // 0..30; anything else is refused
    QString custom;        // the relation's custom value
    Variant source;        // the source field's value (integer 0 without a source field)
    int row = 0;           // row number of the run, from 1
    // The value of a source field named by the custom value (functions 10
    // to 12); throws when there is no such field.
    std::function<Variant(const QString&)> fieldValue;
    // The custom value read as a number beforehand (a run reads it once,
    // not once per row); null: it is read here. Not used by the functions
    // whose custom value names a field.
    const std::optional<double>* customNumber = nullptr;
};

// The custom value as a number: "," and "." both read as the decimal
// separator. Blank reads as 0; nothing when it is not a number.
std::optional<double> CustomNumber(const QString& custom);

// The value the function gives.
Variant TransferValueOf(const TransferInput& in);

// A condition code: side digit (1 source, 2 target), operator digit (1..7)
// and the comparison value. Codes shorter than two characters or with a
// "0" in either digit always hold.
struct ConditionCode {
    bool always = true;
    int side = 0;
    int op = 0;
    Variant value; // Null when the code has no value
};
// Throws BatchValueError when a digit is not a digit.
ConditionCode ParseCondition(const QString& code);
// Whether `fieldValue` satisfies the condition (always true for "always").
// A comparison that cannot be made is false.
bool ConditionHolds(const ConditionCode& code, const Variant& fieldValue);
