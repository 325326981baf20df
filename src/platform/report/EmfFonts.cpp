#include "platform/report/EmfFonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QMutex>
#include <cmath>
#include <memory>

namespace emf {

namespace {

// Sizes beyond these are clamped: a hostile metafile must not make the
// font engine build gigantic glyphs.
constexpr int kMaxPixelSize = 2000;

struct Entry {
    QFont font;
    QFontMetricsF metrics;
    int ascent;
    int descent;
};

QString keyOf(const LogFont& f)
{
    return QStringLiteral("%1|%2|%3|%4|%5%6%7|%8")
        .arg(f.faceName)
        .arg(f.height)
        .arg(f.width)
        .arg(f.weight)
        .arg(int(f.italic))
        .arg(int(f.underline))
        .arg(int(f.strikeOut))
        .arg(f.pitchAndFamily);
}

QFont build(const LogFont& f)
{
    QFont font(f.faceName.isEmpty() ? QStringLiteral("Arial") : f.faceName);
    if (f.faceName.isEmpty() || f.faceName.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        font.setStyleHint((f.pitchAndFamily & 0x3) == 1 ? QFont::Monospace : QFont::SansSerif);
    font.setKerning(false);
    const int w = f.weight <= 0 ? 400 : qBound(1, int(f.weight), 1000);
    font.setWeight(QFont::Weight(w));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    qint64 h = f.height;
    if (h == 0)
        h = -13;
    if (h < 0) {
        font.setPixelSize(int(qMin<qint64>(-h, kMaxPixelSize)));
    } else {
        // A positive height is the cell height (ascent + descent).
        const qint64 cell = qMin<qint64>(h, kMaxPixelSize);
        QFont probe = font;
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        const double ratio = (m.ascent() + m.descent()) > 0 ? 100.0 / (m.ascent() + m.descent()) : 1.0;
        font.setPixelSize(qMax(1, int(std::lround(double(cell) * ratio))));
    }
    if (f.width != 0) {
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0) {
            const double stretch = 100.0 * std::abs(double(f.width)) / natural;
            font.setStretch(qBound(1, int(std::lround(stretch)), 4000));
        }
    }
    return font;
}

// Entries are shared so that one handed out stays whole when another
// thread empties the cache, and the cache frees them when it goes.
std::shared_ptr<const Entry> lookup(const LogFont& f)
{
    // Report painting runs on the GUI thread; the lock only guards tools
    // that measure from elsewhere.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Entry>> cache;
    // Text comes in runs of one font: the last one is found without a key.
    static LogFont lastFont;
    static std::shared_ptr<const Entry> last;
    QMutexLocker lock(&mutex);
    if (last && f == lastFont)
        return last;
    const QString key = keyOf(f);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        lastFont = f;
        last = *it;
        return last;
    }
    if (cache.size() > 512) {
        cache.clear();
        last.reset();
    }
    QFont font = build(f);
    QFontMetrics whole(font);
    auto e = std::make_shared<const Entry>(Entry{font, QFontMetricsF(font), whole.ascent(), whole.descent()});
    cache.insert(key, e);
    lastFont = f;
    last = e;
    return e;
}

} // namespace

QFont qtFont(const LogFont& font) { return lookup(font)->font; }
QFontMetricsF qtFontMetrics(const LogFont& font) { return lookup(font)->metrics; }
int textAscent(const LogFont& font) { return lookup(font)->ascent; }
int textDescent(const LogFont& font) { return lookup(font)->descent; }

} // namespace emf
