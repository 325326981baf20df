/*
 * Reads and checks an EMF header record, and builds the translated messages that the record walk
 * returns for a broken chain. The header checks run in this order: length, record type, header
 * size, signature, then the stated total size against the bytes present. Each failure returns no
 * header and, when error is given, sets its message.
 */
#include "platform/report/EmfDocument.h"

#include <QCoreApplication>

namespace emf {

namespace {
// Messages are translated in the "Emf" context.
QString tr(const char* text) { return QCoreApplication::translate("Emf", text); }
} // namespace

double Header::pixelsPerMMX() const
{
    // Uses the reference device's own ratio: 1920 pixels over 508 mm gives about 3.78 pixels per
    // millimetre. A zero or negative figure falls back to the report resolution.
    if (devicePixels.width() > 0 && deviceMillimeters.width() > 0)
        return double(devicePixels.width()) / deviceMillimeters.width();
    return kReportDpi / 25.4;
}

double Header::pixelsPerMMY() const
{
    if (devicePixels.height() > 0 && deviceMillimeters.height() > 0)
        return double(devicePixels.height()) / deviceMillimeters.height();
    return kReportDpi / 25.4;
}

std::optional<Header> readHeader(const uchar* data, quint64 available, QString* error)
{
    auto fail = [error](const QString& message) -> std::optional<Header> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (data == nullptr || available < kMinHeaderSize)
        return fail(tr("the picture is too short to be an enhanced metafile"));
    // The view's size is a 32-bit count, so a larger available length is clamped to its maximum.
    RecordView head(data, quint32(qMin<quint64>(available, 0xFFFFFFFFu)));
    if (head.u32At(0) != EMR_HEADER)
        return fail(tr("the picture does not start with a metafile header"));
    Header h;
    h.headerSize = head.u32At(4);
    // The header must be a whole number of four-byte words and lie inside the bytes present.
    if (h.headerSize < kMinHeaderSize || h.headerSize % 4 != 0 || h.headerSize > available)
        return fail(tr("the metafile header has an invalid size"));
    if (head.u32At(40) != kSignature)
        return fail(tr("the picture is not an enhanced metafile (signature missing)"));
    h.bounds = {head.i32At(8), head.i32At(12), head.i32At(16), head.i32At(20)};
    h.frame = {head.i32At(24), head.i32At(28), head.i32At(32), head.i32At(36)};
    h.bytes = head.u32At(48);
    h.records = head.u32At(52);
    h.handles = head.u16At(56);
    h.devicePixels = QSize(head.i32At(72), head.i32At(76));
    h.deviceMillimeters = QSize(head.i32At(80), head.i32At(84));
    // The stated total must cover the header and be a whole number of words before it is compared
    // with what is present.
    if (h.bytes < h.headerSize || h.bytes % 4 != 0)
        return fail(tr("the metafile header gives an invalid total size"));
    if (h.bytes > available)
        return fail(tr("the metafile is cut short (%1 bytes expected, %2 present)")
                        .arg(h.bytes)
                        .arg(available));
    return h;
}

QString recordCutShort(int index, quint64 offset)
{
    return tr("record %1 at offset %2 is cut short").arg(index).arg(offset);
}

QString recordSizeInvalid(int index, quint64 offset, quint32 size)
{
    return tr("record %1 at offset %2 has an invalid size (%3)").arg(index).arg(offset).arg(size);
}

QString noEndRecord() { return tr("the metafile has no end record"); }

} // namespace emf
