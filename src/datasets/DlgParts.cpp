/*
 * Small builders that the dataset dialogs call while laying themselves out. Each one makes a
 * single widget or row, gives it an object name so it can be found by name later, and returns it
 * for the caller to wire up further.
 */
#include "datasets/DlgParts.h"

#include "platform/classlib/Hint.h"

#include "components/pattern/PatPanel.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

void SetDialogHint(QWidget* control, const QString& hint)
{
    ApplyHint(control, hint, TEmptyShortHint::LongAsToolTip);
}

QToolButton* MakeFlatButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    SetDialogHint(button, hint);
    return button;
}

// Clearing the margins lets the panel fill the layout edge to edge.
TPatternPanel* AddPatternPanel(QBoxLayout* layout, const QString& name)
{
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel is created without a parent; once the layout sits on a widget, adding the panel to
    // it hands the panel to that widget.
    auto* panel = new TPatternPanel(nullptr);
    panel->SetName(name);
    panel->SetCaption(QString());
    layout->addWidget(panel);
    return panel;
}

TOkCancelButtons AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, QWidget* parent, const QString& okName,
                                const QString& okText, const QString& cancelName, const QString& cancelText)
{
    TOkCancelButtons buttons;
    auto* row = new QHBoxLayout;
    // The stretch comes first so that it pushes both buttons to the right edge.
    row->addStretch();
    buttons.ok = new QPushButton(okText, parent);
    buttons.ok->setObjectName(okName);
    // As the default button, OK is the one Enter presses inside the dialog.
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(cancelText, parent);
    buttons.cancel->setObjectName(cancelName);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    layout->addLayout(row);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

QTreeWidgetItem* SelectedRow(const QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // With more than one row selected, the first selected item is returned.
    return selected.isEmpty() ? nullptr : selected.first();
}
