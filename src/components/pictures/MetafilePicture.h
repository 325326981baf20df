#pragma once
// Metafile pictures (WMF through our WMF player, EMF through the report
// layer's EMF player) played into a picture of their own size, on white,
// for the picture loader.

#include <QByteArray>
#include <QImage>

namespace pictures {

// The largest side of a played metafile; larger ones are scaled down to it.
inline constexpr int kMaxMetafileSide = 4096;

// Raise EPictureError when the document is no metafile of the kind, or is
// damaged beyond drawing (its header or its chain of records).
QImage playWmf(const QByteArray& wmf);
QImage playEmf(const QByteArray& emf);

} // namespace pictures
