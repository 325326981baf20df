#pragma once
// Failures of the pictures that other readers than our own decoders load
// (JPEG through libjpeg, bitmaps and icons through Qt).

#include "platform/classlib/Exceptions.h"

QUARVEL_EXCEPTION(EPictureError, EReadError);
