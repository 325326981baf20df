#pragma once
// Small ELF files made in memory for the manifest reader's tests: a 64-bit
// little-endian header, the section data, then the section table
// ([0] empty, [1] ".shstrtab", then the named sections given). Offsets of
// the fields are kept so that a test can damage them.

#include <QByteArray>
#include <QtEndian>
#include <utility>
#include <vector>

struct ElfImage {
    QByteArray bytes;
    qsizetype tableOffset = 0; // the section table
    static constexpr qsizetype kEntry = 64;

    explicit ElfImage(const std::vector<std::pair<QByteArray, QByteArray>>& sections)
    {
        QByteArray names("\0.shstrtab\0", 11);
        std::vector<quint32> nameOffsets;
        for (const auto& s : sections) {
            nameOffsets.push_back(quint32(names.size()));
            names += s.first + '\0';
        }
        bytes = QByteArray(64, '\0');
        bytes.replace(0, 4, "\x7f" "ELF");
        bytes[4] = 2; // 64-bit
        bytes[5] = 1; // little-endian
        bytes[6] = 1; // version
        put16(0x10, 3);  // a shared object
        put16(0x12, 62); // x86-64
        put32(0x14, 1);
        put16(0x34, 64);
        put16(0x3A, quint16(kEntry));
        put16(0x3C, quint16(2 + sections.size()));
        put16(0x3E, 1);
        std::vector<std::pair<qsizetype, qsizetype>> places{{0, 0}};
        places.push_back({bytes.size(), names.size()});
        bytes += names;
        for (const auto& s : sections) {
            places.push_back({bytes.size(), s.second.size()});
            bytes += s.second;
        }
        while (bytes.size() % 8)
            bytes += '\0';
        tableOffset = bytes.size();
        put64(0x28, quint64(tableOffset));
        bytes += QByteArray(qsizetype(places.size()) * kEntry, '\0');
        for (size_t i = 1; i < places.size(); ++i) {
            const qsizetype entry = tableOffset + qsizetype(i) * kEntry;
            put32(entry, i == 1 ? 1 : nameOffsets[i - 2]);
            put32(entry + 4, i == 1 ? 3 : 1); // string table, program data
            put64(entry + 0x18, quint64(places[i].first));
            put64(entry + 0x20, quint64(places[i].second));
        }
    }
    // The section table entry of section `i` and its fields.
    qsizetype entry(int i) const { return tableOffset + i * kEntry; }
    qsizetype offsetField(int i) const { return entry(i) + 0x18; }
    qsizetype sizeField(int i) const { return entry(i) + 0x20; }

    void put16(qsizetype at, quint16 v) { qToLittleEndian(v, bytes.data() + at); }
    void put32(qsizetype at, quint32 v) { qToLittleEndian(v, bytes.data() + at); }
    void put64(qsizetype at, quint64 v) { qToLittleEndian(v, bytes.data() + at); }
};
