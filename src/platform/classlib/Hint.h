#pragma once
// The program's hints are "short|long": the short part is the tool-tip, the
// long part the status line's text. A hint without a bar is both. Every
// control, menu item and plain Qt widget takes its hint through here, so a
// bar never shows in a tool-tip.

#include <QString>

class QAction;
class QWidget;

struct THintParts {
    QString shortPart;
    QString longPart;
};

// Splits at the first bar.
THintParts SplitHint(const QString& hint);

// What the tool-tip shows when the short part is empty: nothing (a window
// with a status line shows the long part there), or the long part (a
// dialog has no status line, so the long part would never be seen).
enum class TEmptyShortHint { NoToolTip, LongAsToolTip };

void ApplyHint(QWidget* widget, const QString& hint, TEmptyShortHint empty = TEmptyShortHint::LongAsToolTip);
void ApplyHint(QAction* action, const QString& hint, TEmptyShortHint empty = TEmptyShortHint::NoToolTip);
