/*
 * Stores the text's lines in blocks that each keep their lines and total length, and answers line
 * and offset queries through a prefix index extended lazily. Each edit changes lines in one block
 * and calls invalidateFrom on the blocks whose starts may have moved; queries call ensureIndex
 * only as far as they need. Insert splits a block grown past kSplitSize into kFillSize pieces, and
 * remove merges a block shrunk below kMergeSize with the next one. Out-of-range indexes throw
 * EListError.
 */
#include "components/editor/LineStore.h"

#include "platform/classlib/Exceptions.h"

#include <algorithm>

// Entry b is where block b starts, built from entry b-1 and block b-1; entry n holds the totals.
// Blocks of 3 lines with 10 characters and 2 lines with 4 give lines {0, 3, 5} and offsets {0, 16,
// 24}, each line adding two for its break.
void TLineStore::ensureIndex(int block) const
{
    const int n = int(m_blocks.size());
    block = std::min(block, n);
    if (m_validBlocks > block)
        return;
    m_firstLine.resize(std::size_t(n) + 1);
    m_firstOffset.resize(std::size_t(n) + 1);
    if (m_validBlocks == 0) {
        m_firstLine[0] = 0;
        m_firstOffset[0] = 0;
        m_validBlocks = 1;
    }
    for (int b = m_validBlocks; b <= block; ++b) {
        const Block& before = m_blocks[std::size_t(b) - 1];
        m_firstLine[std::size_t(b)] = m_firstLine[std::size_t(b) - 1] + int(before.lines.size());
        m_firstOffset[std::size_t(b)] = m_firstOffset[std::size_t(b) - 1] + blockLength(before);
    }
    m_validBlocks = block + 1;
}

// With line starts {0, 3, 5} and index 4, upper_bound points at 5, giving block 1, position 1. An
// index at or past the end gives the last block and its size, where appended lines go.
std::pair<int, int> TLineStore::locate(int index) const
{
    if (index >= m_count)
        return {int(m_blocks.size()) - 1, m_blocks.empty() ? 0 : int(m_blocks.back().lines.size())};
    // Extend the valid part of the index until it passes the line (the
    // entry after the last block is the line count, so this ends).
    const int n = int(m_blocks.size());
    ensureIndex(0);
    while (m_validBlocks <= n && m_firstLine[std::size_t(m_validBlocks) - 1] <= index)
        ensureIndex(m_validBlocks);
    // The last block whose first line is not after the index.
    auto it = std::upper_bound(m_firstLine.begin(), m_firstLine.begin() + m_validBlocks, index);
    const int block = int(it - m_firstLine.begin()) - 1;
    return {block, index - m_firstLine[std::size_t(block)]};
}

const QString& TLineStore::at(int index) const
{
    if (index < 0 || index >= m_count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    const auto [block, i] = locate(index);
    return m_blocks[std::size_t(block)].lines[std::size_t(i)];
}

// A length change shifts the offsets of every later block, so their entries are invalidated; line
// counts stay the same.
void TLineStore::set(int index, QString text)
{
    if (index < 0 || index >= m_count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    const auto [block, i] = locate(index);
    Block& b = m_blocks[std::size_t(block)];
    QString& slot = b.lines[std::size_t(i)];
    const int delta = int(text.size() - slot.size());
    slot = std::move(text);
    if (delta != 0) {
        b.chars += delta;
        invalidateFrom(block + 1);
    }
}

void TLineStore::insert(int index, QString text)
{
    std::vector<QString> one;
    one.push_back(std::move(text));
    insert(index, std::move(one));
}

void TLineStore::insert(int index, std::vector<QString> lines)
{
    if (index < 0 || index > m_count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (lines.empty())
        return;
    // An empty store gets one empty block so that locate has a block to return for index 0.
    if (m_blocks.empty()) {
        m_blocks.emplace_back();
        invalidateFrom(0);
    }
    const auto [block, i] = locate(index);
    Block& b = m_blocks[std::size_t(block)];
    int chars = 0;
    for (const QString& line : lines)
        chars += int(line.size());
    b.lines.insert(b.lines.begin() + i, std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
    b.chars += chars;
    m_count += int(lines.size());
    invalidateFrom(block + 1);
    splitIfLarge(block);
}

// 600 lines, for example, become blocks of 256, 256 and 88; a whole text loaded through assign
// ends up in blocks of 256.
void TLineStore::splitIfLarge(int block)
{
    Block& big = m_blocks[std::size_t(block)];
    if (int(big.lines.size()) <= kSplitSize)
        return;
    // Cut into blocks of kFillSize lines, keeping the order.
    std::vector<Block> parts;
    for (std::size_t from = 0; from < big.lines.size(); from += kFillSize) {
        Block part;
        const std::size_t to = std::min(big.lines.size(), from + kFillSize);
        part.lines.assign(std::make_move_iterator(big.lines.begin() + std::ptrdiff_t(from)),
                          std::make_move_iterator(big.lines.begin() + std::ptrdiff_t(to)));
        for (const QString& line : part.lines)
            part.chars += int(line.size());
        parts.push_back(std::move(part));
    }
    m_blocks.erase(m_blocks.begin() + block);
    m_blocks.insert(m_blocks.begin() + block, std::make_move_iterator(parts.begin()),
                    std::make_move_iterator(parts.end()));
    invalidateFrom(block + 1);
}

// Only the following block is considered: 40 lines then 300 merge into 340, while 40 then 500 stay
// apart because 540 exceeds kSplitSize.
void TLineStore::mergeIfSmall(int block)
{
    if (block < 0 || block >= int(m_blocks.size()))
        return;
    if (m_blocks[std::size_t(block)].lines.empty()) {
        m_blocks.erase(m_blocks.begin() + block);
        invalidateFrom(block);
        return;
    }
    if (int(m_blocks[std::size_t(block)].lines.size()) >= kMergeSize || block + 1 >= int(m_blocks.size()))
        return;
    Block& small = m_blocks[std::size_t(block)];
    Block& next = m_blocks[std::size_t(block) + 1];
    if (int(small.lines.size() + next.lines.size()) > kSplitSize)
        return;
    small.lines.insert(small.lines.end(), std::make_move_iterator(next.lines.begin()),
                       std::make_move_iterator(next.lines.end()));
    small.chars += next.chars;
    m_blocks.erase(m_blocks.begin() + block + 1);
    invalidateFrom(block + 1);
}

void TLineStore::remove(int index, int count)
{
    // A count of zero or less returns before the bounds check, so it never throws.
    if (count <= 0)
        return;
    if (index < 0 || index + count > m_count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    auto [block, i] = locate(index);
    // The starting block's entry stays right even if that block empties, since the block then at
    // its position starts at the same line and offset.
    invalidateFrom(block + 1);
    int left = count;
    while (left > 0) {
        Block& b = m_blocks[std::size_t(block)];
        const int take = std::min(left, int(b.lines.size()) - i);
        for (int k = i; k < i + take; ++k)
            b.chars -= int(b.lines[std::size_t(k)].size());
        b.lines.erase(b.lines.begin() + i, b.lines.begin() + i + take);
        left -= take;
        // An erased block leaves block pointing at the next one; otherwise removal continues at
        // the start of the following block.
        if (b.lines.empty()) {
            m_blocks.erase(m_blocks.begin() + block);
        } else {
            ++block;
        }
        i = 0;
    }
    m_count -= count;
    // The block where the removal started may now be small.
    const auto [first, unused] = locate(std::min(index, std::max(m_count - 1, 0)));
    (void)unused;
    if (m_count > 0)
        mergeIfSmall(first);
}

void TLineStore::clear()
{
    m_blocks.clear();
    m_count = 0;
    m_validBlocks = 0;
}

void TLineStore::assign(std::vector<QString> lines)
{
    clear();
    insert(0, std::move(lines));
}

std::vector<QString> TLineStore::toVector() const
{
    std::vector<QString> out;
    out.reserve(std::size_t(m_count));
    for (const Block& b : m_blocks)
        out.insert(out.end(), b.lines.begin(), b.lines.end());
    return out;
}

int TLineStore::lineStart(int index) const
{
    if (index <= 0)
        return 0;
    if (index >= m_count) {
        ensureIndex(int(m_blocks.size()));
        return m_firstOffset.back();
    }
    const auto [block, i] = locate(index);
    const Block& b = m_blocks[std::size_t(block)];
    int offset = m_firstOffset[std::size_t(block)];
    for (int k = 0; k < i; ++k)
        offset += int(b.lines[std::size_t(k)].size()) + 2;
    return offset;
}

int TLineStore::lineAtOffset(int offset) const
{
    if (offset <= 0 || m_count == 0)
        return 0;
    // Extend the valid part of the index until it passes the offset.
    const int n = int(m_blocks.size());
    ensureIndex(0);
    while (m_validBlocks <= n && m_firstOffset[std::size_t(m_validBlocks) - 1] <= offset)
        ensureIndex(m_validBlocks);
    // Once every entry is valid, an offset at or past the total length lies after the last line
    // break.
    if (m_validBlocks == n + 1 && offset >= m_firstOffset[std::size_t(n)])
        return m_count; // at or beyond the end of the text
    auto it = std::upper_bound(m_firstOffset.begin(), m_firstOffset.begin() + m_validBlocks, offset);
    const int block = int(it - m_firstOffset.begin()) - 1;
    const Block& b = m_blocks[std::size_t(block)];
    int start = m_firstOffset[std::size_t(block)];
    int line = m_firstLine[std::size_t(block)];
    for (const QString& text : b.lines) {
        const int next = start + int(text.size()) + 2;
        if (offset < next)
            return line;
        start = next;
        ++line;
    }
    return line;
}
