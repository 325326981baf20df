/*
 * Free helpers for the text tool dialogs. They keep no state of their own, and the check list
 * helpers work on a plain QListWidget whose items carry check boxes.
 */
#include "dbtools/textio/TextDialogParts.h"

#include "core/childwin/MainServices.h"
#include "datasets/EnhDBGrd.h"
#include "platform/classlib/UiService.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

QPushButton* MakeStopOrCloseButton(QDialog* dialog, const QString& caption, const bool& running, bool& cancel)
{
    auto* button = new QPushButton(caption, dialog);
    button->setObjectName(QStringLiteral("BtnCancel"));
    // The lambda holds references to running and cancel, so both must live as long as the button,
    // as members of the dialog do.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, &running, &cancel] {
        if (running)
            cancel = true;
        else
            dialog->reject();
    });
    return button;
}

void ExportPrintToolGrid(TEnhDBGrid* grid, const QString& caption)
{
    // MainServices may answer null; the export then only warns.
    if (IMainServices* main = MainServices())
        main->ExportPrintGrid(grid, nullptr, caption);
    else
        ShowWarning(QStringLiteral("Export and print need the program's main window."));
}

QString TextFileFilter()
{
    // Each description is followed by its pattern, and all are joined by '|'.
    return QStringLiteral("Text Files (*.txt)|*.TXT") + QLatin1Char('|') + QStringLiteral("Formatted Text Files (*.csv)|*.CSV")
           + QLatin1Char('|') + QStringLiteral("All Files (*.*)|*.*");
}

void FillCheckList(QListWidget* list, const QStringList& names, bool checked)
{
    list->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, list);
        // The user-checkable flag lets a click toggle the mark.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void SetAllChecked(QListWidget* list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void MoveCheckItem(QListWidget* list, int delta)
{
    const int row = list->currentRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= list->count())
        return;
    // Taking the item out and putting the same object back keeps its check mark. Row 2 with delta
    // -1 lands at row 1.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(to, item);
    list->setCurrentRow(to);
}

std::vector<bool> CheckStates(const QListWidget* list)
{
    std::vector<bool> states;
    for (int i = 0; i < list->count(); ++i)
        states.push_back(list->item(i)->checkState() == Qt::Checked);
    return states;
}

QStringList ItemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}
