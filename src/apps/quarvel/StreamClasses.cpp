/*
 * Gathers into one function the class registrations of every layer a stored definition can draw
 * on: the class library, controls, core, components, the database engine, datasets, reports,
 * graphs, data forms and custom windows. The program and the tools that write its files both call
 * it, so a definition either of them writes names only classes that the other can also create when
 * it reads it back.
 */
#include "StreamClasses.h"

#include "analysis/custom/FChlCust.h"
#include "analysis/dataform/FChlDFrm.h"
#include "analysis/graph/FChlGraph.h"
#include "components/controls/RegisterSmallControls.h"
#include "components/designer/DsgnRunT.h"
#include "components/editor/KQEditor.h"
#include "components/pattern/PatPanel.h"
#include "components/trees/RegisterTrees.h"
#include "core/CoreClasses.h"
#include "core/childwin/FChlVoid.h"
#include "core/sysinfo/RegisterSysinfo.h"
#include "datasets/RegisterDatasets.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Registration.h"
#include "platform/report/QuickRep.h"
#include "reports/RegisterReports.h"

void RegisterQuarvelStreamClasses()
{
    registerClasslibClasses();
    registerControlClasses();
    registerCoreClasses();
    registerPatternClasses();
    registerDesignerClasses();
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
    registerGraphClasses();
    registerDataFormClasses();
    registerCustomClasses();
}
