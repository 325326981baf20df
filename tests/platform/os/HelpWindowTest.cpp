// The help window: Back and Forward over the pages seen, by button and by
// Alt+Left/Alt+Right, and the find box (Ctrl+F, Enter and F3 forward,
// Shift+F3 back, going on past either end, a text the page lacks named).
#include "platform/os/HelpViewer.h"
#include "platform/os/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        page("htmfiles/Start.htm", "Start", R"(<p>See <a href="Guide/Second.htm">the second page</a>.</p>)");
        page("htmfiles/Guide/Second.htm", "Second", R"(<p>On to <a href="../Third.htm">the third</a>.</p>)");
        page("htmfiles/Third.htm", "Third",
             "<p>The alpha line.</p><p>A beta line.</p><p>Another alpha line.</p>");
    }
    void TearDown() override
    {
        if (THelpWindow* window = THelpViewer::instance().window())
            window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void page(const QString& path, const QString& title, const QString& body)
    {
        const QString file = dir.filePath(path);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>%2</body></html>")
                    .arg(title, body)
                    .toUtf8());
    }

    // The window shown and active, so that its keys reach it as typed.
    THelpWindow* show(const QString& page)
    {
        EXPECT_TRUE(THelpViewer::instance().ShowTopic(dir.path(), page, QString()));
        THelpWindow* window = THelpViewer::instance().window();
        if (!window)
            return nullptr;
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    static QString title(THelpWindow* window) { return window->browser()->documentTitle(); }
    static QString selection(THelpWindow* window) { return window->browser()->textCursor().selectedText(); }
    static int selectionStart(THelpWindow* window) { return window->browser()->textCursor().selectionStart(); }

    QTemporaryDir dir;
};

TEST_F(HelpWindowTest, BackAndForwardWalkThePagesSeenByButtonAndKeys)
{
    THelpWindow* window = show("htmfiles\\Start.htm");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(title(window), "Start");
    EXPECT_FALSE(window->backAction()->isEnabled());
    EXPECT_FALSE(window->forwardAction()->isEnabled());

    // A link followed, and a page shown by the program (as F1 does).
    window->browser()->setSource(QUrl(QStringLiteral("Guide/Second.htm")));
    ASSERT_EQ(title(window), "Second");
    THelpViewer::instance().ShowTopic(dir.path(), "htmfiles/Third.htm", QString());
    ASSERT_EQ(title(window), "Third");
    EXPECT_EQ(window->windowTitle(), "Third - Help");
    EXPECT_TRUE(window->backAction()->isEnabled());

    window->backAction()->trigger();
    EXPECT_EQ(title(window), "Second");
    QTest::keyClick(window->browser(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(title(window), "Start");
    EXPECT_FALSE(window->backAction()->isEnabled());
    EXPECT_TRUE(window->forwardAction()->isEnabled());

    QTest::keyClick(window->browser(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(title(window), "Second");
    window->forwardAction()->trigger();
    EXPECT_EQ(title(window), "Third");
    EXPECT_FALSE(window->forwardAction()->isEnabled());
    // The keys work from the find box too.
    window->focusFindBox();
    QTest::keyClick(window->findBox(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(title(window), "Second");
}

TEST_F(HelpWindowTest, FindBoxFindsEachMatchInTurnAndSaysWhatIsNotOnThePage)
{
    THelpWindow* window = show("htmfiles/Third.htm");
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window->browser(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->findBox()->hasFocus());

    QTest::keyClicks(window->findBox(), "alpha");
    QTest::keyClick(window->findBox(), Qt::Key_Return);
    EXPECT_EQ(selection(window), "alpha");
    const int first = selectionStart(window);
    QTest::keyClick(window->findBox(), Qt::Key_F3);
    EXPECT_EQ(selection(window), "alpha");
    const int second = selectionStart(window);
    EXPECT_GT(second, first);
    EXPECT_TRUE(window->findStatus()->text().trimmed().isEmpty());

    // Past the last match the search goes on from the top, and says so.
    QTest::keyClick(window->findBox(), Qt::Key_F3);
    EXPECT_EQ(selectionStart(window), first);
    EXPECT_EQ(window->findStatus()->text().trimmed(), "Went on from the top of the page.");
    // Shift+F3 goes back, past the top to the last match.
    QTest::keyClick(window->findBox(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selectionStart(window), second);
    EXPECT_EQ(window->findStatus()->text().trimmed(), "Went on from the end of the page.");

    // A text the page lacks: named, and the last match stays selected.
    window->findBox()->clear();
    QTest::keyClicks(window->findBox(), "delta");
    EXPECT_TRUE(window->findStatus()->text().isEmpty()); // typing clears the last outcome
    QTest::keyClick(window->findBox(), Qt::Key_Return);
    EXPECT_EQ(window->findStatus()->text().trimmed(), "\"delta\" is not on this page.");
    EXPECT_EQ(selectionStart(window), second);
    EXPECT_EQ(selection(window), "alpha");

    // A new page starts without the old outcome.
    window->browser()->backward();
    THelpViewer::instance().ShowTopic(dir.path(), "htmfiles/Start.htm", QString());
    EXPECT_TRUE(window->findStatus()->text().isEmpty());
}

TEST_F(HelpWindowTest, ClosedWindowIsMadeAnewForTheNextPage)
{
    THelpWindow* window = show("htmfiles/Start.htm");
    ASSERT_NE(window, nullptr);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(THelpViewer::instance().window(), nullptr);
    EXPECT_FALSE(THelpViewer::instance().ShowTopic(dir.path(), "htmfiles/Missing.htm", QString()));
    EXPECT_EQ(THelpViewer::instance().window(), nullptr);
    window = show("htmfiles/Guide/second.HTM"); // letter case does not count
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(title(window), "Second");
    EXPECT_FALSE(window->backAction()->isEnabled());
}

} // namespace
