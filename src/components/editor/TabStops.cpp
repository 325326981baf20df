/*
 * Works with tab-stop columns: parse turns a space-separated list of 1-based stops into increasing
 * 0-based columns, next and previous find the stop after or before a column, repeating the last
 * interval past the list, and expand replaces each tab with a fixed run of blanks.
 */
#include "components/editor/TabStops.h"

#include <QStringList>

namespace TabStops {

std::vector<int> parse(const QString& tabStops)
{
    std::vector<int> stops;
    const QStringList fields = tabStops.split(QLatin1Char(' '));
    for (const QString& field : fields) {
        // An empty field, as from a doubled space, or a non-number ends the list; a stop not above
        // the last kept one is skipped.
        if (field.isEmpty())
            break;
        bool ok = false;
        const int stop = field.toInt(&ok);
        if (!ok)
            break;
        const int column = stop - 1;
        if (column < 0 || (!stops.empty() && column <= stops.back()))
            continue;
        stops.push_back(column);
    }
    return stops;
}

int next(const std::vector<int>& stops, int column)
{
    for (int stop : stops)
        if (stop > column)
            return stop;
    // Past the last stop its interval repeats; a single stop counts from
    // column 0, and without stops every column is a stop.
    int last = 0;
    int before = -1;
    if (stops.size() == 1) {
        last = stops[0];
        before = 0;
    } else if (stops.size() >= 2) {
        last = stops.back();
        before = stops[stops.size() - 2];
    }
    int interval = last - before;
    if (interval <= 0)
        interval = 1; // a single stop at column 0
    if (column < last)
        return last;
    // With stops {8, 16} the interval is 8, so next(20) is 20 + 8 - 4 = 24; without stops the
    // interval is 1.
    return column + interval - ((column - last) % interval);
}

int previous(const std::vector<int>& stops, int column)
{
    int result = 0;
    for (int stop = next(stops, -1); stop < column; stop = next(stops, stop))
        result = stop;
    return result;
}

// Each tab becomes width blanks whatever its column; text without tabs is returned as it is.
QString expand(const QString& text, int width)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    const QString blanks(std::max(width, 0), QLatin1Char(' '));
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            out += blanks;
        else
            out += c;
    }
    return out;
}

} // namespace TabStops
