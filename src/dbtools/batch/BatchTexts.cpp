/*
 * Holds the fixed captions of the batch dialog: the 31 transfer-function captions and the
 * suggestions of the editable custom-value box. A caption's position in the list is the function
 * number a relation stores, because the dialog fills its function box from this list and saves the
 * box's index. The caption list is built once in a function-local static and copied out on each
 * call.
 */
#include "dbtools/batch/BatchTexts.h"

namespace BatchText {

QStringList TransferFunctionCaptions()
{
    // Order is part of the stored format: a relation keeps the index of its caption as its
    // function number, and TransferFunctionCount (31) must equal the number of entries. An entry
    // inserted in the middle would change which caption every later stored number shows.
    static const QStringList captions{
        QStringLiteral("Source Field"),
        QStringLiteral("Custom Value"),
        QStringLiteral("Append Source Field to Custom Value (Strings)"),
        QStringLiteral("Append Custom Value to Source Field (Strings)"),
        QStringLiteral("Add Source Field to Custom Value (Numerics)"),
        QStringLiteral("Subtract Source Field from Custom Value (Numerics)"),
        QStringLiteral("Subtract Custom Value from Source Field (Numerics)"),
        QStringLiteral("Multiply Source Field and Custom Value (Numerics)"),
        QStringLiteral("Divide Source Field per Custom Value (Numerics)"),
        QStringLiteral("Divide Custom Value per Source Field (Numerics)"),
        QStringLiteral("Append Source Field to Field with name \"Custom\" (Strings)"),
        QStringLiteral("Append Field with name \"Custom\" to Source Field (Strings)"),
        QStringLiteral("Add Source Field to Field with name \"Custom\" (Numerics)"),
        QStringLiteral("Round Source Field to the \"Custom\" Decimal"),
        QStringLiteral("Trunc Source Field to the \"Custom\" Decimal"),
        QStringLiteral("Copy first \"Custom\" Characters from Source Field"),
        QStringLiteral("Copy Source Field skipping first \"Custom\" Characters"),
        QStringLiteral("Source Field in UPPER case"),
        QStringLiteral("Source Field in LOWER case"),
        QStringLiteral("Source Field with first char UP ant others low case"),
        QStringLiteral("Auto Incremental with initial Value = \"Custom\""),
        QStringLiteral("From type Date/Time to type String with format \"Custom\""),
        QStringLiteral("From type String with format \"Custom\" to type Date/Time"),
        QStringLiteral("From type Numeric AAMG to type Date"),
        QStringLiteral("From type Numeric HMS to type Time"),
        QStringLiteral("From type Numeric HMS to type String of fixed length \"Custom\""),
        QStringLiteral("Day Of Week (1..7) of Date in Source Field"),
        QStringLiteral("[DATE] of type Date/Time"),
        QStringLiteral("[TIME] of type Date/Time"),
        QStringLiteral("[DATE/TIME] of type Date/Time"),
        QStringLiteral("[DATE/TIME] of type String with format \"Custom\""),
    };
    return captions;
}

QString TransferFunctionCaption(int number)
{
    // A copy of the static list; any number outside 0..size-1, e.g. -1 or 31, gives an empty
    // string rather than an out-of-range access.
    const QStringList captions = TransferFunctionCaptions();
    return number >= 0 && number < captions.size() ? captions[number] : QString();
}

QStringList CustomValueChoices()
{
    // A fresh list on each call; these are only suggestions in an editable box, so any other text
    // may still be typed.
    return {QStringLiteral("True"),     QStringLiteral("False"),         QStringLiteral("1936,27"),
            QStringLiteral("DD/MM/YYYY"), QStringLiteral("hh.nn.ss"),     QStringLiteral("DD/MM/YYYY hh.nn.ss"),
            QStringLiteral("YYYYMMDD"), QStringLiteral("DDMMYYYY"),      QStringLiteral("hhnnss"),
            QStringLiteral("YYYYMMDDhhnnss"), QStringLiteral("DDMMYYYYhhnnss")};
}

} // namespace BatchText
