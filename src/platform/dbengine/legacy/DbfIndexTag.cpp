/*
 * Reads the printable-ASCII name or expression text of an index header, refusing any other byte so
 * that a damaged header is detected.
 */
#include "platform/dbengine/legacy/DbfIndexTag.h"

namespace legacy {

bool IndexHeaderText(const unsigned char* p, size_t limit, QString& out)
{
    size_t n = 0;
    while (n < limit && p[n] != 0) {
        if (p[n] < 0x20 || p[n] > 0x7E)
            return false;
        ++n;
    }
    out = QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(n)).trimmed();
    return true;
}

} // namespace legacy
