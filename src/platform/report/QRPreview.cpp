#include "platform/report/QRPreview.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/report/EmfTypes.h"
#include "platform/report/Metafile.h"
#include "platform/report/PreviewZoom.h"
#include "platform/report/QRPrinter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

QV_DEFINE_CLASS(TQRPreview, TComponent, [](auto& b) {
    b.integer("Zoom", &TQRPreview::Zoom, &TQRPreview::SetZoom, 100);
    b.event("OnPageAvailable", &TQRPreview::OnPageAvailable);
    b.event("OnProgressUpdate", &TQRPreview::OnProgressUpdate);
})

namespace {
constexpr int kMargin = 10; // grey around the page
constexpr int kShadow = 3;
// The largest page on screen that still fits a widget with its margins.
constexpr int kMaxPageOnScreen = QWIDGETSIZE_MAX - 2 * kMargin - kShadow;
}

// The scrolled widget that paints the page.
class TQRPreviewPage : public QWidget {
public:
    explicit TQRPreviewPage(TQRPreview* owner) : m_owner(owner) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), m_owner->palette().color(QPalette::Dark));
        if (!m_owner->m_printer) { // no report: no page
            p.setPen(m_owner->palette().color(QPalette::Light));
            p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, m_owner->m_emptyText);
            return;
        }
        const QRect page(m_owner->pageOrigin(), m_owner->PageSizeOnScreen());
        p.fillRect(page.translated(kShadow, kShadow), QColor(64, 64, 64));
        p.fillRect(page, Qt::white);
        if (m_owner->m_page) {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setClipRect(page);
            m_owner->m_page->Draw(p, QRectF(page));
        } else if (!m_owner->m_pageError.isEmpty()) {
            p.setPen(Qt::darkRed);
            p.drawText(page.adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, m_owner->m_pageError);
        }
    }

private:
    TQRPreview* m_owner;
};

TQRPreview::TQRPreview(TComponent* owner) : TQtComponent<QScrollArea>(owner), m_view(new TQRPreviewPage(this))
{
    setWidget(m_view);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    relayout();
}

TQRPreview::~TQRPreview()
{
    if (m_printer)
        m_printer->PreviewDetached();
}

bool TQRPreview::landscape() const
{
    return m_printer && m_printer->Orientation() == TQRPrinterOrientation::poLandscape;
}

void TQRPreview::SetQRPrinter(TQRPrinter* printer)
{
    if (printer == m_printer)
        return;
    if (m_printer) {
        disconnect(m_printer, nullptr, this, nullptr);
        TQRPrinter* old = m_printer;
        m_printer = nullptr;
        old->PreviewDetached();
    }
    m_printer = printer;
    if (m_printer) {
        m_printer->PreviewAttached();
        connect(m_printer, &TQRPrinter::pageAvailable, this, &TQRPreview::printerPageAvailable);
        connect(m_printer, &TQRPrinter::progressUpdate, this, &TQRPreview::printerProgress);
    }
    ShowNewReport();
}

void TQRPreview::ShowNewReport()
{
    m_pageNumber = 1;
    loadPage();
    relayout();
}

void TQRPreview::SetPageNumber(int page)
{
    if (!m_printer || page < 1 || page > m_printer->PageCount() || page == m_pageNumber)
        return;
    m_pageNumber = page;
    loadPage();
    relayout();
    emit pageNumberChanged(page);
}

void TQRPreview::SetZoom(int zoom)
{
    if (zoom < 2 || zoom > 2000 || zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
    emit zoomChanged(zoom);
}

void TQRPreview::ZoomToFit() { SetZoom(WholePageZoom(width(), height(), landscape())); }
void TQRPreview::ZoomToWidth() { SetZoom(PageWidthZoom(width(), landscape())); }

QSize TQRPreview::PageSizeOnScreen() const
{
    if (!m_printer)
        return QSize();
    double w, h;
    if (m_page) {
        w = m_page->Width();
        h = m_page->Height();
    } else {
        w = m_printer->PaperWidthMM() * emf::kReportDpi / 25.4;
        h = m_printer->PaperLengthMM() * emf::kReportDpi / 25.4;
    }
    // In floating point: a page from a file times the zoom can pass int.
    auto scaled = [this](double pixels) {
        return int(std::lround(std::clamp(pixels * m_zoom / 100.0, 1.0, double(kMaxPageOnScreen))));
    };
    return QSize(scaled(w), scaled(h));
}

void TQRPreview::ScrollPage(int direction)
{
    if (!m_printer)
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = direction > 0 ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
    if (!atEnd) {
        bar->triggerAction(direction > 0 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
        return;
    }
    // Past the end of the page shown: on to the next page's top (or back
    // to the previous page's foot).
    const int page = m_pageNumber + (direction > 0 ? 1 : -1);
    if (page < 1 || page > m_printer->PageCount())
        return;
    SetPageNumber(page);
    bar->setValue(direction > 0 ? bar->minimum() : bar->maximum());
}

bool TQRPreview::ScrollPageByKey(int key)
{
    if (key != Qt::Key_PageDown && key != Qt::Key_PageUp)
        return false;
    ScrollPage(key == Qt::Key_PageDown ? 1 : -1);
    return true;
}

void TQRPreview::keyPressEvent(QKeyEvent* event)
{
    if (!ScrollPageByKey(event->key()))
        TQtComponent<QScrollArea>::keyPressEvent(event);
}

void TQRPreview::loadPage()
{
    m_page.reset();
    m_pageError.clear();
    if (!m_printer || m_pageNumber > m_printer->PageCount())
        return;
    try {
        m_page = m_printer->GetPage(m_pageNumber);
    } catch (const Exception& e) {
        m_pageError = e.message();
    }
}

QSize TQRPreview::pageWithMargins() const
{
    return PageSizeOnScreen() + QSize(2 * kMargin + kShadow, 2 * kMargin + kShadow);
}

QPoint TQRPreview::pageOrigin() const
{
    // Centred where the scrolled widget is larger than the page needs, as
    // the scroll area would centre a widget of the page's own size.
    const QSize room = m_view->size() - pageWithMargins();
    return QPoint(kMargin + std::max(0, room.width() / 2), kMargin + std::max(0, room.height() / 2));
}

void TQRPreview::relayout()
{
    if (m_layoutHeld > 0) {
        m_layoutPending = true;
        return;
    }
    // The scrolled widget covers the visible area at least: a page that
    // fits in it (a report opened at whole page, a turn to a page of the
    // same size) leaves the widget's size alone, and resizing a shown
    // widget in a scroll area costs more than reading the page. Without a
    // page the painted area is the visible one, for the hint.
    const QSize visible = viewport()->size();
    const QSize wanted = m_printer ? pageWithMargins().expandedTo(visible) : visible;
    if (m_view->size() != wanted)
        m_view->resize(wanted);
    m_view->update();
}

TQRPreview::LayoutOnce::LayoutOnce(TQRPreview& preview) : m_preview(preview) { ++m_preview.m_layoutHeld; }

TQRPreview::LayoutOnce::~LayoutOnce()
{
    if (--m_preview.m_layoutHeld == 0 && m_preview.m_layoutPending) {
        m_preview.m_layoutPending = false;
        m_preview.relayout();
    }
}

// Called for the control's resizes and for its viewport's (a scroll bar
// shown or hidden): the scrolled widget follows the visible area.
void TQRPreview::resizeEvent(QResizeEvent* event)
{
    TQtComponent<QScrollArea>::resizeEvent(event);
    relayout();
}

void TQRPreview::SetEmptyText(const QString& text)
{
    m_emptyText = text;
    m_view->update();
}

void TQRPreview::printerPageAvailable(int count)
{
    if (!m_page && m_pageNumber <= count) {
        loadPage();
        relayout();
    }
    OnPageAvailable(this, count);
    emit pageAvailable(count);
}

void TQRPreview::printerProgress(int percent)
{
    OnProgressUpdate(this, percent);
    emit progressUpdate(percent);
}
