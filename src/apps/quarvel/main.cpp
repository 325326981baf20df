// Quarvel: the database workbench.
#include "analysis/anldesign/CalcPages.h"
#include "analysis/anldesign/CommonPages.h"
#include "analysis/anldesign/FDFRInsp.h"
#include "analysis/anldesign/RegisterDesigners.h"
#include "analysis/mixwin/RegisterMixWin.h"
#include "analysis/grouping/FRecGrup.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/editor/KQEditor.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "core/childwin/FChlVoid.h"
#include "core/childwin/LayerServices.h"
#include "core/mainwin/ApplicationEvents.h"
#include "core/mainwin/DefaultDatabase.h"
#include "core/mainwin/Program.h"
#include "core/sysinfo/RegisterSysinfo.h"
#include "datasets/memotab/MemoTab.h"
#include "datasets/DBUtil.h"
#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "datasets/FSQLWizardServices.h"
#include "dbtools/FGetTable.h"
#include "dbtools/RegisterTools.h"
#include "dbtools/batch/BatchServices.h"
#include "dbtools/explorer/FNVXExplorer.h"
#include "dbtools/tables/RegisterTableTools.h"
#include "dbtools/textio/RegisterTextTools.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Registration.h"
#include "platform/report/QuickRep.h"
#include "reports/CustRepServices.h"
#include "reports/FExport.h"
#include "reports/FPreview.h"
#include "reports/RegisterReports.h"
#include "StreamClasses.h"

#include <memory>

namespace {

// What the main window needs of the layers above it. Child windows are
// made by class name from the registrations above; these are the rest.
void registerLayerServices()
{
    // The hooks are filled in here so that the main window can reach export, query, connection and
    // tool features without depending on those layers.
    TLayerServices& hooks = LayerServices();
    hooks.ExportPrintGrid = &RunExportPrintDialog;
    // "Existing Table" exports pick their table with the tools' picker.
    SetExportTablePicker([](QWidget* parent, const auto& use) {
        TFormGetTable picker(parent);
        if (picker.exec() != QDialog::Accepted)
            return false;
        const TPickedTable table = picker.Picked();
        use(table.databaseName, table.tableName); // while the picker holds its connection
        return true;
    });
    // A TEnhQuery is reopened by applying its SQL, and that call's result is returned; any other
    // dataset is simply opened and reported as reopened.
    hooks.ReopenQuery = [](TDataSet* dataSet) {
        if (auto* query = dynamic_cast<TEnhQuery*>(dataSet))
            return query->ApplySQL(true);
        dataSet->Open();
        return true;
    };
    hooks.ConnectToAlias = &ConnectToAlias;
    RegisterWizardServices(hooks);
    RegisterBatchServices(hooks);
    RegisterCustomReportServices(hooks);
    RegisterDatabaseTools(hooks);
    RegisterTableTools(hooks);
    RegisterExplorerTools(hooks);
    RegisterTextTools(hooks);
    // The designers of analysis modules and data forms, and their pages.
    registerInspectors();
    registerDataFormInspector();
    registerCommonPages();
    registerCalcPages();
}

} // namespace

int main(int argc, char** argv)
{
    TQuarvelApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUARVEL_VERSION));
    // Registration happens before StartProgram, so that windows and definitions read at start-up
    // find their classes.
    RegisterQuarvelStreamClasses();
    registerMixWinClasses();
    registerGroupingClasses();
    registerLayerServices();

    QString error;
    // Warns only when no path came back and an error text was filled in; an empty path without an
    // error passes silently.
    if (EnsureDefaultDatabase(QString(), &error).isEmpty() && !error.isEmpty())
        ShowWarning(QStringLiteral("The default database could not be prepared: ") + error);

    TMainWindowOptions options;
    // mid(1) drops the program path and keeps only the user's arguments.
    options.arguments = QApplication::arguments().mid(1);
    const TProgramStart start = StartProgram(options, [] { FormReportPreview(); });
    // Declared after app, so it is destroyed first: the main window is freed after exec returns
    // and while the application object still exists.
    std::unique_ptr<TFormNorvexMain> mainWindow(start.mainWindow);
    return app.exec();
}
