/*
 * Holds small commands the inspectors share. They seed the inspector's name and description, open
 * and close the designed window's datasets, and copy a component with an error message on failure.
 * They also pick a free name for a pasted component, map Ctrl keys to tool button names, and apply
 * a chosen font to a control. Each works on the objects it is given and keeps no state of its own.
 */
#include "analysis/anldesign/DesignerCommands.h"

#include "analysis/anldesign/ComponentClipboard.h"
#include "analysis/anldesign/DesignerFrame.h"
#include "analysis/anldesign/NameRules.h"
#include "core/childwin/LayerServices.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Control.h"

#include <QFont>
#include <QLineEdit>

void ApplyDesignerStart(TInspectorFrame& inspector, const TDesignerStart& start)
{
    inspector.EditName()->setText(start.name);
    inspector.EditDesc()->setText(start.description);
    if (start.existing) {
        inspector.setWindowTitle(inspector.windowTitle() + QStringLiteral(" - ") + start.name);
        // BtnOkClick reads Existing and then skips the check for a duplicate object name.
        inspector.Existing = true;
    }
}

void OpenQueriesOf(TComponent* window)
{
    if (!window)
        return;
    // The busy cursor lasts for the whole loop, until the function returns.
    THourglassCursor busy;
    for (int i = 0; i < window->ComponentCount(); ++i)
        if (auto* query = dynamic_cast<TEnhQuery*>(window->Components(i))) {
            try {
                query->OpenDataSet();
            } catch (const Exception& e) {
                ShowError(QStringLiteral("The query %1 cannot be opened: %2").arg(query->Name(), e.message()));
                // Returning here leaves later queries closed. Queries opened before the failure
                // stay open.
                return;
            }
        }
}

void CloseDataSetsOf(TComponent* window)
{
    if (window)
        for (int i = 0; i < window->ComponentCount(); ++i)
            if (auto* dataSet = dynamic_cast<TDataSet*>(window->Components(i)))
                dataSet->Close();
}

bool CopyComponentSaying(TComponent* component)
{
    try {
        CopyComponentToClipboard(component);
        return true;
    } catch (const Exception& e) {
        ShowError(QStringLiteral("%1 cannot be copied: %2").arg(component->Name(), e.message()));
        return false;
    }
}

QString PastedComponentName(const TComponent* pasted, const QString& storedName, const QString& prefix)
{
    const TComponent* owner = pasted->Owner();
    // The stored name is kept only when it is a valid identifier and the owner has no other
    // component of that name. With no owner the numbered loop is used, and it returns prefix1.
    if (!storedName.isEmpty() && TComponent::IsValidIdent(storedName) && owner) {
        const TComponent* holder = owner->FindComponent(storedName);
        if (!holder || holder == pasted)
            return storedName;
    }
    // A stored "Label3" held by another component, with prefix "Label", gives Label1 unless that
    // is taken too.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        const TComponent* holder = owner ? owner->FindComponent(name) : nullptr;
        if (!holder || holder == pasted)
            return name;
    }
}

const char* ClipboardKeyButton(quint16 key, TShiftState shift)
{
    // Only Ctrl is tested, so Ctrl+Shift+C maps to "BtnCopy" as well.
    if (!(shift & ssCtrl))
        return nullptr;
    switch (key) {
    case 'C': return "BtnCopy";
    case 'V': return "BtnPaste";
    case 'X': return "BtnCut";
    case 'Z': return "BtnDelete";
    default: return nullptr;
    }
}

bool ChooseControlFont(IInspectorHost& host, TControl& control)
{
    QFont font = control.Font()->toQFont();
    if (!host.ChooseFont(font))
        return false;
    TFont chosen;
    chosen.setFromQFont(font);
    control.SetFont(chosen);
    // ParentFont is cleared so the control keeps the chosen font rather than its parent's.
    control.SetParentFont(false);
    return true;
}
