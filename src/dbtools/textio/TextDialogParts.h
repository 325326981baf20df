#pragma once
// Pieces the text tool dialogs share: the check lists of the import and
// export dialogs (plain list widgets with check boxes), the file filter
// both directions use, the button that stops a run or closes the dialog,
// and the grid popup's export and print.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QDialog;
class QListWidget;
class QPushButton;
class TEnhDBGrid;

// A button "BtnCancel" with `caption` that sets `cancel` while `running`
// and otherwise rejects the dialog.
QPushButton* MakeStopOrCloseButton(QDialog* dialog, const QString& caption, const bool& running, bool& cancel);
// Hands `grid` to the main window's export and print dialog, or says that
// it needs the main window.
void ExportPrintToolGrid(TEnhDBGrid* grid, const QString& caption);

// "Text Files (*.txt)|*.TXT|Formatted Text Files (*.csv)|*.CSV|All Files (*.*)|*.*"
QString TextFileFilter();

// Replaces the items by `names`, each checked or not.
void FillCheckList(QListWidget* list, const QStringList& names, bool checked);
void SetAllChecked(QListWidget* list, bool checked);
// Swaps the selected item with its neighbour `delta` rows away (each keeps
// its check mark) and moves the selection with it; nothing at the ends or
// without a selection.
void MoveCheckItem(QListWidget* list, int delta);
// The check state of every item, in list order.
std::vector<bool> CheckStates(const QListWidget* list);
// The items' texts, in list order.
QStringList ItemTexts(const QListWidget* list);
