// Feeds arbitrary bytes to the JPEG reader: libjpeg's failures must come
// back as EPictureError, never as an exit or a crash.
#include "components/pictures/JpegReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        pictures::readJpeg(data, qint64(size));
    } catch (const EPictureError&) {
    }
    return 0;
}
