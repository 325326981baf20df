#pragma once
// Device-independent bitmaps inside metafile records, decoded with every
// size checked: the header and palette must lie inside their range, the
// rows inside the bits, and the picture is bounded in pixels.

#include "platform/report/EmfBinary.h"

#include <QImage>

namespace emf {

// Pictures larger than this many pixels are refused.
constexpr qint64 kMaxDibPixels = qint64(1) << 24;

struct DibResult {
    bool ok = false;  // the bitmap is sound
    QImage image;     // filled only when pixels were asked for
};

// Decodes the bitmap whose header lies at [bmiOffset, +bmiSize) and whose
// bits lie at [bitsOffset, +bitsSize) of `record`. With `decodePixels`
// false only the checks run.
DibResult decodeDib(const RecordView& record, quint32 bmiOffset, quint32 bmiSize, quint32 bitsOffset,
                    quint32 bitsSize, quint32 usage, bool decodePixels);

} // namespace emf
