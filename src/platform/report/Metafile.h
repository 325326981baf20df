#pragma once
// TMetafile: one enhanced-metafile picture (a report page, or a band's
// picture). It holds the standard EMF document and its frame; a
// TMetafileCanvas records into it, TEmfPlayer draws it.

#include "platform/classlib/TObject.h"
#include "platform/report/EmfTypes.h"

#include <QByteArray>
#include <algorithm>
#include <climits>

class QPainter;
class QRectF;
class TQRStream;

class TMetafile : public TObject {
public:
    TMetafile() = default;

    // Size in report pixels (96 per inch), kept as the frame in 0.01 mm.
    int Width() const;
    int Height() const;
    void SetWidth(int pixels);
    void SetHeight(int pixels);
    // The frame's extent, worked out in 64 bits (a file's frame may span
    // more than int can hold) and clamped to int.
    int MMWidth() const { return clampedSpan(m_frame.left, m_frame.right); }
    int MMHeight() const { return clampedSpan(m_frame.top, m_frame.bottom); }
    void SetMMWidth(int hundredthsMM);
    void SetMMHeight(int hundredthsMM);
    const emf::RectL& Frame() const { return m_frame; }

    // True when nothing was recorded or loaded.
    bool Empty() const { return m_data.isEmpty(); }
    void Clear();

    // The EMF document; a picture without records gives a document that
    // holds only its header and end record.
    QByteArray Data() const;
    // Takes a document after checking it; raises EReadError with the fault.
    void SetData(const QByteArray& emf);
    // Takes a document recorded by TMetafileCanvas (known to be sound).
    void SetRecorded(const QByteArray& emf, const emf::RectL& frame);

    // Writes the document at the stream's position.
    void SaveToStream(TQRStream& stream) const;
    // Takes the document at the start of `stored`, the bytes it was stored
    // in: exactly its length as its header gives it, which may not exceed
    // them; returns that length. Raises EReadError when the bytes are not
    // a sound metafile.
    qint64 LoadFromStored(const QByteArray& stored);

    // Draws the picture so that its frame fills `target`.
    void Draw(QPainter& painter, const QRectF& target) const;

private:
    static int clampedSpan(qint32 from, qint32 to)
    {
        return int(std::clamp<qint64>(qint64(to) - from, INT_MIN, INT_MAX));
    }

    QByteArray m_data;
    emf::RectL m_frame;
};
