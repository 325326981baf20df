/*
 * Creates the page-navigation and zoom tool buttons and the progress strip that report preview
 * windows share. Each widget is made as a child of the window passed in, so Qt frees it with that
 * window. The button constructor builds all seven through one helper, and addTo then lays them
 * into a box layout in a fixed order. The progress panel builds a strip and its bar together.
 */
#include "platform/report/PreviewControls.h"

#include "platform/classlib/Hint.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace {

// A flat button with a standard glyph, or with a short text where the
// style has no glyph for it.
QToolButton* glyphButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& text,
                         const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // SP_CustomBase serves here as the no-glyph marker: the three zoom buttons pass it together
    // with a short text instead of an icon.
    if (icon != QStyle::SP_CustomBase)
        button->setIcon(parent->style()->standardIcon(icon));
    else
        button->setText(text);
    ApplyHint(button, hint);
    // Auto-raise draws the button flat until the pointer is over it.
    button->setAutoRaise(true);
    return button;
}

} // namespace

TPreviewPageButtons::TPreviewPageButtons(QWidget* parent)
    : BtnFirst(glyphButton(parent, QStringLiteral("BtnFirst"), QStyle::SP_MediaSkipBackward, {},
                           QStringLiteral("First page"))),
      BtnPrior(glyphButton(parent, QStringLiteral("BtnPrior"), QStyle::SP_MediaSeekBackward, {},
                           QStringLiteral("Previous page"))),
      BtnNext(glyphButton(parent, QStringLiteral("BtnNext"), QStyle::SP_MediaSeekForward, {},
                          QStringLiteral("Next page"))),
      BtnLast(glyphButton(parent, QStringLiteral("BtnLast"), QStyle::SP_MediaSkipForward, {},
                          QStringLiteral("Last page"))),
      BtnZToFit(glyphButton(parent, QStringLiteral("BtnZToFit"), QStyle::SP_CustomBase, QStringLiteral("Page"),
                            QStringLiteral("Zoom to the whole page"))),
      BtnZ100x100(glyphButton(parent, QStringLiteral("BtnZ100x100"), QStyle::SP_CustomBase, QStringLiteral("100%"),
                              QStringLiteral("Zoom to 100 %"))),
      BtnZPageW(glyphButton(parent, QStringLiteral("BtnZPageW"), QStyle::SP_CustomBase, QStringLiteral("Width"),
                            QStringLiteral("Zoom to the page width")))
{
}

void TPreviewPageButtons::addTo(QBoxLayout* layout, QWidget* pageIndicator) const
{
    for (QWidget* w : {BtnFirst, BtnPrior})
        layout->addWidget(w);
    // Without an indicator, Previous is followed directly by Next.
    if (pageIndicator)
        layout->addWidget(pageIndicator);
    for (QWidget* w : {BtnNext, BtnLast})
        layout->addWidget(w);
    // A 12-pixel gap separates the navigation buttons from the zoom group.
    layout->addSpacing(12);
    for (QWidget* w : {BtnZToFit, BtnZ100x100, BtnZPageW})
        layout->addWidget(w);
}

// ProgressBar is made with PanelProgress as its parent. This works only because PanelProgress is
// declared first in the struct and so is initialised first.
TPreviewProgressPanel::TPreviewProgressPanel(QWidget* parent)
    : PanelProgress(new QWidget(parent)), ProgressBar(new QProgressBar(PanelProgress))
{
    PanelProgress->setObjectName(QStringLiteral("PanelProgress"));
    // With 4-pixel margins above and below, the 18-pixel strip leaves 10 pixels of height for the
    // bar.
    PanelProgress->setFixedHeight(18);
    auto* layout = new QHBoxLayout(PanelProgress);
    layout->setContentsMargins(4, 4, 4, 4);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    layout->addWidget(ProgressBar);
}
