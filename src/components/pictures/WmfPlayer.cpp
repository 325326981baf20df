/*
 * Interprets Windows metafiles: it finds the headers, steps through the size-prefixed records and
 * either draws them through a TGdiPainter or only measures them. readHeaders locates an optional
 * placeable header and the standard header. walkRecords visits each record up to META_EOF as a
 * RecordView bounded to that record. Playback::apply acts on each visit, keeping a table of pens,
 * brushes and fonts plus a window state that is saved and restored alongside the device context.
 * inspect walks once with a painter-less TGdiPainter to count records and malformed ones and to
 * choose the frame; play calls inspect, then walks again with a real painter so the frame fills
 * the target.
 */
#include "components/pictures/WmfPlayer.h"

#include "components/pictures/WmfRecords.h"
#include "platform/classlib/Cp1252.h"
#include "platform/report/EmfBinary.h"
#include "platform/report/EmfDib.h"
#include "platform/report/EmfFonts.h"
#include "platform/report/GdiPainter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <set>
#include <variant>
#include <vector>

using namespace wmf;
using emf::RecordView;

namespace {

// Free functions have no class to give tr() a context, so every message here is translated under
// the "Wmf" context.
QString tr(const char* text) { return QCoreApplication::translate("Wmf", text); }

// Object handles are 16-bit indices: the table never holds more.
constexpr size_t kMaxObjects = 65535;
// Converts placeable units to pixels in inspect; divided by 25.4, it gives the pixels per
// millimetre handed to TGdiPainter.
constexpr double kPixelsPerInch = 96.0;
// Placeable files that give no resolution use the common one.
constexpr int kDefaultUnitsPerInch = 1440;
// Text whose glyphs would come out stretched beyond this ratio, or larger
// than this many pixels, is not drawn: the font engine fails on such
// glyphs (and they could not be read anyway).

struct Layout {
    // Byte offset of the first record: just after the standard header, which itself follows the
    // placeable header when there is one.
    qint64 recordsAt = 0;
    bool placeable = false;
    QRectF box;           // placeable header's box (logical units)
    // Stays zero only for files without a placeable header; inspect reads it only when `placeable`
    // is set.
    int unitsPerInch = 0;
};

// These readers do no bounds checks, so callers first make sure the bytes lie inside the data.
qint16 i16At(const uchar* p) { return qFromLittleEndian<qint16>(p); }
quint16 u16At(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32At(const uchar* p) { return qFromLittleEndian<quint32>(p); }

// Returns where the records start, plus the placeable box and resolution, or nothing with a
// message in `error` (which may be null). For a placeable file, the standard header is looked for
// at kPlaceableSize, not at zero.
std::optional<Layout> readHeaders(const uchar* data, qint64 size, QString* error)
{
    auto fail = [error](const QString& message) -> std::optional<Layout> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    Layout layout;
    qint64 at = 0;
    // The size test comes before the key is read so that a file shorter than four bytes is never
    // read past its end.
    if (size >= 4 && u32At(data) == kPlaceableKey) {
        if (size < kPlaceableSize)
            return fail(tr("The placeable header of the Windows Metafile is cut short"));
        // The box corners are signed 16-bit values at bytes 6 to 12; normalized() turns reversed
        // corners into a positive width and height.
        const qint16 left = i16At(data + 6), top = i16At(data + 8), right = i16At(data + 10),
                     bottom = i16At(data + 12);
        layout.placeable = true;
        layout.box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
        layout.unitsPerInch = u16At(data + 14);
        // A zero resolution would divide by zero when inspect scales the box to pixels.
        if (layout.unitsPerInch == 0)
            layout.unitsPerInch = kDefaultUnitsPerInch;
        at = kPlaceableSize;
    }
    // Since `at` never exceeds `size` here, the subtraction cannot go negative.
    if (size - at < kHeaderSize)
        return fail(tr("Not a Windows Metafile: the file is too short"));
    const uchar* h = data + at;
    const quint16 type = u16At(h), headerWords = u16At(h + 2);
    // Only types 1 and 2 are accepted, and the header-size word (counted in 16-bit words) must
    // match kHeaderSize exactly.
    if ((type != 1 && type != 2) || headerWords != kHeaderSize / 2)
        return fail(tr("Not a Windows Metafile: the header is not valid"));
    layout.recordsAt = at + kHeaderSize;
    return layout;
}

// `index` is the record's position in the chain and appears in walkRecords' messages; `offset` is
// its byte offset in the data.
struct Record {
    quint16 function = 0;
    qint64 offset = 0;
    int index = 0;
    RecordView view; // the whole record, its six header bytes included
};

// Walks the records from `start` to the end record (or to the end of the
// data, which some writers reach without one), calling `visit` for each
// record before the end record. Returns a message when the chain is broken.
QString walkRecords(const uchar* data, qint64 size, qint64 start, const std::function<void(const Record&)>& visit)
{
    // An empty return means the chain ended normally; any other string describes the first broken
    // record.
    qint64 at = start;
    for (int index = 0;; ++index) {
        if (size - at < kRecordHeaderSize)
            return {}; // the end of the data, or a few stray bytes after the last record
        // The size field counts 16-bit words. It is widened to 64 bits before doubling so that a
        // huge count cannot wrap. For example, a count of 3 gives 6 bytes: a header with no
        // parameters.
        const quint64 bytes = quint64(u32At(data + at)) * 2;
        const quint16 function = u16At(data + at + 4);
        if (function == META_EOF)
            return {};
        // A record shorter than its header could not move `at` forward, so the loop would never
        // end.
        if (bytes < quint64(kRecordHeaderSize))
            return tr("record %1 at offset %2 has an impossible size").arg(index).arg(at);
        // Each view covers exactly one record, so the checks made through `need` and `has` are
        // against that record's own size.
        if (bytes > quint64(size - at))
            return tr("record %1 at offset %2 runs past the end of the file").arg(index).arg(at);
        visit(Record{function, at, index, RecordView(data + at, quint32(bytes))});
        at += qint64(bytes);
    }
}

struct OtherObject { // palettes, regions: they take a slot but are not drawn
    bool operator==(const OtherObject&) const = default;
};
using GdiObject = std::variant<std::monostate, OtherObject, emf::LogPen, emf::LogBrush, emf::LogFont>;

// The metafile's object table: a new object takes the lowest free slot.
class ObjectTable {
public:
    // Reuses the lowest freed slot first, because std::set keeps `m_free` sorted; otherwise it
    // appends. For example, with slots 0 to 2 filled and slot 1 deleted, the next object goes into
    // slot 1. It returns false only when all kMaxObjects slots are in use.
    bool add(GdiObject object)
    {
        if (!m_free.empty()) {
            const size_t slot = *m_free.begin();
            m_free.erase(m_free.begin());
            m_slots[slot] = std::move(object);
            return true;
        }
        if (m_slots.size() >= kMaxObjects)
            return false;
        m_slots.push_back(std::move(object));
        return true;
    }
    // Returns null both for an index past the table and for an emptied slot, so callers treat a
    // deleted object like a missing one.
    const GdiObject* at(quint16 index) const
    {
        if (index >= m_slots.size() || std::holds_alternative<std::monostate>(m_slots[index]))
            return nullptr;
        return &m_slots[index];
    }
    // A second delete of the same slot fails here, so no index is ever inserted into `m_free`
    // twice.
    bool remove(quint16 index)
    {
        if (!at(index))
            return false;
        m_slots[index] = std::monostate();
        m_free.insert(index);
        return true;
    }

private:
    // An empty slot holds std::monostate; slots are never removed, so indices stay stable.
    std::vector<GdiObject> m_slots;
    // Empty slots waiting for reuse, smallest first.
    std::set<size_t> m_free;
};

// Plays (or, without a painter, only checks and measures) the records.
class Playback {
public:
    // With `decodePixels` false, drawDib still checks each bitmap's layout but asks decodeDib for
    // no pixels.
    Playback(TGdiPainter& gdi, bool decodePixels)
        : m_gdi(gdi), m_decodePixels(decodePixels)
    {
    }

    // The mapping window the player starts from.
    void startWindow(const QRectF& frame)
    {
        // Starts from the frame chosen by inspect. The mapping mode is fixed to anisotropic so
        // that the window can be stretched independently on each axis onto the viewport that play
        // sets.
        m_window.org = frame.topLeft();
        m_window.ext = frame.size();
        m_gdi.setMapMode(emf::MM_ANISOTROPIC);
        applyWindow();
    }
    // False when the record is malformed.
    bool apply(const Record& r);

    // The first window origin and extent the file sets; inspect uses them as the frame when there
    // is no placeable box.
    std::optional<QPointF> firstWindowOrg;
    std::optional<QSizeF> firstWindowExt;
    // Updated by every drawing record even when nothing is painted, so inspect can measure files
    // that set no window.
    QRectF drawnBounds; // logical bounds of the drawing records

private:
    // What the player follows of the device context besides it: the
    // window (for the records that move or scale it) and the text
    // alignment; saved and restored with the device context.
    struct Window {
        // The extent starts at 1 by 1 so that the mapping is never degenerate before the file sets
        // one.
        QPointF org;
        QSizeF ext{1, 1};
        quint16 textAlign = 0;
    };

    // The parameters: 16-bit words after the record header.
    bool need(const RecordView& v, quint64 words) const { return v.has(kRecordHeaderSize, words * 2); }
    // Parameter `i` is read at byte kRecordHeaderSize + 2*i; pu32 reads two words as one
    // little-endian value.
    static qint16 p(const RecordView& v, quint64 i) { return v.i16At(kRecordHeaderSize + i * 2); }
    static quint16 pu(const RecordView& v, quint64 i) { return v.u16At(kRecordHeaderSize + i * 2); }
    static quint32 pu32(const RecordView& v, quint64 i) { return v.u32At(kRecordHeaderSize + i * 2); }
    // A rectangle stored bottom, right, top, left from word i.
    static emf::RectL rectFrom(const RecordView& v, quint64 i)
    {
        // For example, words 100, 200, 10, 20 give left 20, top 10, right 200 and bottom 100.
        return emf::RectL{p(v, i + 3), p(v, i + 2), p(v, i + 1), p(v, i)};
    }

    void note(QPointF point);
    void note(const emf::RectL& r)
    {
        note(QPointF(r.left, r.top));
        note(QPointF(r.right, r.bottom));
    }
    void applyWindow();
    bool saveDC();
    bool restoreDC(qint16 relative);
    bool selectObject(quint16 index);
    bool create(bool wellFormed, GdiObject object);
    bool poly(const RecordView& v, quint16 function);
    bool polyPolygon(const RecordView& v);
    bool textOut(const RecordView& v);
    bool extTextOut(const RecordView& v);
    bool drawDib(const RecordView& v, quint64 dibAt, quint32 usage, const QRectF& dest, QRectF source,
                 bool sourceFromBottom, quint32 rop);
    void text(QPointF reference, quint32 options, const emf::RectL& rect, const QByteArray& bytes,
              const std::vector<qint32>& dx);

    TGdiPainter& m_gdi;
    bool m_decodePixels;
    ObjectTable m_objects;
    Window m_window;
    std::vector<Window> m_savedWindows;
};

// A one-pixel rectangle is used because a bare point would leave the bounds null. The isNull test
// lets the first point start the bounds rather than being joined to the origin.
void Playback::note(QPointF point)
{
    const QRectF pixel(point, QSizeF(1, 1));
    drawnBounds = drawnBounds.isNull() ? pixel : drawnBounds.united(pixel);
}

// Pushes the tracked window to the device context; text() uses it to put the window back after
// drawing through a turned one.
void Playback::applyWindow()
{
    m_gdi.setWindowOrg(m_window.org);
    m_gdi.setWindowExt(m_window.ext);
}

// The window is pushed only when the device context saved its state, so both stacks always have
// the same depth.
bool Playback::saveDC()
{
    if (!m_gdi.saveDC())
        return false;
    m_savedWindows.push_back(m_window);
    return true;
}

// A negative `relative` goes back that many levels; a positive one names a saved level counting
// from 1. For example, with three saved states, -1 keeps two and restores entry 2, while 2 keeps
// one and restores entry 1.
bool Playback::restoreDC(qint16 relative)
{
    // The same choice of state as the device context makes.
    size_t keep;
    if (relative < 0) {
        // The value is widened first so that negating -32768 cannot overflow 16 bits.
        const size_t back = size_t(-qint32(relative));
        if (back > m_savedWindows.size())
            return false;
        keep = m_savedWindows.size() - back;
    } else if (relative > 0) {
        if (size_t(relative) > m_savedWindows.size())
            return false;
        keep = size_t(relative) - 1;
    } else {
        return false;
    }
    // The window is changed only after the device context has accepted the restore, which keeps
    // the two stacks in step.
    if (!m_gdi.restoreDC(relative))
        return false;
    m_window = m_savedWindows[keep];
    m_savedWindows.resize(keep);
    return true;
}

// An empty or unknown index counts as malformed; a palette or region selects nothing but is still
// a success.
bool Playback::selectObject(quint16 index)
{
    const GdiObject* o = m_objects.at(index);
    if (!o)
        return false;
    if (auto* pen = std::get_if<emf::LogPen>(o))
        m_gdi.selectPen(*pen);
    else if (auto* brush = std::get_if<emf::LogBrush>(o))
        m_gdi.selectBrush(*brush);
    else if (auto* font = std::get_if<emf::LogFont>(o))
        m_gdi.selectFont(*font);
    return true; // palettes and regions: nothing to draw with
}

// A creating record takes a slot even when it is malformed, so that the
// indices of the objects after it stay right.
bool Playback::create(bool wellFormed, GdiObject object)
{
    // The slot is taken before validity is reported, so an object created later still lands at the
    // index the file expects.
    const bool added = m_objects.add(wellFormed ? std::move(object) : GdiObject(OtherObject()));
    return wellFormed && added;
}

// Parameters are a point count followed by x,y pairs. For example, a count of 3 needs 7 words; the
// count is checked before any point is read.
bool Playback::poly(const RecordView& v, quint16 function)
{
    if (!need(v, 1))
        return false;
    const quint16 count = pu(v, 0);
    if (!need(v, 1 + quint64(count) * 2))
        return false;
    QPolygonF points;
    points.reserve(count);
    for (quint16 i = 0; i < count; ++i) {
        points << QPointF(p(v, 1 + quint64(i) * 2), p(v, 2 + quint64(i) * 2));
        note(points.last());
    }
    if (function == META_POLYGON)
        m_gdi.polygon(points);
    else
        m_gdi.polyline(points, false);
    return true;
}

// Checks in two passes: it first sums the per-polygon counts, then checks that all points are
// present, and only then reads them. The sum is at most 65535 × 65535, which fits in 64 bits.
bool Playback::polyPolygon(const RecordView& v)
{
    if (!need(v, 1))
        return false;
    const quint16 polygons = pu(v, 0);
    if (!need(v, 1 + quint64(polygons)))
        return false;
    quint64 total = 0;
    for (quint16 i = 0; i < polygons; ++i)
        total += pu(v, 1 + quint64(i));
    const quint64 pointsAt = 1 + quint64(polygons);
    if (!need(v, pointsAt + total * 2))
        return false;
    std::vector<QPolygonF> shapes;
    shapes.reserve(polygons);
    // `next` runs across all polygons, because their points are stored one after another.
    quint64 next = 0;
    for (quint16 i = 0; i < polygons; ++i) {
        const quint16 n = pu(v, 1 + quint64(i));
        QPolygonF shape;
        shape.reserve(n);
        for (quint16 k = 0; k < n; ++k, ++next) {
            shape << QPointF(p(v, pointsAt + next * 2), p(v, pointsAt + next * 2 + 1));
            note(shape.last());
        }
        shapes.push_back(std::move(shape));
    }
    m_gdi.polyPolygon(shapes);
    return true;
}

void Playback::text(QPointF reference, quint32 options, const emf::RectL& rect, const QByteArray& bytes,
                    const std::vector<qint32>& dx)
{
    // A rough extent, only for the bounds of files that give no frame.
    const double height = std::abs(double(m_gdi.font().height));
    note(reference);
    note(reference + QPointF(bytes.size() * height / 2.0, height));
    // Text only extends the bounds when there is no painting to do.
    if (!m_gdi.drawing())
        return;
    // Text stands upright and runs left to right whatever the window's
    // directions: under a mirrored axis, it is drawn through the same
    // window with that axis (and the text's coordinates) turned round,
    // which puts it at the same place without mirroring the glyphs.
    const bool flipX = m_window.ext.width() < 0, flipY = m_window.ext.height() < 0;
    // With TA_UPDATECP the text starts at the current position rather than at `reference`, so the
    // turned coordinates would not apply; it is drawn as it stands.
    if (!(flipX || flipY) || (m_window.textAlign & emf::TA_UPDATECP)) {
        m_gdi.textOut(reference, options, rect, cp1252::decode(bytes), dx);
        return;
    }
    // For example, an extent of (-100, 50) with origin (10, 0) is drawn with extent (100, 50),
    // origin (-10, 0) and the reference's x negated, which maps to the same device point.
    // applyWindow then restores the real window.
    const double sx = flipX ? -1 : 1, sy = flipY ? -1 : 1;
    m_gdi.setWindowOrg(QPointF(m_window.org.x() * sx, m_window.org.y() * sy));
    m_gdi.setWindowExt(QSizeF(m_window.ext.width() * sx, m_window.ext.height() * sy));
    const emf::RectL turned{qint32(rect.left * sx), qint32(rect.top * sy), qint32(rect.right * sx),
                            qint32(rect.bottom * sy)};
    m_gdi.textOut(QPointF(reference.x() * sx, reference.y() * sy), options, turned, cp1252::decode(bytes), dx);
    applyWindow();
}

// Parameters are the length, the string padded to an even byte count, then y and x. For example,
// length 5 is padded to 6 bytes (3 words), so afterText is 4, y is word 4, x is word 5 and 6 words
// are needed.
bool Playback::textOut(const RecordView& v)
{
    if (!need(v, 1))
        return false;
    const quint16 length = pu(v, 0);
    const quint64 padded = (quint64(length) + 1) & ~quint64(1);
    const quint64 afterText = 1 + padded / 2;
    if (!need(v, afterText + 2))
        return false;
    // The string starts at parameter word 1, just after the length word.
    const QByteArray bytes(reinterpret_cast<const char*>(v.data()) + kRecordHeaderSize + 2, length);
    text(QPointF(p(v, afterText + 1), p(v, afterText)), 0, emf::RectL(), bytes, {});
    return true;
}

// Parameters are y, x, length and options, then a rectangle when opaque or clipped is set, then
// the padded string, then an optional spacing word for each character.
bool Playback::extTextOut(const RecordView& v)
{
    if (!need(v, 4))
        return false;
    const QPointF reference(p(v, 1), p(v, 0));
    const qint16 length = p(v, 2);
    const quint16 options = pu(v, 3);
    // The length is signed here, so a negative value is treated as malformed.
    if (length < 0)
        return false;
    quint64 at = 4; // in words
    emf::RectL rect;
    if (options & (emf::ETO_OPAQUE | emf::ETO_CLIPPED)) {
        if (!need(v, at + 4))
            return false;
        rect = emf::RectL{p(v, at), p(v, at + 1), p(v, at + 2), p(v, at + 3)};
        at += 4;
    }
    const quint64 padded = (quint64(length) + 1) & ~quint64(1);
    if (!need(v, at + padded / 2))
        return false;
    const QByteArray bytes(reinterpret_cast<const char*>(v.data()) + kRecordHeaderSize + at * 2, length);
    at += padded / 2;
    std::vector<qint32> dx;
    // The spacing array is read only when it is present in full; otherwise `dx` stays empty.
    if (length > 0 && need(v, at + quint64(length))) {
        dx.resize(size_t(length));
        for (qint16 i = 0; i < length; ++i)
            dx[size_t(i)] = p(v, at + quint64(i));
    }
    // Such a record is counted as well formed but is not drawn.
    if (options & emf::ETO_GLYPH_INDEX)
        return true; // glyph numbers of a font we do not have
    text(reference, options, rect, bytes, dx);
    return true;
}

// A packed device-independent bitmap (header, colours, bits) from byte
// `dibAt` of the record to its end.
bool Playback::drawDib(const RecordView& v, quint64 dibAt, quint32 usage, const QRectF& dest, QRectF source,
                       bool sourceFromBottom, quint32 rop)
{
    // The destination extends the bounds before any check, so a malformed bitmap still counts
    // toward a file's size.
    note(dest.topLeft());
    note(dest.bottomRight());
    if (!v.has(dibAt, 4))
        return false;
    const quint64 rest = v.size() - dibAt;
    const quint32 headerSize = v.u32At(dibAt);
    quint64 colors = 0, entry = 4, masks = 0;
    // A 12-byte core header: its bit count is read through the checked u16 accessor, because this
    // header has not been checked against `rest`. Its colour entries are three bytes each.
    if (headerSize == 12) {
        const auto bitCount = v.u16(dibAt + 10);
        if (!bitCount)
            return false;
        entry = 3;
        colors = *bitCount <= 8 ? (1u << *bitCount) : 0;
    } else if (headerSize >= 40 && headerSize <= rest) {
        const quint16 bitCount = v.u16At(dibAt + 14);
        const quint32 compression = v.u32At(dibAt + 16), used = v.u32At(dibAt + 32);
        colors = used ? used : (bitCount <= 8 ? (1u << bitCount) : 0);
        // With a 40-byte header, BI_BITFIELDS adds three 32-bit masks before the colour table.
        if (compression == emf::BI_BITFIELDS && headerSize == 40)
            masks = 12;
    } else {
        return false;
    }
    // Palette-relative colours are 16-bit indices, whatever the header type.
    if (usage == emf::DIB_PAL_COLORS)
        entry = 2;
    // For example, a 40-byte header with 8 bits, colours-used 0 and RGB colours gives 40 + 256 × 4
    // = 1064 bytes before the bits.
    const quint64 infoSize = quint64(headerSize) + masks + colors * entry;
    if (infoSize > rest)
        return false;
    const emf::DibResult dib = emf::decodeDib(v, quint32(dibAt), quint32(infoSize), quint32(dibAt + infoSize),
                                              quint32(rest - infoSize), usage, m_decodePixels && m_gdi.drawing());
    if (!dib.ok)
        return false;
    // A null image with `ok` set happens when pixels were not asked for; nothing is drawn then.
    if (!dib.image.isNull()) {
        // For example, with an image height of 100 and a source top of 10 and height of 20, the
        // source top becomes 70.
        if (sourceFromBottom) // the source origin counts from the bitmap's lower-left corner
            source.moveTop(dib.image.height() - source.top() - source.height());
        m_gdi.drawImage(dest, dib.image, source, rop);
    }
    return true;
}

// Returns false only for a malformed record; unknown functions succeed and are skipped by
// walkRecords using their size.
bool Playback::apply(const Record& r)
{
    const RecordView& v = r.view;
    switch (r.function) {
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR: {
        if (!need(v, 2))
            return false;
        const QColor color = emf::fromColorRef(pu32(v, 0));
        if (r.function == META_SETBKCOLOR)
            m_gdi.setBkColor(color);
        else
            m_gdi.setTextColor(color);
        return true;
    }
    case META_SETBKMODE:
    case META_SETTEXTALIGN:
    case META_SETPOLYFILLMODE:
    case META_SETROP2: {
        if (!need(v, 1))
            return false;
        const quint16 value = pu(v, 0);
        if (r.function == META_SETBKMODE)
            m_gdi.setBkMode(value);
        else if (r.function == META_SETTEXTALIGN)
            m_gdi.setTextAlign(m_window.textAlign = value);
        else if (r.function == META_SETPOLYFILLMODE)
            m_gdi.setPolyFillMode(value);
        else
            m_gdi.setRop2(value);
        return true;
    }
    // The player owns the viewport and the mapping mode: the file's
    // window is mapped onto the target whatever mode it asks for.
    case META_SETMAPMODE:
    // These change only the viewport or mode, which play and startWindow set once.
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEVIEWPORTEXT: return true;
    case META_SETWINDOWORG:
        if (!need(v, 2))
            return false;
        // Each point's parameters are stored y first, then x.
        m_window.org = QPointF(p(v, 1), p(v, 0));
        if (!firstWindowOrg)
            firstWindowOrg = m_window.org;
        applyWindow();
        return true;
    case META_SETWINDOWEXT: {
        if (!need(v, 2))
            return false;
        const QSizeF ext(p(v, 1), p(v, 0));
        // An extent with a zero side is rejected and the previous window stays in force.
        if (ext.width() == 0 || ext.height() == 0)
            return false;
        m_window.ext = ext;
        if (!firstWindowExt)
            firstWindowExt = ext;
        applyWindow();
        return true;
    }
    case META_OFFSETWINDOWORG:
        if (!need(v, 2))
            return false;
        m_window.org += QPointF(p(v, 1), p(v, 0));
        applyWindow();
        return true;
    case META_SCALEWINDOWEXT: {
        if (!need(v, 4))
            return false;
        const qint16 yDenom = p(v, 0), yNum = p(v, 1), xDenom = p(v, 2), xNum = p(v, 3);
        // A zero numerator would give a zero extent, and a zero denominator would divide by zero.
        // For example, an extent of 1000 × 500 with x scaled by 1/2 becomes 500 × 500.
        if (xDenom == 0 || yDenom == 0 || xNum == 0 || yNum == 0)
            return false;
        m_window.ext = QSizeF(m_window.ext.width() * xNum / xDenom, m_window.ext.height() * yNum / yDenom);
        applyWindow();
        return true;
    }
    case META_SAVEDC: return saveDC();
    // The level is read signed, because negative values count back from the top of the stack.
    case META_RESTOREDC: return need(v, 1) && restoreDC(p(v, 0));
    case META_SELECTOBJECT: return need(v, 1) && selectObject(pu(v, 0));
    case META_DELETEOBJECT: return need(v, 1) && m_objects.remove(pu(v, 0));
    case META_CREATEPENINDIRECT: {
        // Word 0 is the style, word 1 the width, and words 3 to 4 the colour; word 2 is not read.
        // A short record still takes a slot through create().
        const bool ok = need(v, 5);
        emf::LogPen pen;
        if (ok)
            pen = emf::LogPen{pu(v, 0), p(v, 1), emf::fromColorRef(pu32(v, 3))};
        return create(ok, pen);
    }
    case META_CREATEBRUSHINDIRECT: {
        const bool ok = need(v, 4);
        emf::LogBrush brush;
        if (ok) {
            // Word 0 is the style, words 1 to 2 the colour and word 3 the hatch; styles other than
            // solid, null or hatched are replaced by the grey solid brush.
            brush = emf::LogBrush{pu(v, 0), emf::fromColorRef(pu32(v, 1)), pu(v, 3)};
            if (brush.style != emf::BS_SOLID && brush.style != emf::BS_NULL && brush.style != emf::BS_HATCHED)
                brush = emf::LogBrush{emf::BS_SOLID, QColor(128, 128, 128), 0}; // patterns drawn grey
        }
        return create(ok, brush);
    }
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
        // Pattern brushes are never decoded; they take a slot as the same grey solid brush.
        return create(true, emf::LogBrush{emf::BS_SOLID, QColor(128, 128, 128), 0});
    case META_CREATEFONTINDIRECT: {
        // Nine words cover the five signed values and the eight flag bytes at parameter byte 10,
        // so those dereferences stay inside the record. The face name is up to 32 bytes, read
        // through the checked accessor, and ends at a zero byte or the record's end.
        const bool ok = need(v, 9);
        emf::LogFont font;
        if (ok) {
            font.height = p(v, 0);
            font.width = p(v, 1);
            font.escapement = p(v, 2);
            font.orientation = p(v, 3);
            font.weight = p(v, 4);
            const quint64 flags = kRecordHeaderSize + 10;
            font.italic = *v.u8(flags) != 0;
            font.underline = *v.u8(flags + 1) != 0;
            font.strikeOut = *v.u8(flags + 2) != 0;
            font.charSet = *v.u8(flags + 3);
            font.outPrecision = *v.u8(flags + 4);
            font.clipPrecision = *v.u8(flags + 5);
            font.quality = *v.u8(flags + 6);
            font.pitchAndFamily = *v.u8(flags + 7);
            QByteArray face;
            for (quint64 i = 0; i < 32; ++i) {
                const auto c = v.u8(flags + 8 + i);
                if (!c || *c == 0)
                    break;
                face.append(char(*c));
            }
            // A missing face name falls back to Arial; the bytes are decoded as code page 1252.
            font.faceName = face.isEmpty() ? QStringLiteral("Arial") : cp1252::decode(face);
        }
        return create(ok, font);
    }
    case META_CREATEPALETTE:
    case META_CREATEREGION: return create(true, OtherObject());
    case META_MOVETO:
    case META_LINETO: {
        if (!need(v, 2))
            return false;
        const QPointF point(p(v, 1), p(v, 0));
        note(point);
        if (r.function == META_MOVETO)
            m_gdi.moveTo(point);
        else
            m_gdi.lineTo(point);
        return true;
    }
    case META_RECTANGLE:
    case META_ELLIPSE: {
        if (!need(v, 4))
            return false;
        const emf::RectL rect = rectFrom(v, 0);
        note(rect);
        if (r.function == META_RECTANGLE)
            m_gdi.rectangle(rect);
        else
            m_gdi.ellipse(rect);
        return true;
    }
    case META_ROUNDRECT: {
        if (!need(v, 6))
            return false;
        const emf::RectL rect = rectFrom(v, 2);
        note(rect);
        m_gdi.roundRect(rect, QSizeF(p(v, 1), p(v, 0)));
        return true;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        if (!need(v, 8))
            return false;
        const emf::RectL box = rectFrom(v, 4);
        note(box);
        // The kind is 0 for an arc, 1 for a chord and 2 for a pie.
        const int kind = r.function == META_CHORD ? 1 : r.function == META_PIE ? 2 : 0;
        // The box is in words 4 to 7, the start point is x word 3 and y word 2, and the end point
        // is x word 1 and y word 0.
        m_gdi.arc(box, QPointF(p(v, 3), p(v, 2)), QPointF(p(v, 1), p(v, 0)), kind, false);
        return true;
    }
    case META_SETPIXEL: {
        if (!need(v, 4))
            return false;
        // Words 0 to 1 hold the colour, word 2 the y and word 3 the x.
        const QPointF point(p(v, 3), p(v, 2));
        note(point);
        m_gdi.setPixel(point, emf::fromColorRef(pu32(v, 0)));
        return true;
    }
    case META_POLYGON:
    case META_POLYLINE: return poly(v, r.function);
    case META_POLYPOLYGON: return polyPolygon(v);
    case META_EXCLUDECLIPRECT:
    case META_INTERSECTCLIPRECT: {
        if (!need(v, 4))
            return false;
        if (r.function == META_INTERSECTCLIPRECT)
            m_gdi.intersectClipRect(rectFrom(v, 0));
        else
            m_gdi.excludeClipRect(rectFrom(v, 0));
        return true;
    }
    case META_PATBLT: {
        if (!need(v, 6))
            return false;
        // Words 0 to 1 hold the raster operation, then height, width, y and x, from word 2 to word
        // 5.
        const QRectF dest(p(v, 5), p(v, 4), p(v, 3), p(v, 2));
        note(dest.topLeft());
        note(dest.bottomRight());
        m_gdi.patBlt(dest, pu32(v, 0));
        return true;
    }
    case META_TEXTOUT: return textOut(v);
    case META_EXTTEXTOUT: return extTextOut(v);
    case META_STRETCHDIB: {
        if (!need(v, 11))
            return false;
        const QRectF dest(p(v, 10), p(v, 9), p(v, 8), p(v, 7));
        const QRectF source(p(v, 6), p(v, 5), p(v, 4), p(v, 3));
        return drawDib(v, kRecordHeaderSize + 22, pu(v, 2), dest, source, true, pu32(v, 0));
    }
    case META_DIBSTRETCHBLT: {
        // A record with no bitmap is exactly (function >> 8) + 3 words long; any other size means
        // a bitmap follows.
        const bool withBitmap = quint64(v.size()) / 2 != quint64(r.function >> 8) + 3;
        if (!withBitmap) {
            if (!need(v, 11))
                return false;
            m_gdi.patBlt(QRectF(p(v, 10), p(v, 9), p(v, 8), p(v, 7)), pu32(v, 0));
            return true;
        }
        if (!need(v, 10))
            return false;
        const QRectF dest(p(v, 9), p(v, 8), p(v, 7), p(v, 6));
        const QRectF source(p(v, 5), p(v, 4), p(v, 3), p(v, 2));
        // This record's bitmap carries no usage word, so its colours are taken as RGB, and its
        // source counts from the top.
        return drawDib(v, kRecordHeaderSize + 20, emf::DIB_RGB_COLORS, dest, source, false, pu32(v, 0));
    }
    case META_DIBBITBLT: {
        const bool withBitmap = quint64(v.size()) / 2 != quint64(r.function >> 8) + 3;
        if (!withBitmap) {
            if (!need(v, 9))
                return false;
            m_gdi.patBlt(QRectF(p(v, 8), p(v, 7), p(v, 6), p(v, 5)), pu32(v, 0));
            return true;
        }
        if (!need(v, 8))
            return false;
        const QRectF dest(p(v, 7), p(v, 6), p(v, 5), p(v, 4));
        // This record gives no source size, so the destination's size is used.
        const QRectF source(p(v, 3), p(v, 2), dest.width(), dest.height());
        return drawDib(v, kRecordHeaderSize + 16, emf::DIB_RGB_COLORS, dest, source, false, pu32(v, 0));
    }
    case META_SETDIBTODEV: {
        if (!need(v, 9))
            return false;
        const QRectF dest(p(v, 8), p(v, 7), p(v, 6), p(v, 5));
        const QRectF source(p(v, 4), p(v, 3), dest.width(), dest.height());
        // Word 0 is the colour usage, and the bitmap is copied with SRCCOPY.
        return drawDib(v, kRecordHeaderSize + 18, pu(v, 0), dest, source, true, emf::SRCCOPY);
    }
    // Unknown records are not drawn and count as well formed.
    default: return true; // not drawn: skipped by its size
    }
}

// A natural size bounded to kMaxSide a side, at least one pixel.
QSize boundedSize(QSizeF size)
{
    // For example, 8192 × 2048 becomes 4096 × 1024, and a side that rounds to 0 becomes 1.
    double w = std::abs(size.width()), h = std::abs(size.height());
    const double largest = qMax(w, h);
    if (largest > TWmfPlayer::kMaxSide) {
        w = w * TWmfPlayer::kMaxSide / largest;
        h = h * TWmfPlayer::kMaxSide / largest;
    }
    return QSize(qMax(1, int(std::lround(w))), qMax(1, int(std::lround(h))));
}

} // namespace

// Every record is applied once without drawing, so malformed records are counted and the window
// and bounds are gathered for choosing the frame.
std::optional<TWmfPlayer::Frame> TWmfPlayer::inspect(const QByteArray& wmf, QString* error)
{
    const auto* data = reinterpret_cast<const uchar*>(wmf.constData());
    const auto layout = readHeaders(data, wmf.size(), error);
    if (!layout)
        return std::nullopt;
    // No painter is given; the resolution matches play's, so both walks see the same device.
    TGdiPainter gdi(nullptr, QTransform(), QSizeF(kPixelsPerInch / 25.4, kPixelsPerInch / 25.4));
    Playback playback(gdi, false);
    Frame frame;
    frame.placeable = layout->placeable;
    const QString walk = walkRecords(data, wmf.size(), layout->recordsAt, [&](const Record& r) {
        ++frame.records;
        if (!playback.apply(r))
            ++frame.damagedRecords;
    });
    if (!walk.isEmpty()) {
        if (error)
            *error = tr("The Windows Metafile is damaged: %1").arg(walk);
        return std::nullopt;
    }
    // The frame is chosen in order: a placeable box with positive size, then the first window
    // extent (with the first origin, or 0,0), then the drawn bounds. For example, a 2880 × 1440
    // box at 1440 units per inch gives 192 × 96 pixels.
    if (layout->placeable && layout->box.width() > 0 && layout->box.height() > 0) {
        frame.logical = layout->box;
        frame.pixels = boundedSize(layout->box.size() * (kPixelsPerInch / layout->unitsPerInch));
    } else if (playback.firstWindowExt) {
        frame.logical = QRectF(playback.firstWindowOrg.value_or(QPointF()), *playback.firstWindowExt).normalized();
        frame.pixels = boundedSize(frame.logical.size());
    } else if (!playback.drawnBounds.isNull()) {
        frame.logical = playback.drawnBounds;
        frame.pixels = boundedSize(frame.logical.size());
    } else {
        if (error)
            *error = tr("The Windows Metafile draws nothing and gives no size");
        return std::nullopt;
    }
    return frame;
}

bool TWmfPlayer::play(const QByteArray& wmf, QPainter& painter, const QRectF& target, QString* error)
{
    // Running inspect first means a file with a broken chain is refused before anything is drawn,
    // and supplies the frame to map.
    const auto frame = inspect(wmf, error);
    if (!frame)
        return false;
    // An empty target is not a failure: the file is valid and there is simply no room to draw.
    if (target.width() <= 0 || target.height() <= 0)
        return true; // nothing to show
    const auto* data = reinterpret_cast<const uchar*>(wmf.constData());
    // inspect has just accepted these same bytes, so the headers are read again without a message.
    const auto layout = readHeaders(data, wmf.size(), nullptr);
    // Device pixels are the target's; the file's window is mapped onto it.
    TGdiPainter gdi(&painter, QTransform::fromTranslate(target.left(), target.top()),
                    QSizeF(kPixelsPerInch / 25.4, kPixelsPerInch / 25.4));
    // In the coordinates shifted to the target's corner, the viewport covers the whole target, so
    // the frame set by startWindow fills it.
    gdi.setViewportOrg(QPointF(0, 0));
    gdi.setViewportExt(target.size());
    Playback playback(gdi, true);
    playback.startWindow(frame->logical);
    walkRecords(data, wmf.size(), layout->recordsAt, [&](const Record& r) {
        // The result is ignored; a malformed record has no effect and the walk continues with the
        // next one.
        playback.apply(r); // a malformed record is skipped
    });
    return true;
}
