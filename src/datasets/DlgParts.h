#pragma once
// Parts the dataset window's plain dialogs share: flat tool buttons with
// the program's hints ("short|long"; a dialog has no status line, so the
// tool-tip is the short part, or the long part when the short one is
// empty), the pattern panel that fills a dialog, the OK and Cancel row,
// and the selected row of a list.

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TPatternPanel;

void SetDialogHint(QWidget* control, const QString& hint);
QToolButton* MakeFlatButton(QWidget* parent, const QString& name, const QString& text, const QString& hint);
// A pattern panel named `name` added to `layout` (margins cleared).
TPatternPanel* AddPatternPanel(QBoxLayout* layout, const QString& name);

struct TOkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
// A right-aligned row of the default OK button and the Cancel button
// (Cancel rejects the dialog; OK is the caller's to connect).
TOkCancelButtons AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, QWidget* parent, const QString& okName,
                                const QString& okText, const QString& cancelName, const QString& cancelText);

// The selected row of a single-selection list, or nullptr.
QTreeWidgetItem* SelectedRow(const QTreeWidget* list);
