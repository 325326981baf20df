#pragma once
// TQRPicture: the picture of an image control: a raster image (a logo
// loaded from a file) or an enhanced metafile (a band picture drawn by
// report code through a metafile canvas).

#include "platform/classlib/Persistent.h"
#include "platform/report/Metafile.h"

#include <QImage>
#include <memory>

class TQRPicture : public TPersistent {
    QV_CLASS(TQRPicture)
public:
    TQRPicture() = default;
    TQRPicture(const TQRPicture& other);
    TQRPicture& operator=(const TQRPicture& other);

    bool Empty() const;
    void Clear();
    // Size in report pixels.
    int Width() const;
    int Height() const;

    bool IsMetafile() const { return bool(m_metafile); }
    // The metafile, made empty (and the picture a metafile) on first use.
    TMetafile& Metafile();
    const QImage& Image() const { return m_image; }
    void SetImage(const QImage& image);
    // Loads a picture file: ".emf" as a metafile, other formats as an
    // image. Raises EReadError with the file's name when it cannot.
    void LoadFromFile(const QString& path);

    void Assign(const TPersistent& source) override;

private:
    QImage m_image;
    std::unique_ptr<TMetafile> m_metafile;
};
