// The data form inspector's registration: the classes a form's stream and
// paste may create, the pages it shows, and its designer hook.
#include "analysis/dataform/FChlDFrm.h"
#include "analysis/anldesign/DataFormControlsPage.h"
#include "analysis/anldesign/DataFormFormPage.h"
#include "analysis/anldesign/FDFRInsp.h"
#include "analysis/anldesign/DesignerCommands.h"
#include "components/designer/DsgnRunT.h"
#include "core/childwin/LayerServices.h"
#include "datasets/RegisterDatasets.h"
#include "platform/controls/RegisterControls.h"
#include "platform/dbengine/Registration.h"


void registerDataFormInspector()
{
    // The twelve kinds of the tree (labels among the controls).
    registerControlClasses();
    registerDbEngineClasses();
    registerDatasetClasses();
    registerDesignerClasses();
    registerDataFormClasses();

    const QString inspector = QStringLiteral("TFormDFRObjInspect");
    RegisterInspectorPage(inspector, QStringLiteral("TabSForm"),
                          [](IInspectorHost& host, QWidget* parent) { return new TDataFormFormPage(host, parent); });
    RegisterInspectorPage(inspector, QStringLiteral("TabSDBCtrls"), [](IInspectorHost& host, QWidget* parent) {
        return new TDataFormControlsPage(host, parent);
    });

    LayerServices().Designers[QStringLiteral("TFormNVXChildDataForm")] =
        [](TFormNVXChildVoid* window, const TDesignerStart& start) -> QWidget* {
        auto* inspector = new TFormDFRObjInspect;
        ApplyDesignerStart(*inspector, start);
        inspector->AttachForm(dynamic_cast<TFormNVXChildDataForm*>(window));
        return inspector;
    };
}
