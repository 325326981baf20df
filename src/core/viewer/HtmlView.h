#pragma once
// TViewerBrowser: the viewer's web page. It shows a local HTML file and
// nothing from elsewhere: no network is ever used, no script is run (the
// text browser has no script engine, and script blocks are not shown),
// and the pictures and style sheets it loads are files in the page's own
// folder or below it. A link to another page in that folder, or to a
// place in the same page, is followed; any other link is not.

#include <QTextBrowser>

class TViewerBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TViewerBrowser(QWidget* parent = nullptr);

    // Shows the page; raises EReadError when it cannot be read.
    void Navigate(const QString& path);

    // Whether a resource may be loaded for the page shown now.
    bool MayLoad(const QUrl& url) const;
    // Links the user clicked that were not followed (newest last).
    const QList<QUrl>& RefusedLinks() const { return m_refused; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void followLink(const QUrl& link);
    QString localPath(const QUrl& url) const;

    QString m_folder; // canonical folder of the page shown
    QList<QUrl> m_refused;
};
