#pragma once
// The lines of the editor's text, kept in blocks of a few hundred lines so
// that an edit moves only the lines of one block, with a lazily rebuilt index
// of where each block starts, in lines and in characters. Character offsets
// count every line break as two characters (carriage return, line feed).

#include <QString>
#include <algorithm>
#include <vector>

class TLineStore {
public:
    int count() const { return m_count; }
    const QString& at(int index) const;
    void set(int index, QString text);
    void insert(int index, QString text);
    // Inserts the lines in one move, however many there are.
    void insert(int index, std::vector<QString> lines);
    void remove(int index, int count);
    void clear();
    void assign(std::vector<QString> lines);
    std::vector<QString> toVector() const;

    // Offset of the first character of a line; index == count() gives the
    // length of the whole text (every line followed by its break).
    int lineStart(int index) const;
    // The line whose characters or line break hold the offset (0 for a
    // negative offset, count() at or beyond the end of the text).
    int lineAtOffset(int offset) const;
    int textLength() const { return lineStart(m_count); }

private:
    struct Block {
        std::vector<QString> lines;
        int chars = 0; // sum of the line lengths
    };
    static constexpr int kSplitSize = 512;
    static constexpr int kFillSize = 256;
    static constexpr int kMergeSize = 64;

    // Block and index inside it; index == count() gives the end of the last block.
    std::pair<int, int> locate(int index) const;
    // Makes the index entries of blocks 0 .. block valid (block == size: all).
    void ensureIndex(int block) const;
    // The index entries from this block on are stale.
    void invalidateFrom(int block) { m_validBlocks = std::min(m_validBlocks, block); }
    void splitIfLarge(int block);
    void mergeIfSmall(int block);
    static int blockLength(const Block& block) { return block.chars + 2 * int(block.lines.size()); }

    std::vector<Block> m_blocks;
    int m_count = 0;
    // Where each block starts, then the totals. Entries below m_validBlocks
    // are valid; edits move the limit down, queries extend it only as far
    // as they need, so edits that walk forward keep the cost low.
    mutable std::vector<int> m_firstLine;
    mutable std::vector<int> m_firstOffset;
    mutable int m_validBlocks = 0;
};
