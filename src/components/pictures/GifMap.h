#pragma once
// TGifmap: our own decoder of GIF files (the first image of a file, 87a or
// 89a, plain or interlaced), decoded into an 8-bit indexed QImage with a
// 256-entry colour table.

#include "components/pictures/PictureBitmap.h"
#include "platform/classlib/Exceptions.h"

// A GIF file that cannot be decoded; the message is one of GifErrorText.
QUARVEL_EXCEPTION(EGifException, Exception);

// The numbers of the decoder's message table.
enum class TGifError {
    FileNotFound = 1,
    NotGif = 2,
    MissingColorTable = 3,
    BadData = 4,
    NoData = 5,
    UnexpectedEof = 6,
    BadCodeSize = 7,
    BadCode = 8,
    BadBitSize = 9,
    BadBitmap = 10,
};

QString GifErrorText(TGifError error);

class TGifmap : public TPictureBitmap {
public:
    [[noreturn]] static void RaiseGifError(TGifError error);

protected:
    QImage Decode(const uchar* data, qint64 size) override;
    [[noreturn]] void RaiseTooLarge() const override;
};
