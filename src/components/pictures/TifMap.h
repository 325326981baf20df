#pragma once
// TTifmap: our own decoder of TIFF files: the first image of a file in
// either byte order, bilevel, 16-colour, 256-colour or grey, and RGB, stored
// uncompressed, LZW (with or without the horizontal predictor) or PackBits,
// in one strip or many. 1-bit pictures become QImage::Format_Mono, 4 and 8
// bits Format_Indexed8, 24 bits Format_RGB888.

#include "components/pictures/PictureBitmap.h"
#include "platform/classlib/Exceptions.h"

// A TIFF file that cannot be decoded; the message is one of TifErrorText.
QUARVEL_EXCEPTION(ETifException, Exception);

// The numbers of the decoder's message table that it raises.
enum class TTifError {
    NotTif = 2,
    TooBig = 3,
    BadData = 4,
    UnsupportedFormat = 5,
    UnexpectedEof = 6,
    BadCode = 8,
};

QString TifErrorText(TTifError error);

class TTifmap : public TPictureBitmap {
public:
    [[noreturn]] static void RaiseTifError(TTifError error);

protected:
    QImage Decode(const uchar* data, qint64 size) override;
    [[noreturn]] void RaiseTooLarge() const override;
};
