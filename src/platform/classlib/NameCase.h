#pragma once

// Names (of fields, parameters, properties, settings lines) compared with
// letter case ignored, as they are many times over when streams are read and
// statements built. Names are mostly ASCII: their letters are compared in
// place, and only a name with other characters goes through Qt's case
// folding. Folding maps code unit to code unit, so names of other lengths
// never match.

#include <QStringView>

inline bool SameNameIgnoringCase(QStringView a, QStringView b)
{
    const qsizetype n = a.size();
    if (b.size() != n)
        return false;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = x[i], q = y[i];
        if (p == q)
            continue;
        if (p >= 0x80 || q >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t lower = p | 0x20;
        if (lower != (q | 0x20) || lower < u'a' || lower > u'z')
            return false;
    }
    return true;
}
