#include "platform/dbengine/legacy/Journal.h"

#include <QFile>
#include <cstring>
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
    m_saved.clear();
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
    if (!active() || index >= m_files.size() || !m_files[index])
        return;
    // Bytes beyond the size at the start are cut away by rollback anyway.
    const int64_t keep = std::min(length, m_sizes[index] - offset);
    if (keep <= 0 || !m_saved.insert({index, offset}).second)
        return;
    std::string entry;
    put32(entry, uint32_t(index));
    put64(entry, uint64_t(offset));
    put32(entry, uint32_t(keep));
    const size_t at = entry.size();
    entry.resize(at + size_t(keep));
    m_files[index]->readExactly(offset, entry.data() + at, keep, QStringLiteral("a block"));
    m_file.writeAt(m_end, entry.data(), int64_t(entry.size()));
    m_file.sync();
    m_end += int64_t(entry.size());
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
    recover(m_path, m_files);
    m_saved.clear();
}

bool Journal::recover(const QString& path, const std::vector<PosixFile*>& files)
{
    if (!exists(path))
        return false;
    QByteArray data;
    {
        PosixFile j = PosixFile::open(path, false);
        data.resize(qsizetype(j.size()));
        j.readAt(0, data.data(), data.size());
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const int64_t n = data.size();
    const int64_t headSize = int64_t(sizeof Magic) + 4 + 8 * int64_t(files.size());
    // A journal cut before its head was synced: nothing had changed yet.
    if (n >= headSize && std::memcmp(p, Magic, sizeof Magic) == 0 && get(p + 8, 4) == files.size()) {
        int64_t at = headSize;
        while (at + 16 <= n) {
            const uint64_t index = get(p + at, 4);
            const int64_t offset = int64_t(get(p + at + 4, 8));
            const int64_t length = int64_t(get(p + at + 12, 4));
            if (index >= files.size() || at + 16 + length > n)
                break; // a cut last entry: its change never started
            if (files[index])
                files[index]->writeAt(offset, p + at + 16, length);
            at += 16 + length;
        }
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i]) {
                files[i]->truncate(int64_t(get(p + 12 + 8 * i, 8)));
                files[i]->sync();
            }
    }
    ::unlink(QFile::encodeName(path).constData());
    return true;
}

} // namespace legacy
