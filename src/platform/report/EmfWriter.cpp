/*
 * Builds an enhanced metafile in memory: each drawing or state call appends one little-endian
 * record to m_body and counts it. finish puts the header in front, filling its byte size, record
 * count, handle count and bounds from that running state, and then clears the writer for the next
 * picture. Object handles come from a slot table in which slot 0 is reserved and the lowest free
 * slot is reused after a delete. appendRecordsOf splices in another document's records and
 * renumbers its object handles into the same table, so they never collide with objects the caller
 * still holds.
 */
#include "platform/report/EmfWriter.h"

#include "platform/report/EmfDocument.h"

#include <QPainter>
#include <unordered_map>

using namespace emf;

namespace {

// The reference device written into headers: a 96 dpi screen of
// 1920 x 1440 pixels, 508 x 381 mm, so that one logical unit is one
// report pixel for every reader.
constexpr qint32 kDevicePixelsX = 1920, kDevicePixelsY = 1440;
// The millimetre pair is also written times 1000 at the end of the header, as its micrometre size.
constexpr qint32 kDeviceMMX = 508, kDeviceMMY = 381;

// Object-creating records carry their handle right after the record header.
bool createsObject(quint32 type)
{
    // appendRecordsOf renumbers the handle field only of the record types listed here, so a
    // creating record left off this list would keep the source document's handle number.
    switch (type) {
    case EMR_CREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_EXTCREATEPEN:
    case 49: // EMR_CREATEPALETTE
    case 93: // EMR_CREATEMONOBRUSH
    case 94: // EMR_CREATEDIBPATTERNBRUSHPT
        return true;
    default:
        return false;
    }
}

} // namespace

// Slot 0 starts marked used, so allocateHandle never returns 0 and the first object gets handle 1.
TEmfWriter::TEmfWriter() : m_handleUsed(1, true) {}

// Writes a record made only of 32-bit fields: type, total size, then the values. Example:
// setWindowOrg({5, 7}) writes type, 16, 5, 7, since the size counts the 8-byte type/size pair plus
// 4 bytes per value. Signed values go out as their two's-complement bit pattern.
void TEmfWriter::simple(quint32 type, std::initializer_list<quint32> values)
{
    ByteAppender a(m_body);
    a.u32(type);
    a.u32(quint32(8 + 4 * values.size()));
    for (quint32 v : values)
        a.u32(v);
    ++m_records;
}

void TEmfWriter::setMapMode(quint32 mode) { simple(EMR_SETMAPMODE, {mode}); }
void TEmfWriter::setBkMode(quint32 mode) { simple(EMR_SETBKMODE, {mode}); }
void TEmfWriter::setTextAlign(quint32 align) { simple(EMR_SETTEXTALIGN, {align}); }
void TEmfWriter::setTextColor(const QColor& color) { simple(EMR_SETTEXTCOLOR, {toColorRef(color)}); }
void TEmfWriter::setBkColor(const QColor& color) { simple(EMR_SETBKCOLOR, {toColorRef(color)}); }
void TEmfWriter::setPolyFillMode(quint32 mode) { simple(EMR_SETPOLYFILLMODE, {mode}); }
void TEmfWriter::setWindowOrg(QPoint p) { simple(EMR_SETWINDOWORGEX, {quint32(p.x()), quint32(p.y())}); }
void TEmfWriter::setWindowExt(QSize s) { simple(EMR_SETWINDOWEXTEX, {quint32(s.width()), quint32(s.height())}); }
void TEmfWriter::setViewportOrg(QPoint p) { simple(EMR_SETVIEWPORTORGEX, {quint32(p.x()), quint32(p.y())}); }
void TEmfWriter::setViewportExt(QSize s) { simple(EMR_SETVIEWPORTEXTEX, {quint32(s.width()), quint32(s.height())}); }
void TEmfWriter::saveDC() { simple(EMR_SAVEDC, {}); }
// relative is stored as its bit pattern, so the default -1 is written as 0xFFFFFFFF.
void TEmfWriter::restoreDC(qint32 relative) { simple(EMR_RESTOREDC, {quint32(relative)}); }
void TEmfWriter::moveTo(QPoint p) { simple(EMR_MOVETOEX, {quint32(p.x()), quint32(p.y())}); }
void TEmfWriter::lineTo(QPoint p) { simple(EMR_LINETO, {quint32(p.x()), quint32(p.y())}); }
void TEmfWriter::selectObject(quint32 handle) { simple(EMR_SELECTOBJECT, {handle}); }

void TEmfWriter::deleteObject(quint32 handle)
{
    simple(EMR_DELETEOBJECT, {handle});
    // The record is written before the slot is freed, so the next create may reuse the same number
    // right after this delete.
    releaseHandle(handle);
}

void TEmfWriter::rectRecord(quint32 type, const RectL& r)
{
    simple(type, {quint32(r.left), quint32(r.top), quint32(r.right), quint32(r.bottom)});
}

void TEmfWriter::intersectClipRect(const RectL& r) { rectRecord(EMR_INTERSECTCLIPRECT, r); }
void TEmfWriter::rectangle(const RectL& r) { rectRecord(EMR_RECTANGLE, r); }
void TEmfWriter::ellipse(const RectL& r) { rectRecord(EMR_ELLIPSE, r); }

// corner is written as two more 32-bit fields after the rectangle, giving a 32-byte record.
void TEmfWriter::roundRect(const RectL& r, QSize corner)
{
    simple(EMR_ROUNDRECT, {quint32(r.left), quint32(r.top), quint32(r.right), quint32(r.bottom),
                           quint32(corner.width()), quint32(corner.height())});
}

// Scans from slot 1 for the lowest free slot, so a handle freed by deleteObject is reused first.
// The table grows only when every slot is taken, and m_handleCount then follows its size: with
// slots 0..2 all used the new handle is 3 and the count 4. The count never shrinks, because the
// header must cover the largest handle ever live.
quint32 TEmfWriter::allocateHandle()
{
    for (quint32 i = 1; i < m_handleUsed.size(); ++i) {
        if (!m_handleUsed[i]) {
            m_handleUsed[i] = true;
            return i;
        }
    }
    m_handleUsed.push_back(true);
    const quint32 handle = quint32(m_handleUsed.size() - 1);
    m_handleCount = qMax(m_handleCount, handle + 1);
    return handle;
}

// Ignores 0 and numbers outside the table, so stock-object values or a repeated release leave the
// slot table unchanged.
void TEmfWriter::releaseHandle(quint32 handle)
{
    if (handle > 0 && handle < m_handleUsed.size())
        m_handleUsed[handle] = false;
}

// The extra 0 fills the unused second half of the pen-width point, so the record is 8 + 5 * 4 = 28
// bytes.
quint32 TEmfWriter::createPen(const LogPen& pen)
{
    const quint32 h = allocateHandle();
    simple(EMR_CREATEPEN, {h, pen.style, quint32(pen.width), 0u, toColorRef(pen.color)});
    return h;
}

quint32 TEmfWriter::createBrush(const LogBrush& brush)
{
    const quint32 h = allocateHandle();
    simple(EMR_CREATEBRUSHINDIRECT, {h, brush.style, toColorRef(brush.color), brush.hatch});
    return h;
}

// Written field by field because LOGFONTW mixes sizes: five 32-bit values, eight single bytes and
// 32 UTF-16 units of face name make up its 92 bytes.
quint32 TEmfWriter::createFont(const LogFont& font)
{
    const quint32 h = allocateHandle();
    ByteAppender a(m_body);
    a.u32(EMR_EXTCREATEFONTINDIRECTW);
    a.u32(8 + 4 + 92); // a plain LOGFONTW
    a.u32(h);
    a.i32(font.height);
    a.i32(font.width);
    a.i32(font.escapement);
    a.i32(font.orientation);
    a.i32(font.weight);
    a.u8(font.italic ? 1 : 0);
    a.u8(font.underline ? 1 : 0);
    a.u8(font.strikeOut ? 1 : 0);
    a.u8(font.charSet);
    a.u8(font.outPrecision);
    a.u8(font.clipPrecision);
    a.u8(font.quality);
    a.u8(font.pitchAndFamily);
    // Face names are cut to 31 units, so the 32nd unit written is always a terminating zero, and
    // shorter names are zero-padded.
    const QString face = font.faceName.left(31);
    for (int i = 0; i < 32; ++i)
        a.u16(i < face.size() ? face.at(i).unicode() : 0);
    // Counted here by hand because this record does not go through simple.
    ++m_records;
    return h;
}

// Scans the points once, both to set fits16 and to build the inclusive bounding box that goes into
// the record.
void TEmfWriter::polyRecord(quint32 type16, quint32 type32, const QVector<QPoint>& points)
{
    // Bounds of the points decide between 16- and 32-bit coordinates.
    bool fits16 = true;
    // An empty list keeps left/top at 0 and right/bottom at -1, an empty box, and writes a point
    // count of 0.
    qint32 l = 0, t = 0, r = -1, b = -1;
    for (int i = 0; i < points.size(); ++i) {
        const QPoint& p = points[i];
        if (p.x() < -32768 || p.x() > 32767 || p.y() < -32768 || p.y() > 32767)
            fits16 = false;
        // The first point seeds the box so that it is not stretched toward the initial zeros.
        if (i == 0) {
            l = r = p.x();
            t = b = p.y();
        } else {
            l = qMin(l, p.x());
            r = qMax(r, p.x());
            t = qMin(t, p.y());
            b = qMax(b, p.y());
        }
    }
    ByteAppender a(m_body);
    const quint32 n = quint32(points.size());
    a.u32(fits16 ? type16 : type32);
    // The size is 8 for type and size, 16 for the bounds and 4 for the count, plus 4 or 8 bytes
    // per point. Three points that fit give 28 + 12 = 40; a single x of 40000 switches every point
    // to the 32-bit record, 28 + 24 = 52.
    const quint32 size = 8 + 16 + 4 + n * (fits16 ? 4 : 8);
    a.u32((size + 3) & ~3u);
    a.i32(l);
    a.i32(t);
    a.i32(r);
    a.i32(b);
    a.u32(n);
    for (const QPoint& p : points) {
        if (fits16) {
            a.i16(qint16(p.x()));
            a.i16(qint16(p.y()));
        } else {
            a.i32(p.x());
            a.i32(p.y());
        }
    }
    a.pad4();
    ++m_records;
}

void TEmfWriter::polygon(const QVector<QPoint>& points) { polyRecord(EMR_POLYGON16, EMR_POLYGON, points); }
void TEmfWriter::polyline(const QVector<QPoint>& points) { polyRecord(EMR_POLYLINE16, EMR_POLYLINE, points); }

// The record holds 76 fixed bytes, then the UTF-16 text padded to 4 bytes, then the optional
// advances. For example, 3 characters take 6 bytes padded to 8, which gives 84 bytes, or 96 with
// dx.
void TEmfWriter::extTextOut(QPoint reference, quint32 options, const RectL& rect, const QString& text,
                            const QVector<qint32>& dx, const QRect& bounds)
{
    const quint32 n = quint32(text.size());
    const quint32 fixed = 76;
    const quint32 textBytes = (n * 2 + 3) & ~3u;
    // Advances are written only when there is exactly one per UTF-16 unit; otherwise the dx offset
    // field is written as 0 and no advances follow.
    const bool withDx = dx.size() == text.size();
    const quint32 size = fixed + textBytes + (withDx ? n * 4 : 0);
    ByteAppender a(m_body);
    a.u32(EMR_EXTTEXTOUTW);
    a.u32(size);
    // bounds is a QRect, whose right() and bottom() are inclusive, matching the inclusive bounds
    // of the record.
    a.i32(bounds.left());
    a.i32(bounds.top());
    a.i32(bounds.right());
    a.i32(bounds.bottom());
    a.u32(1); // GM_COMPATIBLE
    // Scale from page units to 0.01 mm.
    a.f32(2540.0f / kReportDpi);
    a.f32(2540.0f / kReportDpi);
    a.i32(reference.x());
    a.i32(reference.y());
    a.u32(n);
    // The string starts right after the fixed part, so its offset equals fixed.
    a.u32(fixed);
    a.u32(options);
    a.i32(rect.left);
    a.i32(rect.top);
    a.i32(rect.right);
    a.i32(rect.bottom);
    a.u32(withDx ? fixed + textBytes : 0);
    for (QChar c : text)
        a.u16(c.unicode());
    a.pad4();
    if (withDx) {
        for (qint32 d : dx)
            a.i32(d);
    }
    ++m_records;
}

// A null image writes nothing and adds no record.
void TEmfWriter::stretchDIBits(const RectL& dest, const QImage& image)
{
    if (image.isNull())
        return;
    // Transparent parts are laid on white: GDI copies colours only.
    QImage rgb(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    }
    const int w = rgb.width(), h = rgb.height();
    // Each 24-bit row is padded to a multiple of 4 bytes: width 5 needs 15 bytes, (120 + 31) / 32
    // = 4 words, so the stride is 16 with one zero byte.
    const quint32 stride = quint32((w * 24 + 31) / 32) * 4;
    const quint32 bitsSize = stride * quint32(h);
    const quint32 fixed = 80, bmiSize = 40;
    ByteAppender a(m_body);
    a.u32(EMR_STRETCHDIBITS);
    // The record holds the 80-byte fixed part, the 40-byte BITMAPINFOHEADER and then the pixel
    // rows, in that order; the offsets written below point at these parts.
    a.u32(fixed + bmiSize + bitsSize);
    a.i32(dest.left);
    a.i32(dest.top);
    // Bounds are inclusive, so one is taken off the exclusive right and bottom of dest.
    a.i32(dest.right - 1);
    a.i32(dest.bottom - 1);
    a.i32(dest.left);
    a.i32(dest.top);
    // The whole image is the source, with origin 0,0 and size w by h, stretched to the width and
    // height of dest.
    a.i32(0);
    a.i32(0);
    a.i32(w);
    a.i32(h);
    a.u32(fixed);
    a.u32(bmiSize);
    a.u32(fixed + bmiSize);
    a.u32(bitsSize);
    a.u32(DIB_RGB_COLORS);
    a.u32(SRCCOPY);
    a.i32(dest.right - dest.left);
    a.i32(dest.bottom - dest.top);
    // BITMAPINFOHEADER: bottom-up 24-bit rows.
    a.u32(bmiSize);
    a.i32(w);
    // A positive height marks the rows as stored bottom-up.
    a.i32(h);
    a.u16(1);
    a.u16(24);
    a.u32(BI_RGB);
    a.u32(bitsSize);
    a.i32(3780);
    a.i32(3780);
    a.u32(0);
    a.u32(0);
    // The pixel rows are written straight into the grown buffer: DIB row y takes image scanline h
    // - 1 - y, with its bytes in blue, green, red order.
    const qsizetype start = m_body.size();
    m_body.resize(start + bitsSize);
    uchar* out = reinterpret_cast<uchar*>(m_body.data()) + start;
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(h - 1 - y));
        uchar* row = out + qsizetype(y) * stride;
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(qBlue(src[x]));
            row[3 * x + 1] = uchar(qGreen(src[x]));
            row[3 * x + 2] = uchar(qRed(src[x]));
        }
        // Pad bytes are set explicitly, because resize leaves the new bytes of a QByteArray
        // uninitialised.
        for (quint32 pad = quint32(3 * w); pad < stride; ++pad)
            row[pad] = 0;
    }
    ++m_records;
}

// Records are collected in copied and handle slots are taken as they appear, but nothing reaches
// m_body until the whole document has been walked without error. A failure therefore leaves the
// body and the record count untouched and gives the taken slots back.
bool TEmfWriter::appendRecordsOf(const QByteArray& document, std::vector<quint32>* leftovers)
{
    const auto* data = reinterpret_cast<const uchar*>(document.constData());
    auto header = readHeader(data, quint64(document.size()), nullptr);
    if (!header)
        return false;
    QByteArray copied;
    int copiedRecords = 0;
    std::unordered_map<quint32, quint32> handles; // theirs -> ours
    std::vector<quint32> created;
    bool sound = true;
    const QString error = walkRecords(data, *header, [&](const Record& r) {
        // The source's own header and end record are dropped; finish writes this document's header
        // and end record.
        if (r.type == EMR_EOF || r.type == EMR_HEADER)
            return true;
        QByteArray rec(reinterpret_cast<const char*>(r.view.data()), r.view.size());
        // For every record type remapped here, the object handle sits at byte offset 8, right
        // after type and size.
        auto patch = [&rec](quint32 value) { qToLittleEndian<quint32>(value, rec.data() + 8); };
        if (createsObject(r.type) || r.type == EMR_SELECTOBJECT || r.type == EMR_DELETEOBJECT) {
            const auto theirs = r.view.u32(8);
            // When no handle can be read, the walk ends and the document counts as unsound.
            if (!theirs) {
                sound = false;
                return false;
            }
            if (r.type == EMR_SELECTOBJECT && (*theirs & kStockObject)) {
                // stock objects keep their handle
            } else if (createsObject(r.type)) {
                // If the source reuses a handle number while its object is still alive, a delete
                // for our old object is inserted first, so that slot is freed and drops out of
                // created.
                auto old = handles.find(*theirs);
                if (old != handles.end()) { // re-created without a delete: drop the old one
                    QByteArray del;
                    ByteAppender d(del);
                    d.u32(EMR_DELETEOBJECT);
                    d.u32(12);
                    d.u32(old->second);
                    copied += del;
                    ++copiedRecords;
                    releaseHandle(old->second);
                    std::erase(created, old->second);
                }
                // Slots are shared with the writer's own objects, so a copied object never takes a
                // handle the caller still holds.
                const quint32 ours = allocateHandle();
                handles[*theirs] = ours;
                created.push_back(ours);
                patch(ours);
            } else {
                auto found = handles.find(*theirs);
                if (found == handles.end())
                    return true; // a handle that was never created: leave the record out
                patch(found->second);
                // After a delete the source may reuse the number; erasing the mapping means a
                // later select of it is dropped until the number is created again.
                if (r.type == EMR_DELETEOBJECT) {
                    releaseHandle(found->second);
                    std::erase(created, found->second);
                    handles.erase(found);
                }
            }
        }
        copied += rec;
        ++copiedRecords;
        return true;
    });
    // walkRecords reports failure as a non-empty message. Either kind of failure gives back every
    // slot still held by copied objects.
    if (!error.isEmpty() || !sound) {
        for (quint32 h : created)
            releaseHandle(h);
        return false;
    }
    m_body += copied;
    m_records += copiedRecords;
    // Objects the other document left alive are ours to delete.
    if (leftovers) {
        *leftovers = created;
    } else {
        // The deletes are appended after the copied records, so the objects are freed only after
        // their last use.
        for (quint32 h : created)
            deleteObject(h);
    }
    return true;
}

// Invalid rectangles are ignored; the first valid one replaces the empty bounds.
void TEmfWriter::includeBounds(const QRect& r)
{
    if (r.isValid())
        m_bounds = m_bounds.isValid() ? m_bounds.united(r) : r;
}

// The end record is appended to the body before the header is built, so the header's byte and
// record counts include it; the +1 in the record count is the header itself.
QByteArray TEmfWriter::finish(const RectL& frame)
{
    // No palette entries; 16 is the offset of those entries, and 20 repeats this record's own
    // size, 8 + 3 * 4.
    simple(EMR_EOF, {0u, 16u, 20u});
    QByteArray out;
    out.reserve(kHeaderSize + m_body.size());
    ByteAppender a(out);
    a.u32(EMR_HEADER);
    a.u32(kHeaderSize);
    if (m_bounds.isValid()) {
        a.i32(m_bounds.left());
        a.i32(m_bounds.top());
        a.i32(m_bounds.right());
        a.i32(m_bounds.bottom());
    } else { // an empty picture
        a.i32(0);
        a.i32(0);
        a.i32(-1);
        a.i32(-1);
    }
    a.i32(frame.left);
    a.i32(frame.top);
    a.i32(frame.right);
    a.i32(frame.bottom);
    a.u32(kSignature);
    a.u32(kVersion);
    a.u32(quint32(kHeaderSize + m_body.size()));
    a.u32(quint32(m_records + 1));
    // The header field is 16 bits wide, so the count is capped at 0xFFFF.
    a.u16(quint16(qMin<quint32>(m_handleCount, 0xFFFF)));
    a.u16(0);
    a.u32(0); // no description
    a.u32(0);
    a.u32(0); // no palette
    a.i32(kDevicePixelsX);
    a.i32(kDevicePixelsY);
    a.i32(kDeviceMMX);
    a.i32(kDeviceMMY);
    a.u32(0); // no pixel format
    a.u32(0);
    a.u32(0); // not OpenGL
    a.i32(kDeviceMMX * 1000);
    a.i32(kDeviceMMY * 1000);
    out += m_body;
    // Every field is reset to its constructor state, so the same writer can build the next
    // picture.
    m_body.clear();
    m_records = 0;
    m_handleUsed.assign(1, true);
    m_handleCount = 1;
    m_bounds = QRect();
    return out;
}
