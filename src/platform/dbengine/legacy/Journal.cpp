#include "platform/dbengine/legacy/Journal.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace legacy {

namespace {
constexpr char Magic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '1'};

void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put64(std::string& s, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
uint64_t get(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
} // namespace

Journal::~Journal()
{
    if (active()) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

bool Journal::exists(const QString& path) { return QFile::exists(path); }

void Journal::begin(const std::vector<PosixFile*>& files)
{
    if (active())
        return;
    m_files = files;
    m_sizes.clear();
    m_saved.assign(files.size(), {});
    std::string head(Magic, sizeof Magic);
    put32(head, uint32_t(files.size()));
    for (PosixFile* f : files) {
        m_sizes.push_back(f ? f->size() : 0);
        put64(head, uint64_t(m_sizes.back()));
    }
    m_file = PosixFile::create(m_path);
    m_file.writeAt(0, head.data(), int64_t(head.size()));
    m_file.sync();
    m_end = int64_t(head.size());
}

void Journal::protect(size_t index, int64_t offset, int64_t length)
{
    if (!active() || index >= m_files.size() || !m_files[index] || length <= 0 || offset < 0)
        return;
    // A file about to grow keeps its head first: recovery cuts a file only
    // where the journal holds the header the file had.
    const std::map<int64_t, int64_t>& saved = m_saved[index];
    if (offset + length > m_sizes[index] && (saved.empty() || saved.begin()->first != 0))
        keep(index, 0, HeadBytes);
    // Bytes beyond the size at the start are cut away by rollback anyway.
    keep(index, offset, offset + length);
}

void Journal::keep(size_t index, int64_t offset, int64_t end)
{
    end = std::min(end, m_sizes[index]);
    if (end <= offset)
        return;
    std::map<int64_t, int64_t>& saved = m_saved[index];
    // The parts of [offset, end) that no kept range covers.
    std::vector<std::pair<int64_t, int64_t>> gaps;
    int64_t at = offset;
    auto it = saved.upper_bound(offset);
    if (it != saved.begin() && std::prev(it)->second > at)
        at = std::prev(it)->second;
    for (; at < end; ++it) {
        const int64_t next = it == saved.end() ? end : std::min(end, it->first);
        if (next > at)
            gaps.emplace_back(at, next);
        if (it == saved.end())
            break;
        at = std::max(at, it->second);
    }
    if (gaps.empty())
        return;
    std::string entries;
    for (const auto& [from, to] : gaps) {
        put32(entries, uint32_t(index));
        put64(entries, uint64_t(from));
        put32(entries, uint32_t(to - from));
        const size_t bytesAt = entries.size();
        entries.resize(bytesAt + size_t(to - from));
        m_files[index]->readExactly(from, entries.data() + bytesAt, to - from, QStringLiteral("a block"));
    }
    m_file.writeAt(m_end, entries.data(), int64_t(entries.size()));
    m_file.sync();
    m_end += int64_t(entries.size());
    // Merged with the ranges they touch.
    for (const auto& [from, to] : gaps) {
        int64_t start = from, stop = to;
        auto after = saved.lower_bound(start);
        if (after != saved.begin() && std::prev(after)->second >= start) {
            --after;
            start = after->first;
        }
        while (after != saved.end() && after->first <= stop) {
            stop = std::max(stop, after->second);
            after = saved.erase(after);
        }
        saved[start] = stop;
    }
}

void Journal::commit()
{
    if (!active())
        return;
    for (PosixFile* f : m_files)
        if (f)
            f->sync();
    m_file.close();
    ::unlink(QFile::encodeName(m_path).constData());
    m_saved.clear();
}

void Journal::rollback()
{
    if (!active())
        return;
    m_file.close();
    apply(m_path, m_files, {}, true);
    m_saved.clear();
}

bool Journal::recover(const QString& path, const std::vector<PosixFile*>& files, const HeadCheck& check)
{
    return apply(path, files, check, false);
}

bool Journal::apply(const QString& path, const std::vector<PosixFile*>& files, const HeadCheck& check, bool own)
{
    if (!exists(path))
        return false;
    // The journal may come from anywhere (a copied folder, another program):
    // every range and size is checked before a single byte is written back.
    auto refuse = [&](const QString& why) {
        throw FileError(QStringLiteral("The journal %1 cannot be applied: %2. It was left as it is, and the table stays "
                                       "unchanged until the journal is removed")
                            .arg(ShownName(path), why));
    };
    PosixFile j = PosixFile::open(path, false);
    const int64_t n = j.size();
    const int64_t headSize = int64_t(sizeof Magic) + 4 + 8 * int64_t(files.size());
    std::vector<unsigned char> head(size_t(headSize), 0);
    const int64_t headRead = j.readAt(0, head.data(), std::min(n, headSize));
    if (std::memcmp(head.data(), Magic, size_t(std::min<int64_t>(headRead, sizeof Magic))) != 0)
        refuse(QStringLiteral("it is not a journal of this program"));
    if (n < headSize) {
        // Cut before its head was synced: nothing had changed yet.
        j.close();
        ::unlink(QFile::encodeName(path).constData());
        return true;
    }
    if (get(head.data() + 8, 4) != files.size())
        refuse(QStringLiteral("it was written for %1 files, not %2").arg(get(head.data() + 8, 4)).arg(files.size()));
    std::vector<int64_t> sizes(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const uint64_t size = get(head.data() + 12 + 8 * i, 8);
        if (size > uint64_t(std::numeric_limits<int64_t>::max()))
            refuse(QStringLiteral("it records an impossible file size"));
        sizes[i] = int64_t(size);
    }

    struct Entry {
        size_t index;
        int64_t offset;
        int64_t length;
        int64_t at; // where its bytes start in the journal
    };
    std::vector<Entry> entries;
    for (int64_t at = headSize; at + 16 <= n;) {
        unsigned char e[16];
        j.readExactly(at, e, 16, QStringLiteral("a journal entry"));
        const uint64_t index = get(e, 4);
        const uint64_t offset = get(e + 4, 8);
        const int64_t length = int64_t(get(e + 12, 4));
        if (at + 16 + length > n)
            break; // a cut last entry: its change never started
        if (index >= files.size())
            refuse(QStringLiteral("an entry names file %1 of %2").arg(index + 1).arg(files.size()));
        if (length == 0 || offset > uint64_t(sizes[index]) || length > sizes[index] - int64_t(offset))
            refuse(QStringLiteral("an entry of %1 bytes at offset %2 lies outside the %3 bytes the file had")
                       .arg(length)
                       .arg(offset)
                       .arg(sizes[index]));
        entries.push_back(Entry{size_t(index), int64_t(offset), length, at + 16});
        at += 16 + length;
    }
    // A file comes back longer than it is now only where the journal holds
    // the bytes of the part that was cut away.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i] || sizes[i] <= files[i]->size())
            continue;
        std::vector<std::pair<int64_t, int64_t>> ranges;
        for (const Entry& e : entries)
            if (e.index == i)
                ranges.emplace_back(e.offset, e.offset + e.length);
        std::sort(ranges.begin(), ranges.end());
        int64_t covered = files[i]->size();
        for (const auto& [from, to] : ranges)
            if (from <= covered)
                covered = std::max(covered, to);
        if (covered < sizes[i])
            refuse(QStringLiteral("it would grow %1 from %2 to %3 bytes without the bytes to fill it")
                       .arg(ShownName(files[i]->path()))
                       .arg(files[i]->size())
                       .arg(sizes[i]));
    }
    // A file is cut only by the journal of a change that grew it: such a
    // change kept the file's head first, so the journal holds the header
    // the file had, and that header must fit the size it goes back to.
    // A journal without it (a head written and never followed, a journal
    // of another table, of another time) would cut rows away unasked.
    for (size_t i = 0; i < files.size() && !own; ++i) {
        if (!files[i] || sizes[i] >= files[i]->size())
            continue;
        std::vector<const Entry*> kept;
        for (const Entry& e : entries)
            if (e.index == i)
                kept.push_back(&e);
        std::sort(kept.begin(), kept.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
        std::string head;
        for (const Entry* e : kept) {
            if (e->offset > int64_t(head.size()) || int64_t(head.size()) >= HeadBytes)
                break;
            const int64_t skip = int64_t(head.size()) - e->offset;
            if (skip >= e->length)
                continue;
            const int64_t take = std::min(e->length - skip, HeadBytes - int64_t(head.size()));
            const size_t at = head.size();
            head.resize(at + size_t(take));
            j.readExactly(e->at + skip, head.data() + at, take, QStringLiteral("a journal entry"));
        }
        const QString shown = ShownName(files[i]->path());
        if (head.empty())
            refuse(QStringLiteral("it would cut %1 from %2 to %3 bytes but holds nothing of its header")
                       .arg(shown)
                       .arg(files[i]->size())
                       .arg(sizes[i]));
        if (check)
            if (const QString why = check(i, head, sizes[i]); !why.isEmpty())
                refuse(QStringLiteral("it would cut %1 from %2 to %3 bytes, but %4")
                           .arg(shown)
                           .arg(files[i]->size())
                           .arg(sizes[i])
                           .arg(why));
    }

    std::vector<char> bytes;
    for (const Entry& e : entries) {
        if (!files[e.index])
            continue;
        bytes.resize(size_t(e.length));
        j.readExactly(e.at, bytes.data(), e.length, QStringLiteral("a journal entry"));
        files[e.index]->writeAt(e.offset, bytes.data(), e.length);
    }
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i]) {
            files[i]->truncate(sizes[i]);
            files[i]->sync();
        }
    j.close();
    ::unlink(QFile::encodeName(path).constData());
    return true;
}

} // namespace legacy
