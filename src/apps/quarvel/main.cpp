// Quarvel: the database workbench.
#include "components/controls/RegisterSmallControls.h"
#include "components/editor/KQEditor.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/ApplicationEvents.h"
#include "core/mainwin/DefaultDatabase.h"
#include "core/mainwin/Program.h"
#include "core/sysinfo/RegisterSysinfo.h"
#include "datasets/memotab/MemoTab.h"
#include "datasets/RegisterDatasets.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Registration.h"
#include "platform/report/QuickRep.h"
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

} // namespace

int main(int argc, char** argv)
{
    TQuarvelApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUARVEL_VERSION));
    registerStreamClasses();

    QString error;
    if (EnsureDefaultDatabase(QString(), &error).isEmpty() && !error.isEmpty())
        ShowWarning(QStringLiteral("The default database could not be prepared: ") + error);

    TMainWindowOptions options;
    options.arguments = QApplication::arguments().mid(1);
    const TProgramStart start = StartProgram(options, [] { FormReportPreview(); });
    std::unique_ptr<TFormNorvexMain> mainWindow(start.mainWindow);
    return app.exec();
}
