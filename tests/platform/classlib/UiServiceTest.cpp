/*
 * Tests the UI service layer. ScriptedUiService answers each dialog from a queue of scripted
 * answers and records every question, and TUiServiceOverride makes a service the one UiService()
 * returns for a scope. Busy cursors, edit mask translation and file filter translation are checked
 * as plain calls. The QtUiService tests open real dialogs and drive them through whenModalOpens,
 * which must be scheduled before the blocking call so that its timer fires inside the dialog's own
 * event loop.
 */
#include "FormatTestSettings.h"

#include "platform/classlib/EditMask.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/FileDialogFilter.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/QtUiService.h"
#include "platform/classlib/ScriptedUiService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include "support/Utf8Text.h"

namespace {

using Kind = ScriptedUiService::Kind;

TEST(ScriptedUiService, AnswersInOrderAndRecordsQuestions)
{
    ScriptedUiService ui;
    // Answers are used in the order queued, and each must match the kind of question asked.
    ui.answerConfirm(TConfirmResult::Cancel, S("Save the modify?"))
        .answerInput(S("Sales"), S("Name"))
        .answerSave(S("/tmp/report"), 2)
        .answerOpen({S("/tmp/a.sql"), S("/tmp/b.sql")})
        .cancelFolder();
    TUiServiceOverride use(ui);

    // The scripted text "Save the modify?" is accepted though it is only the last line of the
    // message.
    EXPECT_EQ(UiService().confirm(S("Project has been modified!\r\nSave the modify?"), TConfirmButtons::YesNoCancel,
                                  S("Quarvel")),
              TConfirmResult::Cancel);
    EXPECT_EQ(UiService().inputBox(S("New Object"), S("Name:"), S("old")), S("Sales"));
    TFileDialogOptions save;
    save.caption = S("Save Report");
    save.defaultExt = S("QVR");
    const TFileDialogResult saved = UiService().saveFileDialog(save);
    ASSERT_TRUE(saved);
    // The scripted path "/tmp/report" gets the default extension ".QVR", and the scripted filter
    // index 2 is returned.
    EXPECT_EQ(saved.fileName(), S("/tmp/report.QVR"));
    EXPECT_EQ(saved.filterIndex, 2);
    TFileDialogOptions open;
    open.multiSelect = true;
    EXPECT_EQ(UiService().openFileDialog(open).files.size(), 2);
    // The cancelled folder dialog returns no value.
    EXPECT_FALSE(UiService().folderDialog(S("Folder"), S("/tmp")).has_value());

    // Every queued answer has been used, and there is one record per question, in the order asked.
    EXPECT_EQ(ui.pendingAnswers(), 0);
    ASSERT_EQ(ui.questions().size(), 5u);
    EXPECT_EQ(ui.questions()[0].kind, Kind::Confirm);
    EXPECT_EQ(ui.questions()[0].caption, S("Quarvel"));
    EXPECT_EQ(ui.questions()[0].buttons, TConfirmButtons::YesNoCancel);
    EXPECT_EQ(ui.questions()[1].kind, Kind::Input);
    EXPECT_EQ(ui.questions()[1].text, S("Name:"));
    EXPECT_EQ(ui.questions()[1].value, S("old"));
    EXPECT_EQ(ui.questions()[2].fileOptions.defaultExt, S("QVR"));
    // The folder question records its initial directory as its value.
    EXPECT_EQ(ui.questions()[4].value, S("/tmp"));
    EXPECT_TRUE(ui.failures().isEmpty());
}

TEST(ScriptedUiService, UnexpectedQuestionsThrowAtOnce)
{
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    // A question with no answer queued throws at once.
    EXPECT_THROW(Confirm(S("Delete?")), EUnexpectedUiCall);

    ui.answerInput(S("x"));
    EXPECT_THROW(Confirm(S("Delete?")), EUnexpectedUiCall); // wrong kind
    // A question of the wrong kind throws but leaves the queued answer in place for the next
    // matching question.
    EXPECT_EQ(ui.pendingAnswers(), 1);                     // the input answer is still there
    EXPECT_EQ(UiService().inputBox(S("c"), S("p"), S("")), S("x"));

    ui.answerConfirm(TConfirmResult::Yes, S("Delete the table?"));
    EXPECT_THROW(Confirm(S("Delete the folder?")), EUnexpectedUiCall); // other text

    ScriptedUiService cancelForYesNo;
    cancelForYesNo.answerConfirm(TConfirmResult::Cancel);
    // Cancel is refused for a Yes/No question, since that dialog has no Cancel button.
    EXPECT_THROW(cancelForYesNo.confirm(S("Sure?"), TConfirmButtons::YesNo), EUnexpectedUiCall);

    ScriptedUiService single;
    single.answerOpen({S("/a"), S("/b")});
    // Two scripted files cannot answer an open dialog that does not allow multiple selection.
    EXPECT_THROW(single.openFileDialog(TFileDialogOptions{}), EUnexpectedUiCall);

    // Only the three failures raised through ui are counted here; the other two services keep
    // their own lists.
    EXPECT_EQ(ui.failures().size(), 3);
    EXPECT_TRUE(ui.failures()[0].contains(S("Delete?")));
    // Not a program error: code that reports program errors cannot hide it.
    static_assert(!std::is_base_of_v<Exception, EUnexpectedUiCall>);
}

TEST(ScriptedUiService, MessagesNeedNoScriptUnlessStrict)
{
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    // By default, messages need no script and are only recorded.
    ShowError(S("Error!"));
    ShowMessage(S("Invalid Name!"));
    ASSERT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(ui.questions()[0].messageKind, TMessageKind::Error);
    EXPECT_EQ(ui.questions()[1].text, S("Invalid Name!"));

    // A scripted acknowledgement is used when it is next, with its text check.
    ui.acknowledgeMessage(S("exists"));
    // A queued acknowledgement is checked against the next message, and "exists" does not match
    // "Invalid Name!".
    EXPECT_THROW(ShowWarning(S("Invalid Name!")), EUnexpectedUiCall);

    // Built with false, the service requires a scripted acknowledgement for every message.
    ScriptedUiService strict(false);
    EXPECT_THROW(strict.showMessage(TMessageKind::Information, S("Done")), EUnexpectedUiCall);
    strict.acknowledgeMessage(S("Done"));
    strict.showMessage(TMessageKind::Information, S("Done"));
    EXPECT_EQ(strict.pendingAnswers(), 0);
}

TEST(ScriptedUiService, FontAndPrintDialogs)
{
    ScriptedUiService ui;
    // The scripted font answer edits the font passed to fontDialog.
    ui.answerFont([](TFont& f) {
          f.SetSize(12);
          f.SetStyle({fsBold});
      })
        .cancelFont()
        .answerPrint(2, 3, 5)
        .cancelPrint();
    TFont font;
    int changes = 0;
    font.OnChange = [&](TObject*) { ++changes; };
    EXPECT_TRUE(ui.fontDialog(font));
    EXPECT_EQ(font.Size(), 12);
    EXPECT_TRUE(font.Style().contains(fsBold));
    // The two changes made in the answer notify OnChange only once.
    EXPECT_EQ(changes, 1); // the chosen font is handed over at once
    // A cancelled font dialog returns false and leaves the font as it was.
    EXPECT_FALSE(ui.fontDialog(font));
    EXPECT_EQ(font.Size(), 12);

    // answerPrint(2, 3, 5) gives 2 copies and the page range 3 to 5.
    const TPrintDialogResult printed = ui.printDialog(TPrintDialogOptions{});
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed.copies, 2);
    EXPECT_TRUE(printed.pageRange);
    EXPECT_EQ(printed.fromPage, 3);
    EXPECT_EQ(printed.toPage, 5);
    EXPECT_FALSE(ui.printDialog(TPrintDialogOptions{}));
}

TEST(UiServiceAccess, OverrideRestoresThePrevious)
{
    // With no override, the service is the QtUiService.
    IUiService* qt = &UiService();
    ScriptedUiService outer, inner;
    {
        // Overrides nest: each restores the service that was active before it when it goes out of
        // scope.
        TUiServiceOverride a(outer);
        {
            TUiServiceOverride b(inner);
            EXPECT_EQ(&UiService(), &inner);
        }
        EXPECT_EQ(&UiService(), &outer);
    }
    EXPECT_EQ(&UiService(), qt);
    EXPECT_NE(dynamic_cast<QtUiService*>(qt), nullptr);
}

TEST(BusyCursors, NestThroughTheService)
{
    ScriptedUiService ui;
    TUiServiceOverride use(ui);
    {
        THourglassCursor outer;
        {
            TSqlWaitCursor inner;
            // Both cursor kinds go through the active service: the depth is 2 inside both and
            // drops as each scope ends; two cursors were begun in total.
            EXPECT_EQ(ui.busyCursorDepth(), 2);
        }
        EXPECT_EQ(ui.busyCursorDepth(), 1);
    }
    EXPECT_EQ(ui.busyCursorDepth(), 0);
    EXPECT_EQ(ui.busyCursorsBegun(), 2);
}

TEST(BusyCursors, QtServiceSetsOverrideCursors)
{
    // Assumes no override cursor is left over from earlier code.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        THourglassCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TSqlWaitCursor inner;
            // The inner SQL cursor uses a bitmap cursor, and the wait cursor comes back when it
            // ends.
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(EditMask, TranslatesToQtMasks)
{
    const TFormatSettings p = pointSettings();
    // Each case gives a platform mask, the Qt mask expected for it, and whether literals are
    // saved. The platform's 9 and 0 become Qt's 0 and 9, L becomes A, A/a become N/n, C/c become
    // X/x, and <> becomes !. The leading ! is dropped, and H and B, which have meaning in Qt
    // masks, are escaped. With no save field, literals are saved and '_' is the blank.
    const struct {
        const char* mask;
        const char* qt;
        bool save;
    } cases[] = {
        {"!99/99/0000;1;_", "00/00/9999;_", true},
        {"LLL-000", "AAA-999;_", true},
        {">LL<ll", ">AA<aa;_", true},
        {"<>Aa", "!Nn;_", true},
        {"Cc#", "Xx#;_", true},
        {"\\X\\0 HB", "\\X\\0 \\H\\B;_", true},
        {"000;0;*", "999;*", false},
        {"99:99", "00:00;_", true},
    };
    for (const auto& c : cases) {
        const TQtEditMask m = translateEditMask(S(c.mask), p);
        EXPECT_EQ(m.inputMask, S(c.qt)) << c.mask;
        EXPECT_EQ(m.saveLiterals, c.save) << c.mask;
    }
    // '/' becomes the date separator of the format settings, so the comma settings give '.'.
    EXPECT_EQ(translateEditMask(S("99/99/0000"), commaSettings()).inputMask, S("00.00.9999;_"));
    EXPECT_TRUE(translateEditMask(QString()).inputMask.isEmpty());

    // With save-literals 0 the literals are removed, giving "25032024"; blanks are always removed,
    // so "5_/03/____" gives "5/03/".
    EXPECT_EQ(editMaskResult(S("25/03/2024"), S("99/99/0000;0;_"), p), S("25032024"));
    EXPECT_EQ(editMaskResult(S("25/03/2024"), S("99/99/0000;1;_"), p), S("25/03/2024"));
    EXPECT_EQ(editMaskResult(S("5_/03/____"), S("99/99/0000;1;_"), p), S("5/03/"));
    EXPECT_EQ(editMaskResult(S("AB"), S(">LL;0;_"), p), S("AB"));
}

TEST(FileDialogFilter, PlatformFiltersBecomeQtFilters)
{
    // Each pair is a description and its patterns. A description that already names its patterns
    // is kept, with (*.*) turned into (*); otherwise the patterns are added, lowercased and
    // separated by spaces, and an empty pattern gives *.
    EXPECT_EQ(qtFileFilters(S("Text (*.txt)|*.TXT|All Files (*.*)|*.*")),
              (QStringList{S("Text (*.txt)"), S("All Files (*)")}));
    EXPECT_EQ(qtFileFilters(S("File Query (*.sql)|*.SQL|File di Testo (*.txt)|*.TXT|Tutti i File|*.*")),
              (QStringList{S("File Query (*.sql)"), S("File di Testo (*.txt)"), S("Tutti i File (*)")}));
    EXPECT_EQ(qtFileFilters(S("Pictures|*.BMP;*.JPG")), QStringList{S("Pictures (*.bmp *.jpg)")});
    EXPECT_EQ(qtFileFilters(S("Odd|")), QStringList{S("Odd (*)")});
    EXPECT_TRUE(qtFileFilters(QString()).isEmpty());

    const struct {
        const char* path;
        const char* ext;
        const char* result;
    } names[] = {
        {"/tmp/a", "txt", "/tmp/a.txt"},      {"/tmp/a.", "XLS", "/tmp/a.XLS"},
        {"/tmp/a.csv", "txt", "/tmp/a.csv"},  {"/tmp/dir.d/a", "txt", "/tmp/dir.d/a.txt"},
        {"/tmp/a", "", "/tmp/a"},             {"/tmp/a", ".txt", "/tmp/a.txt"},
    };
    // The extension is added only when the file name has none. "a." just gets "XLS", a dot in a
    // folder name does not count, an empty extension changes nothing, and a leading dot is not
    // doubled.
    for (const auto& n : names)
        EXPECT_EQ(withDefaultExtension(S(n.path), S(n.ext)), S(n.result)) << n.path;
}

// Runs `action` on the first modal window that opens. Should none open
// within a few seconds, or the window stay open after the action, the
// timer rejects every modal window and the test fails: it never waits.
// The application owns the timer, which frees it should no event loop
// run after the dialog closes.
void whenModalOpens(std::function<void(QWidget*)> action)
{
    // Parented to the application so that it is freed even if the timer is never stopped.
    auto* timer = new QTimer(qApp);
    // Shared so that every tick of the copied lambda sees the same clock and the same acted flag.
    auto clock = std::make_shared<QElapsedTimer>();
    auto acted = std::make_shared<bool>(false);
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, acted, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!*acted) {
            if (modal != nullptr) {
                *acted = true;
                // The clock is restarted so that the three-second limit counts from the action,
                // not from when the timer started.
                clock->restart();
                action(modal);
                return;
            }
            if (clock->elapsed() < 5000)
                return;
            // Execution then falls through to stop the timer, so a dialog that never opened does
            // not leave it running.
            ADD_FAILURE() << "no modal window opened";
        } else if (modal != nullptr) {
            if (clock->elapsed() < 3000)
                return;
            ADD_FAILURE() << "the modal window stayed open after the scripted action";
            // A QDialog is rejected so that its blocking call returns; any other modal window is
            // closed.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        // Reached once the action has run and no modal window is left, or after the failure above.
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

TEST(QtUiService, ConfirmationButtons)
{
    QtUiService qt;
    whenModalOpens([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), S("Save the modify?"));
        EXPECT_NE(box->button(QMessageBox::Cancel), nullptr);
        // Clicking No must return No.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(qt.confirm(S("Save the modify?"), TConfirmButtons::YesNoCancel), TConfirmResult::No);

    // Rejecting a Yes/No box gives No, but rejecting a Yes/No/Cancel box gives Cancel.
    whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }); // Escape
    EXPECT_EQ(qt.confirm(S("Delete?"), TConfirmButtons::YesNo), TConfirmResult::No);

    whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(qt.confirm(S("Close?"), TConfirmButtons::YesNoCancel), TConfirmResult::Cancel);
}

TEST(QtUiService, MaskedInputBox)
{
    // Point settings keep '/' as the date separator, so the expected Qt mask is "00/00/9999;_".
    TFormatSettingsOverride settings(pointSettings());
    QtUiService qt;
    whenModalOpens([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(S("EditInput"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->inputMask(), S("00/00/9999;_"));
        edit->setText(S("25032024"));
        qobject_cast<QDialog*>(w)->accept();
    });
    // The mask's save field 0 makes the result only the typed digits.
    EXPECT_EQ(qt.inputBox(S("Date"), S("Day:"), QString(), S("99/99/0000;0;_")), S("25032024"));

    // A rejected input box returns no value.
    whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(qt.inputBox(S("Name"), S("Name:"), S("x")).has_value());
}

TEST(QtUiService, SaveDialogAddsTheExtensionAndReportsTheFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtUiService qt;
    whenModalOpens([](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // filterIndex counts from 1, so index 2 preselects the second filter, "All Files (*)".
        EXPECT_EQ(dialog->nameFilters(), (QStringList{S("Tree Data File (*.dat)"), S("All Files (*)")}));
        EXPECT_EQ(dialog->selectedNameFilter(), S("All Files (*)"));
        dialog->selectNameFilter(S("Tree Data File (*.dat)"));
        dialog->selectFile(S("tree"));
        static_cast<QDialog*>(dialog)->accept(); // runs the file dialog's own accept
    });
    TFileDialogOptions options;
    options.caption = S("Save Tree");
    options.filter = S("Tree Data File (*.dat)|*.DAT|All Files (*.*)|*.*");
    options.filterIndex = 2;
    options.initialDir = dir.path();
    options.defaultExt = S("DAT");
    const TFileDialogResult r = qt.saveFileDialog(options);
    ASSERT_TRUE(r);
    // The file name "tree" gets the default extension "DAT", and the chosen first filter is
    // reported as index 1.
    EXPECT_EQ(r.fileName(), dir.filePath(S("tree.DAT")));
    EXPECT_EQ(r.filterIndex, 1);
}

TEST(QtUiService, OpenDialogMatchesExtensionsWithoutCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two files differ only in the case of their extension, and one does not match the filter.
    for (const char* name : {"A.DAT", "b.dat", "c.txt"}) {
        QFile f(dir.filePath(S(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QtUiService qt;
    int listed = -1;
    QStringList names;
    whenModalOpens([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // The folder is listed in the background: wait for it, a few seconds at most.
        const QModelIndex root = model->index(dir.path());
        QElapsedTimer clock;
        clock.start();
        // Events are processed while waiting, so the folder listing can finish; the wait gives up
        // after three seconds.
        while (model->rowCount(root) < 2 && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        listed = model->rowCount(root);
        for (int row = 0; row < listed; ++row)
            names << model->index(row, 0, root).data().toString();
        dialog->reject();
    });
    TFileDialogOptions options;
    options.filter = S("Tree Data File (*.dat)|*.DAT");
    options.initialDir = dir.path();
    const TFileDialogResult r = qt.openFileDialog(options);
    EXPECT_EQ(listed, 2);
    names.sort();
    // The filter "*.DAT" matches "b.dat" as well, so extensions are matched without regard to
    // case.
    EXPECT_EQ(names, (QStringList{S("A.DAT"), S("b.dat")})); // not c.txt
    // The dialog was rejected, so the result is false and holds no files.
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.files.isEmpty());
}

} // namespace
