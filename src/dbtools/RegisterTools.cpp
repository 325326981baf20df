/*
 * Adds the four database tools to the services' tool table, each under its class name. Each entry
 * builds its dialog on the stack, shows it and frees it when the call returns.
 */
#include "dbtools/RegisterTools.h"

#include "core/childwin/LayerServices.h"
#include "datasets/FShowInf.h"
#include "dbtools/FConsoleSQL.h"
#include "dbtools/aliases/FAliasMn.h"
#include "dbtools/batch/FNVXBatch.h"

void RegisterDatabaseTools(TLayerServices& services)
{
    services.ToolDialogs.insert(QStringLiteral("TFormAliasManager"), [](QWidget* parent) {
        TFormAliasManager dialog(parent);
        dialog.exec();
    });
    services.ToolDialogs.insert(QStringLiteral("TFormShowInfo"), [](QWidget* parent) {
        TFormShowInfo dialog(parent);
        dialog.exec();
    });
    services.ToolDialogs.insert(QStringLiteral("TFormConsoleSQL"), [](QWidget* parent) {
        TFormConsoleSQL dialog(parent);
        dialog.exec();
    });
    // The batch editor as the stand-alone utility: every alias, no name.
    services.ToolDialogs.insert(QStringLiteral("TFormNVXBatch"), [](QWidget* parent) {
        TFormNVXBatch dialog(parent);
        // The batch editor is shown through ShowUtility rather than exec. It still lives only for
        // the length of this call.
        dialog.ShowUtility();
    });
}
