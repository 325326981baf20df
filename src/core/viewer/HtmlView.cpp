/*
 * Shows one local page and only what lies in its folder. Navigate reads the page first, remembers
 * its canonical folder and loads it. loadResource and followLink pass every address through
 * localPath, which accepts only existing local files inside that folder, so pictures, style sheets
 * and followed links never come from elsewhere.
 */
#include "core/viewer/HtmlView.h"

#include "core/viewer/ViewerFiles.h"
#include "platform/classlib/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

QString decodeHtml(const QByteArray& bytes)
{
    // The decoder comes from the page's own encoding markers; an unknown charset or a decoding
    // error falls back to DecodePlainText.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (decoder.isValid()) {
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    return viewer::DecodePlainText(bytes);
}

bool isPage(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("htm") || extension == QLatin1String("html");
}

} // namespace

TViewerBrowser::TViewerBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("WebBrowser"));
    // The browser follows no link by itself; anchorClicked hands every click to followLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &TViewerBrowser::followLink);
}

void TViewerBrowser::Navigate(const QString& path)
{
    // Read first, so that a page that cannot be read raises here and the
    // page shown before stays.
    viewer::ReadViewedFile(path);
    const QFileInfo info(path);
    m_folder = info.canonicalPath();
    // Refused links belong to one page and are forgotten on each navigation.
    m_refused.clear();
    clearHistory();
    setSource(QUrl::fromLocalFile(info.canonicalFilePath()), QTextDocument::HtmlResource);
}

QString TViewerBrowser::localPath(const QUrl& url) const
{
    const QUrl resolved = url.isRelative() ? source().resolved(url) : url;
    if (!resolved.isLocalFile())
        return {};
    const QString path = QFileInfo(resolved.toLocalFile()).canonicalFilePath();
    // The trailing slash keeps a sibling folder out: with m_folder "/a/b", "/a/bc/x.png" is
    // refused. A file that does not exist has an empty canonical path and is refused too.
    if (path.isEmpty() || m_folder.isEmpty() || !path.startsWith(m_folder + QLatin1Char('/')))
        return {};
    return path;
}

bool TViewerBrowser::MayLoad(const QUrl& url) const { return !localPath(url).isEmpty(); }

QVariant TViewerBrowser::loadResource(int type, const QUrl& name)
{
    const QString path = localPath(name);
    if (path.isEmpty())
        return {};
    if (type == QTextDocument::HtmlResource && !isPage(path))
        return {};
    try {
        const QByteArray bytes = viewer::ReadViewedFile(path);
        // Pages and style sheets go back as decoded text, anything else as raw bytes.
        if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
            return decodeHtml(bytes);
        return bytes;
    } catch (const Exception&) {
        return {}; // a picture that cannot be read is left out
    }
}

void TViewerBrowser::followLink(const QUrl& link)
{
    // A bare fragment such as "#top" only scrolls the current page.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        scrollToAnchor(link.fragment());
        return;
    }
    const QString path = localPath(link);
    // A link outside the folder or to a non-page is recorded in m_refused and not opened.
    if (path.isEmpty() || !isPage(path)) {
        m_refused.append(link);
        return;
    }
    setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    if (link.hasFragment())
        scrollToAnchor(link.fragment());
}
