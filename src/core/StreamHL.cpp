#include "core/StreamHL.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Filer.h"

#include <QtEndian>

QV_DEFINE_CLASS(TStreamHolder, TComponent, [](TClassBuilder<TStreamHolder>& b) {
    // No default: the size is written for an empty holder too.
    b.integer(QStringLiteral("DataSize"), &TStreamHolder::GetDataSize, &TStreamHolder::SetDataSize, std::nullopt);
})

TStreamHolder::TStreamHolder(TComponent* owner) : TComponent(owner)
{
    m_stream.open(QIODevice::ReadWrite);
}

QBuffer* TStreamHolder::GetStream()
{
    return &m_stream;
}

int TStreamHolder::GetDataSize() const
{
    return int(m_stream.size());
}

void TStreamHolder::SetDataSize(int size)
{
    const qsizetype newSize = qMax(size, 0);
    QByteArray& bytes = m_stream.buffer();
    const qsizetype oldSize = bytes.size();
    // A stream's DataSize is only a number: the bytes follow in
    // StreamHLData, whose count is checked against the bytes read. Growing
    // the buffer to it would allocate whatever the stream claims.
    if ((ComponentState() & csReading) && newSize > oldSize)
        return;
    bytes.resize(newSize);
    if (newSize > oldSize)
        std::fill(bytes.begin() + oldSize, bytes.end(), '\0');
    if (m_stream.pos() > newSize)
        m_stream.seek(newSize);
}

void TStreamHolder::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QStringLiteral("StreamHLData"), [this](const QByteArray& data) { loadData(data); },
        [this] { return savedData(); }, true);
}

QByteArray TStreamHolder::savedData() const
{
    const QByteArray& bytes = m_stream.data();
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(qint32(bytes.size()), out.data());
    out += bytes;
    return out;
}

void TStreamHolder::loadData(const QByteArray& data)
{
    if (data.size() < 4)
        throw EReadError(QStringLiteral("StreamHLData is too short"));
    const qint32 count = qFromLittleEndian<qint32>(data.constData());
    const qsizetype available = data.size() - 4;
    if (count > available)
        throw EReadError(QStringLiteral("StreamHLData holds %1 bytes of %2").arg(available).arg(count));
    m_stream.buffer() = count > 0 ? data.mid(4, count) : QByteArray();
    m_stream.seek(0);
}
