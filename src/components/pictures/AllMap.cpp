/*
 * Loads a picture into the held QImage, either from a file chosen by its lower-cased extension or
 * from bytes in memory identified by their leading bytes. Both paths reduce the choice to a
 * PictureKind and pass it as an int to decode. decode sends the bytes to Qt's reader, the metafile
 * players, libjpeg or one of the template-driven own decoders. Every reader throws before the
 * assignment to m_image, so a failed load keeps the previous picture.
 */
#include "components/pictures/AllMap.h"

#include "components/pictures/GifMap.h"
#include "components/pictures/JpegReader.h"
#include "components/pictures/MetafilePicture.h"
#include "components/pictures/PcxMap.h"
#include "components/pictures/PictureErrors.h"
#include "components/pictures/TifMap.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstring>

namespace {

enum class PictureKind { None, Bitmap, Icon, Wmf, Emf, Jpeg, Gif, Tiff, Pcx };

// Matches only exact lower-case suffixes. LoadFromFile lowers the suffix first, so "Photo.JPG"
// maps to Jpeg, while "tiff" or an empty suffix gives None.
PictureKind kindOfExtension(const QString& extension)
{
    if (extension == QLatin1String("bmp"))
        return PictureKind::Bitmap;
    if (extension == QLatin1String("ico"))
        return PictureKind::Icon;
    if (extension == QLatin1String("wmf"))
        return PictureKind::Wmf;
    if (extension == QLatin1String("emf"))
        return PictureKind::Emf;
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return PictureKind::Jpeg;
    if (extension == QLatin1String("gif"))
        return PictureKind::Gif;
    if (extension == QLatin1String("tif"))
        return PictureKind::Tiff;
    if (extension == QLatin1String("pcx"))
        return PictureKind::Pcx;
    return PictureKind::None;
}

QByteArray readPictureFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    QByteArray data;
    // readWhole reporting false is taken as the file being too large, and is raised as
    // EPictureError rather than EReadError.
    if (!pictures::readWhole(file, data))
        throw EPictureError(QStringLiteral("The picture file \"%1\" is too large").arg(fileName));
    return data;
}

// Bitmaps and icons through Qt's own readers, with the format fixed by the
// extension and Qt's allocation limit in force.
QImage readWithQt(const QByteArray& data, const char* format)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With detection off, a ".bmp" file that holds some other format fails to read instead of
    // being decoded as whatever Qt recognises.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EPictureError(QStringLiteral("Cannot read the picture: %1").arg(reader.errorString()));
    return image;
}

// Each decoder type must offer LoadFromMemory taking the bytes and Image returning the result; its
// errors surface as the decoder's own exception.
template <typename Decoder>
QImage readWithOurDecoder(const QByteArray& data)
{
    Decoder decoder;
    decoder.LoadFromMemory(data);
    return decoder.Image();
}

// The kind of a picture held in memory, by its first bytes.
PictureKind kindOfSignature(const QByteArray& data)
{
    auto startsWith = [&](const char* sig, int n) { return data.size() >= n && std::memcmp(data.constData(), sig, size_t(n)) == 0; };
    if (startsWith("BM", 2))
        return PictureKind::Bitmap;
    if (startsWith("\x00\x00\x01\x00", 4))
        return PictureKind::Icon;
    if (startsWith("\xD7\xCD\xC6\x9A", 4) || startsWith("\x01\x00\x09\x00", 4) || startsWith("\x02\x00\x09\x00", 4))
        return PictureKind::Wmf;
    // Besides the four leading bytes, the Emf test needs at least 44 bytes with " EMF" at offset
    // 40.
    if (startsWith("\x01\x00\x00\x00", 4) && data.size() >= 44 && data.mid(40, 4) == QByteArray(" EMF"))
        return PictureKind::Emf;
    if (startsWith("\xFF\xD8", 2))
        return PictureKind::Jpeg;
    if (startsWith("GIF8", 4))
        return PictureKind::Gif;
    if (startsWith("II*\x00", 4) || startsWith("MM\x00*", 4))
        return PictureKind::Tiff;
    // A single leading byte is enough here, so this test comes last, after every longer signature
    // has been tried.
    if (startsWith("\x0A", 1))
        return PictureKind::Pcx;
    return PictureKind::None;
}

} // namespace

void TAnymap::decode(int kindCode, const QByteArray& data)
{
    // The int must be a PictureKind value; None leaves m_image untouched.
    const auto kind = PictureKind(kindCode);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    switch (kind) {
    case PictureKind::Bitmap: m_image = readWithQt(data, "bmp"); break;
    case PictureKind::Icon: m_image = readWithQt(data, "ico"); break;
    case PictureKind::Wmf: m_image = pictures::playWmf(data); break;
    case PictureKind::Emf: m_image = pictures::playEmf(data); break;
    case PictureKind::Jpeg: m_image = pictures::readJpeg(bytes, data.size()); break;
    case PictureKind::Gif: m_image = readWithOurDecoder<TGifmap>(data); break;
    case PictureKind::Tiff: m_image = readWithOurDecoder<TTifmap>(data); break;
    case PictureKind::Pcx: m_image = readWithOurDecoder<TPcxmap>(data); break;
    case PictureKind::None: break;
    }
}

void TAnymap::LoadFromFile(const QString& fileName)
{
    const PictureKind kind = kindOfExtension(QFileInfo(fileName).suffix().toLower());
    // An unknown extension returns silently without opening the file, unlike LoadFromData, which
    // throws for unknown content.
    if (kind == PictureKind::None)
        return;
    decode(int(kind), readPictureFile(fileName));
}

void TAnymap::LoadFromData(const QByteArray& data)
{
    const PictureKind kind = kindOfSignature(data);
    if (kind == PictureKind::None)
        throw EPictureError(QStringLiteral("The data is not a picture of a known format"));
    decode(int(kind), data);
}
