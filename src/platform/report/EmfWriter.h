#pragma once
// TEmfWriter: lays down enhanced metafile records one by one and closes
// them into a standard EMF document (header with bounds and frame, the
// records, EMR_EOF). It hands out object handles the way GDI does (lowest
// free slot first) and keeps the header's handle count.

#include "platform/report/EmfTypes.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <vector>

class TEmfWriter {
public:
    TEmfWriter();

    // --- State ---
    void setMapMode(quint32 mode);
    void setBkMode(quint32 mode);
    void setTextAlign(quint32 align);
    void setTextColor(const QColor& color);
    void setBkColor(const QColor& color);
    void setPolyFillMode(quint32 mode);
    void setWindowOrg(QPoint org);
    void setWindowExt(QSize ext);
    void setViewportOrg(QPoint org);
    void setViewportExt(QSize ext);
    void saveDC();
    void restoreDC(qint32 relative = -1);
    void intersectClipRect(const emf::RectL& rect);

    // --- Objects ---
    quint32 createPen(const emf::LogPen& pen);
    quint32 createBrush(const emf::LogBrush& brush);
    quint32 createFont(const emf::LogFont& font);
    void selectObject(quint32 handle);         // a handle or kStockObject | stock index
    void deleteObject(quint32 handle);

    // --- Drawing (logical coordinates) ---
    void moveTo(QPoint p);
    void lineTo(QPoint p);
    void rectangle(const emf::RectL& r);
    void ellipse(const emf::RectL& r);
    void roundRect(const emf::RectL& r, QSize corner);
    void polygon(const QVector<QPoint>& points);
    void polyline(const QVector<QPoint>& points);
    // ExtTextOutW at `reference`; `dx` holds one advance per UTF-16 unit.
    void extTextOut(QPoint reference, quint32 options, const emf::RectL& rect, const QString& text,
                    const QVector<qint32>& dx, const QRect& bounds);
    // StretchDIBits of a whole image into `dest` (24-bit DIB, SRCCOPY).
    void stretchDIBits(const emf::RectL& dest, const QImage& image);
    // Copies the drawing records of another EMF document (not its header
    // and end record), giving its objects handles of this document.
    // Objects it leaves alive are deleted at its end, or, with
    // `leftovers`, handed to the caller to delete once they are no longer
    // selected. Returns false (and writes nothing) when the document is
    // unsound.
    bool appendRecordsOf(const QByteArray& emf, std::vector<quint32>* leftovers = nullptr);

    // Grows the header's bounds (device pixels, inclusive).
    void includeBounds(const QRect& devicePixels);
    int recordCount() const { return m_records; }
    qsizetype bodySize() const { return m_body.size(); }

    // The whole document: header (frame in 0.01 mm), records, EMR_EOF.
    // The writer is empty again afterwards.
    QByteArray finish(const emf::RectL& frame);

private:
    quint32 allocateHandle();
    void releaseHandle(quint32 handle);
    void simple(quint32 type, std::initializer_list<quint32> values);
    void rectRecord(quint32 type, const emf::RectL& r);
    void polyRecord(quint32 type16, quint32 type32, const QVector<QPoint>& points);

    QByteArray m_body;
    int m_records = 0;
    std::vector<bool> m_handleUsed; // index 0 is reserved
    quint32 m_handleCount = 1;      // highest handle used + 1
    QRect m_bounds;
};
