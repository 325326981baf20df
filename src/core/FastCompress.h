#pragma once
// TFastCompress: the block compressor of project and layout files (an
// LZRW1-KH coder on blocks of at most 8192 bytes). The packed format is a
// stored file format: the choice of every item is fixed, so the output must
// stay byte for byte the same.
//
// Packed block: first byte 0x80 = stored (the bytes follow unchanged) or
// 0x40 = compressed: 16-bit control words (high byte first, one bit per item,
// most significant first; 0 literal, 1 copy) interleaved before each group of
// 16 items. Items: a literal byte; a back reference (2 bytes, high first:
// distance 1..4095 in bits 15..4, length - 3 in bits 3..0); a run (0x00, then
// count - 16 as 16 bits high first, then the byte; counts 16..4095).
//
// Stream framing: one record per 8192 bytes of input, each a little-endian
// 16-bit packed length (1..8193) followed by the packed block.
//
// The decoder refuses damaged input (result -1) and never reads or writes
// outside its buffers. Work buffers are fixed: nothing is allocated per block.

#include <QtGlobal>
#include <array>
#include <cstdint>

class QIODevice;

class TFastCompress {
public:
    static constexpr int kBlockSize = 8192;
    static constexpr int kMaxPackedLength = kBlockSize + 1;
    // The compressor may write up to five bytes beyond the block size before
    // it sees that a block does not shrink: destinations of CompressBlock
    // need this many bytes.
    static constexpr int kPackBufferSize = kBlockSize + 6;

    static constexpr std::uint8_t kStoredFlag = 0x80;
    static constexpr std::uint8_t kCompressedFlag = 0x40;

    TFastCompress();
    TFastCompress(const TFastCompress&) = delete;
    TFastCompress& operator=(const TFastCompress&) = delete;

    // Packs `sourceLength` bytes (0 to kBlockSize) into `destination`, which
    // must hold kPackBufferSize bytes. Returns the packed length (1 to
    // kMaxPackedLength), or -1 when the length is out of range.
    int CompressBlock(const std::uint8_t* source, int sourceLength, std::uint8_t* destination);

    // Unpacks a packed block into `destination` (kBlockSize bytes). Returns
    // the unpacked length, or -1 when the block is damaged: a length of 0 or
    // over kMaxPackedLength, a block ending inside an item, a back reference
    // before the start of the output, or output beyond kBlockSize.
    int DecompressBlock(const std::uint8_t* source, int packedLength, std::uint8_t* destination);

    // Reads `source` from its current position to its end in pieces of
    // kBlockSize and appends one block record per piece to `destination`.
    // Returns the number of bytes written, or -1 when reading or writing fails.
    qint64 CompressStream(QIODevice& source, QIODevice& destination);

    // Reads block records from the current position of `source` to its end
    // and appends the unpacked bytes to `destination`. Returns the number of
    // bytes written, or -1 at the first damaged or cut record (what was
    // unpacked before it stays written) or when reading or writing fails.
    qint64 DecompressStream(QIODevice& source, QIODevice& destination);

private:
    // Slack past the block end: the hash reads two bytes past the end (kept
    // zero), and the match and run scans load eight bytes at a time.
    static constexpr int kInputSlack = 32;
    static constexpr int kHashSize = 4096;

    int compressInput(int length, std::uint8_t* destination);

    // Last position of each hash, stored as position + 4096 (0: none yet).
    std::array<std::int16_t, kHashSize + 1> m_hash{};
    std::array<std::uint16_t, kBlockSize> m_positionHash{}; // hash of each input position
    alignas(16) std::array<std::uint8_t, kBlockSize + kInputSlack> m_input{};
    // Two bytes of record header in front of the packed block, so that a
    // record is written with one call.
    alignas(16) std::array<std::uint8_t, 2 + kPackBufferSize + kInputSlack> m_output{};
};
