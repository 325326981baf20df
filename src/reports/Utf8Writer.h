#pragma once
// TUtf8Writer: text written to a device as UTF-8 in large chunks, encoded
// straight into a buffer that keeps its room from chunk to chunk, so that
// writing a line or a cell allocates nothing. What is written goes out at
// the latest on flush().

#include "platform/classlib/Exceptions.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringEncoder>

class TUtf8Writer {
public:
    // `failure` is the message of the EWriteError a refused write raises,
    // with %1 for the device's reason.
    TUtf8Writer(QIODevice& device, QString failure) : m_device(device), m_failure(std::move(failure))
    {
        m_buffer.reserve(kChunk + 64 * 1024);
    }

    TUtf8Writer& operator<<(QStringView text)
    {
        const qsizetype used = m_buffer.size();
        m_buffer.resize(used + text.size() * 3);
        m_buffer.resize(m_encoder.appendToBuffer(m_buffer.data() + used, text) - m_buffer.constData());
        if (m_buffer.size() >= kChunk)
            flush();
        return *this;
    }
    TUtf8Writer& operator<<(const QByteArray& bytes)
    {
        m_buffer += bytes;
        return *this;
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_device.write(m_buffer) != m_buffer.size())
            throw EWriteError(m_failure.arg(m_device.errorString()));
        m_buffer.resize(0);
    }

private:
    static constexpr qsizetype kChunk = 256 * 1024;
    QIODevice& m_device;
    QString m_failure;
    QByteArray m_buffer;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
};
