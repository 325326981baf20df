// New Paradox tables: the field rules of the format, then the files
// written beside their place and renamed into it (blob file and index
// first, so that a table never names files that are not there).

#include "platform/dbengine/legacy/ParadoxTable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace legacy {

using namespace paradox;

namespace {

// Longest field name accepted, in characters.
constexpr int MaxNameLength = 25;
// Largest in-record size of a memo or blob field; the record holds that many bytes plus the blob
// pointer.
constexpr int MaxLeader = 240;

// ORDERS.DB is written as ORDERS.DB.qvtmp and then moved over the real name. The inner scope
// closes the file before the move.
void writeBeside(const QString& path, const std::string& bytes)
{
    const QString temporary = path + QStringLiteral(".qvtmp");
    {
        PosixFile t = PosixFile::create(temporary);
        t.writeAt(0, bytes.data(), int64_t(bytes.size()));
    }
    ReplaceFile(temporary, path);
}

// Searches the table's directory, hidden files included, without case, so an existing orders.mb is
// found for ORDERS.DB. If none exists, the name is the base name plus the extension as given.
QString besideTable(const QString& path, const QString& ext)
{
    const QFileInfo info(path);
    for (const QString& e : info.absoluteDir().entryList(QDir::Files | QDir::Hidden))
        if (e.compare(info.completeBaseName() + QLatin1Char('.') + ext, Qt::CaseInsensitive) == 0)
            return info.absoluteDir().filePath(e);
    return info.absoluteDir().filePath(info.completeBaseName() + QLatin1Char('.') + ext);
}

} // namespace

// Only the MB and PX files that exist are listed.
QStringList ParadoxTable::companionFiles(const QString& path)
{
    QStringList out;
    for (const QString& ext : {QStringLiteral("MB"), QStringLiteral("PX")}) {
        const QString p = besideTable(path, ext);
        if (QFileInfo::exists(p))
            out << p;
    }
    return out;
}

// Every rule is checked before any file is written, so a refused spec leaves no new files behind.
void ParadoxTable::create(const QString& path, const std::vector<ParadoxFieldSpec>& specs, int keyFields, int codePage)
{
    const QString shown = ShownName(path);
    if (QFileInfo::exists(path))
        throw FileError(QStringLiteral("%1 already exists").arg(shown));
    if (specs.empty() || specs.size() > 255)
        throw FileError(QStringLiteral("%1 needs from 1 to 255 fields").arg(shown));
    if (keyFields < 0 || keyFields > int(specs.size()))
        throw FileError(QStringLiteral("The key of %1 names more fields than it has").arg(shown));
    const CodePage* page = CodePage::byNumber(codePage);
    if (!page)
        throw FileError(QStringLiteral("%1 cannot be written in code page %2").arg(shown).arg(codePage));
    std::vector<FieldLayout> fields;
    bool blobs = false;
    int recordLength = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
        const ParadoxFieldSpec& s = specs[i];
        auto refuse = [&](const QString& why) { throw FileError(QStringLiteral("Field '%1' of %2: %3").arg(s.name, shown, why)); };
        // name != s.name catches blanks at either end, since name is the trimmed form.
        const QString name = s.name.trimmed();
        if (name.isEmpty() || name != s.name || name.size() > MaxNameLength || name == QLatin1String("#")
            || name.contains(QLatin1String("->")) || name.contains(QRegularExpression(QStringLiteral("[\\[\\]{}()\"]"))))
            refuse(QStringLiteral("a Paradox field name has at most %1 characters, no blanks at its ends and none of [ ] { } ( ) \" ->")
                       .arg(MaxNameLength));
        // Compared without case against earlier fields, so Qty followed by QTY is refused.
        for (size_t j = 0; j < i; ++j)
            if (specs[j].name.compare(name, Qt::CaseInsensitive) == 0)
                refuse(QStringLiteral("the name is given twice"));
        std::string encoded;
        char32_t bad = 0;
        const QByteArray utf8 = name.toUtf8();
        // The name is stored in the table's code page, and a name it cannot hold is refused.
        if (!page->fromUtf8(utf8.constData(), size_t(utf8.size()), encoded, bad))
            refuse(QStringLiteral("the name cannot be written in code page %1").arg(codePage));
        FieldLayout f;
        f.name = QByteArray(encoded.data(), qsizetype(encoded.size()));
        f.type = s.type;
        // Alpha and Bytes give their length in bytes. BCD takes the fixed BcdLength and uses size
        // as its decimals. Memo and blob fields take size + BlobPointerLength, and a memo needs at
        // least 1 byte where a blob may have 0.
        switch (s.type) {
        case Alpha:
        case Bytes:
            if (s.size < 1 || s.size > 255)
                refuse(QStringLiteral("the size must be from 1 to 255"));
            f.length = s.size;
            break;
        case Bcd:
            if (s.size < 0 || s.size > BcdDigits)
                refuse(QStringLiteral("a BCD number has from 0 to %1 decimals").arg(BcdDigits));
            f.length = BcdLength;
            f.decimals = s.size;
            break;
        case Logical: f.length = 1; break;
        case Short: f.length = 2; break;
        case Date:
        case Long:
        case Time:
        case AutoInc: f.length = 4; break;
        case Number:
        case Money:
        case Timestamp: f.length = 8; break;
        case Memo:
        case FmtMemo:
            if (s.size < 1 || s.size > MaxLeader)
                refuse(QStringLiteral("the size of a memo must be from 1 to %1").arg(MaxLeader));
            f.length = s.size + BlobPointerLength;
            break;
        case Binary:
        case Ole:
        case Graphic:
            if (s.size < 0 || s.size > MaxLeader)
                refuse(QStringLiteral("the size of a blob must be from 0 to %1").arg(MaxLeader));
            f.length = s.size + BlobPointerLength;
            break;
        default: refuse(QStringLiteral("the field type %1 cannot be created here").arg(int(s.type)));
        }
        // The key is made of the first keyFields fields.
        if (int(i) < keyFields && isBlobType(s.type))
            refuse(QStringLiteral("a memo or blob field cannot be part of the key"));
        blobs = blobs || isBlobType(s.type);
        recordLength += f.length;
        fields.push_back(f);
    }
    // A keyed table takes the largest blocks, so that its primary index of
    // one block reaches the most rows; others 4 KB blocks where a record fits
    // several times, larger ones for long records.
    int blockKb = keyFields > 0 ? 32 : 4;
    // An unkeyed table with 1500-byte records: 6000 > 4090 at 4 KB, so it moves to 8 KB, where
    // 6000 ≤ 8186 and the loop stops.
    while (blockKb < 32 && recordLength * 4 > blockKb * 1024 - 6)
        blockKb *= 2;
    // A record must fit one block less 6 bytes: at most 32762 bytes at 32 KB.
    if (recordLength > blockKb * 1024 - 6)
        throw FileError(QStringLiteral("The records of %1 would be %2 bytes long, more than a Paradox table holds").arg(shown).arg(recordLength));
    QByteArray tableName;
    {
        std::string encoded;
        char32_t bad = 0;
        const QByteArray utf8 = QFileInfo(path).completeBaseName().toUtf8();
        // The table name comes from the file's base name, or TABLE when the code page cannot hold
        // it.
        tableName = page->fromUtf8(utf8.constData(), size_t(utf8.size()), encoded, bad) ? QByteArray(encoded.data(), qsizetype(encoded.size()))
                                                                                         : QByteArrayLiteral("TABLE");
    }
    if (blobs)
        writeBeside(besideTable(path, QStringLiteral("MB")), blobFileHeader());
    if (keyFields > 0) {
        const std::vector<FieldLayout> key(fields.begin(), fields.begin() + keyFields);
        // A new table has no rows, so the index gets no entries and is written as a header only.
        writeBeside(besideTable(path, QStringLiteral("PX")), primaryIndexFile(key, {}, blockKb, tableName + ".PX"));
    }
    writeBeside(path, tableHeader(fields, keyFields, blockKb, codePage, tableName));
}

} // namespace legacy
