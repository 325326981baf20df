// Enhanced metafiles: the structure our writer produces, playback that
// matches a drawing made directly with QPainter, pictures inside pictures,
// and hostile records that must be skipped or refused, never followed.
#include "platform/classlib/Exceptions.h"
#include "platform/report/EmfDocument.h"
#include "platform/report/EmfFonts.h"
#include "platform/report/EmfPlayer.h"
#include "platform/report/EmfWriter.h"
#include "platform/report/Metafile.h"
#include "platform/report/MetafileCanvas.h"
#include "platform/report/PainterCanvas.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>
#include <limits>

using namespace emf;

namespace {

constexpr int kSide = 480; // 480 px = 12700 hundredths of a millimetre exactly

QImage blank()
{
    QImage img(kSide, kSide, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Pixels whose channels differ by more than `tolerance`.
int differingPixels(const QImage& a, const QImage& b, int tolerance = 48)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    }
    return n;
}

QImage checkerboard()
{
    QImage img(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, (x + y) % 2 ? qRgb(200, 30, 30) : qRgb(20, 40, 220));
    return img;
}

// The scene through our canvas.
void drawScene(TCanvas& c)
{
    c.Pen.Color = clBlack;
    c.Brush.Color = RGB(255, 230, 150);
    c.Rectangle(20, 20, 220, 80);
    c.Pen.Color = RGB(0, 120, 0);
    c.Pen.Width = 3;
    c.Brush.Style = TCanvasBrush::bsClear;
    c.Rectangle(240, 20, 460, 80);
    c.Pen.Width = 1;
    c.Pen.Color = clBlue;
    c.Brush.Style = TCanvasBrush::bsSolid;
    c.Brush.Color = RGB(180, 220, 255);
    c.Ellipse(20, 100, 160, 180);
    c.MoveTo(180, 100);
    c.LineTo(460, 180);
    c.Polygon({QPoint(200, 200), QPoint(300, 190), QPoint(260, 260)});
    c.Brush.Color = RGB(160, 160, 164);
    c.FillRect(320, 200, 460, 240);
    c.Brush.Style = TCanvasBrush::bsClear;
    c.Font.SetName("Arial");
    c.Font.SetHeight(-13);
    c.Font.SetColor(clBlack);
    c.TextOut(20, 280, "Arial 13: The quick brown fox");
    c.Font.SetName("Times New Roman");
    c.Font.SetHeight(-19);
    c.Font.SetStyle({fsBold, fsItalic});
    c.Font.SetColor(RGB(128, 0, 0));
    c.TextOut(20, 310, "Times bold italic");
    c.Font.SetName("Courier New");
    c.Font.SetHeight(-15);
    c.Font.SetStyle({});
    c.Font.SetColor(clBlack);
    c.TextRect(QRect(20, 350, 120, 20), 20, 350, "Clipped to a cell of 120 pixels");
    c.Brush.Style = TCanvasBrush::bsSolid;
    c.Brush.Color = clYellow;
    c.Font.SetName("Arial");
    c.Font.SetHeight(-11);
    c.TextOut(260, 350, "on yellow");
    c.StretchDraw(20, 390, 180, 470, checkerboard());
}

// The same scene with plain QPainter calls, by the rules the canvas
// promises: shapes cover [l, r) x [t, b), text hangs from its top-left.
void drawSceneDirectly(QPainter& p)
{
    auto font = [](const char* family, int px, bool bold = false, bool italic = false) {
        QFont f(family);
        f.setPixelSize(px);
        f.setBold(bold);
        f.setItalic(italic);
        f.setKerning(false);
        return f;
    };
    auto thin = [](QColor c) {
        QPen pen(c, 1);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    };
    p.setPen(thin(Qt::black));
    p.setBrush(QColor(255, 230, 150));
    p.drawRect(QRectF(20, 20, 199, 59));
    QPen wide(QColor(0, 120, 0), 3);
    wide.setCapStyle(Qt::RoundCap);
    wide.setJoinStyle(Qt::RoundJoin);
    p.setPen(wide);
    p.setBrush(Qt::NoBrush);
    p.drawPath([] { QPainterPath path; path.addRect(QRectF(240, 20, 219, 59)); return path; }());
    p.setPen(thin(Qt::blue));
    p.setBrush(QColor(180, 220, 255));
    p.drawEllipse(QRectF(20, 100, 139, 79));
    p.drawLine(QPointF(180, 100), QPointF(460, 180));
    p.drawPolygon(QPolygonF({QPointF(200, 200), QPointF(300, 190), QPointF(260, 260)}), Qt::OddEvenFill);
    p.fillRect(QRect(320, 200, 140, 40), QColor(160, 160, 164));
    auto text = [&p](const QFont& f, QColor color, int x, int y, const QString& s) {
        p.setFont(f);
        p.setPen(color);
        p.drawText(QPointF(x, y + QFontMetrics(f).ascent()), s);
    };
    text(font("Arial", 13), Qt::black, 20, 280, "Arial 13: The quick brown fox");
    text(font("Times New Roman", 19, true, true), QColor(128, 0, 0), 20, 310, "Times bold italic");
    p.save();
    p.setClipRect(QRect(20, 350, 120, 20));
    text(font("Courier New", 15), Qt::black, 20, 350, "Clipped to a cell of 120 pixels");
    p.restore();
    const QFont small = font("Arial", 11);
    p.fillRect(QRectF(260, 350, QFontMetricsF(small).horizontalAdvance("on yellow"),
                      QFontMetrics(small).ascent() + QFontMetrics(small).descent()),
               Qt::yellow);
    text(small, Qt::black, 260, 350, "on yellow");
    p.drawImage(QRectF(20, 390, 160, 80), checkerboard());
}

TMetafile recordScene()
{
    TMetafile mf;
    mf.SetWidth(kSide);
    mf.SetHeight(kSide);
    TMetafileCanvas canvas(mf);
    drawScene(canvas);
    canvas.Finish();
    return mf;
}

QByteArray le(std::initializer_list<qint32> values)
{
    QByteArray b;
    for (qint32 v : values) {
        char c[4];
        qToLittleEndian<qint32>(v, c);
        b.append(c, 4);
    }
    return b;
}

// A document around hand-made records, with a header that tells the truth
// about its size and its number of records.
QByteArray documentOf(const QByteArray& records, quint16 handles = 1)
{
    TEmfWriter w;
    QByteArray doc = w.finish(RectL{0, 0, 12700, 12700});
    // Put the records before the end record and fix the sizes.
    const QByteArray eof = doc.right(20);
    doc.chop(20);
    doc += records + eof;
    quint32 count = qFromLittleEndian<quint32>(doc.constData() + 52);
    for (qsizetype at = 0; at + 8 <= records.size(); ++count) {
        const quint32 size = qFromLittleEndian<quint32>(records.constData() + at + 4);
        if (size == 0)
            break;
        at += size;
    }
    qToLittleEndian<quint32>(quint32(doc.size()), doc.data() + 48);
    qToLittleEndian<quint32>(count, doc.data() + 52);
    qToLittleEndian<quint16>(handles, doc.data() + 56);
    return doc;
}

// `doc` played over a white page of kSide x kSide.
QImage played(const QByteArray& doc)
{
    QImage img = blank();
    QPainter p(&img);
    TEmfPlayer::play(doc, p, QRectF(0, 0, kSide, kSide));
    return img;
}

} // namespace

TEST(Emf, WriterProducesAStandardDocument)
{
    const TMetafile mf = recordScene();
    const QByteArray doc = mf.Data();
    const auto* data = reinterpret_cast<const uchar*>(doc.constData());
    QString error;
    const auto header = readHeader(data, quint64(doc.size()), &error);
    ASSERT_TRUE(header) << error.toStdString();
    EXPECT_EQ(qFromLittleEndian<quint32>(data), quint32(EMR_HEADER));
    EXPECT_EQ(header->headerSize, 108u);
    EXPECT_EQ(doc.mid(41, 4), QByteArray("EMF\0", 4)); // the probe of the saved-report reader
    EXPECT_EQ(header->bytes, quint32(doc.size()));
    EXPECT_EQ(header->frame, (RectL{0, 0, 12700, 12700}));
    EXPECT_EQ(header->devicePixels.width() * 254, header->deviceMillimeters.width() * 960); // 96 dpi
    EXPECT_GE(header->bounds.left, 0);
    EXPECT_LE(header->bounds.right, kSide - 1);
    EXPECT_LT(header->bounds.left, 21);
    EXPECT_GT(header->bounds.bottom, 460);

    int records = 1;
    quint32 lastType = 0, lastSize = 0, maxHandle = 0;
    const QString walk = walkRecords(data, *header, [&](const Record& r) {
        ++records;
        lastType = r.type;
        lastSize = r.view.size();
        EXPECT_EQ(r.view.size() % 4, 0u);
        if (r.type == EMR_CREATEPEN || r.type == EMR_CREATEBRUSHINDIRECT || r.type == EMR_EXTCREATEFONTINDIRECTW)
            maxHandle = qMax(maxHandle, r.view.u32At(8));
        return true;
    });
    EXPECT_TRUE(walk.isEmpty()) << walk.toStdString();
    EXPECT_EQ(quint32(records), header->records);
    EXPECT_EQ(lastType, quint32(EMR_EOF));
    EXPECT_EQ(lastSize, 20u);
    EXPECT_GT(header->handles, maxHandle);
    EXPECT_TRUE(TEmfPlayer::check(doc).isEmpty());
}

TEST(Emf, PlayedPageMatchesTheSameDrawingMadeWithQPainter)
{
    const TMetafile mf = recordScene();
    QImage played = blank();
    {
        QPainter p(&played);
        mf.Draw(p, QRectF(0, 0, kSide, kSide));
    }
    QImage direct = blank();
    {
        QPainter p(&direct);
        drawSceneDirectly(p);
    }
    QImage painted = blank();
    {
        QPainter p(&painted);
        TPainterCanvas canvas(p);
        drawScene(canvas);
    }
    if (qEnvironmentVariableIsSet("QV_DUMP")) {
        played.save("/tmp/played.png");
        direct.save("/tmp/direct.png");
    }
    EXPECT_LE(differingPixels(played, direct), 60);
    EXPECT_EQ(differingPixels(played, painted, 0), 0);
    // The scene is not blank: a broken player would pass the comparisons
    // above only against an equally broken reference.
    EXPECT_GT(differingPixels(played, blank()), 20000);
}

TEST(Emf, MetafileInsideAPageIsDrawnIntoItsRectangle)
{
    TMetafile inner;
    inner.SetWidth(100);
    inner.SetHeight(50);
    {
        TMetafileCanvas c(inner);
        c.Brush.Color = clRed;
        c.Pen.Style = TCanvasPen::psClear;
        c.Rectangle(0, 0, 51, 51); // left half red
        c.Font.SetHeight(-11);
        c.Brush.Style = TCanvasBrush::bsClear;
        c.TextOut(55, 5, "x");
    }
    TMetafile page;
    page.SetWidth(kSide);
    page.SetHeight(kSide);
    {
        TMetafileCanvas c(page);
        c.Pen.Color = clBlue;
        c.StretchDraw(100, 100, 300, 200, inner); // twice the size
        c.Brush.Color = clLime;
        c.Rectangle(10, 10, 30, 30); // the page's own pen and brush still hold
    }
    EXPECT_TRUE(TEmfPlayer::check(page.Data()).isEmpty());
    QImage img = blank();
    {
        QPainter p(&img);
        page.Draw(p, QRectF(0, 0, kSide, kSide));
    }
    EXPECT_EQ(img.pixel(150, 150), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(99, 150), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(250, 190), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(20, 20), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(10, 20), qRgb(0, 0, 255));
}

TEST(Emf, DrawingScalesWithTheTarget)
{
    const TMetafile mf = recordScene();
    QImage big(2 * kSide, 2 * kSide, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        mf.Draw(p, QRectF(0, 0, 2 * kSide, 2 * kSide));
    }
    // The filled rectangle at (20, 20)-(220, 80) lands at twice the place.
    EXPECT_EQ(big.pixel(100, 100), qRgb(255, 230, 150));
    EXPECT_EQ(big.pixel(430, 150), qRgb(255, 230, 150));
    EXPECT_EQ(big.pixel(450, 170), qRgb(255, 255, 255));
}

TEST(Emf, HostileRecordTablesAreRefusedByTheCheckAndSkippedByThePlayer)
{
    struct Case {
        const char* what;
        QByteArray records;
    } cases[] = {
        {"size 0", le({EMR_RECTANGLE, 0})},
        {"size not a multiple of 4", le({EMR_RECTANGLE, 26, 0, 0, 10, 10}) + QByteArray(2, '\0')},
        {"size past the end", le({EMR_RECTANGLE, 4000, 0, 0, 10, 10})},
        {"rectangle too short", le({EMR_RECTANGLE, 16, 0, 0})},
        {"polygon with a huge count", le({EMR_POLYGON16, 36, 0, 0, 10, 10, 0x7FFFFFFF, 0, 0})},
        {"polypolygon counts beyond points", le({EMR_POLYPOLYGON16, 48, 0, 0, 0, 0, 2, 2, 100, 100, 0, 0})},
        {"text past its record", le({EMR_EXTTEXTOUTW, 76, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1000, 76, 0, 0, 0, 0, 0, 0})},
        {"text spacing past its record", le({EMR_EXTTEXTOUTW, 80, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 76, 0, 0, 0, 0, 0, 9999, 0x41})},
        {"object handle far out", le({EMR_CREATEPEN, 28, 0x7FFFFFFF, 0, 1, 0, 0})},
        {"selecting a handle never made", le({EMR_SELECTOBJECT, 12, 77})},
        {"restoring more than saved", le({EMR_RESTOREDC, 12, -5})},
        {"bitmap larger than allowed", le({EMR_STRETCHDIBITS, 120, 0, 0, 0, 0, 0, 0, 0, 0, 100000, 100000, 80, 40, 120, 0, 0, 0xCC0020, 10, 10,
                                          40, 100000, 100000, 0x00180001, 0, 0, 0, 0, 0, 0})},
        {"bitmap bits past the record", le({EMR_STRETCHDIBITS, 120, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 80, 40, 120, 64, 0, 0xCC0020, 10, 10,
                                           40, 4, 4, 0x00180001, 0, 0, 0, 0, 0, 0})},
        {"world transform not invertible", le({EMR_SETWORLDTRANSFORM, 32, 0, 0, 0, 0, 0, 0})},
        {"window extent zero", le({EMR_SETWINDOWEXTEX, 16, 0, 0})},
        {"clip region rectangles past the record", le({EMR_EXTSELECTCLIPRGN, 48, 32, RGN_COPY, 32, 1, 1000, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        const QByteArray doc = documentOf(c.records);
        EXPECT_FALSE(TEmfPlayer::check(doc).isEmpty()) << c.what;
        QImage img = blank();
        QPainter p(&img);
        TEmfPlayer::play(doc, p, QRectF(0, 0, kSide, kSide)); // must simply return
        EXPECT_THROW(TMetafile().SetData(doc), EReadError) << c.what;
    }
}

TEST(Emf, HostileHeadersAreRefused)
{
    const QByteArray good = recordScene().Data();
    auto patched = [&good](int offset, quint32 value) {
        QByteArray b = good;
        qToLittleEndian<quint32>(value, b.data() + offset);
        return b;
    };
    const QByteArray cases[] = {
        QByteArray(), good.left(60), patched(0, 2), patched(4, 0), patched(4, 0xFFFFFFF0), patched(40, 0),
        patched(48, good.size() + 4), patched(48, 8), good.left(good.size() - 20) /* no end record */,
        // A record count that does not match the records.
        patched(52, qFromLittleEndian<quint32>(good.constData() + 52) + 1),
        patched(52, qFromLittleEndian<quint32>(good.constData() + 52) - 1), patched(52, 0),
    };
    for (const QByteArray& doc : cases) {
        EXPECT_FALSE(TEmfPlayer::check(doc).isEmpty());
        QImage img = blank();
        QPainter p(&img);
        TEmfPlayer::play(doc, p, QRectF(0, 0, kSide, kSide));
    }
}

TEST(Emf, RandomDamageNeverCrashesOrHangsThePlayer)
{
    const QByteArray good = recordScene().Data();
    QRandomGenerator rng(12345);
    QImage img(64, 64, QImage::Format_RGB32);
    for (int round = 0; round < 300; ++round) {
        QByteArray doc = good;
        const int flips = 1 + int(rng.bounded(8));
        for (int i = 0; i < flips; ++i) {
            const int at = 108 + int(rng.bounded(doc.size() - 108));
            doc[at] = char(rng.bounded(256));
        }
        TEmfPlayer::check(doc);
        QPainter p(&img);
        TEmfPlayer::play(doc, p, QRectF(0, 0, 64, 64));
    }
    SUCCEED(); // reaching here without a crash or a hang is the point
}

TEST(Emf, CommonForeignRecordsAreDrawn)
{
    // Records other programs write: mapping mode and extents, a stock
    // brush, a 16-bit polygon, an 8-bit palette bitmap by StretchDIBits.
    QByteArray recs;
    recs += le({EMR_SETMAPMODE, 12, MM_ANISOTROPIC});
    recs += le({EMR_SETWINDOWEXTEX, 16, 1000, 1000});
    recs += le({EMR_SETVIEWPORTEXTEX, 16, 480, 480});
    recs += le({EMR_SELECTOBJECT, 12, qint32(kStockObject | BLACK_BRUSH)});
    recs += le({EMR_SELECTOBJECT, 12, qint32(kStockObject | NULL_PEN)});
    // A square from (100, 100) to (300, 300) in window units = 48..144 px.
    QByteArray poly = le({EMR_POLYGON16, 8 + 16 + 4 + 16, 0, 0, 0, 0, 4});
    for (auto [x, y] : {std::pair{100, 100}, {300, 100}, {300, 300}, {100, 300}}) {
        char c[4];
        qToLittleEndian<qint16>(qint16(x), c);
        qToLittleEndian<qint16>(qint16(y), c + 2);
        poly.append(c, 4);
    }
    recs += poly;
    // A 2x2 8-bit bitmap with a 2-colour palette into (500,500)-(700,700).
    QByteArray bmi = le({40, 2, 2, 0x00080001, 0, 8, 0, 0, 2, 0}) + le({0x0000FF00 /* green */, 0x00FF0000 /* red */});
    QByteArray bits = QByteArray::fromHex("00010000" "01000000"); // rows of 4 bytes, bottom-up
    recs += le({EMR_STRETCHDIBITS, 80 + int(bmi.size()) + int(bits.size()), 0, 0, 0, 0, 500, 500, 0, 0, 2, 2, 80,
                int(bmi.size()), 80 + int(bmi.size()), int(bits.size()), 0, SRCCOPY, 200, 200})
            + bmi + bits;
    const QByteArray doc = documentOf(recs);
    EXPECT_TRUE(TEmfPlayer::check(doc).isEmpty()) << TEmfPlayer::check(doc).toStdString();
    QImage img = blank();
    {
        QPainter p(&img);
        ASSERT_TRUE(TEmfPlayer::play(doc, p, QRectF(0, 0, kSide, kSide)));
    }
    EXPECT_EQ(img.pixel(90, 90), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(40, 40), qRgb(255, 255, 255));
    // Bottom-up rows: the top row of the picture is the second stored row.
    EXPECT_EQ(img.pixel(260, 260), qRgb(255, 0, 0)); // top-left: index 1
    EXPECT_EQ(img.pixel(320, 260), qRgb(0, 255, 0)); // top-right: index 0
    EXPECT_EQ(img.pixel(260, 320), qRgb(0, 255, 0)); // bottom-left: index 0
}

TEST(Emf, TextSqueezedFarFlatterThanWideIsLeftOutInsteadOfCrashing)
{
    // A hostile page: a mapping that squeezes glyphs a thousand times
    // flatter than wide, which the font engine's glyph cache cannot take.
    TEmfWriter w;
    w.setMapMode(MM_ANISOTROPIC);
    w.setWindowExt(QSize(1000, 1500));
    w.setViewportExt(QSize(68000, 100));
    LogFont font;
    font.height = -20;
    font.weight = 700;
    font.italic = true;
    w.selectObject(w.createFont(font));
    w.extTextOut(QPoint(10, 10), 0, RectL{}, QStringLiteral("Hello"), {}, QRect(0, 0, 192, 96));
    const QByteArray doc = w.finish(RectL{0, 0, pixelsToHundredthsMM(192), pixelsToHundredthsMM(96)});
    ASSERT_TRUE(TEmfPlayer::check(doc).isEmpty());
    QImage image(192, 96, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TEmfPlayer::play(doc, painter, QRectF(0, 0, 192, 96));
    painter.end();
    // Nothing of the text was drawn, and the program is still here.
    EXPECT_EQ(image.pixel(100, 48), QColor(Qt::white).rgb());
}

TEST(Emf, AHeaderRecordCountThatDoesNotMatchTheRecordsIsRefused)
{
    const QByteArray good = recordScene().Data();
    ASSERT_TRUE(TEmfPlayer::check(good).isEmpty());
    QByteArray doc = good;
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(doc.constData() + 52) + 3, doc.data() + 52);
    const QString fault = TEmfPlayer::check(doc);
    EXPECT_TRUE(fault.contains("records")) << fault.toStdString();
    EXPECT_THROW(TMetafile().SetData(doc), EReadError);
}

TEST(Emf, ClipRectanglesScaledBeyondIntAreCutToThePlaneTheyClip)
{
    // One logical unit is 1000 device pixels: the clip rectangles below
    // reach 10^10 pixels, past what int holds; the square drawn covers the
    // whole page.
    QByteArray mapping = le({EMR_SETMAPMODE, 12, MM_ANISOTROPIC}) + le({EMR_SETWINDOWEXTEX, 16, 1, 1})
                         + le({EMR_SETVIEWPORTEXTEX, 16, 1000, 1000})
                         + le({EMR_SELECTOBJECT, 12, qint32(kStockObject | BLACK_BRUSH)});
    const QByteArray square = le({EMR_RECTANGLE, 24, 0, 0, 2, 2});
    const QByteArray huge = le({-10000000, -10000000, 10000000, 10000000});
    // Keeping everything: the square is drawn.
    const QImage kept = played(documentOf(mapping + le({EMR_INTERSECTCLIPRECT, 24}) + huge + square));
    EXPECT_EQ(kept.pixel(kSide / 2, kSide / 2), qRgb(0, 0, 0));
    EXPECT_EQ(kept.pixel(kSide - 5, kSide - 5), qRgb(0, 0, 0));
    // Excluding everything: nothing is.
    const QImage excluded = played(documentOf(mapping + le({EMR_EXCLUDECLIPRECT, 24}) + huge + square));
    EXPECT_EQ(excluded.pixel(kSide / 2, kSide / 2), qRgb(255, 255, 255));
    // Keeping only what lies far off the page: nothing is drawn either.
    const QImage away = played(
        documentOf(mapping + le({EMR_INTERSECTCLIPRECT, 24, 5000000, 5000000, 10000000, 10000000}) + square));
    EXPECT_EQ(away.pixel(kSide / 2, kSide / 2), qRgb(255, 255, 255));
}

TEST(Emf, TheMostNegativeEscapementTurnsTextAsFarAsItSays)
{
    // -2147483648 tenths of a degree is 84.8 degrees clockwise past whole
    // turns, the same turn as an escapement of -848.
    auto textAt = [](qint32 escapement) {
        TEmfWriter w;
        LogFont font;
        font.height = -60;
        font.escapement = escapement;
        font.faceName = QStringLiteral("DejaVu Sans");
        w.selectObject(w.createFont(font));
        w.extTextOut(QPoint(kSide / 2, kSide / 2), 0, RectL{}, QStringLiteral("Turned text"), {},
                     QRect(0, 0, kSide, kSide));
        return played(w.finish(RectL{0, 0, 12700, 12700}));
    };
    const QImage most = textAt(std::numeric_limits<qint32>::min());
    EXPECT_GT(differingPixels(most, textAt(0)), 200); // it does turn
    EXPECT_LT(differingPixels(most, textAt(-848)), 20);
    EXPECT_GT(differingPixels(most, textAt(848)), 200);
}

TEST(Emf, AFrameWiderThanIntIsMeasuredWithoutWrapping)
{
    TEmfWriter w;
    const QByteArray doc = w.finish(RectL{-2000000000, -2100000000, 2000000000, 2100000000});
    TMetafile mf;
    mf.SetData(doc);
    EXPECT_EQ(mf.MMWidth(), std::numeric_limits<int>::max());
    EXPECT_EQ(mf.MMHeight(), std::numeric_limits<int>::max());
    EXPECT_GT(mf.Width(), 0);
    EXPECT_GT(mf.Height(), 0);
    // A width set from a frame far to the right stops at the largest edge.
    TMetafile right;
    right.SetData(w.finish(RectL{2000000000, 0, 2000000100, 100}));
    right.SetMMWidth(500000000);
    EXPECT_EQ(right.Frame().right, std::numeric_limits<qint32>::max());
    EXPECT_GT(right.MMWidth(), 0);
}

// A box drawn along the edges of its clip rectangle keeps all four sides
// at every zoom: the clip is widened to the pixels its edges fall in, as
// the line along an edge is drawn in the pixel its edge falls in.
TEST(Emf, ABoxAlongItsClipKeepsEverySideAtEveryZoom)
{
    TMetafile page;
    page.SetWidth(kSide);
    page.SetHeight(kSide);
    // Boxes at places whose scaled edges fall at every fraction of a pixel.
    const int boxes = 7;
    {
        TMetafileCanvas c(page);
        c.Pen.Color = clBlack;
        c.Brush.Style = TCanvasBrush::bsClear;
        for (int i = 0; i < boxes; ++i) {
            const int l = 13 + 61 * i, t = 17 + 57 * i;
            c.SaveState();
            c.IntersectClipRect(l, t, l + 50, t + 20);
            c.Rectangle(l, t, l + 50, t + 20);
            c.RestoreState();
        }
    }
    int dropped = 0;
    for (int percent = 30; percent <= 100; percent += 3) {
        const double scale = percent / 100.0;
        QImage img(kSide, kSide, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, false);
            page.Draw(p, QRectF(3, 5, kSide * scale, kSide * scale));
        }
        auto markedNear = [&](double x, double y, bool horizontal) {
            // The side's pixels near where the scaled edge falls.
            for (int d = -1; d <= 1; ++d) {
                const int px = horizontal ? int(x) : int(std::floor(x)) + d;
                const int py = horizontal ? int(std::floor(y)) + d : int(y);
                if (img.rect().contains(px, py) && qGray(img.pixel(px, py)) < 240)
                    return true;
            }
            return false;
        };
        for (int i = 0; i < boxes; ++i) {
            const double l = 3 + (13 + 61 * i) * scale, t = 5 + (17 + 57 * i) * scale;
            const double r = l + 50 * scale, b = t + 20 * scale;
            const double midX = (l + r) / 2, midY = (t + b) / 2;
            const struct {
                const char* side;
                bool shown;
            } sides[] = {{"top", markedNear(midX, t, true)},
                         {"left", markedNear(l, midY, false)},
                         {"bottom", markedNear(midX, b - scale, true)},
                         {"right", markedNear(r - scale, midY, false)}};
            for (const auto& side : sides)
                if (!side.shown) {
                    ++dropped;
                    ADD_FAILURE() << "zoom " << percent << "%: box " << i << " lost its " << side.side << " side";
                }
        }
        if (dropped > 3)
            break;
    }
    EXPECT_EQ(dropped, 0);
}
