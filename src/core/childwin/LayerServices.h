#pragma once
// TLayerServices: what the main window (in core) needs from the layers
// above it, which core never links. Child windows of those layers are
// created by class name through the class registry (a layer registers its
// window classes there, as it must for component streams anyway); the few
// operations that are not windows (a dialog on a grid, the way a query is
// rebuilt, the connection helper) are hooks that those layers fill in at
// start-up (the application's registration). A hook left empty means the
// piece is not part of this build: the main window then says so to the
// user, or falls back to the engine's plain operation.

#include <QHash>
#include <QString>
#include <functional>

class QByteArray;
class QIODevice;
class QWidget;
class TComponent;
class TDataSet;
class TDatabase;
class TFormNVXChildVoid;

// What the main window tells a designer that it starts on a window.
struct TDesignerStart {
    QString name;
    QString description;
    // The window belongs to an object of the project (else it is new).
    bool existing = false;
};

struct TLayerServices {
    // The export and print dialog on a grid (its export filters in
    // `filterStream`, may be null); true when the dialog changed the filters.
    std::function<bool(TComponent* grid, QIODevice* filterStream, const QString& caption)> ExportPrintGrid;
    // The SQL wizard on a query.
    std::function<void(TDataSet* query, bool allowFree, bool allowName)> EditQueryWithWizard;
    // Rebuilds and reopens a query of the dataset layer (its SQL from its
    // clause lists); false when it failed. Empty: the dataset is opened.
    std::function<bool(TDataSet* query)> ReopenQuery;
    // Connects a database component to an alias with a login, without
    // prompting; a component already connected to that alias is kept.
    std::function<bool(TDatabase* database, const QString& alias, const QString& user, const QString& password)>
        ConnectToAlias;
    // The SQL wizard as an object editor on `query` (action mode for SQL
    // scripts); name and description go in and out; true on OK.
    std::function<bool(TDataSet* query, bool actionMode, QString& name, QString& description, bool existing)>
        EditQueryObjectWithWizard;
    // The batch editor on a definition kept in `stream` (read from its
    // position; emptied and rewritten on OK); true on OK.
    std::function<bool(QIODevice& stream, QString& name, QString& description, bool existing)> EditBatch;
    // Runs the batch definition kept in `stream` under the object's name.
    std::function<void(QIODevice& stream, const QString& name)> RunBatch;
    // The custom report editor on a definition kept in `stream` (read from
    // its position; emptied and rewritten on OK); true on OK.
    std::function<bool(QIODevice& stream, QString& name, QString& description, bool existing)> EditReport;
    // Runs the custom report kept in `stream` into the report preview.
    std::function<void(QIODevice& stream)> RunReport;
    // The modal database tools by their dialog's class name
    // ("TFormAliasManager", "TFormConsoleSQL" ...), each shown and freed by
    // its entry. A class missing here is not part of this build.
    QHash<QString, std::function<void(QWidget* parent)>> ToolDialogs;
    // The designers of data forms and analysis modules, by the designed
    // window's class name ("TFormNVXChildDataForm", "TFormNVXChildCustom").
    // Each makes its inspector, gives it the object's name and description,
    // attaches it to `window` and returns it unshown; the main window shows
    // it in the MDI area beside the window. The inspector ends the design
    // through IMainServices::DataFormDesignDone or AnalysisDesignDone.
    QHash<QString, std::function<QWidget*(TFormNVXChildVoid* window, const TDesignerStart& start)>> Designers;
};

// The hooks of this run (filled in by the application's registration).
TLayerServices& LayerServices();

// How an editor hook hands a new definition back: what `stream` holds from
// `start` is replaced by `definition`, and the stream stands at `start`.
void ReplaceDefinition(QIODevice& stream, qint64 start, const QByteArray& definition);
