#pragma once
// The texts of the data-access layer: the value and parameter dialog of
// the enhanced query, its type labels and placeholder tokens, and the
// messages the query and the connection helpers give. They are a table of
// their own, apart from the program's messages (core/MessRes.h).

#include <QString>

namespace DBMsg {

// --- The dialog that asks values and parameters ---
inline const QString TitleQueryParameters = QStringLiteral("Query Parameters");
inline const QString ButtonOk = QStringLiteral("&OK");
inline const QString ButtonCancel = QStringLiteral("&Cancel");

// --- Type labels of the asked rows ---
inline const QString TypeDate = QStringLiteral("(Date)");
inline const QString TypeTime = QStringLiteral("(Time)");
inline const QString TypeDateTime = QStringLiteral("(Date/Time)");
inline const QString TypeInteger = QStringLiteral("(Integer)");
inline const QString TypeFloat = QStringLiteral("(Float)");
inline const QString TypeString = QStringLiteral("(String)");

// --- Placeholder tokens of condition values (two blanks where doubled) ---
inline const QString TokenAskValue = QStringLiteral("[ASK FOR  VALUE]");
inline const QString TokenAskDate = QStringLiteral("[ASK FOR  DATE]");
inline const QString TokenAskTime = QStringLiteral("[ASK FOR  TIME]");
inline const QString TokenThisDay = QStringLiteral("[THIS  DAY]");
inline const QString TokenThisTime = QStringLiteral("[THIS  TIME]");
inline const QString TokenThisDateTime = QStringLiteral("[THIS  DATE/TIME]");
inline const QString TokenYesterday = QStringLiteral("[YESTERDAY]");
inline const QString TokenThisMonthBegin = QStringLiteral("[THIS MONTH BEGIN]");
inline const QString TokenThisYearBegin = QStringLiteral("[THIS YEAR BEGIN]");
inline const QString TokenDTBeginDefault = QStringLiteral("[DT BEGIN DEFAULT]");
inline const QString TokenDTEndDefault = QStringLiteral("[DT END DEFAULT]");

// --- Condition lines ---
inline const QString SeparatorOr = QStringLiteral("[OR]");
inline const QString SeparatorAnd = QStringLiteral("[AND]");

// --- Messages (the reason a rebuild was refused, and linked updates) ---
inline const QString InvalidOperator = QStringLiteral("The condition \"%1\" has an operator that is not allowed: %2");
inline const QString InvalidFieldName = QStringLiteral("The condition \"%1\" does not start with a valid field name");
inline const QString InvalidValue = QStringLiteral("The condition \"%1\" has a value that cannot be read: %2");
inline const QString InvalidIsValue = QStringLiteral("The condition \"%1\": IS takes only NULL or NOT NULL");
inline const QString InvalidInList =
    QStringLiteral("The condition \"%1\": IN takes a list of values in brackets, such as (1, 2, 3)");
inline const QString InvalidBetween = QStringLiteral("The condition \"%1\": BETWEEN takes two values joined by AND");
inline const QString AmbiguousColumn =
    QStringLiteral("The condition \"%1\": the column %2 is in more than one table; put its table or alias before it");
inline const QString InvalidBoolOp = QStringLiteral("The operator between conditions must be AND or OR, not \"%1\"");
inline const QString DialogCancelled = QStringLiteral("The request of values was cancelled");
inline const QString NoTables = QStringLiteral("No table is named in the FROM list");
inline const QString OpenFailed = QStringLiteral("The query could not be opened: %1");
inline const QString ReopenRefused = QStringLiteral("The rows were not read again: changes not yet applied are still pending");
inline const QString LinkedRecordNotFound =
    QStringLiteral("The linked record was not found in %1: the change was not saved");

} // namespace DBMsg
