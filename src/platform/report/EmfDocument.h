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
#include <functional>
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

// Walks the records after the header up to EMR_EOF, calling `visit` for
// each (EMR_EOF included). `visit` returns false to stop early. Returns an
// error message when the chain is broken (a size of 0, not a multiple of
// four, past the end, or no end record); empty when the walk was sound.
QString walkRecords(const uchar* data, const Header& header,
                    const std::function<bool(const Record&)>& visit);

} // namespace emf
