#pragma once
// TMetafileCanvas: a canvas that records what is drawn on it into a
// TMetafile as enhanced-metafile records. The picture gets the records
// when the canvas is finished (Finish, or its destruction), framed by the
// size the metafile had when the canvas was made.

#include "platform/report/Canvas.h"
#include "platform/report/EmfWriter.h"

class TMetafile;

class TMetafileCanvas : public TCanvas {
public:
    explicit TMetafileCanvas(TMetafile& metafile);
    ~TMetafileCanvas() override;

    // Closes the recording and stores it in the metafile (once).
    void Finish();
    int RecordCount() const { return m_writer.recordCount(); }

protected:
    void devSelectPen(const emf::LogPen& pen) override;
    void devSelectBrush(const emf::LogBrush& brush) override;
    void devSelectFont(const emf::LogFont& font) override;
    void devTextColor(const QColor& color) override { m_writer.setTextColor(color); }
    void devBkMode(quint32 mode) override { m_writer.setBkMode(mode); }
    void devBkColor(const QColor& color) override { m_writer.setBkColor(color); }
    void devTextAlign(quint32 align) override { m_writer.setTextAlign(align); }
    void devMoveTo(QPoint p) override { m_writer.moveTo(p); }
    void devLineTo(QPoint p) override { m_writer.lineTo(p); }
    void devRectangle(const emf::RectL& r) override { m_writer.rectangle(r); }
    void devEllipse(const emf::RectL& r) override { m_writer.ellipse(r); }
    void devRoundRect(const emf::RectL& r, QSize corner) override { m_writer.roundRect(r, corner); }
    void devPolygon(const QVector<QPoint>& points) override { m_writer.polygon(points); }
    void devPolyline(const QVector<QPoint>& points) override { m_writer.polyline(points); }
    void devTextOut(QPoint p, quint32 options, const emf::RectL& rect, const QString& text,
                    const QVector<qint32>& dx, const QRect& bounds) override
    {
        m_writer.extTextOut(p, options, rect, text, dx, bounds);
    }
    void devImage(const emf::RectL& dest, const QImage& image) override { m_writer.stretchDIBits(dest, image); }
    void devMetafile(const emf::RectL& dest, const TMetafile& metafile) override;
    void devSave() override;
    void devRestore() override;
    void devIntersectClip(const emf::RectL& r) override { m_writer.intersectClipRect(r); }
    void devTouched(const QRect& area) override { m_writer.includeBounds(area.intersected(m_page)); }

private:
    // Handles selected now, and in each saved state.
    struct Selection {
        quint32 pen = 0, brush = 0, font = 0;
    };
    bool heldBySavedState(quint32 handle) const;
    void replace(quint32& current, quint32 created);

    TMetafile* m_metafile;
    TEmfWriter m_writer;
    QRect m_page;
    Selection m_selected;
    std::vector<Selection> m_savedSelections;
    bool m_finished = false;
};
