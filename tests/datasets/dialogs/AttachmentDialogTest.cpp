// The attachments dialog: reading the record's line, adding (and refusing)
// files, removing them, the line written back, showing and opening files.

#include "DialogTestSupport.h"

#include "datasets/FAttach.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/classlib/StringList.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// A stored line is the record key, this separator, then the record's files joined by ';'.
const QString kListSep = QStringLiteral("=/^\\=");

// Each test gets three small files in a temporary directory. OpenWithShell is replaced by a
// recorder, so no file is really opened.
class AttachmentDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        text = makeFile(QStringLiteral("notes.txt"));
        picture = makeFile(QStringLiteral("photo.bmp"));
        script = makeFile(QStringLiteral("run.sh"));
        // The owner execute bit makes run.sh count as a program in the test that asks before
        // opening one.
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        dialog.OpenWithShell = [this](const QString& path) {
            opened << path;
            return 42;
        };
    }
    QString makeFile(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        // The full path is returned, as the stored lines and ListedPaths hold it.
        return f.fileName();
    }
    // Shows the dialog on `lines` for `key`.
    void showFor(const QString& key, const QStringList& stored)
    {
        // Clearing first makes each call start from exactly `stored`.
        lines.Clear();
        lines.AddStrings(stored);
        dialog.RecordKey = key;
        // The dialog keeps a pointer to lines. Because lines is declared before dialog, the dialog
        // is destroyed first.
        dialog.AttachLines = &lines;
        dialog.show();
    }
    QTreeWidgetItem* item(int i) const { return dialog.ListView()->topLevelItem(i); }
    // Clearing the selection first leaves exactly one item selected.
    void select(int i)
    {
        dialog.ListView()->clearSelection();
        item(i)->setSelected(true);
    }

    QTemporaryDir dir;
    QString text, picture, script;
    TStringList lines;
    QStringList opened;
    TFormAttachment dialog;
};
} // namespace

TEST_F(AttachmentDialogTest, ListsTheFilesOfTheRecordsLineOnly)
{
    const QString missing = dir.filePath(QStringLiteral("gone.pdf"));
    // Only a line whose key equals the record key exactly is read. A line for a different key and
    // one with no separator are skipped. The first matching line (index 2) is used and the later
    // one is ignored, so the picture is not listed.
    showFor(QStringLiteral("Rossi.12."), {QStringLiteral("Rossi.1.") + kListSep + picture,
                                          QStringLiteral("no separator here"),
                                          QStringLiteral("Rossi.12.") + kListSep + text + QStringLiteral(" ; ") + missing,
                                          QStringLiteral("Rossi.12.") + kListSep + picture});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Attachments to Rossi.12."));
    EXPECT_EQ(dialog.LineIndex, 2);
    EXPECT_FALSE(dialog.Modified);
    ASSERT_EQ(dialog.ListView()->topLevelItemCount(), 2);
    EXPECT_EQ(item(0)->text(0), QStringLiteral("notes.txt"));
    // Column 2 holds the folder with a trailing '/', and column 1 holds the type.
    EXPECT_EQ(item(0)->text(2), dir.path() + QLatin1Char('/'));
    EXPECT_FALSE(item(0)->text(1).isEmpty());
    EXPECT_NE(item(0)->text(1), TFormAttachment::NotFoundType);
    EXPECT_FALSE(item(0)->icon(0).isNull());
    EXPECT_EQ(item(1)->text(0), QStringLiteral("gone.pdf"));
    // A missing file is still listed, with this type text and no icon.
    EXPECT_EQ(item(1)->text(1), QStringLiteral("Attachment non found!"));
    EXPECT_TRUE(item(1)->icon(0).isNull());
    EXPECT_EQ(dialog.ListedPaths(), (QStringList{text, missing}));
}

TEST_F(AttachmentDialogTest, CaptionShowsAtMost64CharactersOfTheKey)
{
    const QString key = QString(70, QLatin1Char('k'));
    showFor(key, {});
    // The 70-character key is cut to 64 characters plus "...", and with no line for it LineIndex
    // is -1.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Attachments to ") + QString(64, QLatin1Char('k')) + "...");
    EXPECT_EQ(dialog.LineIndex, -1);
}

TEST_F(AttachmentDialogTest, AFileWithoutAKnownTypeIsNamedByItsExtension)
{
    showFor(QStringLiteral("K."), {});
    EXPECT_TRUE(dialog.AddAttachment(makeFile(QStringLiteral("data.qvzz9"))));
    // The type is "File " followed by the extension in capitals.
    EXPECT_EQ(item(0)->text(1), QStringLiteral("File QVZZ9"));
}

TEST_F(AttachmentDialogTest, AddedFilesAreListedAndRefusedPathsReported)
{
    showFor(QStringLiteral("K."), {});
    const QString semicolon = dir.filePath(QStringLiteral("a;b.txt"));
    ScriptedUiService ui;
    // One multi-select answer gives three paths. The middle one contains ';', the separator
    // between files, and is refused with a message. The same file given twice is listed twice.
    ui.answerOpen({text, semicolon, text});
    TUiServiceOverride use(ui);
    dialog.BtnNew()->click();
    // The same file twice; the refused one in between did not stop the next.
    EXPECT_EQ(dialog.ListedPaths(), (QStringList{text, text}));
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(ui.questions()[0].kind, ScriptedUiService::Kind::OpenFile);
    EXPECT_TRUE(ui.questions()[0].fileOptions.multiSelect);
    EXPECT_EQ(ui.questions()[0].fileOptions.filter, TFormAttachment::OpenDialogFilter);
    EXPECT_EQ(ui.questions()[1].kind, ScriptedUiService::Kind::Message);
    EXPECT_TRUE(ui.questions()[1].text.contains(semicolon));
    // One busy cursor was begun for the batch and ended, so the depth is back to 0.
    EXPECT_EQ(ui.busyCursorsBegun(), 1);
    EXPECT_EQ(ui.busyCursorDepth(), 0);

    // A path with a newline is refused with a "line break" message, while the picture in the same
    // drop is added.
    dialog.FileDragDrop({picture, dir.filePath(QStringLiteral("two\nlines.txt"))});
    EXPECT_EQ(dialog.ListedPaths(), (QStringList{text, text, picture}));
    ASSERT_EQ(ui.questions().size(), 3u);
    EXPECT_TRUE(ui.questions()[2].text.contains(QStringLiteral("line break")));
    // The window's stored lines are code page 1252: the character is named.
    dialog.FileDragDrop({dir.filePath(QStringLiteral("Łódź.pdf"))});
    EXPECT_EQ(dialog.ListedPaths(), (QStringList{text, text, picture}));
    ASSERT_EQ(ui.questions().size(), 4u);
    EXPECT_TRUE(ui.questions()[3].text.contains(QStringLiteral("\"Ł\""))) << ui.questions()[3].text.toStdString();
}

// The key is stored in the window's code-page-1252 lines with the files:
// a record whose key they cannot hold gets no file, and the user is told
// which character, before any file is chosen.
TEST_F(AttachmentDialogTest, ARecordWhoseKeyCannotBeStoredTakesNoFile)
{
    // The three keys hold a character outside code page 1252, a line break and the separator
    // itself.
    const struct {
        QString key;
        QString told;
    } cases[] = {
        {QStringLiteral("\u0141ukasz.Rome."), QStringLiteral("\"\u0141\"")},
        {QStringLiteral("Two\nlines."), QStringLiteral("line break")},
        {QStringLiteral("A") + kListSep + QStringLiteral("B."), kListSep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        ScriptedUiService ui;
        TUiServiceOverride use(ui);
        showFor(c.key, {});
        // The New button and the drop are each refused with one message, and no open-file question
        // is asked.
        dialog.BtnNew()->click();
        dialog.FileDragDrop({text});
        EXPECT_TRUE(dialog.ListedPaths().isEmpty());
        ASSERT_EQ(ui.questions().size(), 2u) << "no open dialog: only the two refusals";
        for (const auto& q : ui.questions()) {
            EXPECT_EQ(q.kind, ScriptedUiService::Kind::Message);
            EXPECT_TRUE(q.text.contains(c.told)) << q.text.toStdString();
        }
        dialog.BtnOk()->click();
        // OK writes nothing for a record that took no file.
        EXPECT_TRUE(lines.toQStringList().isEmpty());
        // The dialog is hidden before the next case calls show again.
        dialog.hide();
    }
}

// Shown read-only (the user may not change the window's settings), the
// dialog lists, shows and opens the files, and changes nothing.
TEST_F(AttachmentDialogTest, ReadOnlyListsShowsAndOpensOnly)
{
    const QStringList stored{QStringLiteral("K.") + kListSep + text};
    // ReadOnly is set before the dialog is shown.
    dialog.ReadOnly = true;
    showFor(QStringLiteral("K."), stored);
    EXPECT_EQ(dialog.ListedPaths(), QStringList{text});
    EXPECT_FALSE(dialog.BtnNew()->isEnabled());
    EXPECT_FALSE(dialog.BtnOk()->isVisible());
    EXPECT_EQ(dialog.BtnCancel()->text(), QStringLiteral("&Close"));
    EXPECT_FALSE(dialog.acceptDrops());
    select(0);
    EXPECT_FALSE(dialog.BtnDelete()->isEnabled());
    EXPECT_TRUE(dialog.BtnOpen()->isEnabled());
    // The Delete key, a drop and the OK handler are all tried, and none of them changes the list
    // or the lines; Open still hands the file on.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(dialog.ListView(), &del);
    dialog.FileDragDrop({picture});
    dialog.BtnOpen()->click();
    EXPECT_EQ(opened, QStringList{text});
    dialog.BtnOkClick();
    EXPECT_FALSE(dialog.Modified);
    EXPECT_EQ(dialog.ListedPaths(), QStringList{text});
    EXPECT_EQ(lines.toQStringList(), stored);
}

TEST_F(AttachmentDialogTest, OkWritesTheRecordsLineBack)
{
    struct Case {
        const char* what;
        QStringList stored;
        int removeCount; // files removed before adding
        bool addPicture;
        QStringList expected;
    };
    const QString other = QStringLiteral("Other.") + kListSep + QStringLiteral("/x/y.txt");
    // "rewrite" replaces the key's line in place, adding the picture after ';'. "emptied" keeps
    // the line as key and separator only. "appended" adds a new line at the end. "none" adds no
    // line, yet OK still reports Modified.
    const Case cases[] = {
        {"rewrite", {other, QStringLiteral("K.") + kListSep + text}, 0, true, {other, QStringLiteral("K.") + kListSep + text + ";" + picture}},
        {"emptied", {QStringLiteral("K.") + kListSep + text, other}, 1, false, {QStringLiteral("K.") + kListSep, other}},
        {"appended", {other}, 0, true, {other, QStringLiteral("K.") + kListSep + picture}},
        {"none", {other}, 0, false, {other}},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case starts unmodified; all cases share the fixture's lines.
        TFormAttachment d;
        lines.Clear();
        lines.AddStrings(c.stored);
        d.RecordKey = QStringLiteral("K.");
        d.AttachLines = &lines;
        d.show();
        for (int i = 0; i < c.removeCount; ++i) {
            // Item 0 is removed each time, so repeated deletes take the list from the top.
            d.ListView()->topLevelItem(0)->setSelected(true);
            d.BtnDelete()->click();
        }
        if (c.addPicture)
            d.AddAttachment(picture);
        d.BtnOk()->click();
        EXPECT_TRUE(d.Modified) << c.what;
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(lines.toQStringList(), c.expected) << c.what;
    }
}

TEST_F(AttachmentDialogTest, CancelLeavesTheLinesAsTheyWere)
{
    const QStringList stored{QStringLiteral("K.") + kListSep + text};
    showFor(QStringLiteral("K."), stored);
    select(0);
    dialog.BtnDelete()->click();
    dialog.AddAttachment(picture);
    // Cancel drops both the removal and the addition.
    dialog.BtnCancel()->click();
    EXPECT_FALSE(dialog.Modified);
    EXPECT_EQ(lines.toQStringList(), stored);
}

TEST_F(AttachmentDialogTest, FileButtonsFollowTheSelectionAndDeleteKeyRemoves)
{
    showFor(QStringLiteral("K."), {QStringLiteral("K.") + kListSep + text + ";" + picture});
    // The three states are added up as 0 or 1 each, so 0 means all are off and 3 means all are on.
    const auto enabled = [this] {
        return dialog.BtnDelete()->isEnabled() + dialog.BtnShow()->isEnabled() + dialog.BtnOpen()->isEnabled();
    };
    EXPECT_EQ(enabled(), 0);
    select(1);
    EXPECT_EQ(enabled(), 3);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delete removes the selected picture (item 1). Nothing is selected afterwards, so all three
    // buttons turn off.
    QApplication::sendEvent(dialog.ListView(), &del);
    EXPECT_EQ(dialog.ListedPaths(), (QStringList{text}));
    EXPECT_EQ(enabled(), 0);
}

TEST_F(AttachmentDialogTest, ViewStyleButtonsSwitchBetweenIconsAndDetails)
{
    showFor(QStringLiteral("K."), {});
    EXPECT_TRUE(dialog.BtnBigIcon()->isChecked());
    EXPECT_TRUE(dialog.LargeIcons());
    // Large icons are the default and hide the header. Details show the header and the folder
    // column, and the two buttons act as a pair.
    EXPECT_TRUE(dialog.ListView()->isHeaderHidden());
    dialog.BtnDetIcon()->click();
    EXPECT_FALSE(dialog.LargeIcons());
    EXPECT_FALSE(dialog.ListView()->isHeaderHidden());
    EXPECT_FALSE(dialog.ListView()->isColumnHidden(2));
    EXPECT_FALSE(dialog.BtnBigIcon()->isChecked());
    dialog.BtnBigIcon()->click();
    EXPECT_TRUE(dialog.ListView()->isColumnHidden(2));
}

// A program or script is started only when the user says so; documents open at once.
TEST_F(AttachmentDialogTest, OpeningAProgramAsksFirst)
{
    struct Case {
        QString file;
        bool asked;
        TConfirmResult answer;
        QString started; // the path handed to the desktop, "" for none
        bool refused = false;
    };
    // A plain document opens without asking. A program opens only on Yes. A file URL, with or
    // without "//", is checked and opened as its local path. An https URL or a file URL naming
    // another host is refused with a message and not opened.
    const Case cases[] = {
        {text, false, TConfirmResult::No, text},
        {script, true, TConfirmResult::No, ""},
        {script, true, TConfirmResult::Yes, script},
        // A URL is read as the path it names, checked and opened as that path.
        {QUrl::fromLocalFile(script).toString(), true, TConfirmResult::No, ""},
        {QStringLiteral("file:") + script, true, TConfirmResult::Yes, script},
        {QStringLiteral("https://example.com/run.txt"), false, TConfirmResult::No, "", true},
        {QStringLiteral("file://elsewhere/share/run.txt"), false, TConfirmResult::No, "", true},
    };
    for (const Case& c : cases) {
        showFor(QStringLiteral("K."), {QStringLiteral("K.") + kListSep + c.file});
        select(0);
        opened.clear();
        ScriptedUiService ui;
        if (c.asked)
            ui.answerConfirm(c.answer, QStringLiteral("is a program or a script"));
        TUiServiceOverride use(ui);
        dialog.BtnOpen()->click();
        // Every scripted answer was used, so each program case asked exactly once.
        EXPECT_EQ(ui.pendingAnswers(), 0);
        EXPECT_EQ(opened, c.started.isEmpty() ? QStringList{} : QStringList{c.started}) << c.file.toStdString();
        if (c.refused) {
            ASSERT_EQ(ui.questions().size(), 1u);
            EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("is not a file of this computer")));
        }
        dialog.hide();
    }
}

TEST_F(AttachmentDialogTest, ShowHandsTheFileToTheMainWindowsViewer)
{
    showFor(QStringLiteral("K."), {QStringLiteral("K.") + kListSep + text});
    select(0);
    {
        // Without a main window service, Show only says the viewer is not available.
        ScriptedUiService ui; // no main window: said so
        TUiServiceOverride use(ui);
        dialog.BtnShow()->click();
        ASSERT_EQ(ui.questions().size(), 1u);
        EXPECT_TRUE(ui.questions()[0].text.contains(QStringLiteral("not available")));
    }
    // From here to the end of the test the fake services stand in for the main window and record
    // each file they are asked to show.
    FakeMainServices services;
    dialog.BtnShow()->click();
    EXPECT_EQ(services.viewedFiles, QStringList{text});

    services.viewError = QStringLiteral("Cannot read it");
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    // A double click acts as Show, and the viewer's error text is shown as the whole message.
    emit dialog.ListView()->itemDoubleClicked(item(0), 0);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("Cannot read it"));
}
