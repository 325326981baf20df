#pragma once
// The outer structure of an EMF document: its header record and the chain
// of records after it. Every size is checked against the document, so a
// walk over a damaged or hostile document stops with a message instead of
// reading outside it.

#include "platform/report/EmfBinary.h"
#include "platform/report/EmfTypes.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

namespace emf {

struct Header {
    RectL bounds;          // device pixels, inclusive
    RectL frame;           // 0.01 mm
    quint32 headerSize = 0;
    quint32 bytes = 0;     // the whole document
    quint32 records = 0;
    quint16 handles = 0;
    QSize devicePixels;    // reference device
    QSize deviceMillimeters;

    // Reference device pixels per millimetre (96 dpi when the header's own
    // figures are unusable).
    double pixelsPerMMX() const;
    double pixelsPerMMY() const;
};

// Reads and checks the header record. `available` is the number of bytes
// that may belong to the document (the header's total must fit in it).
std::optional<Header> readHeader(const uchar* data, quint64 available, QString* error);

// One record of a document: its type, its offset and a view over it.
struct Record {
    quint32 type = 0;
    quint32 offset = 0;
    int index = 0;         // 0 is the header
    RecordView view;
};

// The messages of a broken record chain.
QString recordCutShort(int index, quint64 offset);
QString recordSizeInvalid(int index, quint64 offset, quint32 size);
QString noEndRecord();

// Walks the records after the header up to EMR_EOF, calling `visit` (a
// `bool(const Record&)`) for each (EMR_EOF included). `visit` returns false
// to stop early. Returns an error message when the chain is broken (a size
// of 0, not a multiple of four, past the end, or no end record); empty when
// the walk was sound. A template, so that a check of every record (page 1
// of every report opened) calls its visitor inline.
template <class Visit>
QString walkRecords(const uchar* data, const Header& header, Visit&& visit)
{
    quint64 pos = header.headerSize;
    int index = 1;
    while (pos < header.bytes) {
        if (header.bytes - pos < 8)
            return recordCutShort(index, pos);
        const RecordView head(data + pos, 8);
        const quint32 type = head.u32At(0);
        const quint32 size = head.u32At(4);
        if (size < 8 || size % 4 != 0 || size > header.bytes - pos)
            return recordSizeInvalid(index, pos, size);
        Record r;
        r.type = type;
        r.offset = quint32(pos);
        r.index = index;
        r.view = RecordView(data + pos, size);
        if (!visit(static_cast<const Record&>(r)))
            return QString();
        if (type == EMR_EOF)
            return QString();
        pos += size;
        ++index;
    }
    return noEndRecord();
}

} // namespace emf
