#pragma once

// The controls every report preview window shows around its TQRPreview:
// the page and zoom buttons of its button bar and the progress strip at
// its foot. The windows differ in their other commands only.

class QBoxLayout;
class QProgressBar;
class QToolButton;
class QWidget;

struct TPreviewPageButtons {
    // Makes the seven buttons (named as the windows' handlers expect) in
    // `parent`.
    explicit TPreviewPageButtons(QWidget* parent);

    // Adds first to last page, a gap, then the three zoom buttons.
    void addTo(QBoxLayout* layout) const;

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
