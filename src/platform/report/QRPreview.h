#pragma once
// TQRPreview: the preview control of reports. It shows one page of the
// printer object it is attached to, at a zoom of 2 to 2000 percent, and
// follows a report that is still running: the page shown appears as soon
// as it is available. Page numbers outside the report and zooms outside
// 2 to 2000 are ignored. Without a printer it shows no page at all.

#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"

#include <QPointer>
#include <QScrollArea>
#include <memory>

class TMetafile;
class TQRPrinter;
class TQRPreviewPage;

class TQRPreview : public TQtComponent<QScrollArea> {
    Q_OBJECT
    QV_CLASS(TQRPreview)
public:
    explicit TQRPreview(TComponent* owner = nullptr);
    ~TQRPreview() override;

    TQRPrinter* QRPrinter() const { return m_printer; }
    // Attaches a printer (showing page 1) or, with nullptr, detaches the
    // current one, which stops a report still running into it.
    void SetQRPrinter(TQRPrinter* printer);
    // The attached printer holds another report now (a file loaded into
    // it): shows its page 1, as attaching it anew would, while staying
    // attached.
    void ShowNewReport();

    int PageNumber() const { return m_pageNumber; }
    void SetPageNumber(int page);
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);
    // The zoom modes of the report windows (whole page, page width) for
    // this control's current size and the printer's orientation.
    void ZoomToFit();
    void ZoomToWidth();

    // Sender and page count; sender and percent done.
    TEvent<TQRPreview*, int> OnPageAvailable;
    TEvent<TQRPreview*, int> OnProgressUpdate;

    // The page's area in the scrolled widget at the current zoom; empty
    // when no printer is attached (no page is shown then).
    QSize PageSizeOnScreen() const;
    // PageDown (1) and PageUp (-1): scrolls the page by a screenful, and
    // past its foot (or head) goes on to the next (or previous) page.
    void ScrollPage(int direction);
    // The same for a key a window received while one of its buttons had
    // the focus; false when `key` is not PageDown or PageUp.
    bool ScrollPageByKey(int key);
    // What the control shows when a page cannot be drawn (damaged file).
    QString PageError() const { return m_pageError; }
    // A hint shown in the middle of the control while no printer is
    // attached (e.g. how to open a report); none by default.
    QString EmptyText() const { return m_emptyText; }
    void SetEmptyText(const QString& text);
    const TMetafile* CurrentPage() const { return m_page.get(); }

    // Holds the control's layout while it lives and lays it out once at
    // its end, for a series of changes (a report attached anew, then
    // zoomed) that would each lay it out and resize its scroll bars.
    class LayoutOnce {
    public:
        explicit LayoutOnce(TQRPreview& preview);
        ~LayoutOnce();
        LayoutOnce(const LayoutOnce&) = delete;
        LayoutOnce& operator=(const LayoutOnce&) = delete;

    private:
        TQRPreview& m_preview;
    };

signals:
    void pageAvailable(int pageCount);
    void progressUpdate(int percent);
    void pageNumberChanged(int page);
    void zoomChanged(int zoom);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TQRPreviewPage;
    void printerPageAvailable(int count);
    void printerProgress(int percent);
    void loadPage();
    void relayout();
    QSize pageWithMargins() const;
    QPoint pageOrigin() const;
    bool landscape() const;

    QPointer<TQRPrinter> m_printer;
    TQRPreviewPage* m_view;
    std::unique_ptr<TMetafile> m_page;
    QString m_pageError;
    QString m_emptyText;
    int m_pageNumber = 1;
    int m_zoom = 100;
    int m_layoutHeld = 0;
    bool m_layoutPending = false;
};
