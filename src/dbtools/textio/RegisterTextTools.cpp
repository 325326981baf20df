/*
 * Each factory builds its dialog on the stack and runs it modally, so the dialog is gone when exec
 * returns.
 */
#include "dbtools/textio/RegisterTextTools.h"

#include "core/childwin/LayerServices.h"
#include "dbtools/textio/FImpExpText.h"
#include "dbtools/textio/FTextSearch.h"

void RegisterTextTools(TLayerServices& services)
{
    services.ToolDialogs.insert(QStringLiteral("TFormNVXTextSearch"), [](QWidget* parent) {
        TFormNVXTextSearch dialog(parent);
        dialog.exec();
    });
    services.ToolDialogs.insert(QStringLiteral("TFormImportExportText"), [](QWidget* parent) {
        TFormImportExportText dialog(parent);
        dialog.exec();
    });
}
