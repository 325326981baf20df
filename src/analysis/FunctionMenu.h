#pragma once
// What the expression editors offer around an expression edit: the
// evaluator's functions grouped as their menu shows them (with the hints of
// the functions whose arguments need telling), and the operator buttons
// (component name and the operator they insert, followed by a blank).

#include <QList>
#include <QString>
#include <QStringList>

struct TFunctionMenuGroup {
    QString Caption;
    QStringList Functions;
};

// "Math", "Trigon" and "Stat", in menu order.
const QList<TFunctionMenuGroup>& FunctionMenuGroups();
// The hint of a function's menu item, or an empty text.
QString FunctionMenuHint(const QString& function);

struct TOperatorButton {
    QString Name;
    QString Text;
};
// "+", "-", "*", "/", "^", "%", "(", ")": the button's Tag is its index.
const QList<TOperatorButton>& ExpressionOperators();
