/*
 * Replays enhanced-metafile records through a TGdiPainter, either drawing them onto a QPainter or,
 * with no painter and no pixel decoding, only checking them. TEmfPlayer::check and play both read
 * the header first, then hand each record that walkRecords yields to one Playback. Playback::apply
 * dispatches on the record type, checks the record's size and offsets before it reads anything,
 * and forwards the decoded values to the painter. Playback keeps a table of created pens, brushes
 * and fonts indexed by handle, so create, select and delete records take effect in the order the
 * metafile gives them. check stops at the first record apply refuses, while play skips such
 * records and carries on.
 */
#include "platform/report/EmfPlayer.h"

#include "platform/classlib/Cp1252.h"
#include "platform/report/EmfDib.h"
#include "platform/report/EmfDocument.h"
#include "platform/report/GdiPainter.h"

#include <QCoreApplication>
#include <QPainter>
#include <cmath>
#include <variant>
#include <vector>

using namespace emf;

namespace {

// Looks up message text in the translation context "Emf", so the fault messages below can be
// localised.
QString tr(const char* text) { return QCoreApplication::translate("Emf", text); }

// Object handles beyond this are refused.
constexpr quint32 kMaxHandles = 65536;
// ExtTextOut: spacing holds two values per character.
constexpr quint32 ETO_PDY = 0x2000;

using GdiObject = std::variant<std::monostate, LogPen, LogBrush, LogFont>;

// Plays (or, without a painter, only checks) the records of one document.
class Playback {
public:
    // The painter is held by reference and must outlive the playback. decodeDib is asked to decode
    // pixels only when decodePixels and gdi.drawing() are both true, so a check can validate
    // bitmap records without decoding them.
    Playback(TGdiPainter& gdi, bool decodePixels) : m_gdi(gdi), m_decodePixels(decodePixels) {}

    // False when the record is malformed.
    bool apply(const Record& r);

private:
    bool createObject(quint32 ih, GdiObject object);
    bool selectObject(quint32 ih);
    bool deleteObject(quint32 ih);
    bool poly(const RecordView& v, quint32 type, bool wide);
    bool polyPoly(const RecordView& v, quint32 type, bool wide);
    bool text(const RecordView& v, bool wide);
    bool bitBlt(const RecordView& v, bool stretch);
    bool stretchDIBits(const RecordView& v);
    bool setDIBitsToDevice(const RecordView& v);
    bool clipRegion(const RecordView& v);
    static std::optional<RectL> rectAt(const RecordView& v, quint64 off);
    static std::optional<QTransform> xformAt(const RecordView& v, quint64 off);

    TGdiPainter& m_gdi;
    bool m_decodePixels;
    // Created objects, indexed by handle. Slot 0 is never filled. A std::monostate slot marks a
    // handle that was never created or was already deleted, and selectObject and deleteObject both
    // refuse it.
    std::vector<GdiObject> m_objects;
};

// Reads a RectL of four 32-bit values (left, top, right, bottom) at off. Returns nothing when the
// 16 bytes do not all lie inside the record.
std::optional<RectL> Playback::rectAt(const RecordView& v, quint64 off)
{
    if (!v.has(off, 16))
        return std::nullopt;
    return RectL{v.i32At(off), v.i32At(off + 4), v.i32At(off + 8), v.i32At(off + 12)};
}

// Reads six floats in the order QTransform's six-value constructor takes them (m11, m12, m21, m22,
// dx, dy). A single NaN or infinite entry refuses the whole transform, so it never reaches the
// painter.
std::optional<QTransform> Playback::xformAt(const RecordView& v, quint64 off)
{
    if (!v.has(off, 24))
        return std::nullopt;
    float m[6];
    for (int i = 0; i < 6; ++i) {
        m[i] = *v.f32(off + 4 * quint64(i));
        if (!std::isfinite(m[i]))
            return std::nullopt;
    }
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// Stores the object under handle ih and grows the table to ih + 1 slots when needed. Handle 0 and
// handles of kMaxHandles or more fail, so the table never exceeds 65536 slots. A handle already in
// use is simply overwritten: two EMR_CREATEPEN records with handle 3 leave only the second pen.
bool Playback::createObject(quint32 ih, GdiObject object)
{
    if (ih == 0 || ih >= kMaxHandles)
        return false;
    if (ih >= m_objects.size())
        m_objects.resize(ih + 1);
    m_objects[ih] = std::move(object);
    return true;
}

// Makes an object current on the painter. With kStockObject set, the low bits name a built-in
// object that is built here rather than looked up: brushes and pens with fixed colours, Courier
// New for the fixed-pitch fonts, and a default LogFont for the other fonts. The palette is
// accepted and ignored, and an unknown stock index is refused.
bool Playback::selectObject(quint32 ih)
{
    if (ih & kStockObject) {
        const quint32 stock = ih & ~kStockObject;
        auto brush = [this](QColor c, quint32 style = BS_SOLID) { m_gdi.selectBrush(LogBrush{style, c, 0}); };
        auto pen = [this](QColor c, quint32 style = PS_SOLID) { m_gdi.selectPen(LogPen{style, 0, c}); };
        switch (stock) {
        case WHITE_BRUSH: brush(Qt::white); break;
        case LTGRAY_BRUSH: brush(QColor(192, 192, 192)); break;
        case GRAY_BRUSH: brush(QColor(128, 128, 128)); break;
        case DKGRAY_BRUSH: brush(QColor(64, 64, 64)); break;
        case BLACK_BRUSH: brush(Qt::black); break;
        case NULL_BRUSH: brush(Qt::white, BS_NULL); break;
        // The DC brush gets a fixed white, just as the DC pen below gets a fixed black.
        case DC_BRUSH: brush(Qt::white); break;
        case WHITE_PEN: pen(Qt::white); break;
        case BLACK_PEN:
        case DC_PEN: pen(Qt::black); break;
        case NULL_PEN: pen(Qt::black, PS_NULL); break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT: {
            LogFont f;
            f.faceName = QStringLiteral("Courier New");
            m_gdi.selectFont(f);
            break;
        }
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case DEFAULT_GUI_FONT: m_gdi.selectFont(LogFont()); break;
        case DEFAULT_PALETTE: break;
        default: return false;
        }
        return true;
    }
    // A handle beyond the table fails, and so does an empty slot, which includes a slot whose
    // object was deleted.
    if (ih >= m_objects.size())
        return false;
    const GdiObject& o = m_objects[ih];
    if (auto* p = std::get_if<LogPen>(&o))
        m_gdi.selectPen(*p);
    else if (auto* b = std::get_if<LogBrush>(&o))
        m_gdi.selectBrush(*b);
    else if (auto* f = std::get_if<LogFont>(&o))
        m_gdi.selectFont(*f);
    else
        return false;
    return true;
}

// Empties the slot, so a later select of the same handle fails until that handle is created again.
// Deleting an empty or unknown handle is reported as malformed.
bool Playback::deleteObject(quint32 ih)
{
    if (ih & kStockObject)
        return true; // deleting a stock object does nothing
    if (ih >= m_objects.size() || std::holds_alternative<std::monostate>(m_objects[ih]))
        return false;
    m_objects[ih] = std::monostate();
    return true;
}

// Reads a point list: the count sits at offset 24 and the points start at 28. Each point is two
// 32-bit values when wide, two 16-bit values otherwise. For example, 3 wide points occupy bytes
// 28..52. The size product is formed in 64 bits, so a huge count cannot wrap past the bounds
// check.
bool Playback::poly(const RecordView& v, quint32 type, bool wide)
{
    const auto count = v.u32(24);
    const quint64 pointSize = wide ? 8 : 4;
    if (!count || !v.has(28, quint64(*count) * pointSize))
        return false;
    QPolygonF points;
    points.reserve(qsizetype(*count));
    for (quint32 i = 0; i < *count; ++i) {
        const quint64 off = 28 + quint64(i) * pointSize;
        if (wide)
            points << QPointF(v.i32At(off), v.i32At(off + 4));
        else
            points << QPointF(v.i16At(off), v.i16At(off + 2));
    }
    // Only the types listed here are routed to poly by apply, so no default branch is needed.
    switch (type) {
    case EMR_POLYGON:
    case EMR_POLYGON16: m_gdi.polygon(points); break;
    case EMR_POLYLINE:
    case EMR_POLYLINE16: m_gdi.polyline(points, false); break;
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: m_gdi.polyline(points, true); break;
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: m_gdi.polyBezier(points, false); break;
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: m_gdi.polyBezier(points, true); break;
    }
    return true;
}

// Layout: polygon count at 24, total point count at 28, one 32-bit point count per polygon from
// 32, then all points packed together. For example, 2 wide polygons of 3 and 4 points have their
// counts at 32 and 36 and their points from 40, taking 7 × 8 = 56 bytes.
bool Playback::polyPoly(const RecordView& v, quint32 type, bool wide)
{
    const auto polys = v.u32(24);
    const auto total = v.u32(28);
    const quint64 pointSize = wide ? 8 : 4;
    if (!polys || !total || !v.has(32, quint64(*polys) * 4))
        return false;
    const quint64 pointsAt = 32 + quint64(*polys) * 4;
    if (!v.has(pointsAt, quint64(*total) * pointSize))
        return false;
    // The per-polygon counts are summed in 64 bits and must not exceed the checked total, which
    // keeps every read in the loop below inside the span already checked.
    quint64 used = 0;
    for (quint32 i = 0; i < *polys; ++i)
        used += v.u32At(32 + quint64(i) * 4);
    if (used > *total)
        return false;
    std::vector<QPolygonF> polygons;
    polygons.reserve(*polys);
    quint64 next = 0;
    for (quint32 i = 0; i < *polys; ++i) {
        const quint32 n = v.u32At(32 + quint64(i) * 4);
        QPolygonF p;
        p.reserve(qsizetype(n));
        for (quint32 k = 0; k < n; ++k, ++next) {
            const quint64 off = pointsAt + next * pointSize;
            if (wide)
                p << QPointF(v.i32At(off), v.i32At(off + 4));
            else
                p << QPointF(v.i16At(off), v.i16At(off + 2));
        }
        polygons.push_back(std::move(p));
    }
    // Polygons go to the painter as one set, while polylines are drawn one at a time with false,
    // exactly as for EMR_POLYLINE.
    if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16) {
        m_gdi.polyPolygon(polygons);
    } else {
        for (const QPolygonF& p : polygons)
            m_gdi.polyline(p, false);
    }
    return true;
}

// Reads the text part that starts at offset 36: reference point, character count, string offset,
// options, clipping rectangle and spacing offset. All of these lie within the 76 bytes checked
// first, so rectAt cannot fail here. The string and spacing offsets count from the start of the
// record.
bool Playback::text(const RecordView& v, bool wide)
{
    if (v.size() < 76)
        return false;
    const QPointF reference(v.i32At(36), v.i32At(40));
    const quint32 chars = v.u32At(44);
    const quint32 offString = v.u32At(48);
    const quint32 options = v.u32At(52);
    const RectL rect = *rectAt(v, 56);
    const quint32 offDx = v.u32At(72);
    const quint64 unit = wide ? 2 : 1;
    // A character takes 2 bytes in the wide record and 1 byte in the ANSI one. The whole span is
    // checked before any character is read.
    if (chars > 0 && !v.has(offString, quint64(chars) * unit))
        return false;
    // With ETO_PDY each character carries an x and a y advance, 8 bytes apart, and only the x
    // values are kept. For example, 3 characters need 24 bytes, and x is read at offDx, offDx + 8
    // and offDx + 16.
    const quint64 dxPerChar = (options & ETO_PDY) ? 2 : 1;
    // A zero spacing offset means there is no per-character spacing, and dx then stays empty.
    const bool spaced = offDx != 0 && chars > 0;
    if (spaced && !v.has(offDx, quint64(chars) * 4 * dxPerChar))
        return false;
    if (options & ETO_GLYPH_INDEX)
        return true; // glyph numbers of a font we do not have: nothing sensible to draw
    // A check (no drawing) ends here: the spacing is only read to draw.
    if (!m_gdi.drawing())
        return true;
    std::vector<qint32> dx;
    if (spaced) {
        dx.resize(chars);
        for (quint32 i = 0; i < chars; ++i)
            dx[i] = v.i32At(offDx + quint64(i) * 4 * dxPerChar);
    }
    QString s;
    if (wide) {
        s.resize(chars);
        for (quint32 i = 0; i < chars; ++i)
            s[i] = QChar(v.u16At(offString + quint64(i) * 2));
    } else {
        // ANSI text is decoded as code page 1252 from exactly chars bytes; no terminating zero is
        // expected.
        s = cp1252::decode(QByteArray(reinterpret_cast<const char*>(v.data()) + offString, chars));
    }
    m_gdi.textOut(reference, options, rect, s, dx);
    return true;
}

// Handles EMR_BITBLT, which needs at least 100 bytes, and EMR_STRETCHBLT, which adds the source
// width and height at 100 and 104. The destination rectangle is at 24..40, the raster operation at
// 40 and the source origin at 44. The bitmap header and bits are located by the offsets and sizes
// at 80..100.
bool Playback::bitBlt(const RecordView& v, bool stretch)
{
    if (v.size() < (stretch ? 108u : 100u))
        return false;
    const QRectF dest(v.i32At(24), v.i32At(28), v.i32At(32), v.i32At(36));
    const quint32 rop = v.u32At(40);
    const QPointF src(v.i32At(44), v.i32At(48));
    const quint32 usage = v.u32At(80), offBmi = v.u32At(84), cbBmi = v.u32At(88);
    const quint32 offBits = v.u32At(92), cbBits = v.u32At(96);
    // Without a bitmap (cbBmi 0), only the raster operation applies to the destination, so it goes
    // to patBlt with no image.
    if (cbBmi == 0) {
        m_gdi.patBlt(dest, rop);
        return true;
    }
    // decodeDib checks the bitmap's offsets and sizes even when it does not decode pixels. A
    // failure marks the whole record as malformed.
    const DibResult dib = decodeDib(v, offBmi, cbBmi, offBits, cbBits, usage, m_decodePixels && m_gdi.drawing());
    if (!dib.ok)
        return false;
    // BitBlt does not scale, so the source size is the destination size.
    const QSizeF srcSize = stretch ? QSizeF(v.i32At(100), v.i32At(104)) : dest.size();
    m_gdi.drawImage(dest, dib.image, QRectF(src, srcSize), rop);
    return true;
}

// Fields: destination origin at 24 and 28, source rectangle at 32..48, bitmap offsets and sizes at
// 48..64, usage and raster operation at 64 and 68, and destination size at 72 and 76. The last of
// these ends at byte 80, hence the 80-byte minimum.
bool Playback::stretchDIBits(const RecordView& v)
{
    if (v.size() < 80)
        return false;
    const qint32 xSrc = v.i32At(32), ySrc = v.i32At(36), cxSrc = v.i32At(40), cySrc = v.i32At(44);
    const quint32 offBmi = v.u32At(48), cbBmi = v.u32At(52), offBits = v.u32At(56), cbBits = v.u32At(60);
    const quint32 usage = v.u32At(64), rop = v.u32At(68);
    const QRectF dest(v.i32At(24), v.i32At(28), v.i32At(72), v.i32At(76));
    const DibResult dib = decodeDib(v, offBmi, cbBmi, offBits, cbBits, usage, m_decodePixels && m_gdi.drawing());
    if (!dib.ok)
        return false;
    // A null image skips the drawing, but the record still counts as sound.
    if (!dib.image.isNull()) {
        // The source origin counts from the bitmap's lower-left corner.
        const double top = double(dib.image.height()) - ySrc - cySrc;
        m_gdi.drawImage(dest, dib.image, QRectF(xSrc, top, cxSrc, cySrc), rop);
    }
    return true;
}

// Copies a bitmap without scaling. The destination and source origins are at 24..40 and the shared
// extent at 40 and 44. Source rows are flipped as in stretchDIBits, and the copy is always drawn
// with SRCCOPY.
bool Playback::setDIBitsToDevice(const RecordView& v)
{
    if (v.size() < 76)
        return false;
    const qint32 xDest = v.i32At(24), yDest = v.i32At(28), xSrc = v.i32At(32), ySrc = v.i32At(36);
    const qint32 cx = v.i32At(40), cy = v.i32At(44);
    const quint32 offBmi = v.u32At(48), cbBmi = v.u32At(52), offBits = v.u32At(56), cbBits = v.u32At(60);
    const quint32 usage = v.u32At(64);
    const DibResult dib = decodeDib(v, offBmi, cbBmi, offBits, cbBits, usage, m_decodePixels && m_gdi.drawing());
    if (!dib.ok)
        return false;
    if (!dib.image.isNull()) {
        const double top = double(dib.image.height()) - ySrc - cy;
        m_gdi.drawImage(QRectF(xDest, yDest, cx, cy), dib.image, QRectF(xSrc, top, cx, cy), SRCCOPY);
    }
    return true;
}

// Reads the region data size at 8, the mode at 12 and the region data from 16. A size of zero
// passes no region to selectClipRegion. Otherwise a 32-byte region header comes first, and its
// rectangle count at 24 must fit in the remaining bytes: count × 16 ≤ size − 32.
bool Playback::clipRegion(const RecordView& v)
{
    const auto cb = v.u32(8);
    const auto mode = v.u32(12);
    if (!cb || !mode || !v.has(16, *cb))
        return false;
    if (*cb == 0)
        return m_gdi.selectClipRegion(*mode, nullptr);
    if (*cb < 32)
        return false;
    const quint32 count = v.u32At(24);
    if (quint64(count) * 16 > *cb - 32)
        return false;
    QRegion region;
    QVector<QRect> rects;
    rects.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        // The rectangles start after the 16-byte record start and the 32-byte region header, at
        // offset 48.
        const quint64 off = 48 + quint64(i) * 16;
        const RectL r{v.i32At(off), v.i32At(off + 4), v.i32At(off + 8), v.i32At(off + 12)};
        // GDI rectangles leave out their right and bottom edges, while QRect's two-point form
        // includes them, hence the −1. For example, left 0 and right 10 become x 0..9, still 10
        // pixels wide. Empty or inverted rectangles are dropped.
        if (r.right > r.left && r.bottom > r.top)
            rects << QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    region.setRects(rects.constData(), int(rects.size()));
    return m_gdi.selectClipRegion(*mode, &region);
}

// Dispatches one record by its type. Each record's parameters start at offset 8, after its type
// and size, and need confirms the record is long enough before any fixed-offset read. Cases that
// return the painter's own boolean let the painter refuse values, and a refusal counts as
// malformed.
bool Playback::apply(const Record& r)
{
    const RecordView& v = r.view;
    auto need = [&v](quint32 size) { return v.size() >= size; };
    switch (r.type) {
    case EMR_HEADER:
    case EMR_EOF: return true;
    case EMR_SETWINDOWEXTEX:
        return need(16) && m_gdi.setWindowExt(QSizeF(v.i32At(8), v.i32At(12)));
    case EMR_SETWINDOWORGEX:
        if (!need(16))
            return false;
        m_gdi.setWindowOrg(QPointF(v.i32At(8), v.i32At(12)));
        return true;
    case EMR_SETVIEWPORTEXTEX:
        return need(16) && m_gdi.setViewportExt(QSizeF(v.i32At(8), v.i32At(12)));
    case EMR_SETVIEWPORTORGEX:
        if (!need(16))
            return false;
        m_gdi.setViewportOrg(QPointF(v.i32At(8), v.i32At(12)));
        return true;
    case EMR_SETPIXELV:
        if (!need(20))
            return false;
        m_gdi.setPixel(QPointF(v.i32At(8), v.i32At(12)), fromColorRef(v.u32At(16)));
        return true;
    case EMR_SETMAPMODE: return need(12) && m_gdi.setMapMode(v.u32At(8));
    case EMR_SETBKMODE:
        if (!need(12))
            return false;
        m_gdi.setBkMode(v.u32At(8));
        return true;
    case EMR_SETPOLYFILLMODE:
        if (!need(12))
            return false;
        m_gdi.setPolyFillMode(v.u32At(8));
        return true;
    case EMR_SETROP2:
        if (!need(12))
            return false;
        m_gdi.setRop2(v.u32At(8));
        return true;
    // The stretch mode is accepted but not passed on to the painter.
    case EMR_SETSTRETCHBLTMODE: return need(12);
    case EMR_SETTEXTALIGN:
        if (!need(12))
            return false;
        m_gdi.setTextAlign(v.u32At(8));
        return true;
    case EMR_SETTEXTCOLOR:
        if (!need(12))
            return false;
        m_gdi.setTextColor(fromColorRef(v.u32At(8)));
        return true;
    case EMR_SETBKCOLOR:
        if (!need(12))
            return false;
        m_gdi.setBkColor(fromColorRef(v.u32At(8)));
        return true;
    case EMR_MOVETOEX:
        if (!need(16))
            return false;
        m_gdi.moveTo(QPointF(v.i32At(8), v.i32At(12)));
        return true;
    case EMR_LINETO:
        if (!need(16))
            return false;
        m_gdi.lineTo(QPointF(v.i32At(8), v.i32At(12)));
        return true;
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT: {
        const auto rect = rectAt(v, 8);
        if (!rect)
            return false;
        if (r.type == EMR_INTERSECTCLIPRECT)
            m_gdi.intersectClipRect(*rect);
        else
            m_gdi.excludeClipRect(*rect);
        return true;
    }
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
        if (!need(24))
            return false;
        const qint32 a = v.i32At(8), b = v.i32At(12), c = v.i32At(16), d = v.i32At(20);
        return r.type == EMR_SCALEWINDOWEXTEX ? m_gdi.scaleWindowExt(a, b, c, d)
                                              : m_gdi.scaleViewportExt(a, b, c, d);
    }
    case EMR_SAVEDC: return m_gdi.saveDC();
    case EMR_RESTOREDC: return need(12) && m_gdi.restoreDC(v.i32At(8));
    case EMR_SETWORLDTRANSFORM: {
        const auto t = xformAt(v, 8);
        return t && m_gdi.setWorldTransform(*t);
    }
    case EMR_MODIFYWORLDTRANSFORM: {
        const auto t = xformAt(v, 8);
        // The transform fills offsets 8..32 and the combine mode sits at 32, hence the 36-byte
        // minimum.
        return t && need(36) && m_gdi.modifyWorldTransform(*t, v.u32At(32));
    }
    case EMR_SELECTOBJECT: return need(12) && selectObject(v.u32At(8));
    case EMR_DELETEOBJECT: return need(12) && deleteObject(v.u32At(8));
    case EMR_CREATEPEN:
        return need(28) && createObject(v.u32At(8), LogPen{v.u32At(12), v.i32At(16), fromColorRef(v.u32At(24))});
    // Pen fields: handle at 8, style at 28, width at 32, brush style at 36, colour at 40, and a
    // count of user style entries at 48. The 32-bit entries themselves follow from 52; they are
    // bounds-checked but not used.
    case EMR_EXTCREATEPEN: {
        if (!need(52))
            return false;
        const quint32 entries = v.u32At(48);
        if (!v.has(52, quint64(entries) * 4))
            return false;
        const quint32 brushStyle = v.u32At(36);
        LogPen pen{v.u32At(28), v.i32At(32), fromColorRef(v.u32At(40))};
        // A pen with a null brush draws nothing. Its style bits become PS_NULL while the end cap,
        // join and geometric bits stay, so 0x10201 becomes 0x10205.
        if (brushStyle == BS_NULL)
            pen.style = (pen.style & ~quint32(PS_STYLE_MASK)) | PS_NULL;
        if (!(pen.style & PS_GEOMETRIC))
            pen.width = 0; // cosmetic pens are one pixel wide
        return createObject(v.u32At(8), pen);
    }
    case EMR_CREATEBRUSHINDIRECT:
        return need(24) && createObject(v.u32At(8), LogBrush{v.u32At(12), fromColorRef(v.u32At(16)), v.u32At(20)});
    case 94: // EMR_CREATEDIBPATTERNBRUSHPT: drawn as a grey solid brush
    case 93: // EMR_CREATEMONOBRUSH
        return need(12) && createObject(v.u32At(8), LogBrush{BS_SOLID, QColor(128, 128, 128), 0});
    case EMR_EXTCREATEFONTINDIRECTW: {
        // The minimum is 12 bytes of record start and handle plus a 92-byte logical font. The
        // font's face name is 32 UTF-16 units at 40..104.
        if (!need(12 + 92))
            return false;
        LogFont f;
        f.height = v.i32At(12);
        f.width = v.i32At(16);
        f.escapement = v.i32At(20);
        f.orientation = v.i32At(24);
        f.weight = v.i32At(28);
        f.italic = *v.u8(32) != 0;
        f.underline = *v.u8(33) != 0;
        f.strikeOut = *v.u8(34) != 0;
        f.charSet = *v.u8(35);
        f.outPrecision = *v.u8(36);
        f.clipPrecision = *v.u8(37);
        f.quality = *v.u8(38);
        f.pitchAndFamily = *v.u8(39);
        QString face;
        // The face name ends at the first zero unit or after 32 units, whichever comes first.
        for (int i = 0; i < 32; ++i) {
            const quint16 c = v.u16At(40 + quint64(i) * 2);
            if (c == 0)
                break;
            face += QChar(c);
        }
        f.faceName = face;
        return createObject(v.u32At(8), f);
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
        const auto rect = rectAt(v, 8);
        if (!rect)
            return false;
        if (r.type == EMR_RECTANGLE)
            m_gdi.rectangle(*rect);
        else
            m_gdi.ellipse(*rect);
        return true;
    }
    case EMR_ROUNDRECT: {
        const auto rect = rectAt(v, 8);
        if (!rect || !need(32))
            return false;
        m_gdi.roundRect(*rect, QSizeF(v.i32At(24), v.i32At(28)));
        return true;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
        const auto box = rectAt(v, 8);
        if (!box || !need(40))
            return false;
        // kind is 0 for arc and arc-to, 1 for chord and 2 for pie. The last argument is true only
        // for EMR_ARCTO.
        const int kind = r.type == EMR_CHORD ? 1 : r.type == EMR_PIE ? 2 : 0;
        m_gdi.arc(*box, QPointF(v.i32At(24), v.i32At(28)), QPointF(v.i32At(32), v.i32At(36)), kind,
                  r.type == EMR_ARCTO);
        return true;
    }
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO: return poly(v, r.type, true);
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: return poly(v, r.type, false);
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON: return polyPoly(v, r.type, true);
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: return polyPoly(v, r.type, false);
    case EMR_EXTSELECTCLIPRGN: return clipRegion(v);
    case EMR_BITBLT: return bitBlt(v, false);
    case EMR_STRETCHBLT: return bitBlt(v, true);
    case EMR_STRETCHDIBITS: return stretchDIBits(v);
    case EMR_SETDIBITSTODEVICE: return setDIBitsToDevice(v);
    case EMR_EXTTEXTOUTW: return text(v, true);
    case EMR_EXTTEXTOUTA: return text(v, false);
    default: return true; // not drawn: skipped by its size
    }
}

// Names a refused record by its index, type and byte offset, for check's message.
QString recordFault(const Record& r)
{
    return tr("record %1 (type %2) at offset %3 is damaged").arg(r.index).arg(r.type).arg(r.offset);
}

} // namespace

// Runs the whole document through a Playback with no QPainter and without decoding pixels,
// counting records as it goes. It returns the first problem in this order: a damaged record, then
// a fault reported by walkRecords, then a record count that disagrees with the header.
QString TEmfPlayer::check(const QByteArray& document)
{
    QString error;
    const auto* data = reinterpret_cast<const uchar*>(document.constData());
    const auto header = readHeader(data, quint64(document.size()), &error);
    if (!header)
        return error;
    TGdiPainter gdi(nullptr, QTransform(), QSizeF(header->pixelsPerMMX(), header->pixelsPerMMY()));
    Playback playback(gdi, false);
    QString fault;
    // Starts at one to count the header; the callback adds one for each record it accepts.
    quint64 records = 1; // the header
    const QString walk = walkRecords(data, *header, [&](const Record& r) {
        if (!playback.apply(r)) {
            fault = recordFault(r);
            return false;
        }
        ++records;
        return true;
    });
    if (!fault.isEmpty())
        return fault;
    if (!walk.isEmpty())
        return walk;
    if (records != header->records)
        return tr("the metafile header gives %1 records but the metafile holds %2").arg(header->records).arg(records);
    return QString();
}

// Returns false only when the header cannot be read. A fault later in the record chain is passed
// back through error, but play still returns true.
bool TEmfPlayer::play(const QByteArray& document, QPainter& painter, const QRectF& target, QString* error)
{
    const auto* data = reinterpret_cast<const uchar*>(document.constData());
    const auto header = readHeader(data, quint64(document.size()), error);
    if (!header)
        return false;
    // Frame values are in hundredths of a millimetre, so device pixels are value × ppmm / 100. For
    // example, a right edge of 21000 at 3.78 ppmm gives 793.8, which rounds to 794.
    const double ppmmX = header->pixelsPerMMX(), ppmmY = header->pixelsPerMMY();
    // The frame in device pixels, rounded as picture sizes are.
    QRectF frame(QPointF(std::round(header->frame.left * ppmmX / 100.0), std::round(header->frame.top * ppmmY / 100.0)),
                 QPointF(std::round(header->frame.right * ppmmX / 100.0), std::round(header->frame.bottom * ppmmY / 100.0)));
    // An empty frame falls back to the header's bounds. One is added to right and bottom, so a
    // single-pixel bounds gives a 1 × 1 frame.
    if (frame.width() <= 0 || frame.height() <= 0) {
        const RectL& b = header->bounds;
        frame = QRectF(QPointF(b.left, b.top), QPointF(double(b.right) + 1, double(b.bottom) + 1));
    }
    if (frame.width() <= 0 || frame.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return true; // nothing to show
    // Moves the frame's top-left corner to the origin, scales the frame to the target's size, then
    // moves it to the target's corner. For example, a frame 794 pixels wide drawn into a 397-wide
    // target is scaled by 0.5.
    const QTransform pageToTarget = QTransform::fromTranslate(-frame.left(), -frame.top())
                                    * QTransform::fromScale(target.width() / frame.width(),
                                                            target.height() / frame.height())
                                    * QTransform::fromTranslate(target.left(), target.top());
    TGdiPainter gdi(&painter, pageToTarget, QSizeF(ppmmX, ppmmY));
    Playback playback(gdi, true);
    const QString walk = walkRecords(data, *header, [&](const Record& r) {
        playback.apply(r); // a malformed record is skipped
        return true;
    });
    if (!walk.isEmpty() && error)
        *error = walk;
    return true;
}
