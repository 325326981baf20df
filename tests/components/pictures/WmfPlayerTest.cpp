// Metafile pictures: the WMF player (placeable and plain files, mapping,
// objects, saved states, text, bitmaps) and EMF through the report layer's
// player, both loaded by the picture loader; damaged and hostile WMF files
// give an error, never a crash, a hang or a huge allocation.

#include "PictureTestSupport.h"

#include "components/pictures/AllMap.h"
#include "components/pictures/MetafilePicture.h"
#include "components/pictures/PictureErrors.h"
#include "components/pictures/WmfPlayer.h"
#include "components/pictures/WmfRecords.h"
#include "platform/report/EmfWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <vector>

using namespace wmf;

namespace {

// COLORREF keeps red in the low byte. For example, qRgb(0, 0, 210) becomes 0x00D20000, which the
// records split into a low word 0x0000 and a high word 0x00D2.
quint32 colorRef(QRgb c) { return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16; }

// Writes WMF files record by record.
class WmfWriter {
public:
    // A record of 16-bit parameters.
    WmfWriter& record(quint16 function, std::initializer_list<int> words)
    {
        // Each value is truncated to 16 bits, so negative coordinates go out as two's complement
        // words.
        QByteArray params;
        for (int w : words)
            put16(params, quint16(w));
        return raw(function, params);
    }
    // A record with its parameters as bytes (padded to a whole word).
    WmfWriter& raw(quint16 function, QByteArray params)
    {
        if (params.size() % 2)
            params.append('\0');
        // The size counts 16-bit words: two for the size field, one for the function, then the
        // parameters. Two parameter words give a size of 5.
        return sized(quint32(3 + params.size() / 2), function, params);
    }
    // A record whose size field says `words`, whatever it holds.
    WmfWriter& sized(quint32 words, quint16 function, const QByteArray& params)
    {
        QByteArray r;
        put32(r, words);
        put16(r, function);
        r += params;
        m_body += r;
        // The header's largest-record field is taken from the bytes actually written, not from the
        // claimed size.
        m_maxRecord = qMax(m_maxRecord, quint32(r.size() / 2));
        return *this;
    }

    // WMF stores parameters last to first, so y comes before x here and in the other shape
    // records.
    WmfWriter& windowOrg(int x, int y) { return record(META_SETWINDOWORG, {y, x}); }
    WmfWriter& windowExt(int w, int h) { return record(META_SETWINDOWEXT, {h, w}); }
    WmfWriter& pen(QRgb c, int width = 0, int style = 0)
    {
        // Pen record: style, width, an unused second width word, then the COLORREF as a low word
        // and a high word.
        return record(META_CREATEPENINDIRECT, {style, width, 0, int(colorRef(c) & 0xFFFF), int(colorRef(c) >> 16)});
    }
    WmfWriter& brush(QRgb c, int style = 0)
    {
        return record(META_CREATEBRUSHINDIRECT, {style, int(colorRef(c) & 0xFFFF), int(colorRef(c) >> 16), 0});
    }
    WmfWriter& font(int height, const QByteArray& face = "Arial")
    {
        // Height, width, escapement, orientation and weight 400 come first. Eight zero bytes leave
        // italic, underline, strike-out, charset and the precision and pitch fields at zero. The
        // face name is cut to 31 characters and ended with a NUL.
        QByteArray params;
        for (int w : {height, 0, 0, 0, 400})
            put16(params, quint16(w));
        params += QByteArray(8, '\0');
        params += face.left(31);
        params.append('\0');
        return raw(META_CREATEFONTINDIRECT, params);
    }
    WmfWriter& select(int index) { return record(META_SELECTOBJECT, {index}); }
    WmfWriter& remove(int index) { return record(META_DELETEOBJECT, {index}); }
    WmfWriter& rectangle(int l, int t, int r, int b) { return record(META_RECTANGLE, {b, r, t, l}); }
    WmfWriter& ellipse(int l, int t, int r, int b) { return record(META_ELLIPSE, {b, r, t, l}); }
    // The point count comes first, then each point as x then y, unlike the single-shape records.
    WmfWriter& poly(quint16 function, const std::vector<QPoint>& points)
    {
        QByteArray params;
        put16(params, quint16(points.size()));
        for (QPoint p : points) {
            put16(params, quint16(p.x()));
            put16(params, quint16(p.y()));
        }
        return raw(function, params);
    }
    // The string is padded to an even length before y and x, which follow it.
    WmfWriter& textOut(int x, int y, const QByteArray& text)
    {
        QByteArray params;
        put16(params, quint16(text.size()));
        params += text;
        if (text.size() % 2)
            params.append('\0');
        put16(params, quint16(y));
        put16(params, quint16(x));
        return raw(META_TEXTOUT, params);
    }
    WmfWriter& extTextOut(int x, int y, int options, QRect rect, const QByteArray& text)
    {
        QByteArray params;
        for (int w : {y, x, int(text.size()), options})
            put16(params, quint16(w));
        // Options bits 2 and 4 (opaque and clipped) each need the rectangle. QRect's right and
        // bottom are inclusive, so 1 is added to get the exclusive edge the record stores.
        if (options & 6)
            for (int w : {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1})
                put16(params, quint16(w));
        params += text;
        return raw(META_EXTTEXTOUT, params);
    }
    // StretchDIB of a whole picture into (x, y, w, h), as a 24-bit DIB.
    WmfWriter& stretchDib(int x, int y, int w, int h, const QImage& image)
    {
        // The raster operation comes first, then colour usage 0, source height, width, y and x,
        // and destination height, width, y and x, all last to first.
        QByteArray params;
        put32(params, 0x00CC0020); // SRCCOPY
        for (int v : {0, image.height(), image.width(), 0, 0, h, w, y, x})
            put16(params, quint16(v));
        params += dib(image);
        return raw(META_STRETCHDIB, params);
    }

    // The DIB has a 40-byte header with a positive height, so rows run bottom-up. It has one
    // plane, 24 bits, and zeros for compression, image size, resolution and palette counts.
    static QByteArray dib(const QImage& image)
    {
        QByteArray d;
        put32(d, 40);
        put32(d, quint32(image.width()));
        put32(d, quint32(image.height()));
        put16(d, 1);
        put16(d, 24);
        for (int i = 0; i < 6; ++i)
            put32(d, 0);
        // Rows are padded to a multiple of 4 bytes. A width of 2 gives 6 bytes of pixels padded to
        // 8; a width of 3 gives 9 bytes padded to 12.
        const int stride = (image.width() * 3 + 3) & ~3;
        for (int y = image.height() - 1; y >= 0; --y) { // bottom-up
            QByteArray row;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Each pixel is written as blue, green, red.
                row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            }
            row.append(QByteArray(stride - row.size(), '\0'));
            d += row;
        }
        return d;
    }

    // The whole file; with a box, behind a placeable header.
    QByteArray finish(std::optional<QRect> box = std::nullopt, int unitsPerInch = 96, int objects = 16) const
    {
        QByteArray out;
        // The placeable header is 22 bytes: key, handle 0, the box as left, top, exclusive right
        // and bottom, units per inch, a reserved dword, and a checksum that XORs its first ten
        // words.
        if (box) {
            put32(out, kPlaceableKey);
            put16(out, 0);
            for (int v : {box->left(), box->top(), box->right() + 1, box->bottom() + 1})
                put16(out, quint16(v));
            put16(out, quint16(unitsPerInch));
            put32(out, 0);
            quint16 sum = 0;
            for (int i = 0; i < 20; i += 2)
                sum ^= qFromLittleEndian<quint16>(out.constData() + i);
            put16(out, sum);
        }
        // The file size in words covers the standard header, the body and the 6-byte end record,
        // but not the placeable header.
        const quint32 words = quint32(kHeaderSize + m_body.size() + 6) / 2;
        // Type 1, a header of 9 words, version 0x0300, then the size, the object-table size, the
        // largest record, and 0 for the unused parameter count.
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        put32(out, words);
        put16(out, quint16(objects));
        put32(out, m_maxRecord);
        put16(out, 0);
        out += m_body;
        put32(out, 3); // the end record
        put16(out, META_EOF);
        return out;
    }

    static void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
    static void put32(QByteArray& b, quint32 v)
    {
        put16(b, quint16(v & 0xFFFF));
        put16(b, quint16(v >> 16));
    }

private:
    QByteArray m_body;
    // Starts at 3, the size of the end record, which `finish` appends without going through
    // `sized`.
    quint32 m_maxRecord = 3;
};

// Areas that nothing painted read back as this opaque white.
constexpr QRgb kOpaqueWhite = 0xFFFFFFFF;
const QRgb kRed = qRgb(220, 0, 0), kGreen = qRgb(0, 160, 0), kBlue = qRgb(0, 0, 210);

QImage played(const QByteArray& wmf) { return pictures::playWmf(wmf); }

// Returns an empty string when the file plays. Only EPictureError is caught, so any other
// exception escapes and fails the test.
QString failure(const QByteArray& wmf)
{
    try {
        pictures::playWmf(wmf);
    } catch (const EPictureError& e) {
        return e.message();
    }
    return {};
}

// Both bounds of `area` are inclusive; a pixel counts as dark when its grey level is below 128.
int darkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

TEST(WmfPlayer, DrawsTheCommonShapesWhereTheyBelong)
{
    WmfWriter w;
    // Creation fills slots 0 to 3 in order: red pen, then red, blue and green brushes.
    w.pen(kRed).brush(kRed).brush(kBlue).brush(kGreen);
    w.select(0).select(1).rectangle(10, 10, 60, 50);
    w.select(2).ellipse(100, 10, 190, 90);
    w.select(3).poly(META_POLYGON, {{10, 90}, {60, 60}, {60, 90}});
    w.poly(META_POLYLINE, {{70, 95}, {95, 95}});
    // The parameters are y, x, so the line runs from (20, 70) to (55, 70), which is why (40, 70)
    // must be red.
    w.record(META_MOVETO, {70, 20}).record(META_LINETO, {70, 55}); // y before x
    const QImage image = played(w.finish(QRect(0, 0, 200, 100)));

    ASSERT_EQ(image.size(), QSize(200, 100));
    const struct {
        QPoint at;
        QRgb color;
    } expected[] = {
        {{30, 30}, kRed},   {{145, 50}, kBlue}, {{55, 85}, kGreen}, {{80, 95}, kRed}, {{40, 70}, kRed},
        {{70, 40}, kOpaqueWhite}, {{102, 12}, kOpaqueWhite}, {{15, 65}, kOpaqueWhite}, {{199, 99}, kOpaqueWhite},
    };
    for (const auto& e : expected)
        EXPECT_EQ(image.pixel(e.at), e.color) << e.at.x() << "," << e.at.y();
}

TEST(WmfPlayer, MapsTheFilesWindowOntoThePicture)
{
    // Plain file, y axis pointing up: the window gives frame and size.
    WmfWriter up;
    // With window origin y 100 and extent -100, logical y 100 lands on the top row. The rectangle
    // from y 100 down to 50 therefore fills the top half of the left half.
    up.windowOrg(0, 100).windowExt(200, -100).brush(kBlue).select(0).rectangle(0, 100, 100, 50);
    const QImage a = played(up.finish());
    ASSERT_EQ(a.size(), QSize(200, 100));
    EXPECT_EQ(a.pixel(50, 25), kBlue);
    EXPECT_EQ(a.pixel(50, 75), kOpaqueWhite);
    EXPECT_EQ(a.pixel(150, 25), kOpaqueWhite);

    // Placeable file in twips: 2 x 1 inches at 96 pixels per inch.
    WmfWriter twips;
    twips.windowOrg(0, 0).windowExt(2880, 1440).brush(kRed).select(0).rectangle(1440, 0, 2880, 720);
    // 2880 x 1440 twips at 1440 per inch is 2 x 1 inches, which at 96 pixels per inch gives 192 x
    // 96. The red rectangle covers pixels 96 to 191 across and 0 to 47 down.
    const QImage b = played(twips.finish(QRect(0, 0, 2880, 1440), 1440));
    ASSERT_EQ(b.size(), QSize(192, 96));
    EXPECT_EQ(b.pixel(150, 20), kRed);
    EXPECT_EQ(b.pixel(40, 20), kOpaqueWhite);
    EXPECT_EQ(b.pixel(150, 70), kOpaqueWhite);

    // Neither box nor window: the bounds of the drawing.
    WmfWriter bare;
    bare.brush(kGreen).select(0).rectangle(50, 20, 150, 60);
    const auto frame = TWmfPlayer::inspect(bare.finish());
    ASSERT_TRUE(frame.has_value());
    // Both edges of the drawing's bounds count, so x 50 to 150 is 101 pixels and y 20 to 60 is 41.
    EXPECT_EQ(frame->pixels, QSize(101, 41));
    EXPECT_EQ(played(bare.finish()).pixel(50, 20), kGreen);

    // An offset and a scale of the window, undone by restoring the state.
    WmfWriter moved;
    moved.windowOrg(0, 0).windowExt(100, 100).brush(kRed).select(0);
    // The parameters are reversed: the origin moves 50 in x, and the scale (1/1, then x 1/2)
    // halves the x extent to 50. One logical unit then spans two pixels across.
    moved.record(META_SAVEDC, {}).record(META_OFFSETWINDOWORG, {0, 50}).record(META_SCALEWINDOWEXT, {1, 1, 2, 1});
    moved.rectangle(50, 0, 60, 10); // at logical x 50 .. 60, window now 50 .. 100 wide 50
    moved.record(META_RESTOREDC, {-1}).rectangle(0, 90, 10, 100);
    const QImage c = played(moved.finish(QRect(0, 0, 100, 100)));
    EXPECT_EQ(c.pixel(5, 5), kRed);   // (50 - 50) * 2
    EXPECT_EQ(c.pixel(15, 5), kRed);  // still inside 0 .. 20
    EXPECT_EQ(c.pixel(25, 5), kOpaqueWhite);
    EXPECT_EQ(c.pixel(5, 95), kRed);  // after restore: one unit per pixel again
    EXPECT_EQ(c.pixel(15, 95), kOpaqueWhite);
}

TEST(WmfPlayer, ObjectsTakeTheLowestFreeSlotAndStatesAreRestored)
{
    WmfWriter w;
    // Each new object takes the lowest free slot in the table.
    w.brush(kRed).brush(kBlue).brush(kGreen); // slots 0, 1, 2
    w.remove(1).brush(kGreen);                // the new green brush takes slot 1
    w.select(1).rectangle(0, 0, 20, 20);
    // Restoring the saved state brings back the red brush, undoing the green one selected after
    // the save.
    w.select(0).record(META_SAVEDC, {}).select(2).record(META_RESTOREDC, {-1}).rectangle(30, 0, 50, 20);
    // Selecting an empty slot leaves the red brush in place, and `inspect` counts that record as
    // damaged.
    w.select(7);                              // no such object: skipped
    w.rectangle(60, 0, 80, 20);
    const QByteArray file = w.finish(QRect(0, 0, 100, 30));
    const QImage image = played(file);
    EXPECT_EQ(image.pixel(10, 10), kGreen);
    EXPECT_EQ(image.pixel(40, 10), kRed);
    EXPECT_EQ(image.pixel(70, 10), kRed);
    const auto frame = TWmfPlayer::inspect(file);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->damagedRecords, 1);
}

TEST(WmfPlayer, DrawsTextAndOpaqueBoxes)
{
    WmfWriter w;
    // A negative height asks for a character height of 24. Mode 1 draws text without filling
    // behind it.
    w.font(-24).select(0).record(META_SETBKMODE, {1}); // transparent
    w.textOut(10, 5, "Hello");
    w.record(META_SETBKCOLOR, {int(colorRef(kBlue) & 0xFFFF), int(colorRef(kBlue) >> 16)});
    // Option 2 fills the rectangle, x 5 to 154 and y 55 to 84, with the blue background colour
    // before drawing. The last byte of the text lies outside ASCII.
    w.extTextOut(10, 60, 2, QRect(5, 55, 150, 30), "Wide\xe9");
    const QImage image = played(w.finish(QRect(0, 0, 200, 100)));
    EXPECT_GT(darkPixels(image, QRect(10, 5, 80, 28)), 40);
    EXPECT_EQ(darkPixels(image, QRect(120, 5, 70, 40)), 0);
    EXPECT_EQ(image.pixel(140, 80), kBlue); // the opaque box
    EXPECT_EQ(image.pixel(140, 95), kOpaqueWhite);
}

TEST(WmfPlayer, TextStandsUprightUnderAMirroredWindow)
{
    // The same text at the same place, once with y down, once with y up
    // and once with both axes turned.
    WmfWriter down, up, both;
    down.windowOrg(0, 0).windowExt(200, 100);
    // The window maps logical y 90 to pixel 10 and, in the next case, x 180 to pixel 20. The same
    // place in the picture must give identical pixels.
    up.windowOrg(0, 100).windowExt(200, -100);
    both.windowOrg(200, 100).windowExt(-200, -100);
    down.font(-30).select(0).textOut(20, 10, "Tg");
    up.font(-30).select(0).textOut(20, 90, "Tg");
    both.font(-30).select(0).textOut(180, 90, "Tg");
    const QImage expected = played(down.finish(QRect(0, 0, 200, 100)));
    EXPECT_GT(darkPixels(expected, QRect(20, 10, 50, 40)), 50);
    EXPECT_TRUE(picturetests::samePixels(played(up.finish(QRect(0, 0, 200, 100))), expected));
    EXPECT_TRUE(picturetests::samePixels(played(both.finish(QRect(0, 0, 200, 100))), expected));
}

// Found by fuzzing: glyphs squeezed a thousand times flatter than wide
// made the font engine fail and crash. Such text is left out.
TEST(WmfPlayer, TextStretchedBeyondReasonIsLeftOut)
{
    for (int xDenom : {1, 1025}) {
        WmfWriter w;
        QByteArray boldItalic;
        // Weight 700, and the first two flag bytes are set.
        for (int v : {-20, 0, 0, 0, 700})
            WmfWriter::put16(boldItalic, quint16(v));
        boldItalic += QByteArray("\1\1\0\0\0\0\0\0Arial", 13) + '\0';
        w.raw(META_CREATEFONTINDIRECT, boldItalic).select(0);
        // Parameters are reversed, so xDenom divides only the x extent. At 1025 each logical x
        // unit spans 1025 times as many pixels as a y unit.
        w.record(META_SCALEWINDOWEXT, {1, 1, xDenom, 1});
        // Alignment 24 places the text by its baseline.
        w.record(META_SETTEXTALIGN, {24}).textOut(40, 600, "Hello");
        // At 1440 units per inch, (40, 600) lands near pixel (3, 40) of a 192 x 96 picture.
        const QImage image = played(w.finish(QRect(0, 0, 2880, 1440), 1440));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != kOpaqueWhite;
        if (xDenom == 1)
            EXPECT_GT(inked, 0); // small, but drawn
        else
            EXPECT_EQ(inked, 0);
    }
}

TEST(WmfPlayer, DrawsBitmapsTheRightWayUp)
{
    QImage quarters(2, 2, QImage::Format_RGB32);
    quarters.setPixel(0, 0, kRed);
    quarters.setPixel(1, 0, kGreen);
    quarters.setPixel(0, 1, kBlue);
    quarters.setPixel(1, 1, qRgb(250, 250, 0));
    WmfWriter w;
    w.stretchDib(0, 0, 100, 100, quarters);
    QByteArray blt; // DIBSTRETCHBLT of the same picture
    WmfWriter::put32(blt, 0x00CC0020);
    // Source height 2, width 2, origin (0, 0), destination 100 x 100 at x 100, y 0. Unlike
    // StretchDIB, this record has no colour-usage word.
    for (int v : {2, 2, 0, 0, 100, 100, 0, 100})
        WmfWriter::put16(blt, quint16(v));
    blt += WmfWriter::dib(quarters);
    w.raw(META_DIBSTRETCHBLT, blt);
    const QImage image = played(w.finish(QRect(0, 0, 200, 100)));
    // The DIB's rows are stored bottom-up, so red and green must appear in the top half of both
    // copies.
    for (int left : {0, 100}) {
        EXPECT_EQ(image.pixel(left + 25, 25), kRed) << left;
        EXPECT_EQ(image.pixel(left + 75, 25), kGreen) << left;
        EXPECT_EQ(image.pixel(left + 25, 75), kBlue) << left;
        EXPECT_EQ(image.pixel(left + 75, 75), qRgb(250, 250, 0)) << left;
    }
}

TEST(WmfPlayer, TheLoaderPlaysWmfAndEmfByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    WmfWriter w;
    w.brush(kRed).select(0).rectangle(0, 0, 40, 20);
    TEmfWriter e;
    e.selectObject(e.createBrush(emf::LogBrush{emf::BS_SOLID, QColor(kBlue), 0}));
    e.rectangle(emf::RectL{0, 0, 60, 30});
    // 120 x 60 report pixels in 0.01 mm.
    const QByteArray emfBytes = e.finish(emf::RectL{0, 0, emf::pixelsToHundredthsMM(120), emf::pixelsToHundredthsMM(60)});

    TAnymap map;
    // The extensions differ in case, so the loader must match them without regard to case.
    map.LoadFromFile(write("drawing.WMF", w.finish(QRect(0, 0, 80, 40))));
    ASSERT_EQ(map.Image().size(), QSize(80, 40));
    EXPECT_EQ(map.Image().pixel(20, 10), kRed);
    EXPECT_EQ(map.Image().pixel(60, 30), kOpaqueWhite);

    map.LoadFromFile(write("page.Emf", emfBytes));
    ASSERT_EQ(map.Image().size(), QSize(120, 60));
    EXPECT_EQ(map.Image().pixel(30, 15), kBlue);
    EXPECT_EQ(map.Image().pixel(90, 45), kOpaqueWhite);

    // A damaged EMF raises and keeps the picture.
    EXPECT_THROW(map.LoadFromFile(write("cut.emf", emfBytes.left(emfBytes.size() - 30))), EPictureError);
    EXPECT_THROW(map.LoadFromFile(write("text.emf", "not a metafile at all, only words and words")), EPictureError);
    EXPECT_EQ(map.Image().size(), QSize(120, 60));
}

TEST(WmfPlayer, RefusesWhatIsNoMetafileOrIsBroken)
{
    WmfWriter good;
    good.brush(kRed).select(0).rectangle(0, 0, 10, 10);
    const QByteArray file = good.finish(QRect(0, 0, 20, 20));
    // Skips the 22-byte placeable header and the standard header to reach the first record's size
    // field.
    const qsizetype firstRecord = 22 + kHeaderSize;

    QByteArray zeroSize = file;
    qToLittleEndian<quint32>(0, zeroSize.data() + firstRecord);
    QByteArray pastEnd = file;
    qToLittleEndian<quint32>(0x7FFFFFFF, pastEnd.data() + firstRecord);
    QByteArray badHeader = file;
    // The header-size field, at offset 2 of the standard header, is set to 4 in place of 9.
    badHeader[22 + 2] = 4; // header size in words

    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "too short"},
        {"text", "just some words that are not a picture", "not valid"},
        {"placeable only", file.left(22), "too short"},
        {"cut placeable", file.left(12), "cut short"},
        {"bad header", badHeader, "not valid"},
        {"zero size record", zeroSize, "impossible size"},
        {"record past the end", pastEnd, "runs past the end"},
        {"nothing drawn", WmfWriter().finish(), "draws nothing"},
    };
    for (const auto& c : cases) {
        const QString message = failure(c.bytes);
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("Metafile"))) << c.name;
    }
    // A file cut at a record boundary, without its end record, still plays.
    EXPECT_EQ(played(file.left(file.size() - 6)).pixel(5, 5), kRed);
}

TEST(WmfPlayer, HostileRecordsAreSkippedWithinBounds)
{
    WmfWriter w;
    w.brush(kRed).select(0);
    // The count claims 65535 points, but the record holds one point.
    w.raw(META_POLYGON, QByteArray("\xFF\xFF\x01\x00\x02\x00", 6));       // 65535 points claimed
    // The two polygons claim 65535 points each in a record of eight bytes.
    w.raw(META_POLYPOLYGON, QByteArray("\x02\x00\xFF\xFF\xFF\xFF\x00\x00", 8)); // counts beyond the record
    // A length of 0x8000 is negative as a signed 16-bit value.
    w.raw(META_EXTTEXTOUT, QByteArray("\x00\x00\x00\x00\x00\x80\x00\x00", 8));  // negative length
    w.raw(META_TEXTOUT, QByteArray("\xFF\x7F" "ab", 4));                       // text beyond the record
    w.raw(META_CREATEFONTINDIRECT, QByteArray(18, 'x') + QByteArray(40, 'A')); // face without its end
    QByteArray hugeDib;
    WmfWriter::put32(hugeDib, 0x00CC0020);
    for (int v : {0, 1, 1, 0, 0, 10, 10, 0, 0})
        WmfWriter::put16(hugeDib, quint16(v));
    WmfWriter::put32(hugeDib, 40);
    WmfWriter::put32(hugeDib, 0x7FFFFFFF); // width
    WmfWriter::put32(hugeDib, 0x7FFFFFFF); // height
    WmfWriter::put16(hugeDib, 1);
    WmfWriter::put16(hugeDib, 32);
    hugeDib += QByteArray(24, '\0');
    // The header claims a 32-bit DIB of 0x7FFFFFFF by 0x7FFFFFFF pixels but brings no pixels, so
    // the player must refuse it before allocating.
    w.raw(META_STRETCHDIB, hugeDib);
    for (int i = 0; i < 5000; ++i)
        w.record(META_SAVEDC, {});
    w.record(META_RESTOREDC, {-32768}).record(META_RESTOREDC, {32767});
    for (int i = 0; i < 70000; ++i) // more objects than any table holds
        w.brush(kBlue);
    // The 65535 slots end at index 65534, which holds a blue brush. Slot 65535 never exists, so
    // both the delete and the second select fail.
    w.select(65534).remove(65535).select(65535);
    // Zero extents and zero denominators would divide by zero, so both records are skipped.
    w.windowExt(0, 0).record(META_SCALEWINDOWEXT, {0, 1, 0, 1});
    w.rectangle(0, 0, 10, 10);

    QElapsedTimer clock;
    clock.start();
    const QByteArray file = w.finish(QRect(0, 0, 20, 20));
    const auto frame = TWmfPlayer::inspect(file);
    ASSERT_TRUE(frame.has_value());
    // The polygon, the poly-polygon, both texts and the huge bitmap; the
    // saved states beyond the bound and both restores; the brushes beyond
    // the table (where the first brush and the font took a slot each);
    // deleting and selecting the object that never existed; the empty
    // window and its scale.
    EXPECT_EQ(frame->damagedRecords, 5 + (5000 - 4096) + 2 + (70000 - (65535 - 2)) + 2 + 2);
    const QImage image = played(file);
    EXPECT_EQ(image.size(), QSize(20, 20));
    EXPECT_EQ(image.pixel(5, 5), kBlue); // the last brush that fit in the table
    // Skipping must stay cheap even with tens of thousands of bad records.
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST(WmfPlayer, HugeBoxesAreScaledDown)
{
    WmfWriter w;
    w.brush(kGreen).select(0).rectangle(-32768, -32768, 32767, 32767);
    // At 1 unit per inch, 65535 units would be 65535 inches wide, so the picture must be capped at
    // kMaxSide on each side while keeping the drawing.
    const QImage image = played(w.finish(QRect(-32768, -32768, 65535, 65535), 1));
    EXPECT_EQ(image.size(), QSize(TWmfPlayer::kMaxSide, TWmfPlayer::kMaxSide));
    EXPECT_EQ(image.pixel(2000, 2000), kGreen);
}

TEST(WmfPlayer, DamagedFilesNeverEndTheProgram)
{
    WmfWriter w;
    w.windowOrg(0, 0).windowExt(100, 100).pen(kBlue, 2).brush(kRed).font(-12).select(0).select(1).select(2);
    w.rectangle(5, 5, 50, 50).ellipse(10, 10, 90, 60).poly(META_POLYGON, {{0, 0}, {50, 90}, {90, 20}});
    w.textOut(5, 70, "Damage").extTextOut(5, 80, 4, QRect(0, 78, 60, 12), "clipped");
    w.record(META_SAVEDC, {}).record(META_RESTOREDC, {-1}).remove(1);
    QImage tiny(3, 3, QImage::Format_RGB32);
    tiny.fill(kGreen);
    w.stretchDib(60, 60, 30, 30, tiny);
    const QByteArray good = w.finish(QRect(0, 0, 100, 100));
    ASSERT_TRUE(failure(good).isEmpty());

    int failed = 0;
    // Cuts start at 0 bytes, so the empty file is included, and go every 3 bytes.
    for (qsizetype n = 0; n < good.size(); n += 3)
        if (!failure(good.left(n)).isEmpty())
            ++failed;
    quint32 state = 11;
    auto random = [&state] {
        // A linear congruential step; shifting right by 8 drops its weakest low bits. Each of the
        // 400 copies gets one to four random bytes overwritten.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < 400; ++i) {
        QByteArray bad = good;
        for (int c = 1 + int(random() % 4); c > 0; --c)
            bad[qsizetype(random() % quint32(bad.size()))] = char(random() & 255);
        if (!failure(bad).isEmpty())
            ++failed;
    }
    // Any crash, hang or exception other than EPictureError fails the test before this check. The
    // check itself only proves that some damage was met and reported.
    EXPECT_GT(failed, 0); // the sweep did meet faults
}

} // namespace
