#include "platform/report/MetafileCanvas.h"

#include "platform/report/EmfDocument.h"
#include "platform/report/Metafile.h"

#include <cmath>

using namespace emf;

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile)
    : m_metafile(&metafile), m_page(0, 0, qMax(1, metafile.Width()), qMax(1, metafile.Height()))
{
}

TMetafileCanvas::~TMetafileCanvas() { Finish(); }

bool TMetafileCanvas::heldBySavedState(quint32 handle) const
{
    for (const Selection& s : m_savedSelections) {
        if (s.pen == handle || s.brush == handle || s.font == handle)
            return true;
    }
    return false;
}

// Selects a new object and frees the one it replaces, unless a saved
// state will select that one again.
void TMetafileCanvas::replace(quint32& current, quint32 created)
{
    m_writer.selectObject(created);
    if (current != 0 && !heldBySavedState(current))
        m_writer.deleteObject(current);
    current = created;
}

void TMetafileCanvas::devSelectPen(const LogPen& pen) { replace(m_selected.pen, m_writer.createPen(pen)); }
void TMetafileCanvas::devSelectBrush(const LogBrush& brush) { replace(m_selected.brush, m_writer.createBrush(brush)); }
void TMetafileCanvas::devSelectFont(const LogFont& font) { replace(m_selected.font, m_writer.createFont(font)); }

void TMetafileCanvas::devSave()
{
    m_writer.saveDC();
    m_savedSelections.push_back(m_selected);
}

void TMetafileCanvas::devRestore()
{
    const Selection before = m_selected;
    m_writer.restoreDC(-1);
    m_selected = m_savedSelections.back();
    m_savedSelections.pop_back();
    // Objects made since the save are no longer selected: free them.
    for (quint32 Selection::*kind : {&Selection::pen, &Selection::brush, &Selection::font}) {
        const quint32 h = before.*kind;
        if (h != 0 && h != m_selected.*kind && !heldBySavedState(h))
            m_writer.deleteObject(h);
    }
}

void TMetafileCanvas::devMetafile(const RectL& dest, const TMetafile& metafile)
{
    const QByteArray document = metafile.Data();
    const auto header = readHeader(reinterpret_cast<const uchar*>(document.constData()), quint64(document.size()), nullptr);
    if (!header)
        return;
    // The picture's frame in its own device pixels is mapped onto dest.
    const double ppmmX = header->pixelsPerMMX(), ppmmY = header->pixelsPerMMY();
    auto px = [](qint32 v, double ppmm) { return int(std::lround(v * ppmm / 100.0)); };
    const QPoint origin(px(header->frame.left, ppmmX), px(header->frame.top, ppmmY));
    const QSize extent(px(header->frame.right, ppmmX) - origin.x(), px(header->frame.bottom, ppmmY) - origin.y());
    if (extent.width() <= 0 || extent.height() <= 0)
        return;
    SaveState();
    m_writer.intersectClipRect(dest);
    m_writer.setMapMode(MM_ANISOTROPIC);
    m_writer.setWindowOrg(origin);
    m_writer.setWindowExt(extent);
    m_writer.setViewportOrg(QPoint(dest.left, dest.top));
    m_writer.setViewportExt(QSize(dest.right - dest.left, dest.bottom - dest.top));
    // The other picture's objects and modes are its own: after it, the
    // device state is what the saved state gives back.
    std::vector<quint32> leftovers;
    m_writer.appendRecordsOf(document, &leftovers);
    RestoreState();
    for (quint32 h : leftovers)
        m_writer.deleteObject(h);
}

void TMetafileCanvas::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    while (!m_savedSelections.empty())
        RestoreState();
    // Leave no object alive: select stock ones, then free ours.
    if (m_selected.pen) {
        m_writer.selectObject(kStockObject | BLACK_PEN);
        m_writer.deleteObject(m_selected.pen);
    }
    if (m_selected.brush) {
        m_writer.selectObject(kStockObject | WHITE_BRUSH);
        m_writer.deleteObject(m_selected.brush);
    }
    if (m_selected.font) {
        m_writer.selectObject(kStockObject | DEVICE_DEFAULT_FONT);
        m_writer.deleteObject(m_selected.font);
    }
    const RectL frame = m_metafile->Frame();
    m_metafile->SetRecorded(m_writer.finish(frame), frame);
}
