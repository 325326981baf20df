#pragma once
// Pieces the database tool dialogs share: the top panel with the database
// chooser, the read-only data grid with its popup menu, the bottom panel with the Close button, and script files
// (".SQL" put on a name without extension, written as UTF-8).

#include <QString>
#include <functional>

#include "datasets/DBChooser.h"

class QDialog;
class QFrame;
class QWidget;
class TDataSource;
class TDatabase;
class TEnhDBGrid;

// The top panel "PanelTop" of a tool dialog holding its database chooser
// (`side` names its controls, "Src" or "Dst"); `closeDataSets` runs before
// the chooser changes the database. The caller puts the panel into a layout
// and may add controls to it (it gets no layout here when `withLayout` is
// false).
struct TToolChooserPanel {
    QFrame* panel = nullptr;
    TDatabaseChooser* chooser = nullptr;
};
TToolChooserPanel MakeToolChooserPanel(QWidget* parent, TDatabase* database, TAliasListKind kind,
                                       std::function<void()> closeDataSets, bool withLayout = true);

// A read-only grid on `source` (raised cells, one fixed column, no title
// filter) whose popup menu "PopupMenuDefGrid" (a right click on a row,
// Shift+F10 or the menu key) holds "Show Record" (also a double click),
// "Export Data / Print" (runs `exportPrint`), an optional separator,
// "Customize Grid" and "Restore Default". The caller puts it into a layout.
TEnhDBGrid* MakeToolDataGrid(TDataSource* source, std::function<void()> exportPrint, bool separatorBeforeCustomize);

// The bottom panel with "&Close", which rejects `dialog`.
QFrame* MakeToolClosePanel(QDialog* dialog);

// "SQL Script (*.sql)|*.SQL|All Files (*.*)|*.*"
QString ScriptFileFilter();
// The save dialog of scripts; the file chosen with ".SQL" put on a name
// whose extension is empty or a bare point; empty when cancelled.
QString AskScriptFileToSave();
// Writes `text` (lines joined by "\n") with CR LF line ends as UTF-8;
// shows the error and gives false when it cannot.
bool WriteScriptFile(const QString& path, const QString& text);
