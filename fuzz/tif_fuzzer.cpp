// Feeds arbitrary bytes to the decoder: it must load them or raise
// ETifException, and never crash, hang, leak or touch memory it does not own.
#include "components/pictures/TifMap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTifmap picture;
    try {
        picture.LoadFromMemory(data, qint64(size));
    } catch (const ETifException&) {
    }
    return 0;
}
