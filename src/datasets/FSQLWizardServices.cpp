/*
 * Connects the SQL wizard dialog to the layer services as two editors. editQueryWithWizard edits a
 * window's query in place: it checks a new name against the owner's other components and, after
 * OK, writes name and caption back and marks the owner window modified. editQueryObjectWithWizard
 * edits a query or SQL-script object, passing name and description in and out through the caller's
 * strings. Both show a message and stop on a dataset that is not a TEnhQuery.
 */
#include "datasets/FSQLWizardServices.h"

#include "core/childwin/FChlVoid.h"
#include "core/childwin/LayerServices.h"
#include "datasets/EnhQuery.h"
#include "datasets/FSQLWizard.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

namespace {

const QString kNotAQuery = QStringLiteral("This dataset is not a query of the program: the SQL wizard cannot edit it.");

TEnhQuery* wizardQuery(TDataSet* dataSet)
{
    auto* query = dynamic_cast<TEnhQuery*>(dataSet);
    if (!query)
        ShowMessage(kNotAQuery);
    return query;
}

// The window that owns the query, when it is a child window.
TFormNVXChildVoid* ownerWindow(TEnhQuery* query) { return dynamic_cast<TFormNVXChildVoid*>(query->Owner()); }

// Why `name` cannot become the query's component name ("" when it can).
QString componentNameProblem(TEnhQuery* query, const QString& name)
{
    // The query's current name is always accepted, even one that the checks below would refuse.
    if (name == query->Name())
        return QString();
    if (!TComponent::IsValidIdent(name))
        return QStringLiteral("\"%1\" is not a valid query name: use letters, digits and \"_\", "
                              "not starting with a digit.")
            .arg(name);
    // A component with that name counts as a clash only when it is not the query itself.
    if (TComponent* owner = query->Owner())
        if (TComponent* other = owner->FindComponent(name); other && other != query)
            return QStringLiteral("Another component of the window is already named \"%1\".").arg(name);
    return QString();
}

void editQueryWithWizard(TDataSet* dataSet, bool allowFree, bool allowName)
{
    TEnhQuery* query = wizardQuery(dataSet);
    if (!query)
        return;
    TFormNVXChildVoid* window = ownerWindow(query);
    TFormSQLWizard wizard(QApplication::activeWindow());
    if (window)
        wizard.SetPatternHolder(window->ChildPattern());
    wizard.TargetQuery = query;
    wizard.QueryName = query->Name();
    wizard.QueryDescription = query->Caption();
    wizard.CheckBoxFree()->setEnabled(allowFree);
    wizard.EditQName()->setEnabled(allowName);
    if (allowName)
        wizard.NameProblem = [query](const QString& name) { return componentNameProblem(query, name); };
    if (wizard.exec() != QDialog::Accepted)
        return;
    // A failed rename is shown, yet the caption is still written and the window still marked
    // modified.
    try {
        if (allowName && wizard.QueryName != query->Name())
            query->SetName(wizard.QueryName);
    } catch (const Exception& e) {
        ShowError(e.message());
    }
    query->SetCaption(wizard.QueryDescription);
    if (window)
        window->Modified = true;
}

bool editQueryObjectWithWizard(TDataSet* dataSet, bool actionMode, QString& name, QString& description,
                               bool existing)
{
    TEnhQuery* query = wizardQuery(dataSet);
    if (!query)
        return false;
    TFormSQLWizard wizard(QApplication::activeWindow());
    wizard.TargetQuery = query;
    wizard.ScriptMode = actionMode;
    wizard.QueryName = name;
    wizard.QueryDescription = description;
    // An existing object gets its name after the dialog's title.
    if (existing)
        wizard.setWindowTitle(wizard.windowTitle() + QStringLiteral(" - ") + name);
    if (wizard.exec() != QDialog::Accepted)
        return false;
    name = wizard.QueryName;
    description = wizard.QueryDescription;
    return true;
}

} // namespace

void RegisterWizardServices(TLayerServices& services)
{
    services.EditQueryWithWizard = editQueryWithWizard;
    services.EditQueryObjectWithWizard = editQueryObjectWithWizard;
}
