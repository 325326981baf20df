/*
 * Turns a recorded picture back into checkable facts by parsing its EMF bytes and walking the
 * records in order. Brush creations are kept by handle and selections change the current brush, so
 * each rectangle takes the colour and hollowness that were current when it was drawn. Each
 * wide-text record yields its reference point, its text, whether it was clipped, and its clip
 * rectangle. The tests compare these lists with the layout they expect.
 */
#pragma once
// Reads back what a picture recorded: its texts (with where they stand and
// the rectangle they are clipped to) and its rectangles (with the colour
// of the brush that fills them), in drawing order.
#include "platform/report/EmfDocument.h"
#include "platform/report/Metafile.h"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

namespace reportstest {

struct DrawnText {
    QPoint at;
    QString text;
    bool clipped = false;
    emf::RectL clip; // right and bottom just outside
};

struct DrawnRect {
    emf::RectL box;
    QColor brush;
    bool hollow = false;
};

struct Drawn {
    std::vector<DrawnText> texts;
    std::vector<DrawnRect> rects;
    QStringList textList() const
    {
        QStringList out;
        for (const DrawnText& t : texts)
            out << t.text;
        return out;
    }
    // Returns the first text equal to the one asked for, or null if none matches.
    const DrawnText* find(const QString& text) const
    {
        for (const DrawnText& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
};

// A picture whose header cannot be read yields an empty Drawn, with no texts and no rectangles.
inline Drawn drawnOf(const TMetafile& picture)
{
    using namespace emf;
    Drawn out;
    const QByteArray doc = picture.Data();
    const auto* data = reinterpret_cast<const uchar*>(doc.constData());
    const auto header = readHeader(data, quint64(doc.size()), nullptr);
    if (!header)
        return out;
    struct Brush {
        QColor color;
        bool hollow = false;
    };
    QHash<quint32, Brush> brushes;
    // Rectangles drawn before any known brush is selected report white and filled.
    Brush current{Qt::white, false};
    walkRecords(data, *header, [&](const Record& r) {
        switch (r.type) {
        case EMR_CREATEBRUSHINDIRECT:
            // Reads the brush handle at offset 8, its style at 12 and its colour at 16; a BS_NULL
            // style marks the brush hollow.
            brushes[r.view.u32At(8)] = Brush{fromColorRef(r.view.u32At(16)), r.view.u32At(12) == BS_NULL};
            break;
        case EMR_SELECTOBJECT: {
            // A selected handle from this picture's brushes becomes current, and the stock null
            // brush makes it hollow. Any other selected object, such as a font or pen, leaves the
            // brush unchanged.
            const quint32 h = r.view.u32At(8);
            if (brushes.contains(h))
                current = brushes[h];
            else if (h == (kStockObject | NULL_BRUSH))
                current = Brush{Qt::white, true};
            break;
        }
        case EMR_RECTANGLE:
            out.rects.push_back(DrawnRect{RectL{r.view.i32At(8), r.view.i32At(12), r.view.i32At(16), r.view.i32At(20)},
                                          current.color, current.hollow});
            break;
        case EMR_EXTTEXTOUTW: {
            DrawnText t;
            t.at = QPoint(r.view.i32At(36), r.view.i32At(40));
            // The character count and the string's offset are read from the record, and each
            // 16-bit unit from that offset is appended as one QChar.
            const quint32 n = r.view.u32At(44), at = r.view.u32At(48);
            for (quint32 i = 0; i < n; ++i)
                t.text += QChar(r.view.u16At(at + 2 * i));
            t.clipped = (r.view.u32At(52) & ETO_CLIPPED) != 0;
            t.clip = RectL{r.view.i32At(56), r.view.i32At(60), r.view.i32At(64), r.view.i32At(68)};
            out.texts.push_back(t);
            break;
        }
        default: break;
        }
        return true;
    });
    return out;
}

} // namespace reportstest
