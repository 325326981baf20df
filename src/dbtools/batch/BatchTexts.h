#pragma once
// The texts of the batch procedures: captions of the transfer functions and
// of the condition editors, and the messages of the editor and the run.

#include <QString>
#include <QStringList>

namespace BatchText {

constexpr int TransferFunctionCount = 31;
// The caption of transfer function `number` (0..30), or "" out of range.
QString TransferFunctionCaption(int number);
// The captions in function order (the function box's items).
QStringList TransferFunctionCaptions();
// The list of the custom value box.
QStringList CustomValueChoices();

// Condition sides (index + 1 is the stored digit) and operators.
inline const QStringList ConditionSides{QStringLiteral("Source"), QStringLiteral("Target")};
inline const QStringList ConditionOperators{
    QStringLiteral("equal to"),  QStringLiteral("different from"), QStringLiteral("greater of"),
    QStringLiteral("smaller than"), QStringLiteral("Empty"),       QStringLiteral("Containing"),
    QStringLiteral("Contained in")};

inline const QString SelectOnly = QStringLiteral("You can execute only \"SELECT\" Query!");
inline const QString NoRelation = QStringLiteral("You must define at least one transfer relation!");
inline const QString SourceNotActive = QStringLiteral("Source dataset is not active!");
inline const QString SourceOrTargetNotActive = QStringLiteral("Source or target dataset is not active!");
inline const QString TheField = QStringLiteral("The field");
inline const QString Is = QStringLiteral("is");
inline const QString KeysNotValid = QStringLiteral("The Keyes for Update are not valid!");
inline const QString Close = QStringLiteral("&Close");
inline const QString Break = QStringLiteral("&Break");
inline const QString Execute = QStringLiteral("&Execute");
inline const QString BreakHint = QStringLiteral("Break|Break the execution");
inline const QString BreakBeforeClosing =
    QStringLiteral("The batch is still running: the window closes only when it has ended.\nBreak the execution now?");
inline const QString ExecuteHint =
    QStringLiteral("Execute|Execute the data transfer from source dataset to target dataset or the update");

inline const QString SeparatorInPart =
    QStringLiteral("The %1 cannot hold \"#|#\" or a line break: they would garble the stored relation.");
inline const QString SeparatorEndsPart =
    QStringLiteral("Relation %1 cannot be saved: its value \"%2\" ends with \"#|\", which would run into the "
                   "separator \"#|#\" of the stored relation. Change the value's end.");
inline const QString SourceNotUpdatable =
    QStringLiteral("The source cannot be updated: its select does not give editable rows.");

} // namespace BatchText
