/*
 * Registers the class kinds that module streams and pastes may create, then the module's form
 * page. It then installs the designer factory for "TFormNVXChildCustom" windows in
 * LayerServices().Designers. That factory builds a TFormANLObjInspect, applies the start settings
 * and attaches the module.
 */
#include "analysis/anldesign/RegisterDesigners.h"

#include "analysis/AnalysisRegistration.h"
#include "analysis/custom/FChlCust.h"
#include "analysis/anldesign/FANLInsp.h"
#include "analysis/anldesign/DesignerCommands.h"
#include "core/childwin/LayerServices.h"
#include "datasets/RegisterDatasets.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Registration.h"

#include <QLineEdit>

void registerInspectors()
{
    // The kinds a module's tree shows and a paste may create.
    registerControlClasses();
    registerDbEngineClasses();
    registerDatasetClasses();
    registerMemoTableClass();
    registerAnalysisClasses();

    registerAnlFormPage();

    // Assigning by key replaces any factory registered earlier for the same window class. The
    // dynamic_cast gives null for a window of another class.
    LayerServices().Designers[QStringLiteral("TFormNVXChildCustom")] =
        [](TFormNVXChildVoid* window, const TDesignerStart& start) -> QWidget* {
        auto* inspector = new TFormANLObjInspect;
        ApplyDesignerStart(*inspector, start);
        inspector->AttachModule(dynamic_cast<TFormNVXChildCustom*>(window));
        return inspector;
    };
}
