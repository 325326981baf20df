#pragma once
// TPictureBitmap: what the picture decoders of our own share. A decoder
// takes the whole file into memory, decodes it straight into a QImage and
// keeps the picture it held when a load fails (the failure is raised as the
// format's own exception).

#include <QImage>
#include <QString>

class QByteArray;
class QIODevice;

namespace pictures {

// The largest picture a decoder builds: 256 MiB of pixel rows. A header that
// claims more is refused before anything is allocated. (The fuzz build sets
// a smaller bound, so that each of its inputs runs fast.)
#ifndef QUARVEL_MAX_PICTURE_BYTES
#define QUARVEL_MAX_PICTURE_BYTES (256LL * 1024 * 1024)
#endif
inline constexpr qint64 kMaxImageBytes = QUARVEL_MAX_PICTURE_BYTES;
// The largest file taken into memory.
inline constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

// Whether a picture of that size, stored with bitsPerPixel in rows padded
// to 4 bytes as QImage keeps them, stays within kMaxImageBytes.
bool imageFits(qint64 width, qint64 height, int bitsPerPixel);

// Reads the rest of a stream (at most kMaxFileBytes; false when it is
// longer). Read errors raise EReadError.
bool readWhole(QIODevice& stream, QByteArray& into);

} // namespace pictures

class TPictureBitmap {
public:
    virtual ~TPictureBitmap() = default;

    // Loads the file; a file that cannot be opened raises EReadError.
    void LoadFromFile(const QString& fileName);
    // Loads from the stream's current position to its end.
    void LoadFromStream(QIODevice& stream);
    void LoadFromMemory(const QByteArray& data);
    void LoadFromMemory(const uchar* data, qint64 size);

    const QImage& Image() const { return m_image; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull(); }

protected:
    // Decodes a whole file; raises the format's exception on any fault.
    virtual QImage Decode(const uchar* data, qint64 size) = 0;
    // Raises the format's exception for a file or picture beyond the limits.
    [[noreturn]] virtual void RaiseTooLarge() const = 0;

    // Allocates the picture, or raises RaiseTooLarge when it is beyond
    // kMaxImageBytes or cannot be had.
    QImage AllocateImage(int width, int height, QImage::Format format) const;

private:
    QImage m_image;
};
