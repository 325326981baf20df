/*
 * Holds the load path the picture decoders share. A file or stream is read whole into a byte array
 * of at most kMaxFileBytes, and that array goes to the format's Decode. Decode sizes its picture
 * through AllocateImage, which checks the padded row size against kMaxImageBytes before allocating
 * anything. Every limit is reported through the format's own RaiseTooLarge.
 */
#include "components/pictures/PictureBitmap.h"

#include "platform/classlib/Exceptions.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>

namespace pictures {

bool imageFits(qint64 width, qint64 height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0)
        return false;
    if (width > 0x7fffffff / 32 || height > 0x7fffffff)
        return false;
    // Rows are padded to whole 32-bit words, as QImage keeps them. For example, 100 pixels of 1
    // bit give (100 + 31) / 32 * 4 = 16 bytes a row.
    const qint64 bytesPerLine = (width * bitsPerPixel + 31) / 32 * 4;
    return bytesPerLine * height <= kMaxImageBytes;
}

bool readWhole(QIODevice& stream, QByteArray& into)
{
    into.clear();
    // A seekable stream's remaining length is known, so an oversized file is refused before
    // anything is read and the array is reserved once. A sequential stream is checked as it grows.
    if (!stream.isSequential()) {
        const qint64 left = stream.size() - stream.pos();
        if (left > kMaxFileBytes)
            return false;
        into.reserve(qMax<qint64>(left, 0));
    }
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = stream.read(chunk, sizeof chunk);
        if (n < 0)
            throw EReadError(QStringLiteral("Cannot read the picture: %1").arg(stream.errorString()));
        if (n == 0)
            break;
        if (into.size() + n > kMaxFileBytes)
            return false;
        into.append(chunk, n);
    }
    return true;
}

} // namespace pictures

void TPictureBitmap::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

void TPictureBitmap::LoadFromStream(QIODevice& stream)
{
    QByteArray data;
    if (!pictures::readWhole(stream, data))
        RaiseTooLarge();
    LoadFromMemory(data);
}

void TPictureBitmap::LoadFromMemory(const QByteArray& data)
{
    LoadFromMemory(reinterpret_cast<const uchar*>(data.constData()), data.size());
}

void TPictureBitmap::LoadFromMemory(const uchar* data, qint64 size)
{
    // Decoded apart from m_image, so that a failed load leaves it as it was.
    m_image = Decode(data, size);
}

QImage TPictureBitmap::AllocateImage(int width, int height, QImage::Format format) const
{
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    // The bound is checked before QImage sees the size. A null image after it means the allocation
    // itself failed, and that failure is reported in the same way.
    if (!pictures::imageFits(width, height, bits))
        RaiseTooLarge();
    QImage image(width, height, format);
    if (image.isNull())
        RaiseTooLarge();
    return image;
}
