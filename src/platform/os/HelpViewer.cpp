/*
 * Shows help from a folder of HTML pages through one shared THelpViewer. resolvePage turns a page
 * path into a file inside the help folder, matching each name without regard to case. ShowTopic
 * loads that file into a single THelpWindow, which is created on first use and placed by
 * placeOnScreen. ShowTextPopup reads a topic file, cuts out one topic with topicText and shows it
 * as a tooltip. The window is held through a QPointer and deletes itself on close, so the next
 * ShowTopic builds and places a fresh one.
 */
#include "platform/os/HelpViewer.h"
#include "platform/os/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QToolTip>
#include <QUrl>

namespace {

// A new help window takes a reading size (about half the screen's width)
// and stands centred on the screen.
void placeOnScreen(QWidget& window)
{
    // Without a primary screen the window only gets a fixed size and keeps its default position.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(760, 600);
        return;
    }
    const QRect area = screen->availableGeometry();
    // Half the width and four fifths of the height, never under 560 by 420 unless the screen is
    // smaller, and never over the screen: on 1920x1080 that is 960x864, and on 1000x700 it is
    // 560x560.
    const QSize size(qBound(qMin(560, area.width()), area.width() / 2, area.width()),
                     qBound(qMin(420, area.height()), area.height() * 4 / 5, area.height()));
    window.resize(size);
    window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

THelpViewer& THelpViewer::instance()
{
    // Created on the first call and kept for the rest of the program.
    static THelpViewer viewer;
    return viewer;
}

QString THelpViewer::resolvePage(const QString& helpFolder, const QString& page)
{
    if (helpFolder.isEmpty() || !QFileInfo(helpFolder).isDir())
        return QString();
    QString relative = page;
    // "Topics\Intro.HTM" becomes "Topics/Intro.HTM" and can then match "topics/intro.htm" on disk.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading '/' and ':' are dropped so a page path cannot name an absolute file or a Qt
    // resource.
    while (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char(':')))
        relative.remove(0, 1);
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    QDir dir(helpFolder);
    // Each part is found without regard to letter case; ".." never climbs out.
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        const bool last = i == parts.size() - 1;
        const QStringList entries =
            dir.entryList(last ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& entry : entries)
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        if (match.isEmpty())
            return QString();
        if (last)
            return dir.filePath(match);
        dir.cd(match);
    }
    return QString();
}

bool THelpViewer::ShowTopic(const QString& helpFolder, const QString& page, const QString& anchor)
{
    const QString file = resolvePage(helpFolder, page);
    if (file.isEmpty())
        return false;
    // After the user closes the window, WA_DeleteOnClose deletes it and the QPointer turns null,
    // so this is true again.
    const bool first = !m_window;
    if (first) {
        m_window = new THelpWindow;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    QTextBrowser* browser = m_window->browser();
    // Relative links and images are looked up beside the page first, then at the top of the help
    // folder.
    browser->setSearchPaths({QFileInfo(file).absolutePath(), helpFolder});
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    browser->setSource(url);
    // Only a new window is sized and centred; one already open stays where the user put it.
    if (first)
        placeOnScreen(*m_window);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

QString THelpViewer::topicText(const QString& topicFileText, int contextId)
{
    const QString marker = QStringLiteral(".topic");
    QStringList collected;
    bool inTopic = false;
    for (const QString& raw : topicFileText.split(QLatin1Char('\n'))) {
        // Carriage returns are dropped so that files with CRLF line ends read the same.
        const QString line = QString(raw).remove(QLatin1Char('\r'));
        // The marker is matched in any case, and the id is the first word after it: ".topic 1001
        // Save" names 1001, and a non-numeric id starts no topic.
        if (line.startsWith(marker, Qt::CaseInsensitive)) {
            // A marker after the wanted topic ends it, so of topics sharing an id only the first
            // is returned.
            if (inTopic)
                break;
            bool ok = false;
            const int id = line.mid(marker.size()).trimmed().section(QLatin1Char(' '), 0, 0).toInt(&ok);
            inTopic = ok && id == contextId;
            continue;
        }
        if (inTopic)
            collected << line;
    }
    // Blank lines around the topic are trimmed; an empty result makes ShowTextPopup show nothing.
    return collected.join(QLatin1Char('\n')).trimmed();
}

bool THelpViewer::ShowTextPopup(const QString& helpFolder, const QString& topicFile, int contextId,
                                const QPoint& at)
{
    const QString file = resolvePage(helpFolder, topicFile);
    if (file.isEmpty())
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = topicText(QString::fromUtf8(f.readAll()), contextId);
    if (text.isEmpty())
        return false;
    // Stored only when a popup is actually shown.
    m_lastPopup = text;
    QToolTip::showText(at, text);
    return true;
}
