/*
 * Gives one access point to the data source and data field of the eight data-control classes.
 * visitDataControl casts a component to each class in turn and calls the given function with the
 * first match. Each getter or setter is a lambda over that function. A component of none of these
 * classes, or null, gets no call: IsDataControl answers false, the getters return null or an empty
 * string, and the setters do nothing.
 */
#include "analysis/anldesign/DataControlBinding.h"

#include "datasets/DBCtrls.h"
#include "datasets/DBImage.h"
#include "datasets/DBLookupCtrls.h"
#include "datasets/EnhDBCtr.h"

namespace {

// Calls `f` with `component` as its own data-control class; false when it
// is none of them.
template <class C, class F>
bool visitDataControl(C* component, F&& f)
{
    // The first successful cast wins, so the order of these tests decides which class's members
    // are used.
    if (auto* c = dynamic_cast<TDBText*>(component))
        return f(*c), true;
    if (auto* c = dynamic_cast<TDBEdit*>(component))
        return f(*c), true;
    if (auto* c = dynamic_cast<TDBMemo*>(component))
        return f(*c), true;
    if (auto* c = dynamic_cast<TDBCheckBox*>(component))
        return f(*c), true;
    if (auto* c = dynamic_cast<TDBComboBox*>(component))
        return f(*c), true;
    if (auto* c = dynamic_cast<TDBLookupComboBox*>(component))
        return f(*c), true;
    if (auto* c = dynamic_cast<TDBDateTimePicker*>(component))
        return f(*c), true;
    if (auto* c = dynamic_cast<TDBImage*>(component))
        return f(*c), true;
    return false;
}

} // namespace

bool IsDataControl(const TComponent* component)
{
    // The empty lambda only tests whether any cast matches.
    return visitDataControl(const_cast<TComponent*>(component), [](auto&) {});
}

TDataSource* ControlDataSource(const TComponent* component)
{
    TDataSource* source = nullptr;
    // `source` stays null for a component that is not a data control.
    visitDataControl(const_cast<TComponent*>(component), [&](auto& c) { source = c.GetDataSource(); });
    return source;
}

QString ControlDataField(const TComponent* component)
{
    QString field;
    visitDataControl(const_cast<TComponent*>(component), [&](auto& c) { field = c.GetDataField(); });
    return field;
}

void SetControlDataSource(TComponent* component, TDataSource* source)
{
    // For other components this does nothing, and no error is reported.
    visitDataControl(component, [&](auto& c) { c.SetDataSource(source); });
}

void SetControlDataField(TComponent* component, const QString& field)
{
    visitDataControl(component, [&](auto& c) { c.SetDataField(field); });
}
