#pragma once
// TAnymap: the picture loader of the file viewer and of background pictures.
// It chooses the reader by the file's extension (letter case aside): Windows
// bitmaps and icons through Qt, JPEG through libjpeg into 24 bits, GIF, TIFF
// and PCX through our own decoders, WMF and EMF metafiles played into a
// picture of their own size. A file that cannot be read raises the
// reader's exception and leaves the picture as it was.

#include <QImage>
#include <QPixmap>
#include <QString>

class TAnymap {
public:
    TAnymap() = default;

    // Loads the file by its extension: "bmp", "ico", "wmf", "emf", "jpg",
    // "jpeg", "gif", "tif" and "pcx"; any other extension leaves the
    // picture unchanged.
    // Raises EReadError when the file cannot be opened, EGifException,
    // ETifException or EPcxException from our decoders, and EPictureError
    // from the other readers.
    void LoadFromFile(const QString& fileName);
    // Loads a picture held in memory (a graphic field), its format told by
    // its first bytes; raises EPictureError for an unknown format.
    void LoadFromData(const QByteArray& data);

    const QImage& Image() const { return m_image; }
    QPixmap Pixmap() const { return QPixmap::fromImage(m_image); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull(); }

private:
    void decode(int kind, const QByteArray& data);
    QImage m_image;
};
