#pragma once
// ScriptedUiService: the UI service of tests. Every question is answered
// from a script, in order, and recorded (kind, caption, text) so that tests
// can check what the user was asked. A question the script does not
// expect, or of another kind than the next answer, throws
// EUnexpectedUiCall at once: no test ever waits on a modal window.
//
// Messages have only one answer: by default they are recorded and need no
// script; a scripted acknowledgeMessage() is used when it is next, and a
// strict service (acknowledgeMessages false) requires one for every
// message.
//
//   ScriptedUiService ui;
//   ui.answerConfirm(TConfirmResult::Yes, "Save the modify?").answerSave("/tmp/a.txt");
//   TUiServiceOverride use(ui);
//   ... code under test ...
//   EXPECT_EQ(ui.pendingAnswers(), 0);

#include "platform/classlib/UiService.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

// Not derived from Exception, so that code under test which reports
// program errors does not swallow it.
class EUnexpectedUiCall : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ScriptedUiService : public IUiService {
public:
    enum class Kind { Message, Confirm, Input, OpenFile, SaveFile, Folder, Font, Print, Login };

    struct Question {
        Kind kind = Kind::Message;
        QString caption;
        QString text; // message or question text, input prompt, dialog caption
        TMessageKind messageKind = TMessageKind::Plain;
        TConfirmButtons buttons = TConfirmButtons::YesNo;
        QString value;    // input box: initial value
        QString editMask; // input box: mask
        bool masked = false; // input box: characters hidden (passwords)
        QString userName;    // login dialog: the user name offered
        TFileDialogOptions fileOptions;
        TPrintDialogOptions printOptions;
    };

    explicit ScriptedUiService(bool acknowledgeMessages = true);

    // --- The script. `expectedText`, when given, must occur in the
    // question's text (the prompt for input boxes). ---
    ScriptedUiService& acknowledgeMessage(const QString& expectedText = QString());
    ScriptedUiService& answerConfirm(TConfirmResult answer, const QString& expectedText = QString());
    ScriptedUiService& answerInput(const QString& text, const QString& expectedPrompt = QString());
    ScriptedUiService& cancelInput(const QString& expectedPrompt = QString());
    ScriptedUiService& answerOpen(const QStringList& files, int filterIndex = 1);
    ScriptedUiService& cancelOpen();
    // The name as typed: the dialog adds the default extension.
    ScriptedUiService& answerSave(const QString& file, int filterIndex = 1);
    ScriptedUiService& cancelSave();
    ScriptedUiService& answerFolder(const QString& folder);
    ScriptedUiService& cancelFolder();
    // The user's changes to the font shown.
    ScriptedUiService& answerFont(std::function<void(TFont&)> change);
    ScriptedUiService& cancelFont();
    ScriptedUiService& answerPrint(int copies = 1, int fromPage = 0, int toPage = 0);
    // The user chooses printing to `file` (the dialog must offer it).
    ScriptedUiService& answerPrintToFile(const QString& file, int copies = 1, int fromPage = 0, int toPage = 0);
    ScriptedUiService& cancelPrint();
    // `expectedDatabase`, when given, must occur in the database name shown.
    ScriptedUiService& answerLogin(const QString& userName, const QString& password,
                                   const QString& expectedDatabase = QString());
    ScriptedUiService& cancelLogin(const QString& expectedDatabase = QString());

    // --- What happened ---
    const std::vector<Question>& questions() const { return m_questions; }
    int pendingAnswers() const { return int(m_answers.size()); }
    // The unexpected questions met, also when the exception was caught.
    const QStringList& failures() const { return m_failures; }
    int busyCursorDepth() const { return m_cursorDepth; }
    int busyCursorsBegun() const { return m_cursorsBegun; }
    static QString kindName(Kind kind);

    // --- IUiService ---
    void showMessage(TMessageKind kind, const QString& text, const QString& caption = QString()) override;
    TConfirmResult confirm(const QString& text, TConfirmButtons buttons, const QString& caption = QString()) override;
    std::optional<QString> passwordBox(const QString& caption, const QString& prompt) override;
    std::optional<TDatabaseLogin> loginDialog(const QString& databaseName, const QString& userName) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value,
                                    const QString& editMask = QString()) override;
    TFileDialogResult openFileDialog(const TFileDialogOptions& options) override;
    TFileDialogResult saveFileDialog(const TFileDialogOptions& options) override;
    std::optional<QString> folderDialog(const QString& caption, const QString& initialDir) override;
    bool fontDialog(TFont& font, const QString& caption = QString()) override;
    TPrintDialogResult printDialog(const TPrintDialogOptions& options) override;
    void beginBusyCursor(TBusyCursor cursor) override;
    void endBusyCursor() override;

private:
    struct Answer {
        Kind kind = Kind::Message;
        QString expectedText;
        bool accepted = true;
        TConfirmResult confirm = TConfirmResult::Yes;
        QString text;
        QString password; // login dialog
        QStringList files;
        int filterIndex = 1;
        std::function<void(TFont&)> fontChange;
        TPrintDialogResult print;
    };

    ScriptedUiService& push(Answer answer);
    // Records the question and takes the next answer, which must be of its kind.
    Answer take(const Question& question);
    [[noreturn]] void fail(const QString& message);

    bool m_acknowledgeMessages;
    std::deque<Answer> m_answers;
    std::vector<Question> m_questions;
    QStringList m_failures;
    int m_cursorDepth = 0;
    int m_cursorsBegun = 0;
};
