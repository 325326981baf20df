/*
 * Registers two dialog factories keyed by class name; each one builds its dialog under the given
 * parent, runs it modally and deletes it once exec returns.
 */
#include "dbtools/tables/RegisterTableTools.h"

#include "core/childwin/LayerServices.h"
#include "dbtools/tables/FCreateTable.h"
#include "dbtools/tables/FExportTables.h"

#include <memory>

void RegisterTableTools(TLayerServices& services)
{
    services.ToolDialogs.insert(QStringLiteral("TFormCreateTable"), [](QWidget* parent) {
        auto dialog = std::make_unique<TFormCreateTable>(parent);
        dialog->exec();
    });
    services.ToolDialogs.insert(QStringLiteral("TFormNVXExportTables"), [](QWidget* parent) {
        auto dialog = std::make_unique<TFormNVXExportTables>(parent);
        dialog->exec();
    });
}
