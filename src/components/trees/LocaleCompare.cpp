/*
 * Orders two texts with a per-thread collator for the current default locale, falling back to
 * English under C.
 */
#include "components/trees/LocaleCompare.h"

#include <QCollator>
#include <QLocale>

int localeCompare(const QString& a, const QString& b)
{
    // Built on a thread's first call, so a later change of the default locale is not seen there.
    thread_local const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator.compare(a, b);
}
