#pragma once
// The help service: HTML pages in a folder of the program (the help
// folder) shown in one help window, and short context texts shown as a
// popup at a point of the screen. Without the folder or the page nothing
// is shown.
//
// The help window (THelpWindow) keeps the pages seen for Back and Forward
// and finds text on the page shown.
//
// Pages are named by paths inside the help folder; backslashes are read as
// folder separators and names are matched without regard to letter case,
// as the stored help tables write them. The context texts come from a text
// file of the help folder in the form
//   .topic 1000
//   The text of topic 1000, on one or more lines.
//   .topic 1001
//   ...

#include "platform/os/HelpWindow.h"

#include <QPoint>
#include <QPointer>
#include <QString>

class THelpViewer {
public:
    static THelpViewer& instance();

    // Shows `page` of the help folder at `anchor` (may be empty) in the help
    // window. False, showing nothing, when the folder or the page is missing.
    bool ShowTopic(const QString& helpFolder, const QString& page, const QString& anchor);
    // Shows the text of topic `contextId` of `topicFile` (a path inside the
    // help folder) at a screen point. False when there is no such text.
    bool ShowTextPopup(const QString& helpFolder, const QString& topicFile, int contextId, const QPoint& at);

    // The help window, once a page was shown (nullptr after it closed).
    THelpWindow* window() const { return m_window; }
    // The last popup text shown.
    const QString& lastPopupText() const { return m_lastPopup; }

    // The file a page path names inside the folder ("" when missing).
    static QString resolvePage(const QString& helpFolder, const QString& page);
    // The text of one topic of a topic file's text ("" when absent).
    static QString topicText(const QString& topicFileText, int contextId);

private:
    THelpViewer() = default;
    QPointer<THelpWindow> m_window;
    QString m_lastPopup;
};
