#pragma once
// TEmfPlayer: draws an enhanced metafile onto a QPainter. The records our
// pages use are drawn exactly; the common records other programs write
// are drawn as well as Qt allows; unknown records are skipped by their
// size. Every record is read through bounds checks, so a damaged or
// hostile metafile never reads outside itself, never grows an object
// table or a state stack without bound, and never hangs.

#include <QByteArray>
#include <QRectF>
#include <QString>

class QPainter;

class TEmfPlayer {
public:
    // Checks the whole document: its header, the chain of records and
    // every record the player knows. Returns an empty string when it is
    // sound, otherwise a message naming the first fault.
    static QString check(const QByteArray& emf);

    // Draws the document so that its frame fills `target` (in the
    // painter's coordinates). Malformed records are skipped. Returns false
    // with a message when the document cannot be drawn at all.
    static bool play(const QByteArray& emf, QPainter& painter, const QRectF& target,
                     QString* error = nullptr);
};
