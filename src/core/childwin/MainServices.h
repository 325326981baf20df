#pragma once
// IMainServices: what child windows and dialogs ask of the main window,
// reached through one program-wide accessor so that the base windows do not
// depend on the main window's class. There is no main window in tests of
// single windows (and before the main window exists): the accessor then
// gives nullptr and the callers do nothing.

#include <QString>
#include <functional>

class QIODevice;
class QMdiArea;
class QWidget;
class TComponent;
class TDataSet;
class TDatabase;
class TFormNVXChildVoid;
class TStringList;
class Variant;

// How a run-time designer ended, as the design-done services take it.
struct TDesignOutcome {
    // The designer's own window (left enabled with the designed window).
    QWidget* inspector = nullptr;
    bool accepted = false;
    // The designer edited an existing object (else it made a new one).
    bool existingObject = false;
    QString name;
    QString description;
    // Lets the designer let go of the designed window.
    std::function<void()> detach;
};

class TPatternHolder;

class IMainServices {
public:
    virtual ~IMainServices() = default;

    // The MDI client that child windows are shown in (nullptr: none).
    virtual QMdiArea* MdiArea() const = 0;
    // Calls AppNotify(sender, action, parms) on every child window.
    virtual void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) = 0;
    // Keeps a closing window's layout text in the window's project object,
    // when it has one. The stream holds the text from its start.
    virtual void StoreChildLayout(TFormNVXChildVoid* window, QIODevice& stream) = 0;
    // Shows the help page of `key` (a window class name or a topic) at
    // `anchor`; nothing when there is no help for it.
    virtual void ShowHelpTopic(const QString& key, const QString& anchor) = 0;
    // Shows the context help of a control (by its name); nothing when none.
    virtual void ShowContextHelp(QWidget* control) = 0;

    // --- Finding datasets, windows and objects ---
    // "Caption" gives the first query of that window; "Caption->Dataset"
    // the query or memory table of that Caption in that window. The
    // dataset is opened when closed (errors ignored); nullptr when none.
    virtual TDataSet* FindDataSet(const QString& displayName) = 0;
    // The first child window in window order with that caption (case ignored).
    virtual TFormNVXChildVoid* FindChildByCaption(const QString& caption) = 0;
    // "[Frm] " or "[Anl] " and a name: whether the folder holds it (case ignored).
    virtual bool ObjectNameExists(const QString& prefix, const QString& name) = 0;
    // Opens the project object that a window caption names ("[Tab] DB.Name",
    // "[Qry] DB.Name", "[Frm] Name", "[Anl] Name"); nullptr when none.
    virtual TFormNVXChildVoid* OpenObjectByCaption(QWidget* opener, const QString& caption, bool useLayout) = 0;
    // Whether the user may modify data (right 1).
    virtual bool CanModifyData() = 0;
    // Whether the user may change the project's objects and a window's
    // stored settings, its links among them (right 3).
    virtual bool CanChangeObjects() = 0;

    // --- Dialogs of other layers on a window's data ---
    // The export and print dialog on a grid; `filterStream` (may be null)
    // keeps the export filters of the grid's window.
    virtual void ExportPrintGrid(TComponent* grid, QIODevice* filterStream, const QString& caption) = 0;
    virtual void EditQueryWithWizard(TDataSet* query, bool allowFree, bool allowName) = 0;

    // --- Databases ---
    virtual void ListProjectDatabases(TStringList& list) = 0;
    virtual void PrependProjectDatabases(TStringList& list) = 0;
    // "user|password" for an alias or database name; "" when none was given.
    virtual QString GetLoginFor(const QString& name) = 0;
    // Connects `database` to `alias` with the remembered or asked login.
    virtual bool LoginDatabase(TDatabase* database, const QString& alias) = 0;
    virtual void GetTableNames(const QString& databaseName, const QString& pattern, bool extensions,
                               bool systemTables, TStringList& list) = 0;

    // --- Files and designers ---
    // Shows a file in the file viewer (or hands it to the desktop); a file
    // that cannot be read raises its error.
    virtual void ViewFile(const QString& path) = 0;
    // The data-form and analysis-module designers call these on OK and
    // Cancel. True when the design ended (stored, or cancelled); false when
    // the main window refused an OK and said why (a name its project cannot
    // take, a definition it cannot store): nothing changed, and the
    // designer stays open on its window.
    virtual bool DataFormDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome) = 0;
    virtual bool AnalysisDesignDone(TFormNVXChildVoid* window, const TDesignOutcome& outcome) = 0;

    // The background pattern of child windows and dialogs (nullptr: none).
    virtual TPatternHolder* ChildPatternHolder() const { return nullptr; }
};

// Broadcasts "DATACHANGED" for a dataset through the main window: the
// parameter is the dataset's process-unique serial (TDataSet::SerialId),
// which windows compare with the serial of the dataset they follow.
void BroadcastDataChanged(TComponent* sender, const TDataSet& dataSet);
// Whether a "DATACHANGED" parameter names that dataset.
bool IsDataChangedFor(const Variant& parms, const TDataSet& dataSet);

// The main window's services, or nullptr when there is no main window.
IMainServices* MainServices();
// Makes `services` current (not owned; nullptr when the main window goes).
void setMainServices(IMainServices* services);
