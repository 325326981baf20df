/*
 * Reads the plain bytes of a packed device only as they are asked for. nextBlock reads a two-byte
 * little-endian length, then that many packed bytes, and unpacks them into m_block. readData
 * copies from m_block and calls nextBlock whenever the block is used up, until the request is met,
 * the data ends or a block fails.
 */
#include "core/project/UnpackReader.h"

#include <algorithm>
#include <cstring>

TUnpackReader::TUnpackReader(QIODevice& packed, qint64 limit) : m_packed(packed), m_limit(limit)
{
    // The device is opened unbuffered so that each read goes through readData, where m_consumed
    // counts what the reader actually received.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool TUnpackReader::atEnd() const
{
    return m_blockPos >= m_blockSize && (m_ended || m_failed || m_packed.atEnd());
}

qint64 TUnpackReader::bytesAvailable() const
{
    return (m_blockSize - m_blockPos) + QIODevice::bytesAvailable();
}

bool TUnpackReader::nextBlock()
{
    if (m_ended || m_failed)
        return false;
    std::uint8_t header[2];
    const qint64 got = m_packed.read(reinterpret_cast<char*>(header), 2);
    // Zero bytes at a record boundary is the normal end. A single byte or a read error yields
    // length 0, which fails.
    if (got == 0) {
        m_ended = true;
        return false;
    }
    // The length is little-endian. For example, the bytes 0x10 0x02 give 0x0210 = 528.
    const int length = got == 2 ? header[0] | (header[1] << 8) : 0;
    if (length == 0 || length > TFastCompress::kMaxPackedLength
        || m_packed.read(reinterpret_cast<char*>(m_record.data()), length) != length) {
        m_failed = true;
        return false;
    }
    const int n = m_compressor.DecompressBlock(m_record.data(), length, m_block.data());
    if (n < 0) {
        m_failed = true;
        return false;
    }
    // The limit is checked before the block is counted. For example, with a limit of 100 and 90
    // bytes unpacked, a 20-byte block fails, and none of its bytes are handed out.
    if (m_unpacked + n > m_limit) {
        m_failed = m_limitPassed = true;
        return false;
    }
    m_unpacked += n;
    m_blockSize = n;
    m_blockPos = 0;
    return true;
}

qint64 TUnpackReader::readData(char* data, qint64 maxSize)
{
    qint64 copied = 0;
    while (copied < maxSize) {
        if (m_blockPos >= m_blockSize && !nextBlock())
            break;
        const qint64 n = std::min<qint64>(maxSize - copied, m_blockSize - m_blockPos);
        std::memcpy(data + copied, m_block.data() + m_blockPos, std::size_t(n));
        m_blockPos += int(n);
        copied += n;
    }
    m_consumed += copied;
    // Bytes copied before a failure are returned first. Only the next call, which copies nothing,
    // returns -1.
    if (copied == 0 && m_failed)
        return -1;
    return copied;
}
