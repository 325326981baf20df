#pragma once
// Reading JPEG files through libjpeg into a 24-bit QImage (Format_RGB888).
// libjpeg's fatal errors come back through setjmp and are raised as
// EPictureError once libjpeg's state is released: a bad file never ends the
// program.

#include "components/pictures/PictureErrors.h"

#include <QImage>

namespace pictures {

// Decodes a whole JPEG file held in memory; grey and CMYK files come out as
// RGB too. Raises EPictureError.
QImage readJpeg(const uchar* data, qint64 size);

} // namespace pictures
