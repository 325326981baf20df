/*
 * Binds the batch editor and runner to the main window's layer hooks: RegisterBatchServices stores
 * editBatch and runBatch in TLayerServices, and each opens a TFormNVXBatch over the active window.
 * Both read the stored definition from the stream's current position to its end. editBatch writes
 * the new definition back from that same position and returns the new name and description. It
 * does so only when the dialog was accepted and saving succeeded.
 */
#include "dbtools/batch/BatchServices.h"

#include "core/childwin/LayerServices.h"
#include "dbtools/batch/FNVXBatch.h"

#include <QApplication>
#include <QBuffer>
#include <QIODevice>
#include <QLineEdit>

namespace {

bool editBatch(QIODevice& stream, QString& name, QString& description, bool existing)
{
    // The position is taken before readAll moves it, so ReplaceDefinition starts where the stored
    // definition began.
    const qint64 start = stream.pos();
    TFormNVXBatch dialog(QApplication::activeWindow());
    dialog.EditName()->setText(name);
    dialog.EditDesc()->setText(description);
    if (existing)
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + name);
    if (stream.bytesAvailable() > 0) {
        QBuffer stored;
        stored.setData(stream.readAll());
        stored.open(QIODevice::ReadOnly);
        dialog.LoadDefinition(stored);
    }
    // A definition that cannot be stored keeps the dialog open.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QBuffer written;
        written.open(QIODevice::ReadWrite);
        if (!dialog.SaveDefinition(written))
            continue;
        ReplaceDefinition(stream, start, written.data());
        name = dialog.EditName()->text();
        description = dialog.EditDesc()->text();
        return true;
    }
}

void runBatch(QIODevice& stream, const QString& name)
{
    QBuffer stored;
    stored.setData(stream.readAll());
    stored.open(QIODevice::ReadOnly);
    TFormNVXBatch dialog(QApplication::activeWindow());
    dialog.ExecuteDefinition(name, stored);
}

} // namespace

void RegisterBatchServices(TLayerServices& services)
{
    services.EditBatch = &editBatch;
    services.RunBatch = &runBatch;
}
