/*
 * Turns a chart's image from TDBChart::ToImage into file bytes and clipboard data, and prints it
 * through TDBChart::Draw. EmfOf gives the image to TEmfWriter as one stretched DIB. WmfOf builds a
 * placeable Windows metafile by hand from dib24's bitmap, using little-endian put calls. Every
 * save goes through writeFile, so a failed save raises EWriteError and leaves any older file
 * untouched. Print changes the printer's orientation only while the page is drawn.
 */
#include "platform/chart/ChartOutput.h"

#include "platform/chart/DBChart.h"
#include "platform/classlib/Exceptions.h"
#include "platform/report/EmfWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QtEndian>

namespace chartout {

const char* const kEmfMimeType = "image/x-emf";

namespace {

// The resolution the pixel image is taken to have. It sets both the EMF frame and the units per
// inch in the WMF placeable header.
constexpr int kScreenDpi = 96;
constexpr quint32 kSrcCopy = 0x00CC0020;

// Appends value as sizeof(T) bytes in little-endian order whatever the host order, as both
// metafile formats store their numbers.
template <class T>
void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

// A 24-bit bottom-up DIB: its BITMAPINFOHEADER and its rows.
QByteArray dib24(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    const int w = image.width();
    const int h = image.height();
    // Each row is padded to a multiple of four bytes: for w = 5, the 15 bytes of pixels round up
    // to 16.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray out;
    out.reserve(40 + stride * h);
    put<quint32>(out, 40);
    put<qint32>(out, w);
    put<qint32>(out, h);
    put<quint16>(out, 1);
    put<quint16>(out, 24);
    put<quint32>(out, 0); // BI_RGB
    put<quint32>(out, quint32(stride * h));
    put<qint32>(out, 3780); // 96 dpi in pixels per metre
    put<qint32>(out, 3780);
    put<quint32>(out, 0);
    put<quint32>(out, 0);
    // The padding bytes stay zero, because each pass overwrites only the first 3*w bytes of row.
    QByteArray row(stride, '\0');
    // Rows go last to first because the positive height in the header marks the DIB as bottom-up.
    for (int y = h - 1; y >= 0; --y) {
        const uchar* src = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Format_RGB888 keeps red, green, blue for each pixel, so the first and third bytes
            // swap places.
            row[3 * x] = char(src[3 * x + 2]); // blue, green, red
            row[3 * x + 1] = char(src[3 * x + 1]);
            row[3 * x + 2] = char(src[3 * x]);
        }
        out.append(row);
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only on commit. A short write or a
    // failed commit therefore leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EWriteError(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
}

} // namespace

QByteArray EmfOf(const QImage& image)
{
    TEmfWriter writer;
    const emf::RectL dest{0, 0, image.width(), image.height()};
    writer.stretchDIBits(dest, image);
    writer.includeBounds(QRect(0, 0, image.width(), image.height()));
    // The frame in hundredths of a millimetre, at the screen's resolution.
    const emf::RectL frame{0, 0, image.width() * 2540 / kScreenDpi, image.height() * 2540 / kScreenDpi};
    return writer.finish(frame);
}

// A placeable Windows metafile: its 22-byte header, the metafile header,
// the window, one StretchDIB record and the end record.
QByteArray WmfOf(const QImage& image)
{
    const QByteArray bits = dib24(image);
    // WMF coordinates are signed 16-bit, so sizes above 32767 are clamped; the DIB inside keeps
    // the full size.
    const qint16 w = qint16(std::min(image.width(), 32767));
    const qint16 h = qint16(std::min(image.height(), 32767));

    QByteArray records;
    auto record = [&records](quint16 function, const QByteArray& params) {
        // A record's size is counted in 16-bit words: three for the size and function fields, plus
        // the parameters, which therefore must have an even length.
        put<quint32>(records, quint32(3 + params.size() / 2));
        put<quint16>(records, function);
        records.append(params);
    };
    QByteArray params;
    put<qint16>(params, 0), put<qint16>(params, 0);
    record(0x020B, params); // SETWINDOWORG y, x
    params.clear();
    put<qint16>(params, h), put<qint16>(params, w);
    record(0x020C, params); // SETWINDOWEXT y, x
    params.clear();
    put<quint32>(params, kSrcCopy);
    put<quint16>(params, 0); // DIB_RGB_COLORS
    put<qint16>(params, h), put<qint16>(params, w), put<qint16>(params, 0), put<qint16>(params, 0);
    put<qint16>(params, h), put<qint16>(params, w), put<qint16>(params, 0), put<qint16>(params, 0);
    params.append(bits);
    // Pads to a whole word so that the record size covers every byte.
    if (params.size() % 2)
        params.append('\0');
    // The size of the biggest record, which the metafile header stores beside the total size.
    const quint32 dibWords = quint32(3 + params.size() / 2);
    record(0x0F43, params); // STRETCHDIB
    record(0x0000, {});     // EOF

    QByteArray out;
    // Placeable header.
    QByteArray placeable;
    put<quint32>(placeable, 0x9AC6CDD7u);
    put<quint16>(placeable, 0);
    put<qint16>(placeable, 0), put<qint16>(placeable, 0), put<qint16>(placeable, w), put<qint16>(placeable, h);
    put<quint16>(placeable, kScreenDpi);
    put<quint32>(placeable, 0);
    quint16 checksum = 0;
    // XORs the first ten 16-bit words of the placeable header, which is everything before the
    // checksum itself.
    for (int i = 0; i < 20; i += 2)
        checksum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
    put<quint16>(placeable, checksum);
    out.append(placeable);
    // Metafile header (sizes in 16-bit words).
    put<quint16>(out, 1);
    put<quint16>(out, 9);
    put<quint16>(out, 0x0300);
    // The total in words: nine for this header plus the records; the placeable header is not
    // counted.
    put<quint32>(out, quint32(9 + records.size() / 2));
    put<quint16>(out, 0);
    put<quint32>(out, dibWords);
    put<quint16>(out, 0);
    out.append(records);
    return out;
}

void SaveToBitmapFile(TDBChart& chart, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt's BMP writer encodes the image in memory, so the disk is touched only through writeFile.
    chart.ToImage().save(&buffer, "BMP");
    writeFile(path, bytes);
}

void SaveToMetafile(TDBChart& chart, const QString& path)
{
    writeFile(path, WmfOf(chart.ToImage()));
}

void SaveToMetafileEnh(TDBChart& chart, const QString& path)
{
    writeFile(path, EmfOf(chart.ToImage()));
}

void CopyToClipboardBitmap(TDBChart& chart)
{
    QApplication::clipboard()->setImage(chart.ToImage());
}

void CopyToClipboardMetafile(TDBChart& chart)
{
    const QImage image = chart.ToImage();
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kEmfMimeType), EmfOf(image));
    data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);
}

void Print(TDBChart& chart, QPrinter& printer, QPageLayout::Orientation orientation)
{
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    printer.setPageOrientation(orientation);
    QPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        // The page rectangle is moved to the origin because the painter's coordinates start at the
        // printable area.
        chart.Draw(painter, QRectF(QPointF(0, 0), page.size()));
        painter.end();
    }
    // Restored before the throw, so a printer that could not start is given back in its former
    // orientation.
    printer.setPageOrientation(before);
    if (!started)
        throw EWriteError(QStringLiteral("The printer could not start printing."));
}

} // namespace chartout
