// The folder chooser: the dialog it asks for, the folder it keeps, the
// choices it refuses and the options' completion.
#include "components/trees/BrowsFld.h"
#include "platform/classlib/ScriptedUiService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(BrowserFold, StartsAtAnExistingDirectoryAndKeepsTheChoice)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Creating "reports/2024" under the temporary folder makes the scripted answer a real
    // directory; an answer that does not exist is refused and the dialog is asked again, as the
    // rejected-choice test shows.
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("reports/2024")));
    const QString chosen = temp.path() + QStringLiteral("/reports/2024");

    ScriptedUiService ui;
    // The scripted service hands back queued answers in order, one for each dialog it is asked to
    // show, and records every question it gets.
    ui.answerFolder(chosen);
    TUiServiceOverride use(ui);

    TBrowserFold browse;
    browse.SetTitle(QStringLiteral("Export folder"));
    browse.SetDirectory(temp.path());
    ASSERT_TRUE(browse.Execute());
    // Exactly one question means the first answer was taken, and the title set above became the
    // dialog's caption.
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].kind, ScriptedUiService::Kind::Folder);
    EXPECT_EQ(ui.questions()[0].caption, QStringLiteral("Export folder"));
    // Directory and LastSelected both hold the cleaned form of the chosen path, while DisplayName
    // holds only its last part, "2024".
    EXPECT_EQ(browse.Directory(), QDir::cleanPath(chosen));
    EXPECT_EQ(browse.LastSelected(), QDir::cleanPath(chosen));
    EXPECT_EQ(browse.DisplayName(), QStringLiteral("2024"));
}

TEST(BrowserFold, CancelOrAFolderOutsideTheRootChoosesNothing)
{
    ScriptedUiService ui;
    // The queue is cancel, then "/". The first Execute takes the cancel and leaves the starting
    // folder as it was, even though that folder does not exist.
    ui.cancelFolder().answerFolder(QDir::rootPath());
    TUiServiceOverride use(ui);

    TBrowserFold browse;
    browse.SetDirectory(QStringLiteral("/no/such/folder"));
    EXPECT_FALSE(browse.Execute());
    EXPECT_EQ(browse.Directory(), QStringLiteral("/no/such/folder"));

    // Rooted at the documents folder, "/" is out of reach: the dialog
    // stays open (it is asked again) until the user cancels.
    ui.cancelFolder();
    // The queue is now "/", then cancel. The first question gets "/", which is refused under this
    // root, and the second gets the cancel, so three questions are counted in all.
    browse.SetRootFolder(foPersonal);
    EXPECT_FALSE(browse.Execute());
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(ui.questions().size(), 3u);
}

TEST(BrowserFold, ARejectedChoiceShowsTheDialogAgain)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());

    ScriptedUiService ui;
    // The first answer does not exist and is refused, so the dialog is shown a second time and
    // takes the second answer.
    ui.answerFolder(temp.path() + QStringLiteral("/missing")).answerFolder(temp.path());
    TUiServiceOverride use(ui);

    TBrowserFold browse;
    ASSERT_TRUE(browse.Execute()) << "the second, valid choice is taken";
    EXPECT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(browse.Directory(), QDir::cleanPath(temp.path()));

    // A handler may end the dialog on a rejected choice.
    struct Ending : TBrowserFold {
        QString refused;
        // The handler receives the refused text and, by clearing keepOpen, ends Execute with false
        // instead of asking again.
        void DoValidateFailed(const QString& text, bool& keepOpen) override
        {
            refused = text;
            keepOpen = false;
        }
    } ending;
    ui.answerFolder(temp.path() + QStringLiteral("/missing"));
    EXPECT_FALSE(ending.Execute());
    EXPECT_EQ(ending.refused, temp.path() + QStringLiteral("/missing"));
    // Only one answer was queued, so an empty queue shows that the dialog was not asked again.
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST(BrowserFold, OptionsAreCompletedWithTheFlagsTheyImply)
{
    // Each row gives the flags passed to SetOptions and the full set expected back. For example,
    // bfIncludeURLs adds bfIncludeFiles, bfUseNewUI, bfEditBox and bfNewDialogStyle, while
    // bfComputers adds nothing.
    const struct {
        TBrowseInfoFlagSet set;
        TBrowseInfoFlagSet expected;
    } table[] = {
        {browseFlag(bfIncludeURLs),
         browseFlag(bfIncludeURLs) | browseFlag(bfIncludeFiles) | browseFlag(bfUseNewUI) | browseFlag(bfEditBox)
             | browseFlag(bfNewDialogStyle)},
        {browseFlag(bfShareable),
         browseFlag(bfShareable) | browseFlag(bfUseNewUI) | browseFlag(bfEditBox) | browseFlag(bfNewDialogStyle)},
        {browseFlag(bfUseNewUI), browseFlag(bfUseNewUI) | browseFlag(bfEditBox) | browseFlag(bfNewDialogStyle)},
        {browseFlag(bfComputers), browseFlag(bfComputers)},
    };
    for (const auto& row : table) {
        TBrowserFold browse;
        // Every fresh chooser starts with kDefaultBrowseOptions before the row's flags replace
        // them.
        EXPECT_EQ(browse.Options(), kDefaultBrowseOptions);
        browse.SetOptions(row.set);
        EXPECT_EQ(browse.Options(), row.expected) << row.set;
    }
}

} // namespace
