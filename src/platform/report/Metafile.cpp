/*
 * Holds one picture as its EMF bytes plus a frame in 0.01 mm, and keeps the two in step. The size
 * setters rewrite the frame and patch it into the stored header. The loaders check a document with
 * TEmfPlayer before taking it, and drawing hands the bytes to TEmfPlayer. When no bytes are held,
 * the frame alone still yields a document through a fresh TEmfWriter.
 */
#include "platform/report/Metafile.h"

#include "platform/classlib/Exceptions.h"
#include "platform/report/EmfDocument.h"
#include "platform/report/EmfPlayer.h"
#include "platform/report/EmfWriter.h"
#include "platform/report/QRStream.h"

#include <QCoreApplication>
#include <QPainter>

using namespace emf;

namespace {
QString tr(const char* text) { return QCoreApplication::translate("TMetafile", text); }
} // namespace

int TMetafile::Width() const { return hundredthsMMToPixels(MMWidth()); }
int TMetafile::Height() const { return hundredthsMMToPixels(MMHeight()); }
void TMetafile::SetWidth(int pixels) { SetMMWidth(pixelsToHundredthsMM(qMax(0, pixels))); }
void TMetafile::SetHeight(int pixels) { SetMMHeight(pixelsToHundredthsMM(qMax(0, pixels))); }

void TMetafile::SetMMWidth(int value)
{
    // The sum is worked out in 64 bits so that left plus the width cannot overflow, and a negative
    // width counts as 0. With left at INT_MAX - 10 and a width of 100, the right edge stops at
    // INT_MAX.
    m_frame.right = qint32(std::min<qint64>(qint64(m_frame.left) + std::max(0, value), INT_MAX));
    if (!m_data.isEmpty()) // keep the stored frame in step
        qToLittleEndian<qint32>(m_frame.right, m_data.data() + 32);
}

void TMetafile::SetMMHeight(int value)
{
    m_frame.bottom = qint32(std::min<qint64>(qint64(m_frame.top) + std::max(0, value), INT_MAX));
    // Offset 36 holds the header frame's bottom edge, as offset 32 holds its right edge.
    if (!m_data.isEmpty())
        qToLittleEndian<qint32>(m_frame.bottom, m_data.data() + 36);
}

void TMetafile::Clear()
{
    // Only the bytes are dropped and the frame stays, so Data then gives an empty document of the
    // same size.
    m_data.clear();
}

QByteArray TMetafile::Data() const
{
    if (!m_data.isEmpty())
        return m_data;
    TEmfWriter empty;
    return empty.finish(m_frame);
}

void TMetafile::SetData(const QByteArray& document)
{
    // The check must pass before readHeader, whose result is used without a null test. Any bytes
    // past the header's stated length are dropped.
    const QString fault = TEmfPlayer::check(document);
    if (!fault.isEmpty())
        throw EReadError(tr("Invalid picture: %1.").arg(fault));
    const auto header = readHeader(reinterpret_cast<const uchar*>(document.constData()), quint64(document.size()), nullptr);
    m_data = document.left(header->bytes);
    m_frame = header->frame;
}

void TMetafile::SetRecorded(const QByteArray& document, const RectL& frame)
{
    m_data = document;
    m_frame = frame;
}

void TMetafile::SaveToStream(TQRStream& stream) const
{
    const QByteArray document = Data();
    stream.WriteBuffer(document.constData(), document.size());
}

qint64 TMetafile::LoadFromStored(const QByteArray& stored)
{
    const auto* head = reinterpret_cast<const uchar*>(stored.constData());
    if (stored.size() < qsizetype(kMinHeaderSize))
        throw EReadError(tr("Invalid picture: it is too short to be an enhanced metafile."));
    const quint32 total = qFromLittleEndian<quint32>(head + 48);
    if (qFromLittleEndian<quint32>(head) != EMR_HEADER || qFromLittleEndian<quint32>(head + 40) != kSignature)
        throw EReadError(tr("Invalid picture: it is not an enhanced metafile."));
    // The header's total must be at least a header and must fit in the stored bytes. For example,
    // a total of 800 in 1000 stored bytes takes the first 800 and returns 800.
    if (total < kMinHeaderSize || qint64(total) > stored.size())
        throw EReadError(tr("Invalid picture: its size (%1 bytes) does not fit the %2 bytes it was stored in.")
                             .arg(total)
                             .arg(stored.size()));
    // Whole, the stored bytes are shared rather than copied.
    SetData(qsizetype(total) == stored.size() ? stored : stored.left(qsizetype(total)));
    return total;
}

void TMetafile::Draw(QPainter& painter, const QRectF& target) const
{
    if (m_data.isEmpty())
        return;
    TEmfPlayer::play(m_data, painter, target);
}
