#pragma once
// TUnpackReader: reads the plain form of a packed stream (the block records
// of TFastCompress) block by block, as its reader asks for bytes, so that a
// file is never unpacked whole. It stops with an error at a damaged or cut
// block record and when the bytes unpacked would pass `limit`: a small
// packed file cannot make the program hold more than the limit.
//
// A sequential, read-only device: bytesAvailable() counts only what is
// unpacked already, so record readers check sizes against RemainingLimit().

#include "core/FastCompress.h"

#include <QIODevice>
#include <array>
#include <cstdint>

class TUnpackReader : public QIODevice {
public:
    TUnpackReader(QIODevice& packed, qint64 limit);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    // The most bytes that may still be read before the limit.
    qint64 RemainingLimit() const { return m_limit - m_consumed; }
    // True once a block record was damaged or the limit was passed.
    bool Failed() const { return m_failed; }
    bool LimitPassed() const { return m_limitPassed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Unpacks the next block record; false at the end or on failure.
    bool nextBlock();

    QIODevice& m_packed;
    TFastCompress m_compressor;
    qint64 m_limit;
    qint64 m_unpacked = 0; // bytes unpacked so far
    qint64 m_consumed = 0; // bytes handed to the reader
    bool m_failed = false;
    bool m_limitPassed = false;
    bool m_ended = false;
    int m_blockSize = 0;
    int m_blockPos = 0;
    std::array<std::uint8_t, TFastCompress::kMaxPackedLength> m_record{};
    std::array<std::uint8_t, TFastCompress::kBlockSize> m_block{};
};
