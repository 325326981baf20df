#include "core/mainwin/PlugInFile.h"

#include "quarvel/QuarvelPlugin.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace PlugInFile {

namespace {

constexpr qint64 kElfHeaderSize = 64;
constexpr qint64 kSectionHeaderSize = 64;
constexpr qint64 kMaxSectionSize = 1 << 20; // manifests and icons are small

template <typename T> T field(const QByteArray& bytes, qint64 offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

bool readAt(QFile& file, qint64 offset, qint64 size, QByteArray& out)
{
    if (offset < 0 || size < 0 || offset > file.size() || size > file.size() - offset || !file.seek(offset))
        return false;
    out = file.read(size);
    return out.size() == size;
}

// A zero-terminated UTF-8 text of a fixed-size field; nothing when the field
// has no zero or the text is not UTF-8.
std::optional<QString> fixedText(const char* field, size_t size)
{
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

} // namespace

TPlugInSection ReadSection(const QString& path, const char* name, QByteArray& bytes)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TPlugInSection::Unreadable;
    QByteArray header;
    if (!readAt(file, 0, kElfHeaderSize, header) || !header.startsWith("\x7f" "ELF") || header[4] != 2 /* 64-bit */
        || header[5] != 1 /* little-endian */)
        return TPlugInSection::Unreadable;
    const auto shoff = qint64(field<quint64>(header, 0x28));
    const int shentsize = field<quint16>(header, 0x3A);
    const int shnum = field<quint16>(header, 0x3C);
    const int shstrndx = field<quint16>(header, 0x3E);
    if (shentsize != kSectionHeaderSize || shstrndx >= shnum)
        return TPlugInSection::Unreadable;
    QByteArray table;
    if (!readAt(file, shoff, qint64(shnum) * kSectionHeaderSize, table))
        return TPlugInSection::Unreadable;
    const auto sectionOffset = [&](int i) { return qint64(field<quint64>(table, i * kSectionHeaderSize + 0x18)); };
    const auto sectionSize = [&](int i) { return qint64(field<quint64>(table, i * kSectionHeaderSize + 0x20)); };
    QByteArray names;
    if (sectionSize(shstrndx) > kMaxSectionSize * 4
        || !readAt(file, sectionOffset(shstrndx), sectionSize(shstrndx), names))
        return TPlugInSection::Unreadable;
    const QByteArray wanted(name);
    for (int i = 0; i < shnum; ++i) {
        const quint32 nameOffset = field<quint32>(table, i * kSectionHeaderSize);
        if (nameOffset >= quint32(names.size()))
            continue;
        const char* sectionName = names.constData() + nameOffset;
        if (qstrnlen(sectionName, names.size() - nameOffset) == size_t(names.size() - nameOffset)
            || wanted != sectionName)
            continue;
        if (sectionSize(i) > kMaxSectionSize || !readAt(file, sectionOffset(i), sectionSize(i), bytes))
            return TPlugInSection::Unreadable;
        return TPlugInSection::Found;
    }
    return TPlugInSection::Missing;
}

std::optional<TPlugInManifest> ParseManifest(const QByteArray& section)
{
    QvPluginManifest raw;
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

QImage ReadMenuIcon(const QString& path)
{
    QByteArray bytes;
    QImage icon;
    if (ReadSection(path, QV_PLUGIN_ICON_SECTION, bytes) == TPlugInSection::Found) {
        // The section is a char array: a text format keeps its closing zero.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        icon.loadFromData(bytes);
    }
    if (icon.isNull()) {
        icon = QImage(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
    } else if (icon.size() != QSize(16, 16)) {
        icon = icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return icon;
}

QString TrustProblem(const QString& path)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0)
        return QStringLiteral("it can not be read");
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if (info.st_mode & S_IWOTH)
        return QStringLiteral("every user may change it");
    if ((info.st_mode & S_IWGRP) && info.st_gid != ::getegid())
        return QStringLiteral("the users of its group may change it");
    return QString();
}

} // namespace PlugInFile
