#pragma once

// The controls every report preview window shows around its TQRPreview:
// the page and zoom buttons of its button bar and the progress strip at
// its foot. The windows differ in their other commands only.

#include "platform/report/QRPreview.h"
#include "platform/report/QRPrinter.h" // QRPreview holds a QPointer to it

#include <QToolButton>

class QBoxLayout;
class QProgressBar;
class QWidget;

struct TPreviewPageButtons {
    // Makes the seven buttons (named as the windows' handlers expect) in
    // `parent`.
    explicit TPreviewPageButtons(QWidget* parent);

    // Adds first to last page (with `pageIndicator`, when given, between
    // previous and next), a gap, then the three zoom buttons.
    void addTo(QBoxLayout* layout, QWidget* pageIndicator = nullptr) const;

    QToolButton* BtnFirst;
    QToolButton* BtnPrior;
    QToolButton* BtnNext;
    QToolButton* BtnLast;
    QToolButton* BtnZToFit;
    QToolButton* BtnZ100x100;
    QToolButton* BtnZPageW;
};

struct TPreviewProgressPanel {
    // A thin strip holding a 0-100 bar without text.
    explicit TPreviewProgressPanel(QWidget* parent);

    QWidget* PanelProgress;
    QProgressBar* ProgressBar;
};

// Connects the preview control's events and the page and zoom buttons to
// the handlers every preview window has under these names.
template <class Window>
void ConnectPreviewHandlers(Window* window)
{
    QObject::connect(window->QRPreview, &TQRPreview::pageAvailable, window, &Window::QRPreviewPageAvailable);
    QObject::connect(window->QRPreview, &TQRPreview::progressUpdate, window, &Window::QRPreviewProgressUpdate);
    QObject::connect(window->BtnFirst, &QToolButton::clicked, window, &Window::BtnFirstClick);
    QObject::connect(window->BtnPrior, &QToolButton::clicked, window, &Window::BtnPriorClick);
    QObject::connect(window->BtnNext, &QToolButton::clicked, window, &Window::BtnNextClick);
    QObject::connect(window->BtnLast, &QToolButton::clicked, window, &Window::BtnLastClick);
    QObject::connect(window->BtnZToFit, &QToolButton::clicked, window, &Window::BtnZToFitClick);
    QObject::connect(window->BtnZ100x100, &QToolButton::clicked, window, &Window::BtnZ100x100Click);
    QObject::connect(window->BtnZPageW, &QToolButton::clicked, window, &Window::BtnZPageWClick);
}
