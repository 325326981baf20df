/*
 * Implements the stored graphics objects, whose setters and like-typed Assign calls fire OnChange
 * so an owner can react. TBitmap holds one QImage and streams it as a little-endian 32-bit byte
 * count followed by a BMP file. TPicture wraps a TBitmap and streams a length-prefixed class name
 * before the graphic's bytes; it reads BMP, JPEG or ICO data but always writes TBitmap. TPen and
 * TBrush keep platform-style values and build a QPen or QBrush from them when painting. The class
 * definitions register each published property with its default for the filer.
 */
#include "platform/controls/Graphics.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Filer.h"

#include <QBrush>
#include <QBuffer>
#include <QImageReader>
#include <QPen>
#include <QtEndian>

// Each list gives the names in the order of the matching enum in Graphics.h, so a value added to
// an enum needs its name added here at the same position.
const TEnumInfo kPenStyleInfo{QStringLiteral("TPenStyle"),
                              {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                               "psInsideFrame"}};
const TEnumInfo kPenModeInfo{QStringLiteral("TPenMode"),
                             {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                              "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                              "pmNotMask", "pmXor", "pmNotXor"}};
const TEnumInfo kBrushStyleInfo{QStringLiteral("TBrushStyle"),
                                {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                 "bsBDiagonal", "bsCross", "bsDiagCross"}};

QV_DEFINE_CLASS_NOPROPS(TBitmap, TPersistent)
QV_DEFINE_CLASS_NOPROPS(TPicture, TPersistent)
QV_DEFINE_CLASS(TPen, TPersistent, [](TClassBuilder<TPen>& b) {
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &TPen::Color, &TPen::SetColor, int(clBlack));
    b.enumeration<int>(QStringLiteral("Mode"), kPenModeInfo, &TPen::Mode, &TPen::SetMode, pmCopy);
    b.enumeration<int>(QStringLiteral("Style"), kPenStyleInfo, &TPen::Style, &TPen::SetStyle, psSolid);
    b.integer(QStringLiteral("Width"), &TPen::Width, &TPen::SetWidth, 1);
})
QV_DEFINE_CLASS(TBrush, TPersistent, [](TClassBuilder<TBrush>& b) {
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &TBrush::Color, &TBrush::SetColor, int(clWhite));
    b.enumeration<int>(QStringLiteral("Style"), kBrushStyleInfo, &TBrush::Style, &TBrush::SetStyle, bsSolid);
})

// ---------------------------------------------------------------- TBitmap

namespace {
// Pictures larger than this are refused (a hostile file must not exhaust memory).
constexpr qsizetype kMaxPictureBytes = 256 * 1024 * 1024;

// Decodes in memory with the format forced rather than guessed; a failed decode yields a null
// QImage, which every caller checks.
QImage imageFromBytes(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    return image;
}
} // namespace

// Replaces the image and fires OnChange even when the new image equals the old one.
void TBitmap::setImage(const QImage& image)
{
    m_image = image;
    changed();
}

void TBitmap::SetTransparent(bool on)
{
    m_transparent = on;
    changed();
}

// The bottom-left pixel is at x 0, y height-1, so a 16x16 image uses pixel (0, 15); with no image
// the colour is invalid.
QColor TBitmap::transparentColor() const
{
    return m_image.isNull() ? QColor() : m_image.pixelColor(0, m_image.height() - 1);
}

// Conversion to ARGB32 makes each pixel one QRgb in its scan line. The 0xFFFFFF mask compares only
// the RGB bits, so alpha is ignored; a matching pixel becomes 0, fully transparent. Example: with
// colour 0xFF00FF, a pixel 0xFFFF00FF is cleared.
QImage TBitmap::maskedImage() const
{
    if (!m_transparent || m_image.isNull())
        return m_image;
    QImage out = m_image.convertToFormat(QImage::Format_ARGB32);
    const QRgb clear = transparentColor().rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == clear)
                line[x] = 0;
    }
    return out;
}

// The format comes from the file's content, not its extension. On failure the reader's error text
// goes into the exception and the current image is left as it was.
void TBitmap::LoadFromFile(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        throw EStreamError(QStringLiteral("Cannot read the picture %1: %2").arg(path, reader.errorString()));
    setImage(image);
}

// Always writes BMP whatever the extension; returns false when Qt cannot save.
bool TBitmap::SaveToFile(const QString& path) const
{
    return m_image.save(path, "BMP");
}

// An empty image gives an empty array, which loadFromBmp reads back as an empty image.
QByteArray TBitmap::saveToBmp() const
{
    QByteArray bytes;
    if (m_image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "BMP");
    return bytes;
}

// Empty bytes clear the picture instead of failing, so an empty saved bitmap round-trips.
void TBitmap::loadFromBmp(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        setImage(QImage());
        return;
    }
    QImage image = imageFromBytes(bytes, "BMP");
    if (image.isNull())
        throw EReadError(QStringLiteral("Bitmap image is not valid"));
    setImage(image);
}

// From a TBitmap both the image and the Transparent flag are copied, firing OnChange once. From a
// TPicture only the image is taken, through setImage, and this bitmap's own Transparent is kept.
void TBitmap::Assign(const TPersistent& source)
{
    if (const auto* other = dynamic_cast<const TBitmap*>(&source)) {
        m_image = other->m_image;
        m_transparent = other->m_transparent;
        changed();
        return;
    }
    if (auto* picture = dynamic_cast<const TPicture*>(&source)) {
        setImage(picture->image());
        return;
    }
    TPersistent::Assign(source);
}

// The final argument stores "Data" only while an image exists.
void TBitmap::DefineProperties(TFiler& filer)
{
    // "Data": a 32-bit byte count, then the BMP file.
    filer.DefineBinaryProperty(
        QStringLiteral("Data"),
        [this](const QByteArray& data) {
            // At least the 4-byte count must be present.
            if (data.size() < 4)
                throw EReadError(QStringLiteral("Bitmap image is not valid"));
            const qint64 size = qFromLittleEndian<quint32>(data.constData());
            // The count must fit in the bytes after it and under kMaxPictureBytes. Example: 1004
            // bytes with count 1000 decode bytes 4 to 1003, while count 2000 is refused. Bytes
            // past the counted run are ignored.
            if (size > data.size() - 4 || size > kMaxPictureBytes)
                throw EReadError(QStringLiteral("Bitmap image is not valid"));
            loadFromBmp(data.mid(4, qsizetype(size)));
        },
        [this] {
            // Writes the layout the reader above expects: the BMP's length, then the BMP.
            const QByteArray bmp = saveToBmp();
            QByteArray data(4, '\0');
            qToLittleEndian<quint32>(quint32(bmp.size()), data.data());
            return data + bmp;
        },
        !m_image.isNull());
}

void TBitmap::changed()
{
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------- TPicture

void TPicture::Assign(const TPersistent& source)
{
    // OnChange fires once the copy is done; the inner bitmap's own OnChange has already fired
    // through its Assign.
    if (const auto* other = dynamic_cast<const TPicture*>(&source))
        m_bitmap.Assign(other->m_bitmap);
    else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source))
        m_bitmap.Assign(*bitmap);
    else
        TPersistent::Assign(source);
    if (OnChange)
        OnChange();
}

// The first byte is the name length, 0 to 255, so the name never exceeds 255 characters.
void TPicture::readData(const QByteArray& bytes)
{
    // The graphic's class name as a short string, then its own data.
    if (bytes.isEmpty())
        throw EReadError(QStringLiteral("Invalid picture data"));
    const int nameLength = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() < 1 + nameLength)
        throw EReadError(QStringLiteral("Invalid picture data"));
    const QString className = QString::fromLatin1(bytes.mid(1, nameLength));
    QByteArray data = bytes.mid(1 + nameLength);
    const char* format = nullptr;
    // Class names are matched without regard to case; any other name is an error rather than an
    // empty picture.
    if (className.compare(QLatin1String("TBitmap"), Qt::CaseInsensitive) == 0)
        format = "BMP";
    else if (className.compare(QLatin1String("TJPEGImage"), Qt::CaseInsensitive) == 0)
        format = "JPEG";
    else if (className.compare(QLatin1String("TIcon"), Qt::CaseInsensitive) == 0)
        format = "ICO";
    else
        throw EReadError(QStringLiteral("Unknown picture format %1").arg(className));
    // For BMP and JPEG a leading count is stripped when it fits. Example: count 500 with 504 bytes
    // decodes 500 bytes. A count larger than the rest leaves the bytes to be decoded whole. ICO
    // data, whose format alone starts with 'I', is never stripped.
    if (data.size() >= 4 && format[0] != 'I') { // bitmaps and JPEG images count their bytes first
        const qint64 size = qFromLittleEndian<quint32>(data.constData());
        if (size <= data.size() - 4)
            data = data.mid(4, qsizetype(size));
    }
    // Empty data after the name gives an empty picture, not an error.
    QImage image = data.isEmpty() ? QImage() : imageFromBytes(data, format);
    if (!data.isEmpty() && image.isNull())
        throw EReadError(QStringLiteral("Invalid picture data"));
    m_bitmap.setImage(image);
}

// Always writes as TBitmap whatever was read; 7 is the length of "TBitmap", giving the
// short-string prefix readData expects, followed by the counted BMP.
QByteArray TPicture::writeData() const
{
    const QByteArray bmp = m_bitmap.saveToBmp();
    QByteArray out;
    out.append(char(7));
    out.append("TBitmap");
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(bmp.size()), size.data());
    return out + size + bmp;
}

// "Data" is stored only when the bitmap holds an image.
void TPicture::DefineProperties(TFiler& filer)
{
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](const QByteArray& bytes) { readData(bytes); }, [this] { return writeData(); },
        !m_bitmap.Empty());
}

// ---------------------------------------------------------------- pen and brush

QPen TPen::qPen() const
{
    // psClear yields no pen at all. SetWidth keeps the width at 0 or more, and Qt draws width 0 as
    // a one-pixel cosmetic line.
    if (m_style == psClear)
        return QPen(Qt::NoPen);
    QPen pen(toQColor(m_color));
    pen.setWidth(m_width);
    switch (m_style) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    // psSolid, psInsideFrame and unknown styles keep the solid line that QPen's colour constructor
    // sets.
    default: break;
    }
    return pen;
}

void TPen::Assign(const TPersistent& source)
{
    if (const auto* p = dynamic_cast<const TPen*>(&source)) {
        // All four fields are copied directly so OnChange fires once instead of once per setter.
        m_color = p->m_color, m_mode = p->m_mode, m_style = p->m_style, m_width = p->m_width;
        changed();
        return;
    }
    TPersistent::Assign(source);
}

QBrush TBrush::qBrush() const
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,
                                            Qt::VerPattern,   Qt::FDiagPattern, Qt::BDiagPattern,
                                            Qt::CrossPattern, Qt::DiagCrossPattern};
    // The table follows TBrushStyle order; a stored value outside 0 to 7 paints as solid rather
    // than indexing past the table.
    const Qt::BrushStyle style = (m_style >= 0 && m_style < 8) ? styles[m_style] : Qt::SolidPattern;
    return QBrush(toQColor(m_color), style);
}

void TBrush::Assign(const TPersistent& source)
{
    if (const auto* b = dynamic_cast<const TBrush*>(&source)) {
        // Copies both fields directly so OnChange fires once.
        m_color = b->m_color, m_style = b->m_style;
        changed();
        return;
    }
    TPersistent::Assign(source);
}
