/*
 * Reads a plug-in library's metadata straight from its 64-bit little-endian ELF file, without
 * loading it. ReadSection reads the ELF header, then the section header table, then the
 * section-name string table, and walks the entries to find a section by name. readAt checks each
 * region against the file's size before it is read. ParseManifest accepts only a section of
 * exactly the manifest struct's size, with the right magic, ABI version and zero-terminated UTF-8
 * texts. MenuIconFromSection checks the XPM header's numbers before decoding and falls back to one
 * shared blank image. The path overloads open the file and pass it to the device forms.
 */
#include "core/mainwin/PlugInFile.h"

#include "quarvel/QuarvelPlugin.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cstdio>
#include <cstring>

namespace PlugInFile {

namespace {

// An ELF64 file header is 64 bytes; every field read below lies inside it, the last (e_shstrndx at
// 0x3E) ending at byte 0x40.
constexpr qint64 kElfHeaderSize = 64;
// Each ELF64 section header entry is 64 bytes, so entry i starts at i * 64 in the table.
constexpr qint64 kSectionHeaderSize = 64;

// Callers keep offset + sizeof(T) within `bytes`: the header is 64 bytes and the table holds shnum
// whole entries.
template <typename T> T field(const QByteArray& bytes, qint64 offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// Reads `size` bytes at `offset`, checked against the file's size first.
bool readAt(QIODevice& file, quint64 offset, quint64 size, QByteArray& out)
{
    // A negative size from the device counts as an empty file, so every non-empty read is refused.
    const quint64 fileSize = quint64(qMax<qint64>(0, file.size()));
    // The test is `size > fileSize - offset` only after `offset <= fileSize` holds, so the
    // subtraction cannot wrap: with fileSize 100, offset 90 and size 20, 20 > 10 refuses.
    if (offset > fileSize || size > fileSize - offset || !file.seek(qint64(offset)))
        return false;
    out = file.read(qint64(size));
    // A short read is a failure, so callers never see part of a region.
    return out.size() == qint64(size);
}

// A zero-terminated UTF-8 text of a fixed-size field; nothing when the field
// has no zero or the text is not UTF-8.
std::optional<QString> fixedText(const char* field, size_t size)
{
    // memchr searches only `size` bytes, so a field with no terminator is rejected and never read
    // past.
    const void* end = std::memchr(field, 0, size);
    if (!end)
        return std::nullopt;
    const QByteArray bytes(field, static_cast<const char*>(end) - field);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

const QImage& blankIcon()
{
    // Built once, on first use; every failure path returns this same transparent 16 by 16 image.
    static const QImage blank = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
    return blank;
}

// True when the XPM text's header declares a small image: the first quoted
// string, read as the XPM reader reads it ("width height colours
// characters-per-pixel").
bool smallXpm(const QByteArray& text)
{
    if (!text.startsWith("/* XPM"))
        return false;
    const qsizetype open = text.indexOf('"');
    const qsizetype close = open < 0 ? -1 : text.indexOf('"', open + 1);
    if (close < 0)
        return false;
    const QByteArray header = text.mid(open + 1, close - open - 1);
    int width = 0, height = 0, colours = 0, cpp = 0;
    // sscanf stops at the first text that is not a number: "16 16 4 1" gives four values, while
    // "16 16" gives two and is refused.
    if (std::sscanf(header.constData(), "%d %d %d %d", &width, &height, &colours, &cpp) < 4)
        return false;
    // Each of the four header values must lie within its range before the XPM reader sees any of
    // the data.
    return width >= 1 && width <= QV_PLUGIN_ICON_MAX_SIDE && height >= 1 && height <= QV_PLUGIN_ICON_MAX_SIDE
           && colours >= 1 && colours <= 4096 && cpp >= 1 && cpp <= 4;
}

} // namespace

TPlugInSection ReadSection(QIODevice& file, const char* name, QByteArray& bytes, qint64 maxSize)
{
    bytes.clear();
    QByteArray header;
    // Bytes 4 and 5 are the ELF class and data encoding: 2 means 64-bit and 1 means little-endian,
    // the only layout whose offsets are read below.
    if (!readAt(file, 0, kElfHeaderSize, header) || !header.startsWith("\x7f" "ELF") || header[4] != 2 /* 64-bit */
        || header[5] != 1 /* little-endian */)
        return TPlugInSection::Unreadable;
    // e_shoff, e_shentsize, e_shnum and e_shstrndx at their ELF64 header offsets.
    const auto shoff = field<quint64>(header, 0x28);
    const int shentsize = field<quint16>(header, 0x3A);
    const int shnum = field<quint16>(header, 0x3C);
    const int shstrndx = field<quint16>(header, 0x3E);
    // This test also refuses a file with no sections: with shnum 0, any shstrndx is out of range.
    if (shentsize != kSectionHeaderSize || shstrndx >= shnum)
        return TPlugInSection::Unreadable;
    QByteArray table;
    // shnum is at most 65535, so the table is at most about 4 MiB, and readAt refuses it unless
    // the file holds it all.
    if (!readAt(file, shoff, quint64(shnum) * kSectionHeaderSize, table))
        return TPlugInSection::Unreadable;
    // sh_offset and sh_size sit at 0x18 and 0x20 within each 64-byte entry, and sh_name sits at 0.
    const auto sectionOffset = [&](int i) { return field<quint64>(table, i * kSectionHeaderSize + 0x18); };
    const auto sectionSize = [&](int i) { return field<quint64>(table, i * kSectionHeaderSize + 0x20); };
    QByteArray names;
    // The string table is capped at kMaxSectionSize whatever `maxSize` the caller gave.
    if (sectionSize(shstrndx) > quint64(kMaxSectionSize)
        || !readAt(file, sectionOffset(shstrndx), sectionSize(shstrndx), names))
        return TPlugInSection::Unreadable;
    const QByteArray wanted(name);
    for (int i = 0; i < shnum; ++i) {
        const quint32 nameOffset = field<quint32>(table, i * kSectionHeaderSize);
        // A name offset outside the string table cannot name anything, so the entry is passed
        // over.
        if (nameOffset >= quint32(names.size()))
            continue;
        const char* sectionName = names.constData() + nameOffset;
        // When no zero falls between the name's start and the table's end, the entry is passed
        // over, so the comparison stays inside `names`.
        if (qstrnlen(sectionName, names.size() - nameOffset) == size_t(names.size() - nameOffset)
            || wanted != sectionName)
            continue;
        // The first section with the wanted name decides the result; when it is too large or runs
        // past the end, `bytes` is cleared before Unreadable is returned.
        if (sectionSize(i) > quint64(maxSize) || !readAt(file, sectionOffset(i), sectionSize(i), bytes)) {
            bytes.clear();
            return TPlugInSection::Unreadable;
        }
        return TPlugInSection::Found;
    }
    return TPlugInSection::Missing;
}

TPlugInSection ReadSection(const QString& path, const char* name, QByteArray& bytes)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TPlugInSection::Unreadable;
    return ReadSection(file, name, bytes);
}

std::optional<TPlugInManifest> ParseManifest(const QByteArray& section)
{
    QvPluginManifest raw;
    // The section must match the struct's size exactly, so the memcpy neither reads past the data
    // nor leaves part of the struct unfilled.
    if (section.size() != qsizetype(sizeof raw))
        return std::nullopt;
    std::memcpy(&raw, section.constData(), sizeof raw);
    if (std::memcmp(raw.magic, QV_PLUGIN_MAGIC, sizeof raw.magic) != 0 || raw.abi_version != QV_PLUGIN_ABI_VERSION)
        return std::nullopt;
    const auto name = fixedText(raw.name, sizeof raw.name);
    const auto description = fixedText(raw.description, sizeof raw.description);
    const auto extra = fixedText(raw.extra, sizeof raw.extra);
    if (!name || !description || !extra)
        return std::nullopt;
    TPlugInManifest manifest{*name, *description, *extra, QString()};
    if (raw.has_version)
        manifest.Version = QStringLiteral("%1.%2.%3.%4")
                               .arg(raw.version[0])
                               .arg(raw.version[1])
                               .arg(raw.version[2])
                               .arg(raw.version[3]);
    return manifest;
}

// `bytes` is taken by value, so chopping the terminator leaves the caller's array unchanged.
QImage MenuIconFromSection(QByteArray bytes)
{
    // The section is a char array: the text keeps its closing zero.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    // The byte limit applies after the chop, so a section of QV_PLUGIN_ICON_MAX_BYTES text plus
    // its zero passes.
    if (bytes.size() > QV_PLUGIN_ICON_MAX_BYTES || !smallXpm(bytes))
        return blankIcon();
    // Only the XPM reader, on what its header was checked for.
    QImage icon;
    if (!icon.loadFromData(bytes, "XPM") || icon.isNull())
        return blankIcon();
    // The image is scaled to 16 by 16 whatever its proportions: a 32 by 24 icon is stretched.
    if (icon.size() != QSize(16, 16))
        icon = icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return icon;
}

QImage ReadMenuIcon(QIODevice& file)
{
    QByteArray bytes;
    // The limit is one byte over the text limit, so a text at the limit still fits with its
    // closing zero; a larger section is Unreadable and gives the blank icon.
    if (ReadSection(file, QV_PLUGIN_ICON_SECTION, bytes, QV_PLUGIN_ICON_MAX_BYTES + 1) != TPlugInSection::Found)
        return blankIcon();
    return MenuIconFromSection(bytes);
}

QImage ReadMenuIcon(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return blankIcon();
    return ReadMenuIcon(file);
}

} // namespace PlugInFile
