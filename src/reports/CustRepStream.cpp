// The custom report's settings stream (all integers little-endian):
//   16-bit n (the title's length + 1), the title's bytes and a zero byte;
//   16-bit mode (0 to 3), 16-bit landscape (1 or 0), 16-bit new page per
//   master (1 or 0); then eight components, each a 16-bit byte count and a
//   component resource with an empty name: QueryMaster, DBRecPaintMaster,
//   QueryDetail, DBRecPaintDetail, QuerySubDetail, DBRecPaintSubDetail,
//   QuerySubSubDetail, DBRecPaintSubSubDetail.
#include "reports/CustRep.h"

#include "datasets/EnhQuery.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "reports/DBRecPnt.h"

#include <QBuffer>
#include <QFileDevice>
#include <QtEndian>
#include <vector>

namespace {

// The reader's title buffer: a longer title count is a damaged stream.
constexpr int kTitleBuffer = 1025;
constexpr int kMaxTitle = 255;
constexpr qint64 kMaxComponentBytes = 0xFFFF;

// Where the reading stopped and why.
struct StreamFault {
    QString where;
    QString why;
};

const QString kEnded = QStringLiteral("the definition ends there");

quint16 readWord(QIODevice& stream, const QString& where)
{
    uchar bytes[2];
    if (stream.read(reinterpret_cast<char*>(bytes), 2) != 2)
        throw StreamFault{where, kEnded};
    return qFromLittleEndian<quint16>(bytes);
}

QByteArray readBytes(QIODevice& stream, qint64 count, const QString& where)
{
    QByteArray bytes = stream.read(count);
    if (bytes.size() != count)
        throw StreamFault{where, kEnded};
    return bytes;
}

// Reads a level's component resource into the report's own component. The
// stream's record may carry another name (the reader gives the root the
// stored one): the component keeps its own, which the other components'
// references and the next save name.
void readLevelComponent(const QByteArray& resource, TComponent* component)
{
    const QString own = component->Name();
    auto restore = [&] {
        if (component->Name() != own)
            component->SetName(own);
    };
    try {
        ReadComponentRes(resource, component);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void writeWord(QByteArray& out, quint16 value)
{
    uchar bytes[2];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 2);
}

void emptyStream(QIODevice& stream)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* file = qobject_cast<QFileDevice*>(&stream)) {
        file->resize(0);
        file->seek(0);
    } else {
        stream.seek(0);
    }
}

} // namespace

bool TCustomReport::LoadSettings(QIODevice& stream, QString* error)
{
    auto fail = [error](const QString& where, const QString& why) {
        if (error)
            *error = QStringLiteral("The report definition can not be read whole: %1: %2.").arg(where, why);
        return false;
    };
    if (stream.size() == 0)
        return true;
    if (!stream.seek(0))
        return fail(QStringLiteral("its start"), QStringLiteral("the stream can not be read"));
    try {
        const QString atTitle = QStringLiteral("its title");
        const quint16 count = readWord(stream, atTitle);
        if (count > kTitleBuffer)
            throw StreamFault{atTitle, QStringLiteral("%1 bytes are more than a title may hold").arg(count)};
        QByteArray title = readBytes(stream, count, atTitle);
        const qsizetype end = title.indexOf('\0');
        if (end >= 0)
            title.truncate(end);
        Title = cp1252::decode(title);
        const QString atOptions = QStringLiteral("its options");
        const quint16 mode = readWord(stream, atOptions);
        if (mode >= kLevels)
            throw StreamFault{atOptions, QStringLiteral("the mode %1 is not one of 0 to 3").arg(mode)};
        Mode = mode;
        Landscape = readWord(stream, atOptions) == 1;
        ForceNewPage = readWord(stream, atOptions) == 1;
        for (int level = 0; level < kLevels; ++level) {
            for (TComponent* component :
                 {static_cast<TComponent*>(Queries[size_t(level)]), static_cast<TComponent*>(Painters[size_t(level)])}) {
                const QString where =
                    QStringLiteral("the %1 level (%2)").arg(LevelNames[size_t(level)], component->Name());
                const quint16 size = readWord(stream, where);
                const QByteArray resource = readBytes(stream, size, where);
                try {
                    readLevelComponent(resource, component);
                } catch (const Exception& e) {
                    throw StreamFault{where, e.message()};
                }
            }
        }
    } catch (const StreamFault& fault) {
        return fail(fault.where, fault.why);
    } catch (const Exception& e) {
        return fail(QStringLiteral("its start"), e.message());
    }
    return true;
}

bool TCustomReport::SaveSettings(QIODevice& stream, QString* error)
{
    auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    for (TEnhQuery* query : Queries)
        query->Close();
    if (Title.size() > kMaxTitle)
        return refuse(QStringLiteral("The title is longer than %1 characters.").arg(kMaxTitle));
    qsizetype bad = 0;
    const std::optional<QByteArray> title = cp1252::encode(Title, &bad);
    if (!title)
        return refuse(QStringLiteral("The title can not be stored: the character \"%1\" is not one the project file "
                                     "can hold.")
                          .arg(Title.at(bad)));

    QByteArray out;
    writeWord(out, quint16(title->size() + 1));
    out.append(*title);
    out.append('\0');
    writeWord(out, quint16(qBound(0, Mode, kLevels - 1)));
    writeWord(out, Landscape ? 1 : 0);
    writeWord(out, ForceNewPage ? 1 : 0);
    for (int level = 0; level < kLevels; ++level) {
        for (TComponent* component :
             {static_cast<TComponent*>(Queries[size_t(level)]), static_cast<TComponent*>(Painters[size_t(level)])}) {
            QByteArray resource;
            try {
                resource = WriteComponentRes(QString(), component);
            } catch (const Exception& e) {
                return refuse(QStringLiteral("The %1 level can not be stored: %2").arg(LevelNames[size_t(level)],
                                                                                       e.message()));
            }
            // Its count has 16 bits: a larger component would be read back
            // cut and corrupt the rest of the definition.
            if (resource.size() > kMaxComponentBytes)
                return refuse(QStringLiteral("The %1 level can not be stored: %2 (%3 bytes) is larger than the "
                                             "%4 bytes a report level can hold. Shorten its query or its field "
                                             "list.")
                                  .arg(LevelNames[size_t(level)], component->Name())
                                  .arg(resource.size())
                                  .arg(kMaxComponentBytes));
            writeWord(out, quint16(resource.size()));
            out.append(resource);
        }
    }
    emptyStream(stream);
    if (stream.write(out) != out.size())
        return refuse(QStringLiteral("The report definition could not be written."));
    return true;
}
