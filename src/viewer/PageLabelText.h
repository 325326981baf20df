#pragma once
// PageLabelText: the viewer's "Page n of m" from its translated format, cut
// once at its two numbers, so that a page turn puts three pieces and two
// numbers together instead of parsing the format again. A translation that
// does not hold "%1" before "%2" (once each) is formatted with QString::arg.

#include <QString>

namespace skellan {

class PageLabelText {
public:
    explicit PageLabelText(const QString& format);
    QString operator()(int page, int pages) const;

private:
    QString m_format;
    QString m_before, m_between, m_after;
    bool m_split = false;
};

} // namespace skellan
