#include "platform/report/QRPreview.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/report/EmfTypes.h"
#include "platform/report/Metafile.h"
#include "platform/report/PreviewZoom.h"
#include "platform/report/QRPrinter.h"

#include <QPainter>
#include <QPaintEvent>
#include <cmath>

QV_DEFINE_CLASS(TQRPreview, TComponent, [](auto& b) {
    b.integer("Zoom", &TQRPreview::Zoom, &TQRPreview::SetZoom, 100);
    b.event("OnPageAvailable", &TQRPreview::OnPageAvailable);
    b.event("OnProgressUpdate", &TQRPreview::OnProgressUpdate);
})

namespace {
constexpr int kMargin = 10; // grey around the page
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
        const QSize size = m_owner->PageSizeOnScreen();
        const QRect page(QPoint(kMargin, kMargin), size);
        p.fillRect(page.translated(3, 3), QColor(64, 64, 64));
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
    m_page.reset();
    m_pageError.clear();
    m_pageNumber = 1;
    if (m_printer) {
        m_printer->PreviewAttached();
        connect(m_printer, &TQRPrinter::pageAvailable, this, &TQRPreview::printerPageAvailable);
        connect(m_printer, &TQRPrinter::progressUpdate, this, &TQRPreview::printerProgress);
        loadPage();
    }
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
    int w, h;
    if (m_page) {
        w = m_page->Width();
        h = m_page->Height();
    } else {
        const double wmm = m_printer ? m_printer->PaperWidthMM() : 210.0;
        const double hmm = m_printer ? m_printer->PaperLengthMM() : 297.0;
        w = int(std::lround(wmm * emf::kReportDpi / 25.4));
        h = int(std::lround(hmm * emf::kReportDpi / 25.4));
    }
    return QSize(qMax(1, int(std::lround(w * m_zoom / 100.0))), qMax(1, int(std::lround(h * m_zoom / 100.0))));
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

void TQRPreview::relayout()
{
    m_view->resize(PageSizeOnScreen() + QSize(2 * kMargin + 3, 2 * kMargin + 3));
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
