#pragma once
// TWmfPlayer: draws a Windows metafile (WMF, with or without the placeable
// header) onto a QPainter through the report layer's GDI device context.
// The common records are drawn (mapping window, pens, brushes, fonts,
// text, lines, polygons, rectangles, ellipses, arcs, device-independent
// bitmaps, saved states); the others are skipped by their size. Every
// record's size and every offset inside it is checked, the object table
// and the state stack are bounded, and a malformed record is skipped, so a
// damaged or hostile file never reads outside itself, never allocates
// without bound and never hangs.

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>

class QPainter;

class TWmfPlayer {
public:
    struct Frame {
        // The picture's frame in its own logical units: the placeable
        // header's box, else the first window the file sets, else the
        // bounds of what it draws.
        QRectF logical;
        // Its natural size in pixels (96 per inch for a placeable file, one
        // logical unit per pixel otherwise), at most kMaxSide a side.
        QSize pixels;
        bool placeable = false;
        int records = 0;        // records before the end record
        int damagedRecords = 0; // malformed records, skipped when drawing
    };

    // The largest side of a natural size; larger pictures are scaled down.
    static constexpr int kMaxSide = 4096;

    // Reads the headers and walks every record once. Nothing, with the
    // fault in `error`, when the file is no metafile, its chain of records
    // is broken, or it gives no size at all.
    static std::optional<Frame> inspect(const QByteArray& wmf, QString* error = nullptr);

    // Draws the picture so that its frame fills `target` (in the painter's
    // coordinates). False, with the fault in `error`, when inspect() fails;
    // nothing is drawn then.
    static bool play(const QByteArray& wmf, QPainter& painter, const QRectF& target, QString* error = nullptr);
};
