// Quarvel: the database workbench.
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
#include "datasets/DBGrids.h"
#include "datasets/DBUtil.h"
#include "datasets/EnhQuery.h"
#include "datasets/RegisterDatasets.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Registration.h"
#include "platform/report/QuickRep.h"
#include "platform/dbengine/DataSource.h"
#include "reports/FDefRep.h"
#include "reports/FPreview.h"
#include "reports/RegisterReports.h"

#include <memory>

namespace {

// Every class that a stored definition may name.
void registerStreamClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerCoreClasses();
    registerPatternClasses();
    registerDbEngineClasses();
    registerSmallControlClasses();
    registerTreeClasses();
    registerSysinfoClasses();
    registerChildWinClasses();
    registerEditorClasses();
    registerMemoTableClass();
    registerDatasetClasses();
    RegisterReportClasses();
    RegisterReportsClasses();
}

// What the main window needs of the layers above it. Child windows are
// made by class name from the registrations above; these are the rest.
void registerLayerServices()
{
    TLayerServices& hooks = LayerServices();
    // Until the export and print dialog is part of the program, a grid is
    // printed through the default grid report (its filters stay unchanged).
    hooks.ExportPrintGrid = [](TComponent* grid, QIODevice*, const QString& caption) {
        auto* dbGrid = dynamic_cast<TDBGrid*>(grid);
        TDataSet* dataSet = dbGrid && dbGrid->DataSource() ? dbGrid->DataSource()->DataSet() : nullptr;
        if (!dataSet || !dataSet->Active()) {
            ShowMessage(QStringLiteral("The grid shows no records to print."));
            return false;
        }
        TFormDefaultReport report;
        report.SetReportDataSet(dataSet);
        report.SetTitle(caption);
        report.RunReport();
        return false;
    };
    hooks.ReopenQuery = [](TDataSet* dataSet) {
        if (auto* query = dynamic_cast<TEnhQuery*>(dataSet))
            return query->ApplySQL(true);
        dataSet->Open();
        return true;
    };
    hooks.ConnectToAlias = &ConnectToAlias;
}

} // namespace

int main(int argc, char** argv)
{
    TQuarvelApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUARVEL_VERSION));
    registerStreamClasses();
    registerLayerServices();

    QString error;
    if (EnsureDefaultDatabase(QString(), &error).isEmpty() && !error.isEmpty())
        ShowWarning(QStringLiteral("The default database could not be prepared: ") + error);

    TMainWindowOptions options;
    options.arguments = QApplication::arguments().mid(1);
    const TProgramStart start = StartProgram(options, [] { FormReportPreview(); });
    std::unique_ptr<TFormNorvexMain> mainWindow(start.mainWindow);
    return app.exec();
}
