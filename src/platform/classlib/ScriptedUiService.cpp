/*
 * Answers every UI question from a queue of scripted answers. The answer and cancel builders
 * append Answer records through push; each IUiService method turns its arguments into a Question,
 * hands it to take and maps the Answer to its result. take records the question, then requires
 * that the front answer has the same kind and, if set, that its expectedText occurs in the
 * question text. Any mismatch goes to fail, which records the message before throwing
 * EUnexpectedUiCall. Busy-cursor calls are only counted.
 */
#include "platform/classlib/ScriptedUiService.h"

#include "platform/classlib/FileDialogFilter.h"
#include "platform/classlib/Font.h"

#include <QPrinter>

ScriptedUiService::ScriptedUiService(bool acknowledgeMessages) : m_acknowledgeMessages(acknowledgeMessages) {}

QString ScriptedUiService::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Message: return QStringLiteral("message");
    case Kind::Confirm: return QStringLiteral("confirmation");
    case Kind::Input: return QStringLiteral("input box");
    case Kind::OpenFile: return QStringLiteral("open dialog");
    case Kind::SaveFile: return QStringLiteral("save dialog");
    case Kind::Folder: return QStringLiteral("folder dialog");
    case Kind::Font: return QStringLiteral("font dialog");
    case Kind::Print: return QStringLiteral("print dialog");
    case Kind::Login: return QStringLiteral("login dialog");
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return QString();
}

ScriptedUiService& ScriptedUiService::push(Answer answer)
{
    m_answers.push_back(std::move(answer));
    // Returning *this lets the builders chain, as in answerConfirm(...).answerSave(...).
    return *this;
}

ScriptedUiService& ScriptedUiService::acknowledgeMessage(const QString& expectedText)
{
    Answer a;
    a.kind = Kind::Message;
    a.expectedText = expectedText;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerConfirm(TConfirmResult answer, const QString& expectedText)
{
    Answer a;
    a.kind = Kind::Confirm;
    a.confirm = answer;
    a.expectedText = expectedText;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerInput(const QString& text, const QString& expectedPrompt)
{
    Answer a;
    a.kind = Kind::Input;
    a.text = text;
    a.expectedText = expectedPrompt;
    return push(a);
}

ScriptedUiService& ScriptedUiService::cancelInput(const QString& expectedPrompt)
{
    Answer a;
    a.kind = Kind::Input;
    // With accepted false the input methods return nullopt; the text stays empty.
    a.accepted = false;
    a.expectedText = expectedPrompt;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerOpen(const QStringList& files, int filterIndex)
{
    Answer a;
    a.kind = Kind::OpenFile;
    a.files = files;
    a.filterIndex = filterIndex;
    return push(a);
}

ScriptedUiService& ScriptedUiService::cancelOpen()
{
    Answer a;
    a.kind = Kind::OpenFile;
    a.accepted = false;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerSave(const QString& file, int filterIndex)
{
    Answer a;
    a.kind = Kind::SaveFile;
    // A save answer holds one name; saveFileDialog adds the default extension to it.
    a.files = QStringList{file};
    a.filterIndex = filterIndex;
    return push(a);
}

ScriptedUiService& ScriptedUiService::cancelSave()
{
    Answer a;
    a.kind = Kind::SaveFile;
    a.accepted = false;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerFolder(const QString& folder)
{
    Answer a;
    a.kind = Kind::Folder;
    a.text = folder;
    return push(a);
}

ScriptedUiService& ScriptedUiService::cancelFolder()
{
    Answer a;
    a.kind = Kind::Folder;
    a.accepted = false;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerFont(std::function<void(TFont&)> change)
{
    Answer a;
    a.kind = Kind::Font;
    a.fontChange = std::move(change);
    return push(a);
}

ScriptedUiService& ScriptedUiService::cancelFont()
{
    Answer a;
    a.kind = Kind::Font;
    a.accepted = false;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerPrint(int copies, int fromPage, int toPage)
{
    Answer a;
    a.kind = Kind::Print;
    a.print.accepted = true;
    a.print.copies = copies;
    // A page range is set only for a positive fromPage; the default 0 means no range, and toPage
    // is passed on as given.
    a.print.pageRange = fromPage > 0;
    a.print.fromPage = fromPage;
    a.print.toPage = toPage;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerPrintToFile(const QString& file, int copies, int fromPage, int toPage)
{
    answerPrint(copies, fromPage, toPage);
    // answerPrint has just pushed its answer, so back() is that print answer and gets the file
    // name.
    m_answers.back().print.outputFileName = file;
    return *this;
}

ScriptedUiService& ScriptedUiService::cancelPrint()
{
    Answer a;
    a.kind = Kind::Print;
    a.accepted = false;
    return push(a);
}

ScriptedUiService& ScriptedUiService::answerLogin(const QString& userName, const QString& password,
                                                  const QString& expectedDatabase)
{
    Answer a;
    a.kind = Kind::Login;
    a.text = userName;
    a.password = password;
    // For logins expectedText is checked against the database name, which loginDialog puts in the
    // question text.
    a.expectedText = expectedDatabase;
    return push(a);
}

ScriptedUiService& ScriptedUiService::cancelLogin(const QString& expectedDatabase)
{
    Answer a;
    a.kind = Kind::Login;
    a.accepted = false;
    a.expectedText = expectedDatabase;
    return push(a);
}

void ScriptedUiService::fail(const QString& message)
{
    // Recorded before throwing, so failures() still lists it when the code under test catches the
    // exception.
    m_failures << message;
    throw EUnexpectedUiCall(message.toStdString());
}

ScriptedUiService::Answer ScriptedUiService::take(const Question& q)
{
    // Recorded before any check, so a question that fails still appears in questions().
    m_questions.push_back(q);
    const QString asked = QStringLiteral("%1 \"%2\" (caption \"%3\")").arg(kindName(q.kind), q.text, q.caption);
    // fail throws, so the lines below run only while the front answer fits the question.
    if (m_answers.empty())
        fail(QStringLiteral("Unexpected %1: no answer scripted").arg(asked));
    Answer a = m_answers.front();
    if (a.kind != q.kind)
        fail(QStringLiteral("Unexpected %1: the script expected a %2 next").arg(asked, kindName(a.kind)));
    // An empty expectedText accepts any text; otherwise it must occur as a substring,
    // case-sensitively.
    if (!a.expectedText.isEmpty() && !q.text.contains(a.expectedText))
        fail(QStringLiteral("Unexpected %1: the script expected a text with \"%2\"").arg(asked, a.expectedText));
    // The answer is popped only after every check passes, so a failed question leaves the script
    // unchanged.
    m_answers.pop_front();
    return a;
}

void ScriptedUiService::showMessage(TMessageKind kind, const QString& text, const QString& caption)
{
    Question q;
    q.kind = Kind::Message;
    q.messageKind = kind;
    q.text = text;
    q.caption = caption;
    // In the default mode a message is only recorded unless a Message answer is next; that answer
    // is then taken, so its expectedText is checked. With acknowledgeMessages false take always
    // runs, so an unscripted message fails.
    const bool scripted = !m_answers.empty() && m_answers.front().kind == Kind::Message;
    if (m_acknowledgeMessages && !scripted) {
        m_questions.push_back(q);
        return;
    }
    take(q);
}

TConfirmResult ScriptedUiService::confirm(const QString& text, TConfirmButtons buttons, const QString& caption)
{
    Question q;
    q.kind = Kind::Confirm;
    q.text = text;
    q.caption = caption;
    q.buttons = buttons;
    const Answer a = take(q);
    // Cancel is accepted only for a YesNoCancel question; with any other buttons it fails as a
    // Yes/No question.
    if (a.confirm == TConfirmResult::Cancel && buttons != TConfirmButtons::YesNoCancel)
        fail(QStringLiteral("Scripted Cancel for the Yes/No question \"%1\"").arg(text));
    return a.confirm;
}

std::optional<QString> ScriptedUiService::passwordBox(const QString& caption, const QString& prompt)
{
    Question q;
    q.kind = Kind::Input;
    q.caption = caption;
    q.text = prompt;
    // Passwords share Kind::Input with input boxes, so answerInput scripts either; masked tells
    // them apart in questions().
    q.masked = true;
    const Answer a = take(q);
    if (!a.accepted)
        return std::nullopt;
    return a.text;
}

std::optional<TDatabaseLogin> ScriptedUiService::loginDialog(const QString& databaseName, const QString& userName)
{
    Question q;
    q.kind = Kind::Login;
    q.caption = QStringLiteral("Database Login");
    // The database name is the text so that expectedDatabase is matched against it.
    q.text = databaseName;
    q.userName = userName;
    q.masked = true;
    const Answer a = take(q);
    if (!a.accepted)
        return std::nullopt;
    return TDatabaseLogin{a.text, a.password};
}

std::optional<QString> ScriptedUiService::inputBox(const QString& caption, const QString& prompt,
                                                   const QString& value, const QString& editMask)
{
    Question q;
    q.kind = Kind::Input;
    q.caption = caption;
    q.text = prompt;
    q.value = value;
    q.editMask = editMask;
    const Answer a = take(q);
    if (!a.accepted)
        return std::nullopt;
    return a.text;
}

TFileDialogResult ScriptedUiService::openFileDialog(const TFileDialogOptions& options)
{
    Question q;
    q.kind = Kind::OpenFile;
    q.caption = options.caption;
    // A dialog has no text of its own, so its caption stands as the text.
    q.text = options.caption;
    q.fileOptions = options;
    const Answer a = take(q);
    TFileDialogResult r;
    // A cancelled dialog leaves accepted unset and reports the filter index it was opened with.
    r.filterIndex = options.filterIndex;
    if (!a.accepted)
        return r;
    // Several files fail only when the dialog does not allow multiple selection.
    if (a.files.size() > 1 && !options.multiSelect)
        fail(QStringLiteral("Several files scripted for the single-file open dialog \"%1\"").arg(options.caption));
    r.accepted = true;
    r.files = a.files;
    r.filterIndex = a.filterIndex;
    return r;
}

TFileDialogResult ScriptedUiService::saveFileDialog(const TFileDialogOptions& options)
{
    Question q;
    q.kind = Kind::SaveFile;
    q.caption = options.caption;
    q.text = options.caption;
    q.fileOptions = options;
    const Answer a = take(q);
    TFileDialogResult r;
    r.filterIndex = options.filterIndex;
    if (!a.accepted)
        return r;
    r.accepted = true;
    for (const QString& f : a.files)
        r.files << withDefaultExtension(f, options.defaultExt);
    r.filterIndex = a.filterIndex;
    return r;
}

std::optional<QString> ScriptedUiService::folderDialog(const QString& caption, const QString& initialDir)
{
    Question q;
    q.kind = Kind::Folder;
    q.caption = caption;
    q.text = caption;
    q.value = initialDir;
    const Answer a = take(q);
    if (!a.accepted)
        return std::nullopt;
    return a.text;
}

bool ScriptedUiService::fontDialog(TFont& font, const QString& caption)
{
    Question q;
    q.kind = Kind::Font;
    q.caption = caption;
    q.text = caption;
    const Answer a = take(q);
    if (!a.accepted)
        return false;
    // Without a scripted change, OK returns true and leaves the font as it was.
    if (a.fontChange) {
        // The dialog edits a copy and hands it over on OK.
        TFont edited(font);
        a.fontChange(edited);
        font.Assign(edited);
    }
    return true;
}

TPrintDialogResult ScriptedUiService::printDialog(const TPrintDialogOptions& options)
{
    Question q;
    q.kind = Kind::Print;
    q.caption = options.caption;
    q.text = options.caption;
    q.printOptions = options;
    const Answer a = take(q);
    if (!a.accepted)
        return TPrintDialogResult{};
    if (!a.print.outputFileName.isEmpty()) {
        // Printing to a file is refused unless the options allow it; without a printer in the
        // options only the result carries the file name.
        if (!options.allowPrintToFile)
            fail(QStringLiteral("Print: printing to a file was not offered"));
        // As the real dialog does: the printer now writes that file.
        if (options.printer) {
            options.printer->setOutputFormat(QPrinter::PdfFormat);
            options.printer->setOutputFileName(a.print.outputFileName);
        }
    }
    // answerPrint set accepted in this result, so the caller sees an accepted dialog.
    return a.print;
}

void ScriptedUiService::beginBusyCursor(TBusyCursor)
{
    // The depth follows nesting, while the begun count only grows, so tests can check both balance
    // and use.
    ++m_cursorDepth;
    ++m_cursorsBegun;
}

void ScriptedUiService::endBusyCursor()
{
    // An unmatched end does not take the depth below zero.
    if (m_cursorDepth > 0)
        --m_cursorDepth;
}
