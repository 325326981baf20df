#pragma once
// Pieces the database tool dialogs share: the read-only data grid with its
// popup menu, the bottom panel with the Close button, and script files
// (".SQL" put on a name without extension, written as UTF-8).

#include <QString>
#include <functional>

class QDialog;
class QFrame;
class TDataSource;
class TEnhDBGrid;

// A read-only grid on `source` (raised cells, one fixed column, no title
// filter) whose popup holds "Show Record" (also a double click), "Export
// Data / Print" (runs `exportPrint`), an optional separator, "Customize
// Grid" and "Restore Default". The caller puts it into a layout.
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
