#pragma once
// One face for the field link of the data form's eight data controls
// (DBText, DBEdit, DBMemo, DBCheckBox, DBComboBox, DBLookupComboBox,
// DBDateTimePicker, DBImage), which share no base class of their own.

#include <QString>

class TComponent;
class TDataSource;

// Whether `component` is one of the eight data controls.
bool IsDataControl(const TComponent* component);

// The control's data source and field (nullptr and "" for any other
// component; setting them on another component does nothing).
TDataSource* ControlDataSource(const TComponent* component);
QString ControlDataField(const TComponent* component);
void SetControlDataSource(TComponent* component, TDataSource* source);
void SetControlDataField(TComponent* component, const QString& field);
