/*
 * Splits "short|long" hints and applies them to widgets and actions. The short part becomes the
 * tool-tip and the long part the status tip.
 */
#include "platform/classlib/Hint.h"

#include <QAction>
#include <QWidget>

THintParts SplitHint(const QString& hint)
{
    // Only the first bar splits: "a|b|c" gives "a" and "b|c".
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}

namespace {
QString toolTipOf(const THintParts& parts, TEmptyShortHint empty)
{
    // With LongAsToolTip, "|Saves the file" shows "Saves the file" as its tool-tip; with
    // NoToolTip, it shows none.
    return parts.shortPart.isEmpty() && empty == TEmptyShortHint::LongAsToolTip ? parts.longPart : parts.shortPart;
}
} // namespace

void ApplyHint(QWidget* widget, const QString& hint, TEmptyShortHint empty)
{
    const THintParts parts = SplitHint(hint);
    widget->setToolTip(toolTipOf(parts, empty));
    widget->setStatusTip(parts.longPart);
}

void ApplyHint(QAction* action, const QString& hint, TEmptyShortHint empty)
{
    const THintParts parts = SplitHint(hint);
    action->setToolTip(toolTipOf(parts, empty));
    action->setStatusTip(parts.longPart);
}
