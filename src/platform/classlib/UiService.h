#pragma once
// IUiService: the one way the program asks the user something or tells
// something in a modal window: message boxes, confirmations, the input
// box, file, folder, font and print dialogs, and the busy cursors. The
// program calls UiService(); the application uses the Qt service, tests set
// a ScriptedUiService that answers from a script and never blocks.

#include <QString>
#include <QStringList>
#include <optional>

class TFont;
class QPrinter;

enum class TMessageKind { Plain, Information, Warning, Error };
enum class TConfirmButtons { YesNo, YesNoCancel };
enum class TConfirmResult { Yes, No, Cancel };
enum class TBusyCursor { Hourglass, SqlWait };

struct TFileDialogOptions {
    QString caption;
    // Description and pattern pairs separated by "|", patterns by ";":
    // "Text (*.txt)|*.TXT|All Files (*.*)|*.*". Extensions are matched
    // without regard to letter case.
    QString filter;
    int filterIndex = 1; // 1-based, into the pairs of `filter`
    QString initialDir;
    QString fileName;
    // Added (after a point) to a chosen name that has no extension.
    QString defaultExt;
    bool multiSelect = false;     // open: several files may be chosen
    bool fileMustExist = true;    // open: only existing files
    bool overwritePrompt = true;  // save: ask before replacing a file
};

struct TFileDialogResult {
    bool accepted = false;
    QStringList files;   // absolute paths; one unless multiSelect
    int filterIndex = 1; // the filter pair chosen last (1-based)
    QString fileName() const { return files.value(0); }
    explicit operator bool() const { return accepted; }
};

struct TPrintDialogOptions {
    QString caption;
    int copies = 1;
    int minPage = 1;
    int maxPage = 9999;
    bool allowPageRange = true;
    int fromPage = 0; // 0: all pages
    int toPage = 0;
    // The printer the dialog sets up (printer, copies, range); nullptr lets
    // the dialog use a temporary one and report only the choices.
    QPrinter* printer = nullptr;
    // Whether the dialog offers printing to a (PDF) file.
    bool allowPrintToFile = true;
};

struct TPrintDialogResult {
    bool accepted = false;
    int copies = 1;
    bool pageRange = false; // false: all pages
    int fromPage = 0;
    int toPage = 0;
    // The file chosen when the user printed to a file; empty for a printer.
    QString outputFileName;
    explicit operator bool() const { return accepted; }
};

// What the database login dialog returns on OK.
struct TDatabaseLogin {
    QString userName;
    QString password;
};

class IUiService {
public:
    virtual ~IUiService() = default;

    // A message with an OK button. An empty caption takes the kind's title
    // (the application's name for plain messages).
    virtual void showMessage(TMessageKind kind, const QString& text, const QString& caption = QString()) = 0;
    // A question with Yes and No (and Cancel); closing the box answers No
    // (Cancel when offered).
    virtual TConfirmResult confirm(const QString& text, TConfirmButtons buttons,
                                   const QString& caption = QString()) = 0;
    // A one-line input box; nothing on Cancel. `editMask` is a mask in the
    // class library's form ("!99/99/0000;1;_", see EditMask.h).
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value,
                                            const QString& editMask = QString()) = 0;
    // A one-line input box whose characters are masked (passwords); nothing
    // on Cancel.
    virtual std::optional<QString> passwordBox(const QString& caption, const QString& prompt) = 0;
    // The database login: the database's name shown, the user name offered,
    // the password masked; nothing on Cancel. The password is the caller's
    // to keep in memory only.
    virtual std::optional<TDatabaseLogin> loginDialog(const QString& databaseName, const QString& userName) = 0;
    virtual TFileDialogResult openFileDialog(const TFileDialogOptions& options) = 0;
    virtual TFileDialogResult saveFileDialog(const TFileDialogOptions& options) = 0;
    virtual std::optional<QString> folderDialog(const QString& caption, const QString& initialDir) = 0;
    // Edits `font` in place; false (font untouched) on Cancel.
    virtual bool fontDialog(TFont& font, const QString& caption = QString()) = 0;
    virtual TPrintDialogResult printDialog(const TPrintDialogOptions& options) = 0;

    // Busy cursors nest; use the guards below rather than these.
    virtual void beginBusyCursor(TBusyCursor cursor) = 0;
    virtual void endBusyCursor() = 0;
};

// The current service: the one set last, or the Qt service.
IUiService& UiService();
// Makes `service` current (not owned; nullptr puts the Qt service back) and
// returns the previous one (nullptr when it was the Qt service).
IUiService* setUiService(IUiService* service);

// Sets a service for its lifetime (tests).
class TUiServiceOverride {
public:
    explicit TUiServiceOverride(IUiService& service) : m_previous(setUiService(&service)) {}
    ~TUiServiceOverride() { setUiService(m_previous); }
    TUiServiceOverride(const TUiServiceOverride&) = delete;
    TUiServiceOverride& operator=(const TUiServiceOverride&) = delete;

private:
    IUiService* m_previous;
};

// Shorthands through the current service.
void ShowMessage(const QString& text);
void ShowInformation(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
TConfirmResult Confirm(const QString& text, TConfirmButtons buttons = TConfirmButtons::YesNo);

// A busy cursor shown for the guard's lifetime; guards nest. The cursor is
// ended through the service that began it.
class TBusyCursorGuard {
public:
    explicit TBusyCursorGuard(TBusyCursor cursor);
    ~TBusyCursorGuard();
    TBusyCursorGuard(const TBusyCursorGuard&) = delete;
    TBusyCursorGuard& operator=(const TBusyCursorGuard&) = delete;

private:
    IUiService& m_service;
};

class THourglassCursor : public TBusyCursorGuard {
public:
    THourglassCursor() : TBusyCursorGuard(TBusyCursor::Hourglass) {}
};

class TSqlWaitCursor : public TBusyCursorGuard {
public:
    TSqlWaitCursor() : TBusyCursorGuard(TBusyCursor::SqlWait) {}
};
