// The help pages shipped with the program: every topic and window of the
// help tables has its page, every context number its text, every link
// inside the pages leads to a page, and Help > Application Guide and F1
// show them from the folder beside the program.
#include "MainWindowFixture.h"

#include "core/mainwin/HelpTables.h"
#include "platform/os/HelpViewer.h"
#include "platform/os/HelpWindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {

QString sourceHelpFolder()
{
    // The fixtures folder is tests/fixtures of the source tree.
    return QDir::cleanPath(QStringLiteral(QUARVEL_FIXTURES "/../../help"));
}

QString valueOf(const QString& line) { return line.section(QLatin1Char('='), 1); }

} // namespace

TEST(HelpPages, EveryTopicWindowAndContextNumberHasItsText)
{
    const QString help = sourceHelpFolder();
    ASSERT_TRUE(QFileInfo(help).isDir()) << help.toStdString();
    for (const QString& line : DefaultHelpTopics())
        EXPECT_FALSE(THelpViewer::resolvePage(help, valueOf(line)).isEmpty()) << line.toStdString();

    QFile topics(QDir(help).filePath(QStringLiteral("Headers/TxtTopic.txt")));
    ASSERT_TRUE(topics.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(topics.readAll());
    for (const QString& line : DefaultContextIds())
        EXPECT_FALSE(THelpViewer::topicText(text, valueOf(line).toInt()).isEmpty()) << line.toStdString();
}

TEST(HelpPages, LinksBetweenPagesLeadToPages)
{
    static const QRegularExpression href(QStringLiteral(R"(href="([^"#]+)(#[^"]*)?")"));
    int links = 0;
    QDirIterator pages(sourceHelpFolder(), {QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        const QString page = pages.next();
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<h1>"))) << page.toStdString();
        for (auto m = href.globalMatch(html); m.hasNext();) {
            const QString target = QFileInfo(page).dir().filePath(m.next().captured(1));
            EXPECT_TRUE(QFileInfo(target).isFile()) << page.toStdString() << " -> " << target.toStdString();
            ++links;
        }
    }
    EXPECT_GT(links, 20);
}

TEST_F(MainWindowTest, ApplicationGuideAndWindowHelpOpenTheShippedPages)
{
    // The program finds its help beside itself, as "<program>.help".
    ASSERT_TRUE(QFile::link(sourceHelpFolder(), path("Quarvel.help")));
    start();
    main->ItemHelpGuidaClick();
    THelpViewer& viewer = THelpViewer::instance();
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(viewer.window()->browser()->documentTitle(), "Quarvel Application Guide");
    main->ShowHelpTopic("TFormNVXChildTable", QString());
    EXPECT_EQ(viewer.window()->browser()->documentTitle(), "Table and query windows");
    main->ShowHelpTopic("TFormConsoleSQL", QString());
    EXPECT_EQ(viewer.window()->browser()->documentTitle(), "SQL Console");
    viewer.window()->close();
}
