/*
 * Builds the viewer's "Page n of m" label by cutting the translated format once around "%1" and
 * "%2", then joining the saved pieces with the two numbers written by std::to_chars. A format that
 * does not hold each placeholder once, "%1" first, is left whole and goes through QString::arg
 * instead.
 */
#include "viewer/PageLabelText.h"

#include <QStringBuilder>
#include <charconv>

namespace skellan {

namespace {

// Plain decimal digits, as QString::number writes an int (no grouping).
struct Decimal {
    // Twelve chars leave room for any 32-bit int, the longest being the eleven of its minimum with
    // the sign.
    explicit Decimal(int n) { length = int(std::to_chars(digits, digits + sizeof digits, n).ptr - digits); }
    QLatin1StringView view() const { return QLatin1StringView(digits, length); }
    char digits[12];
    int length = 0;
};

} // namespace

PageLabelText::PageLabelText(const QString& format) : m_format(format)
{
    const qsizetype first = format.indexOf(QLatin1StringView("%1"));
    const qsizetype second = format.indexOf(QLatin1StringView("%2"));
    // For "Page %1 of %2": first is 5 and second is 11, so the pieces are "Page ", " of " and an
    // empty tail.
    m_split = first >= 0 && second > first + 1 && format.indexOf(QLatin1StringView("%1"), first + 2) < 0
              && format.indexOf(QLatin1StringView("%2"), second + 2) < 0;
    if (!m_split)
        return;
    m_before = format.left(first);
    m_between = format.mid(first + 2, second - first - 2);
    m_after = format.mid(second + 2);
}

QString PageLabelText::operator()(int page, int pages) const
{
    if (!m_split)
        return m_format.arg(QString::number(page), QString::number(pages));
    const Decimal a(page), b(pages);
    return m_before % a.view() % m_between % b.view() % m_after;
}

} // namespace skellan
