/*
 * Carries the editor's copied blocks through the system clipboard: the text goes in as plain text,
 * and the block kind as a single byte under the editor's own MIME format. blockKind reads that
 * byte back through the virtual blockKindData, so every clipboard implementation shares the same
 * decoding and the same fallback to 3.
 */
#include "components/editor/EditorClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

const QString& TEditorClipboard::blockTypeFormat()
{
    static const QString format = QStringLiteral("application/x-quarvel-editor-block-type");
    return format;
}

int TEditorClipboard::blockKind() const
{
    const std::optional<QByteArray> data = blockKindData();
    if (!data || data->isEmpty())
        return 3;
    // The byte is read as unsigned, giving a value from 0 to 255; for example, a stored 2 gives 2
    // and a stored 200 gives 3.
    const int kind = static_cast<unsigned char>(data->at(0));
    return kind > 3 ? 3 : kind;
}

TSystemEditorClipboard& TSystemEditorClipboard::instance()
{
    static TSystemEditorClipboard clipboard;
    return clipboard;
}

void TSystemEditorClipboard::setBlock(const QString& text, int blockKind)
{
    // QClipboard takes ownership of the QMimeData passed to setMimeData, so it is not deleted
    // here.
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(blockTypeFormat(), QByteArray(1, char(blockKind)));
    QGuiApplication::clipboard()->setMimeData(data);
}

bool TSystemEditorClipboard::hasText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

QString TSystemEditorClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

std::optional<QByteArray> TSystemEditorClipboard::blockKindData() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(blockTypeFormat()))
        return std::nullopt;
    return data->data(blockTypeFormat());
}
