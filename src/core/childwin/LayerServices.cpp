/*
 * Holds the run's single hook table, and the helper that editor hooks use to overwrite a
 * definition kept in a stream.
 */
#include "core/childwin/LayerServices.h"

#include <QBuffer>

TLayerServices& LayerServices()
{
    static TLayerServices services;
    return services;
}

void ReplaceDefinition(QIODevice& stream, qint64 start, const QByteArray& definition)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        // Cutting the buffer at start keeps a shorter new definition from leaving old bytes behind
        // it; other devices are only overwritten.
        buffer->buffer().truncate(int(start));
        buffer->seek(start);
    } else {
        stream.seek(start);
    }
    stream.write(definition);
    stream.seek(start);
}
