#include "reports/CustRepServices.h"

#include "core/childwin/LayerServices.h"
#include "platform/classlib/UiService.h"
#include "reports/FCustRep.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>

namespace {

QBuffer* storedCopy(QIODevice& stream, QBuffer& copy)
{
    copy.setData(stream.readAll());
    copy.open(QIODevice::ReadOnly);
    return &copy;
}

bool editReport(QIODevice& stream, QString& name, QString& description, bool existing)
{
    const qint64 start = stream.pos();
    TFormCustomReport dialog(QApplication::activeWindow());
    dialog.EditName->setText(name);
    dialog.EditDesc->setText(description);
    if (existing)
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + name);
    QBuffer stored;
    dialog.LoadSettings(*storedCopy(stream, stored));
    // A definition that cannot be stored keeps the dialog open, and the
    // object keeps its old definition.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QBuffer written;
        written.open(QIODevice::ReadWrite);
        QString error;
        if (!dialog.SaveSettings(written, &error)) {
            ShowError(error);
            continue;
        }
        ReplaceDefinition(stream, start, written.data());
        name = dialog.EditName->text();
        description = dialog.EditDesc->text();
        return true;
    }
}

void runReport(QIODevice& stream)
{
    TFormCustomReport dialog(QApplication::activeWindow());
    QBuffer stored;
    dialog.LoadSettings(*storedCopy(stream, stored));
    dialog.RunReport();
}

} // namespace

void RegisterCustomReportServices(TLayerServices& services)
{
    services.EditReport = &editReport;
    services.RunReport = &runReport;
}
