#pragma once
// TPcxmap: our own decoder of PCX files: 1 bit, 2 to 4 bit planes
// (16 colours), 4-bit packed, 8 bits with the 256-colour palette, and 24 bits
// in three planes. 1-bit pictures become QImage::Format_Mono, up to 8 bits
// Format_Indexed8, 24 bits Format_RGB888.

#include "components/pictures/PictureBitmap.h"
#include "platform/classlib/Exceptions.h"

// A PCX file that cannot be decoded; the message is one of PcxErrorText.
QUARVEL_EXCEPTION(EPcxException, Exception);

// The numbers of the decoder's message table.
enum class TPcxError {
    FileNotFound = 1,
    NotPcx = 2,
    TooBig = 3,
    BadData = 4,
    BadCodeSize = 7,
    BadBitSize = 9,
    BadBitmap = 10,
};

QString PcxErrorText(TPcxError error);

class TPcxmap : public TPictureBitmap {
public:
    [[noreturn]] static void RaisePcxError(TPcxError error);

protected:
    QImage Decode(const uchar* data, qint64 size) override;
    [[noreturn]] void RaiseTooLarge() const override;
};
