/*
 * Provides the layer services that edit and run a stored custom report definition through the
 * custom report dialog. Both read the definition from an in-memory copy of the rest of the stream.
 * Editing writes into a separate buffer and replaces the stored definition only when the dialog is
 * accepted and saving succeeds.
 */
#include "reports/CustRepServices.h"

#include "core/childwin/LayerServices.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "reports/FCustRep.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>

namespace {

// Reads from the stream's current position to its end, leaving the stream at its end, and opens
// the copy for reading.
QBuffer* storedCopy(QIODevice& stream, QBuffer& copy)
{
    copy.setData(stream.readAll());
    copy.open(QIODevice::ReadOnly);
    return &copy;
}

bool editReport(QIODevice& stream, QString& name, QString& description, bool existing)
{
    // Taken before the copy reads the stream, as the place where ReplaceDefinition writes the new
    // definition.
    const qint64 start = stream.pos();
    TFormCustomReport dialog(QApplication::activeWindow());
    dialog.EditName->setText(name);
    dialog.EditDesc->setText(description);
    if (existing)
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + name);
    QBuffer stored;
    QString damaged;
    if (!dialog.LoadSettings(*storedCopy(stream, stored), &damaged)) {
        // Saving would write the design defaults over what was not read.
        ShowError(damaged + QStringLiteral("\nThe report is left as it is stored."));
        return false;
    }
    // A definition that cannot be stored keeps the dialog open, and the
    // object keeps its old definition.
    for (;;) {
        // Cancelling at any point leaves the stored definition, the name and the description
        // untouched.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QBuffer written;
        written.open(QIODevice::ReadWrite);
        QString error;
        if (!dialog.SaveSettings(written, &error)) {
            ShowError(error);
            // The dialog shows again with the user's edits still in it.
            continue;
        }
        ReplaceDefinition(stream, start, written.data());
        // Name and description change only once the definition is stored.
        name = dialog.EditName->text();
        description = dialog.EditDesc->text();
        return true;
    }
}

void runReport(QIODevice& stream)
{
    TFormCustomReport dialog(QApplication::activeWindow());
    QBuffer stored;
    QString damaged;
    // A definition whose reading stopped at a fault is never run; the dialog's message is raised
    // as a read error.
    if (!dialog.LoadSettings(*storedCopy(stream, stored), &damaged))
        throw EReadError(damaged);
    dialog.RunReport();
}

} // namespace

void RegisterCustomReportServices(TLayerServices& services)
{
    services.EditReport = &editReport;
    services.RunReport = &runReport;
}
