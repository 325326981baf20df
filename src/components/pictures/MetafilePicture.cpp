/*
 * Plays WMF and EMF data onto a white RGB32 canvas sized from the metafile's own header, with the
 * longest side clamped to kMaxMetafileSide. playWmf takes its pixel size from the WMF player's
 * inspection. playEmf converts the header's frame, or failing that its bounds, to pixels at 96 per
 * inch. Every failure is raised as EPictureError.
 */
#include "components/pictures/MetafilePicture.h"

#include "components/pictures/PictureErrors.h"
#include "components/pictures/WmfPlayer.h"
#include "platform/report/EmfDocument.h"
#include "platform/report/EmfPlayer.h"

#include <QPainter>
#include <cmath>

namespace pictures {

namespace {

constexpr double kPixelsPerInch = 96.0;

// A size bounded to kMaxMetafileSide a side (the shape kept), at least one
// pixel; nothing when it is not a usable size at all.
QSize boundedSize(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return {};
    const double largest = qMax(width, height);
    // For 8192 by 2048, largest is 8192, giving 4096 by 1024; rounding then keeps each side at
    // least one pixel.
    if (largest > kMaxMetafileSide) {
        width = width * kMaxMetafileSide / largest;
        height = height * kMaxMetafileSide / largest;
    }
    return QSize(qMax(1, int(std::lround(width))), qMax(1, int(std::lround(height))));
}

QImage whiteCanvas(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A null image means Qt could not allocate the canvas.
    if (image.isNull())
        throw EPictureError(QStringLiteral("Not enough memory for a metafile picture of %1 x %2 pixels")
                                .arg(size.width())
                                .arg(size.height()));
    image.fill(Qt::white);
    return image;
}

} // namespace

QImage playWmf(const QByteArray& wmf)
{
    QString error;
    const auto frame = TWmfPlayer::inspect(wmf, &error);
    if (!frame)
        throw EPictureError(error);
    QImage image = whiteCanvas(frame->pixels);
    QPainter painter(&image);
    if (!TWmfPlayer::play(wmf, painter, QRectF(QPointF(0, 0), QSizeF(image.size())), &error))
        throw EPictureError(error);
    return image;
}

QImage playEmf(const QByteArray& emf)
{
    QString error;
    const auto* data = reinterpret_cast<const uchar*>(emf.constData());
    const auto header = emf::readHeader(data, quint64(emf.size()), &error);
    if (!header)
        throw EPictureError(QStringLiteral("Not an Enhanced Metafile: %1").arg(error));
    // Its frame (0.01 mm) at 96 pixels per inch, else its bounds on the
    // reference device.
    const emf::RectL& f = header->frame;
    // Frame units are 0.01 mm, so 2540 units, one inch, become 96 pixels.
    QSize size = boundedSize((double(f.right) - f.left) * kPixelsPerInch / 2540.0,
                             (double(f.bottom) - f.top) * kPixelsPerInch / 2540.0);
    if (size.isEmpty()) {
        const emf::RectL& b = header->bounds;
        // Bounds are inclusive device pixels, hence the +1. Dividing by pixels per mm gives
        // millimetres, and 96/25.4 turns those into screen pixels.
        size = boundedSize((double(b.right) - b.left + 1) / header->pixelsPerMMX() * kPixelsPerInch / 25.4,
                           (double(b.bottom) - b.top + 1) / header->pixelsPerMMY() * kPixelsPerInch / 25.4);
    }
    if (size.isEmpty())
        throw EPictureError(QStringLiteral("The Enhanced Metafile gives no picture size"));
    QImage image = whiteCanvas(size);
    QPainter painter(&image);
    // Cleared so that any message the player leaves counts as damage, even when play returns true.
    error.clear();
    const bool played = TEmfPlayer::play(emf, painter, QRectF(QPointF(0, 0), QSizeF(size)), &error);
    if (!played || !error.isEmpty())
        throw EPictureError(QStringLiteral("The Enhanced Metafile is damaged: %1").arg(error));
    return image;
}

} // namespace pictures
