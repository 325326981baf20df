#pragma once
// One line of a window scheme's text: the window's class name, caption,
// left, top, width and height, each followed by a comma. A caption may hold
// commas: the class is read up to the first comma and the bounds from the
// last four fields, so the format stays as it is stored.

#include <QString>
#include <optional>

struct TSchemeLine {
    QString className;
    QString caption;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const TSchemeLine&) const = default;
};

// The stored text of the line; line breaks in the caption become spaces.
QString SchemeLineText(const TSchemeLine& line);
// The line's fields; a field that is not a number counts 0. Nothing for a
// line without class name.
std::optional<TSchemeLine> ParseSchemeLine(const QString& text);
